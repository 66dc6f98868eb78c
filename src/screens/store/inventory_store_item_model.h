#pragma once

#include "components/definitions/store.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "screens/shared/profile/models/ui_custom_data_model.h"
#include "services/game/inventory/i_rarity_service.h"
#include "ui/binding/binders/list_binder_utils.h"

namespace Brask {

class IDefinitionDatabase;
class IServiceContext;
class ITimeProvider;
class ItemMetaInfoModel;
class ItemWithAmountModel;
class Offer;
class StoreItemContainer;
class UIDisplayDataModel;

/// One entry of the inventory store's list: an item the player owns, an item the store sells for an in-game price, or
/// an offer. It builds its sub-models only when a widget first asks for one; until then every accessor that the list,
/// the filters and the sorting use answers from the data it was built from.
class InventoryStoreItemModel final : public LazilyInitializedModelBase, public IUITemplatedItem {
public:
    static constexpr const char* DEFAULT_ITEM_TEMPLATE_TYPE = "default_1x1";

    InventoryStoreItemModel(String modelName, EntityId itemStackId, int64_t amount, Ref<UIDisplayData> displayData,
                            Ref<UICustomModelsData> customModels, Ref<UICustomTagsData> tags,
                            Ref<ItemWithAmountData> cost, IServiceContext& services, Ref<ConsumableData> consumable,
                            Ref<Offer> offer, RarityIdentifier rarity);

    String UITemplateType() const override { return m_uiTemplateType; }

    int64_t GetAmountOwned() const;
    void UpdateCount(int64_t count);
    bool IsOwned() const { return GetAmountOwned() > 0; }
    Ref<ItemWithAmountData> GetCost() const;
    void SetCost(Ref<ItemWithAmountData> cost);
    /// A localization id.
    String GetDisplayName();
    int GetSortValue();
    /// A custom model of the entry's definitions, by key; null when there is none of that class.
    template <class T>
    Ref<T> TryGetCustomModel(std::string_view key) {
        return CustomModel() ? CustomModel()->template TryGetModel<T>(key) : nullptr;
    }
    /// A tag of any type with that key.
    bool ContainsTag(std::string_view tag) const;
    bool ContainsFlag(std::string_view tag) const;
    const Ref<UICustomTagsData>& Tags() const { return m_customtags; }

    bool IsHighlighted() const;
    void Highlight();
    void Unhighlight();
    void Select();
    void Deselect();

    // Seen and expiry tracking, in seconds.
    void UpdateTimes(int64_t nowSecs, int64_t grantedAtSecs, int64_t seenAtSecs, std::vector<int64_t> expiresAtSecs,
                     int64_t expireDurationSecs);
    void UpdateTimes(int64_t nowSecs, int64_t grantedAtSecs, int64_t seenAtSecs, std::vector<int64_t> expiresAtSecs);
    void UpdateTimes(int64_t nowSecs);
    void ItemIsSeen();
    void ItemIsUnseen();
    /// The longest single stretch on screen so far, counting the present one.
    int64_t TimeOnScreen() const;
    int64_t NowSecs() const;

    /// The stack in the player's inventory; empty for store and offer entries.
    EntityId ItemStackEntityId;
    Ref<StoreItemContainer> StoreItem;
    /// The item this entry stands for; empty for a store item whose reward grants several items or none.
    String InventoryItemTemplate;
    Ref<ConsumableData> ConsumableDefinition;

protected:
    void LazyInitialize() override;
    void OnDispose() override;

private:
    struct InitializationData {
        int64_t ItemAmount = 0;
        Ref<UIDisplayData> DisplayData;
        Ref<UICustomModelsData> CustomModelsData;
        Ref<ItemWithAmountData> CostData;
        Ref<Offer> Offer;
        RarityIdentifier Rarity;
        bool HasMetaInfo = false;
        int64_t NowSecs = 0;
        int64_t GrantedAtSecs = 0;
        int64_t SeenAtSecs = 0;
        std::vector<int64_t> ExpiresAtSecs;
        int64_t ExpireDurationSecs = 0;
    };

    Ref<UICustomDataModel> CustomModel();

    String m_uiTemplateType = DEFAULT_ITEM_TEMPLATE_TYPE;
    WeakRef<IServiceContext> m_services;
    Ref<LongModel> m_amountOwned;
    Ref<BoolModel> m_selected;
    Ref<BoolModel> m_highlighted;
    Ref<BoolModel> m_new;
    Ref<BoolModel> m_isConsumable;
    Ref<BoolModel> m_hasRarity;
    /// Whether the entry has a price: a pooled row reads this rather than the absence of "Cost", since a binder
    /// that finds no model leaves its widget as the previous entry drew it.
    Ref<BoolModel> m_hasCost;
    Ref<UIDisplayDataModel> m_displayDataModel;
    Ref<UICustomDataModel> m_customModel;
    Ref<ItemWithAmountModel> m_costModel;
    Ref<ItemMetaInfoModel> m_metaInfoModel;
    Ref<ModelBase> m_offerModel;
    Ref<ProxyModel> m_rarityModel;
    Ref<IDefinitionDatabase> m_definitionDatabase;
    Ref<ITimeProvider> m_universeTimeProvider;
    Ref<UICustomTagsData> m_customtags;
    std::optional<InitializationData> m_initializationData;
    int64_t m_timestampSecsOnScreen = 0;
    int64_t m_timestampSecsOffScreen = 0;
    int64_t m_timeOnScreen = 0;
    Subscriptions m_bindHooks;
};

/// Which entries a list shows, or highlights.
class IInventoryStoreItemFilter : public virtual Object {
public:
    virtual bool IncludesItem(InventoryStoreItemModel& item) = 0;
    virtual bool IncludesItem(const String& templateName, const Ref<UICustomTagsData>& tags) = 0;
};

class InventoryStoreItemNameFilter final : public IInventoryStoreItemFilter {
public:
    explicit InventoryStoreItemNameFilter(String name) : m_name(std::move(name)) {}
    bool IncludesItem(InventoryStoreItemModel& item) override { return item.Name() == m_name; }
    bool IncludesItem(const String& templateName, const Ref<UICustomTagsData>&) override {
        return templateName == m_name;
    }

private:
    String m_name;
};

class InventoryStoreItemTagFilter final : public IInventoryStoreItemFilter {
public:
    explicit InventoryStoreItemTagFilter(String tag) : m_tag(std::move(tag)) {}
    bool IncludesItem(InventoryStoreItemModel& item) override { return item.ContainsTag(m_tag); }
    bool IncludesItem(const String& templateName, const Ref<UICustomTagsData>& tags) override;

private:
    String m_tag;
};

/// All or any of its filters; an empty list includes nothing.
class InventoryStoreItemFilterList final : public IInventoryStoreItemFilter {
public:
    explicit InventoryStoreItemFilterList(bool matchAll) : m_matchAll(matchAll) {}
    void AddFilter(Ref<IInventoryStoreItemFilter> filter) { m_filters.push_back(std::move(filter)); }
    bool IncludesItem(InventoryStoreItemModel& item) override { return IncludesItem(item.Name(), item.Tags()); }
    bool IncludesItem(const String& templateName, const Ref<UICustomTagsData>& tags) override;

private:
    bool m_matchAll;
    std::vector<Ref<IInventoryStoreItemFilter>> m_filters;
};

/// Orders the list by the store configuration's criteria, then by name.
class InventoryStoreItemModelComparer final : public Object {
public:
    explicit InventoryStoreItemModelComparer(std::vector<Ref<InventoryStoreSortComparisonData>> sortCriteria)
        : m_sortCriteria(std::move(sortCriteria)) {}

    /// Negative when `a` comes first.
    int Compare(const Ref<ModelBase>& a, const Ref<ModelBase>& b) const;

private:
    std::vector<Ref<InventoryStoreSortComparisonData>> m_sortCriteria;
};

/// True when the tags hold an element with that key, of any type.
bool HasTag(const Ref<UICustomTagsData>& tags, std::string_view key);

}  // namespace Brask
