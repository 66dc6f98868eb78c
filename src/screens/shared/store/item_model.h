#pragma once

#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/service_context.h"

namespace Brask {

class ICapacityService;
class IEntityTemplate;
class IInventoryService;
class ILocalizationService;
class ITimeProvider;
class ItemModel;

/// Feeds one `ItemModel` from the stack of its item in its inventory, and estimates a generated resource between two
/// server updates from the stack's generation rate. It hears the stack's modifications as well, or a purchase or a use
/// that the server pushes would leave the HUD on the amount it first read.
class ItemModelProcessor final : public DataProcessor, public IDataModifiedProcessor, public IUpdatedProcessor {
public:
    static constexpr int64_t MILLIS_PER_SECOND = 1000;

    ItemModelProcessor(IServiceContext& services, ItemModel& owner, String templateName, EntityId inventoryId);

protected:
    void OnUpdate(const Ref<RuntimeEntity>& entity) override;
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

private:
    void Synchronize(const Ref<RuntimeEntity>& entity);

    Ref<ICapacityService> m_capacityService;
    Ref<ITimeProvider> m_timeProvider;
    Ref<IInventoryService> m_inventoryService;
    String m_templateName;
    EntityId m_inventoryId;
    WeakRef<ItemModel> m_owner;
    int64_t m_lastResourceCount = 0;
    int64_t m_lastResourceEstimate = 0;
    bool m_hasCapacity = false;
    int64_t m_capacity = 0;
    float m_lastResourceAccrualRate = 0;
    /// The local universe time of the last synchronisation, in milliseconds.
    int64_t m_lastResourceUpdateTime = 0;
};

/// One item of one inventory, by its template name: its name, image, amount and capacity, kept current. An item name
/// without a template publishes nothing and watches nothing.
class ItemModel : public NamedModelCollection {
public:
    static constexpr std::string_view RATIO_LABEL_KEY = "txt_ratio_label";

    ItemModel(String itemName, EntityId inventoryId, IServiceContext& services, String modelName);

    const String& ItemName() const { return m_itemName; }
    const Ref<IEntityTemplate>& Template() const { return m_template; }
    void SetTemplate(Ref<IEntityTemplate> itemTemplate) { m_template = std::move(itemTemplate); }
    const EntityId& InventoryId() const { return m_inventoryId; }
    /// 0 when the item has no template.
    int64_t Amount() const { return m_amountModel ? m_amountModel->Get() : 0; }
    int64_t Capacity() const { return m_capacityModel ? m_capacityModel->Get() : 0; }

    // Each changes its model only when the value differs.
    void UpdateAmount(int64_t amount);
    void UpdateCapacity(int64_t capacity);
    void UpdateAtCapacity(bool atCapacity);

protected:
    void PostConstruct() override;
    void OnDispose() override;

private:
    void UpdateAmountAndCapacity();

    String m_itemName;
    EntityId m_inventoryId;
    WeakRef<IServiceContext> m_services;
    Ref<ILocalizationService> m_localization;
    Ref<IEntityTemplate> m_template;
    Ref<ItemModelProcessor> m_processor;
    Ref<LongModel> m_amountModel;
    Ref<LongModel> m_capacityModel;
    Ref<FloatModel> m_amountToCapacityRatio;
    Ref<BoolModel> m_atCapacityModel;
    Ref<StringModel> m_amountAndCapacityModel;
};

}  // namespace Brask
