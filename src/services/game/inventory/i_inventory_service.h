#pragma once

#include "components/enums.h"
#include "core/delegate.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Called with the item stack's entity, or with null when the stack was removed.
using OnItemChanged = Delegate<void(const Ref<RuntimeEntity>& itemEntity)>;
using OnMetaInfoChanged = Delegate<void(const String& updatedItem, const Ref<ItemMetaInfoData>& metaInfoData)>;
using ItemAmounts = std::vector<Ref<ItemWithAmountData>>;

/// What an inventory holds: one stack entity for each item, named by its template. Processors feed the index; counts
/// are read from the stacks at each call. An unknown inventory behaves like an empty one.
class IInventoryService : public virtual Object {
public:
    static constexpr const char* COMMAND_POINTS_ITEM_NAME = "command_points";

    /// True for no item; otherwise false for an unknown inventory, whatever the amount.
    virtual bool HasItem(const EntityId& inventoryId, const Ref<ItemWithAmountData>& item) const = 0;
    virtual bool HasItems(const EntityId& inventoryId, const ItemAmounts& items) const = 0;
    /// How many times the whole list can be paid.
    virtual int64_t GetNumMultiplesOfItems(const EntityId& inventoryId, const ItemAmounts& items) const = 0;
    virtual int64_t GetCommandPointCostFromItemCost(const ItemAmounts& items) const = 0;

    virtual Ref<RuntimeEntity> GetItem(const EntityId& inventoryId, std::string_view templateName) const = 0;
    virtual int64_t GetItemCount(const EntityId& inventoryId, std::string_view templateName) const = 0;
    /// Per second.
    virtual float GetItemGenerationRate(const EntityId& inventoryId, std::string_view templateName) const = 0;

    virtual EntityList GetItemsInInventory(const EntityId& inventoryId) const = 0;
    virtual EntityList GetMaterialsInInventory(const EntityId& inventoryId, const String& subClass) const = 0;
    /// An empty sub-class asks for all.
    virtual EntityList GetModsInInventory(const EntityId& inventoryId, const String& subClass) const = 0;
    virtual EntityList GetAllConsumables(const EntityId& inventoryId) const = 0;
    virtual EntityList GetBlueprintsInInventory(const EntityId& inventoryId) const = 0;

    virtual void AppendAllInInventoryByType(const EntityId& inventoryId, ItemType type,
                                            ItemAmounts& returnList) const = 0;
    virtual ItemAmounts GetUnitsInInventory(const EntityId& inventoryId) const = 0;
    virtual ItemAmounts GetAllMaterialsInInventory(const EntityId& inventoryId) const = 0;
    virtual ItemAmounts GetAllModsInInventory(const EntityId& inventoryId) const = 0;
    virtual ItemAmounts GetModificationsInInventory(const EntityId& inventoryId) const = 0;
    virtual ItemAmounts GetModificationsInInventoryForType(const EntityId& inventoryId,
                                                           UnitModificationType type) const = 0;
    virtual int64_t GetNumberOfModificationsInInventoryForType(const EntityId& inventoryId,
                                                               UnitModificationType type) const = 0;
    /// Everything that the unopened reward consumables would grant.
    virtual ItemAmounts GetAllItemsOwnedInRewardConsumables(const EntityId& inventoryId) const = 0;
    virtual int64_t GetNumItemsOwnedInRewardConsumables(const EntityId& inventoryId,
                                                        std::string_view itemName) const = 0;

    // Handlers also hear of a change of count.
    virtual void SubscribeToItemAddOrRemove(const EntityId& inventoryId, const String& itemName,
                                            OnItemChanged onChange) = 0;
    virtual void UnsubscribeToItemAddOrRemove(const EntityId& inventoryId, const String& itemName,
                                              const OnItemChanged& onChange) = 0;
    virtual void SubscribeToItemTypeAddOrRemove(const EntityId& inventoryId, ItemType itemType,
                                                OnItemChanged onChange) = 0;
    virtual void UnsubscribeToItemTypeAddOrRemove(const EntityId& inventoryId, ItemType itemType,
                                                  const OnItemChanged& onChange) = 0;

    virtual Ref<ItemMetaInfoSummaryData> GetItemMetaInfoSummaryData(const EntityId& inventoryId) const = 0;
    virtual void SubscribeToMetaInfoChanges(OnMetaInfoChanged onChange) = 0;
    virtual void UnsubscribeToMetaInfoChanges(const OnMetaInfoChanged& onChange) = 0;
    virtual bool HasInventoryItemBeenViewed(const EntityId& inventoryId,
                                            const Ref<RuntimeEntity>& itemEntity) const = 0;
    /// Tells the server, whose next push brings the change back; until then the item counts as seen all the same.
    virtual void SetInventoryItemAsViewed(const Ref<RuntimeEntity>& itemEntity) = 0;

    // For the processors.
    virtual void AddItem(const Ref<RuntimeEntity>& itemEntity) = 0;
    virtual void RemoveItem(const Ref<RuntimeEntity>& itemEntity) = 0;
    virtual void ItemModified(const Ref<RuntimeEntity>& itemEntity) = 0;
    virtual void InitializeMetaInfo(const Ref<RuntimeEntity>& inventoryEntity) = 0;
    /// The first summary is kept, silently; each later one is a set of changes to it.
    virtual void MetaInfoUpdated(const Ref<RuntimeEntity>& inventoryEntity) = 0;
    virtual void RemoveMetaInfo(const Ref<RuntimeEntity>& inventoryEntity) = 0;
};

}  // namespace Brask
