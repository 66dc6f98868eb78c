#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_template.h"
#include "screens/shared/store/item_model.h"

// The slots of the crafting table: one per material or mod that a recipe needs, each with the inventory items that
// fit it.

namespace Brask {

class CraftSlotBase;
class OrderedRaritySet;

/// The amount of each item that the slots of a table hold.
using ItemsBeingUsed = Map<String, int64_t>;

/// One entry of a slot's picker.
class AvailableItemModel final : public NamedModelCollection {
public:
    AvailableItemModel(const String& itemName, const Ref<CraftSlotBase>& parentSlot, String modelName);

    const Ref<ItemModel>& Item() const { return m_itemModel; }
    void SetIsSelected(bool selected) { m_selectedModel->SetValue(selected); }
    bool HasRequiredAmount() const { return m_hasRequiredAmount; }
    /// The slot's own placement of this item counts as available to it.
    void CheckIfRequiredAmountIsAvailable(const ItemsBeingUsed& itemsBeingUsed, int64_t requiredAmount);

private:
    void Select();
    Ref<BoolModel> m_selectedModel;
    WeakRef<CraftSlotBase> m_parentSlot;
    Ref<ItemModel> m_itemModel;
    bool m_hasRequiredAmount = false;
};

/// What every slot of the table shows: whether it is filled, with what and how much, and its picker.
class CraftSlotBase : public NamedModelCollection {
public:
    CraftSlotBase(IServiceContext& services, String modelName);

    bool IsEmpty() const { return m_isEmptyModel->AsBool(); }
    bool IsMaterial() const { return m_materialModel->AsBool(); }
    bool HoldsRequiredAmount() const { return CurrentAmount() >= GetRequiredAmount(); }
    String CurrentItemName() const;
    int64_t CurrentAmount() const { return m_amountModel->Get(); }
    int64_t AmountInInventory() const;
    const Ref<ListModelCollection>& AvailableItems() const { return m_availableModel; }
    const Ref<AvailableItemModel>& SelectedItem() const { return m_selectedItem; }

    void CheckAvailableItems(const ItemsBeingUsed& itemsBeingUsed);
    void SetSelectedItem(const Ref<AvailableItemModel>& entry);
    void UpdatebuttonContext();
    void SetHeldItemAsSelectedItem();
    void FillSlot(const Ref<ItemModel>& itemModel, int64_t amount);
    /// Holds nothing again.
    void Empty();

    virtual std::vector<Ref<IEntityTemplate>> GetAvailableItems() = 0;
    virtual Ref<ItemModel> CreateItemModel(const String& itemName, String modelName) = 0;
    virtual int64_t GetRequiredAmount() const = 0;

protected:
    EntityId InventoryId() const;
    void OnDispose() override;

    WeakRef<IServiceContext> m_services;
    Ref<BoolModel> m_materialModel;

private:
    Ref<AvailableItemModel> m_selectedItem;
    /// The item the slot holds: the slot made it, so the slot disposes it (it listens to the store).
    Ref<ItemModel> m_filledItem;
    Ref<ListModelCollection> m_availableModel;
    Ref<ProxyModel> m_itemModel;
    Ref<ProxyModel> m_pendingItemModel;
    Ref<BoolModel> m_isEmptyModel;
    Ref<LongModel> m_amountModel;
};

/// A material as the table shows it: the item, and the rarity of its tier.
class MaterialItemModel final : public ItemModel {
public:
    MaterialItemModel(String itemName, EntityId inventoryId, IServiceContext& services, String modelName);

protected:
    void PostConstruct() override;

private:
    WeakRef<IServiceContext> m_services;
};

/// An owned mod shown in a slot or as a craft's result: its rarity, level and buffs.
class ModItemModel final : public ItemModel {
public:
    ModItemModel(String itemName, EntityId inventoryId, IServiceContext& services, String modelName);

protected:
    void PostConstruct() override;

private:
    WeakRef<IServiceContext> m_services;
};

/// A slot for one material requirement; its picker lists every material of that kind, lowest rarity first.
class MaterialCraftSlotModel final : public CraftSlotBase {
public:
    MaterialCraftSlotModel(const ItemsBeingUsed& itemsBeingUsed, std::vector<Ref<IEntityTemplate>> itemTemplates,
                           Ref<MaterialRequirementsData> materialRequirements, IServiceContext& services,
                           String modelName);

    std::vector<Ref<IEntityTemplate>> GetAvailableItems() override;
    Ref<ItemModel> CreateItemModel(const String& itemName, String modelName) override;
    int64_t GetRequiredAmount() const override;
    bool SortItemByAscendingRarity(const Ref<IEntityTemplate>& a, const Ref<IEntityTemplate>& b) const;

private:
    Ref<OrderedRaritySet> m_materialRarity;
    Ref<MaterialRequirementsData> m_materialRequirements;
    std::vector<Ref<IEntityTemplate>> m_itemTemplates;
};

/// A slot for one mod requirement; its picker lists the owned mods that fit, lowest rarity first.
class ModCraftSlotModel final : public CraftSlotBase {
public:
    ModCraftSlotModel(const ItemsBeingUsed& itemsBeingUsed, Ref<ModificationRequirementsData> requirements,
                      IServiceContext& services, String collectionName);

    std::vector<Ref<IEntityTemplate>> GetAvailableItems() override;
    Ref<ItemModel> CreateItemModel(const String& itemName, String modelName) override;
    int64_t GetRequiredAmount() const override;
    bool SortItemByAscendingRarity(const Ref<IEntityTemplate>& a, const Ref<IEntityTemplate>& b) const;

private:
    Ref<OrderedRaritySet> m_modRarities;
    Ref<ModificationRequirementsData> m_modificationRequirements;
};

}  // namespace Brask
