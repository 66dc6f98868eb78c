/*
 * Keeps the item stacks of each inventory and the handlers that wait for changes to them. An
 * inventory has one entry, which holds its stacks next to the events for single item names and for
 * item types, so a changed stack and its listeners are found under the same id. Summaries of item
 * meta info sit in a second map, also keyed by entity id, and their changes go out through one
 * event for the whole service.
 */
#pragma once

#include <map>

#include "services/game/inventory/i_inventory_service.h"

namespace Brask {

class IServiceContext;

class InventoryService final : public IInventoryService {
public:
    explicit InventoryService(IServiceContext& services);

    Ref<ItemStackData> GetItemStackData(const EntityId& inventoryId, std::string_view templateName) const;

    bool HasItem(const EntityId& inventoryId, const Ref<ItemWithAmountData>& item) const override;
    bool HasItems(const EntityId& inventoryId, const ItemAmounts& items) const override;
    int64_t GetNumMultiplesOfItems(const EntityId& inventoryId, const ItemAmounts& items) const override;
    int64_t GetCommandPointCostFromItemCost(const ItemAmounts& items) const override;
    Ref<RuntimeEntity> GetItem(const EntityId& inventoryId, std::string_view templateName) const override;
    int64_t GetItemCount(const EntityId& inventoryId, std::string_view templateName) const override;
    float GetItemGenerationRate(const EntityId& inventoryId, std::string_view templateName) const override;
    EntityList GetItemsInInventory(const EntityId& inventoryId) const override;
    EntityList GetMaterialsInInventory(const EntityId& inventoryId, const String& subClass) const override;
    EntityList GetModsInInventory(const EntityId& inventoryId, const String& subClass) const override;
    EntityList GetAllConsumables(const EntityId& inventoryId) const override;
    EntityList GetBlueprintsInInventory(const EntityId& inventoryId) const override;
    void AppendAllInInventoryByType(const EntityId& inventoryId, ItemType type, ItemAmounts& returnList) const override;
    ItemAmounts GetUnitsInInventory(const EntityId& inventoryId) const override;
    ItemAmounts GetAllMaterialsInInventory(const EntityId& inventoryId) const override;
    ItemAmounts GetAllModsInInventory(const EntityId& inventoryId) const override;
    ItemAmounts GetModificationsInInventory(const EntityId& inventoryId) const override;
    ItemAmounts GetModificationsInInventoryForType(const EntityId& inventoryId,
                                                   UnitModificationType type) const override;
    int64_t GetNumberOfModificationsInInventoryForType(const EntityId& inventoryId,
                                                       UnitModificationType type) const override;
    ItemAmounts GetAllItemsOwnedInRewardConsumables(const EntityId& inventoryId) const override;
    int64_t GetNumItemsOwnedInRewardConsumables(const EntityId& inventoryId, std::string_view itemName) const override;
    void SubscribeToItemAddOrRemove(const EntityId& inventoryId, const String& itemName,
                                    OnItemChanged onChange) override;
    // The event is found by the inventory id and item name, and the handler by the delegate passed
    // in, so a subscriber must keep all three to be able to leave.
    void UnsubscribeToItemAddOrRemove(const EntityId& inventoryId, const String& itemName,
                                      const OnItemChanged& onChange) override;
    void SubscribeToItemTypeAddOrRemove(const EntityId& inventoryId, ItemType itemType,
                                        OnItemChanged onChange) override;
    void UnsubscribeToItemTypeAddOrRemove(const EntityId& inventoryId, ItemType itemType,
                                          const OnItemChanged& onChange) override;
    Ref<ItemMetaInfoSummaryData> GetItemMetaInfoSummaryData(const EntityId& inventoryId) const override;
    void SubscribeToMetaInfoChanges(OnMetaInfoChanged onChange) override;
    void UnsubscribeToMetaInfoChanges(const OnMetaInfoChanged& onChange) override;
    bool HasInventoryItemBeenViewed(const EntityId& inventoryId, const Ref<RuntimeEntity>& itemEntity) const override;
    void SetInventoryItemAsViewed(const Ref<RuntimeEntity>& itemEntity) override;
    // The stack notices carry no inventory id, so the inventory has to be worked out from the
    // entity itself, on removal too.
    void AddItem(const Ref<RuntimeEntity>& itemEntity) override;
    void RemoveItem(const Ref<RuntimeEntity>& itemEntity) override;
    void ItemModified(const Ref<RuntimeEntity>& itemEntity) override;
    void InitializeMetaInfo(const Ref<RuntimeEntity>& inventoryEntity) override;
    void MetaInfoUpdated(const Ref<RuntimeEntity>& inventoryEntity) override;
    void RemoveMetaInfo(const Ref<RuntimeEntity>& inventoryEntity) override;

private:
    using ItemEvent = Event<const Ref<RuntimeEntity>&>;
    using Filter = Delegate<bool(const ItemDefinitionData&)>;

    struct InventoryEntry : Object {
        // An entry without items still counts as in use while either subscriber map has a key.
        // Only the maps are tested, so a key whose event has no handlers left keeps the entry in
        // use as well.
        bool IsEmpty() const { return Items.IsEmpty() && Subscribers.empty() && SubscribersByType.empty(); }

        Set<Ref<RuntimeEntity>> Items;
        // These must not move while a handler subscribes to something else.
        std::map<String, ItemEvent> Subscribers;
        // Inserting into a `std::map` leaves the existing nodes in place, so an event that is
        // being raised stays valid when its handler adds a key. Erasing the event's own key would
        // still destroy it.
        std::map<ItemType, ItemEvent> SubscribersByType;
        // Plays no part in `IsEmpty`, so a leftover count does not keep an entry in use.
        Map<UnitModificationType, int64_t> UnitModificationCountByType;
    };

    // Not const, so the const queries cannot call it, and asking about an unknown inventory cannot
    // create an entry. The returned reference shares ownership, so the entry outlives its removal
    // from the map while a caller holds it.
    Ref<InventoryEntry> GetOrAddEntry(const EntityId& inventoryId);
    EntityList Stacks(const EntityId& inventoryId, const Filter& filter) const;
    /// Recounts, and tells the stack's subscribers of `reported`.
    void OnStackChanged(const EntityId& inventoryId, const RuntimeEntity& stack, const Ref<RuntimeEntity>& reported);
    /// Records the seen mark that was sent for the stack's item in its inventory's stored summary, and tells.
    void NoteSeen(const Ref<RuntimeEntity>& itemEntity, const Ref<ItemMetaInfoPropertyData>& seen);

    // Held weakly, so the service does not keep its context alive, and a lock can come back empty
    // once the context is gone.
    WeakRef<IServiceContext> m_services;
    Map<EntityId, Ref<InventoryEntry>> m_inventoryItems;
    Map<EntityId, Ref<InventoryMetaInfoSummaryData>> m_metaInfoSummaries;
    // Subscribing takes no inventory id, so a handler has to tell from the event's arguments
    // whether a change concerns it.
    Event<const String&, const Ref<ItemMetaInfoData>&> m_metaInfoSubscribers;
};

}  // namespace Brask
