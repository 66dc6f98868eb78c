/*
 * Indexes item stacks by inventory and answers questions about them, mostly by filtering the
 * stacks and reading their current data. Changes come in through AddItem, ItemModified and
 * RemoveItem, which meet in OnStackChanged: it refreshes the cached modification count and then
 * calls the subscribers. Beside this, the service keeps one meta information summary for each
 * inventory, into which later changes are merged. Marking an item as viewed goes both to the
 * server and into that summary.
 */
#include "services/game/inventory/inventory_service.h"

#include "components/common.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/reward_extensions.h"
#include "components/enums.h"
#include "components/messages/inventory.h"
#include "core/numbers.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "server_api/requests/i_player_request_service.h"

namespace Brask {
namespace {

// Reads a stack without `ItemStackData` as 0, which can happen once an entity has lost that
// component.
int64_t CountIn(const RuntimeEntity& stack) {
    const auto data = stack.Current<ItemStackData>();
    return data ? data->Count : 0;
}

// Makes new amount objects on each call, so callers may change them without touching the stacks.
ItemAmounts AmountsOf(const EntityList& stacks) {
    ItemAmounts amounts;
    for (const auto& stack : stacks) {
        const auto& amount = amounts.emplace_back(Make<ItemWithAmountData>());
        amount->Item = stack->TemplateName();
        amount->Amount = CountIn(*stack);
    }
    return amounts;
}

// Without a name it adds up the whole list; with one, each entry of that name, so duplicates are
// summed.
int64_t SumOf(const ItemAmounts& amounts, std::optional<std::string_view> itemName = std::nullopt) {
    int64_t sum = 0;
    for (const auto& each : amounts) {
        if (!itemName || each->Item == *itemName) sum = WrappingAdd(sum, each->Amount);
    }
    return sum;
}

// Needs both the item type and the data, so callers may read `UnitModification` after it without a
// further check.
bool IsModification(const ItemDefinitionData& item) {
    return item.ItemType == ItemType::UnitModification && item.UnitModification;
}

}  // namespace

InventoryService::InventoryService(IServiceContext& services) : m_services(&services) {}

// Subscribing uses this as well as adding, so an entry can hold handlers and no stacks yet.
Ref<InventoryService::InventoryEntry> InventoryService::GetOrAddEntry(const EntityId& inventoryId) {
    auto& entry = m_inventoryItems.GetOrAdd(inventoryId);
    if (!entry) entry = Make<InventoryEntry>();
    return entry;
}

EntityList InventoryService::GetItemsInInventory(const EntityId& inventoryId) const {
    const auto entry = m_inventoryItems.GetOrDefault(inventoryId);
    // The result is a list of its own, so a caller can filter it or walk it while the index
    // changes.
    return entry ? entry->Items.ToVector() : EntityList();
}

// Drops stacks without an item definition before the filter sees them, so filters can take the
// definition by reference.
EntityList InventoryService::Stacks(const EntityId& inventoryId, const Filter& filter) const {
    EntityList stacks = GetItemsInInventory(inventoryId);
    std::erase_if(stacks, [&](const Ref<RuntimeEntity>& stack) {
        const auto item = stack->Current<ItemDefinitionData>();
        return !item || !filter(*item);
    });
    return stacks;
}

// Walks the stacks one by one and relies on there being a single stack for each template name.
Ref<RuntimeEntity> InventoryService::GetItem(const EntityId& inventoryId, std::string_view templateName) const {
    if (const auto entry = m_inventoryItems.GetOrDefault(inventoryId)) {
        for (const auto& stack : entry->Items) {
            if (stack->TemplateName() == templateName) return stack;
        }
    }
    return nullptr;
}

Ref<ItemStackData> InventoryService::GetItemStackData(const EntityId& inventoryId,
                                                      std::string_view templateName) const {
    const auto stack = GetItem(inventoryId, templateName);
    return stack ? stack->Current<ItemStackData>() : nullptr;
}

int64_t InventoryService::GetItemCount(const EntityId& inventoryId, std::string_view templateName) const {
    const auto stack = GetItemStackData(inventoryId, templateName);
    return stack ? stack->Count : 0;
}

float InventoryService::GetItemGenerationRate(const EntityId& inventoryId, std::string_view templateName) const {
    const auto stack = GetItemStackData(inventoryId, templateName);
    return stack ? stack->GenerationRate : 0;
}

bool InventoryService::HasItem(const EntityId& inventoryId, const Ref<ItemWithAmountData>& item) const {
    if (!item) return true;
    const auto stack = GetItemStackData(inventoryId, item->Item);
    // An amount of 0 needs no stack, only a known inventory. Otherwise the count must reach the
    // amount: 5 held covers 5 but not 6.
    return m_inventoryItems.Contains(inventoryId) && (item->Amount == 0 || (stack && stack->Count >= item->Amount));
}

bool InventoryService::HasItems(const EntityId& inventoryId, const ItemAmounts& items) const {
    // An empty list is true, even for an unknown inventory.
    return std::ranges::all_of(items, [&](const auto& item) { return HasItem(inventoryId, item); });
}

// The scarcest item decides. With 10 and 5 held and a price of 3 and 2, the quotients are 3 and 2,
// so the price can be paid 2 times.
int64_t InventoryService::GetNumMultiplesOfItems(const EntityId& inventoryId, const ItemAmounts& items) const {
    // The largest value gives way to the first real quotient. It is what comes back if each listed
    // amount is 0 and each item has a stack.
    int64_t multiples = items.empty() ? 0 : INT64_MAX;
    for (const auto& item : items) {
        const auto stack = GetItemStackData(inventoryId, item->Item);
        // A missing stack ends the count with 0 even for an amount of 0, unlike in HasItem.
        if (!stack || stack->Count < item->Amount) return 0;
        if (item->Amount > 0) multiples = std::min(multiples, stack->Count / item->Amount);
    }
    return multiples;
}

int64_t InventoryService::GetCommandPointCostFromItemCost(const ItemAmounts& items) const {
    return SumOf(items, COMMAND_POINTS_ITEM_NAME);
}

EntityList InventoryService::GetMaterialsInInventory(const EntityId& inventoryId, const String& subClass) const {
    return Stacks(inventoryId, [&](const ItemDefinitionData& item) {
        // The sub-class must match here even when it is empty; there is no request for all, as
        // there is for mods.
        return item.MaterialInfo && item.MaterialInfo->SubClass.IsIdentical(subClass);
    });
}

// Goes by the modification data alone, whereas GetModificationsInInventory also requires the item
// type.
EntityList InventoryService::GetModsInInventory(const EntityId& inventoryId, const String& subClass) const {
    return Stacks(inventoryId, [&](const ItemDefinitionData& item) {
        return item.UnitModification && (subClass.IsNullOrEmpty() || item.UnitModification->SubClass == subClass);
    });
}

EntityList InventoryService::GetAllConsumables(const EntityId& inventoryId) const {
    return Stacks(inventoryId, [](const ItemDefinitionData& item) { return item.Consumable != nullptr; });
}

EntityList InventoryService::GetBlueprintsInInventory(const EntityId& inventoryId) const {
    return Stacks(inventoryId, [](const ItemDefinitionData& item) { return item.ModificationBlueprint != nullptr; });
}

void InventoryService::AppendAllInInventoryByType(const EntityId& inventoryId, ItemType type,
                                                  ItemAmounts& returnList) const {
    const auto stacks = Stacks(inventoryId, [type](const ItemDefinitionData& item) { return item.ItemType == type; });
    // Adds to what the list already holds, so several types can be gathered by calls in a row.
    std::ranges::move(AmountsOf(stacks), std::back_inserter(returnList));
}

ItemAmounts InventoryService::GetUnitsInInventory(const EntityId& inventoryId) const {
    EntityList stacks = GetItemsInInventory(inventoryId);
    // Looks for unit data on the entity itself, so it does not go through Stacks, which would
    // require an item definition.
    std::erase_if(stacks, [](const Ref<RuntimeEntity>& stack) { return !stack->ContainsData<UnitDefinitionData>(); });
    return AmountsOf(stacks);
}

ItemAmounts InventoryService::GetAllMaterialsInInventory(const EntityId& inventoryId) const {
    return AmountsOf(Stacks(inventoryId, [](const ItemDefinitionData& item) { return item.MaterialInfo != nullptr; }));
}

ItemAmounts InventoryService::GetAllModsInInventory(const EntityId& inventoryId) const {
    return AmountsOf(GetModsInInventory(inventoryId, ""));
}

ItemAmounts InventoryService::GetModificationsInInventory(const EntityId& inventoryId) const {
    return AmountsOf(Stacks(inventoryId, &IsModification));
}

ItemAmounts InventoryService::GetModificationsInInventoryForType(const EntityId& inventoryId,
                                                                 UnitModificationType type) const {
    return AmountsOf(Stacks(inventoryId, [type](const ItemDefinitionData& item) {
        return IsModification(item) && item.UnitModification->Type == type;
    }));
}

// Reads the number that OnStackChanged keeps instead of walking the stacks. It is the sum of the
// counts, not the number of stacks.
int64_t InventoryService::GetNumberOfModificationsInInventoryForType(const EntityId& inventoryId,
                                                                     UnitModificationType type) const {
    const auto entry = m_inventoryItems.GetOrDefault(inventoryId);
    return entry ? entry->UnitModificationCountByType.GetOrDefault(type) : 0;
}

// Multiplies what one consumable grants by the number held, then merges the results over all
// stacks: 3 of a consumable that grants 50 of an item add 150.
ItemAmounts InventoryService::GetAllItemsOwnedInRewardConsumables(const EntityId& inventoryId) const {
    ItemAmounts owned;
    for (const auto& stack : GetAllConsumables(inventoryId)) {
        const auto item = stack->Current<ItemDefinitionData>();
        // Neither pointer needs a check, since GetAllConsumables returns only stacks that have a
        // definition with consumable data.
        if (item->ItemType != ItemType::Consumable || item->Consumable->Type != ConsumableType::Reward) continue;
        const auto database = m_services->GetProvider<IDefinitionDatabase>();
        ItemAmounts granted = ConsumableDataExtension::GetAllItemsContainedInRewards(*item->Consumable, *database);
        for (auto& each : granted) {
            // Cloned before the multiplication, because the amounts may belong to the shared
            // definitions, and writing to those would make them grow with each call.
            each = Clone(each);
            each->Amount = WrappingMultiply(each->Amount, CountIn(*stack));
        }
        ConsumableDataExtension::CombineRewardLists(owned, granted);
    }
    return owned;
}

int64_t InventoryService::GetNumItemsOwnedInRewardConsumables(const EntityId& inventoryId,
                                                              std::string_view itemName) const {
    // Builds the whole list on each call, so a caller with many names does better to fetch the
    // list once.
    return SumOf(GetAllItemsOwnedInRewardConsumables(inventoryId), itemName);
}

void InventoryService::SubscribeToItemAddOrRemove(const EntityId& inventoryId, const String& itemName,
                                                  OnItemChanged onChange) {
    // Works before the inventory has any stack. The handler hears only of later changes, not of
    // what is already there.
    GetOrAddEntry(inventoryId)->Subscribers[itemName].Add(std::move(onChange));
}

void InventoryService::UnsubscribeToItemAddOrRemove(const EntityId& inventoryId, const String& itemName,
                                                    const OnItemChanged& onChange) {
    const auto entry = m_inventoryItems.GetOrDefault(inventoryId);
    // The check comes first because indexing would create an empty event for a name that nobody
    // subscribed to.
    if (entry && entry->Subscribers.contains(itemName)) entry->Subscribers[itemName].Remove(onChange);
}

void InventoryService::SubscribeToItemTypeAddOrRemove(const EntityId& inventoryId, ItemType itemType,
                                                      OnItemChanged onChange) {
    GetOrAddEntry(inventoryId)->SubscribersByType[itemType].Add(std::move(onChange));
}

void InventoryService::UnsubscribeToItemTypeAddOrRemove(const EntityId& inventoryId, ItemType itemType,
                                                        const OnItemChanged& onChange) {
    const auto entry = m_inventoryItems.GetOrDefault(inventoryId);
    if (entry && entry->SubscribersByType.contains(itemType)) entry->SubscribersByType[itemType].Remove(onChange);
}

void InventoryService::AddItem(const Ref<RuntimeEntity>& itemEntity) {
    const auto stack = itemEntity->Current<ItemStackData>();
    // Without stack data the inventory is unknown, so there is nowhere to file the entity.
    if (!stack) return;
    GetOrAddEntry(stack->InventoryId.EntityId())->Items.Add(itemEntity);
    // An added stack takes the same path as a changed one, so handlers get the entity in both
    // cases and cannot tell them apart.
    ItemModified(itemEntity);
}

void InventoryService::ItemModified(const Ref<RuntimeEntity>& itemEntity) {
    if (const auto stack = itemEntity->Current<ItemStackData>()) {
        OnStackChanged(stack->InventoryId.EntityId(), *itemEntity, itemEntity);
    }
}

void InventoryService::RemoveItem(const Ref<RuntimeEntity>& itemEntity) {
    // By search, since a stack that has lost its `ItemStackData` no longer names its inventory.
    for (const EntityId& inventoryId : m_inventoryItems.Keys()) {
        const auto entry = m_inventoryItems.GetOrDefault(inventoryId);
        if (!entry || !entry->Items.Remove(itemEntity)) continue;
        // Comes after the removal, so that the recount no longer includes this stack. Null tells
        // handlers that it is gone.
        OnStackChanged(inventoryId, *itemEntity, nullptr);
        if (entry->IsEmpty()) m_inventoryItems.Remove(inventoryId);
    }
}

// The entity that changed and the one reported are separate arguments because a removal still
// needs the name and type of the stack while handlers get null.
void InventoryService::OnStackChanged(const EntityId& inventoryId, const RuntimeEntity& stack,
                                      const Ref<RuntimeEntity>& reported) {
    const auto entry = m_inventoryItems.GetOrDefault(inventoryId);
    if (!entry) return;
    const auto item = stack.Current<ItemDefinitionData>();
    if (item && IsModification(*item)) {
        const auto type = item->UnitModification->Type;
        // Recounts the type from its stacks instead of adding a difference, so repeated notices
        // cannot make it drift: with stacks of 4 and 6, removing the 6 stores 4. It must precede
        // the events, so that handlers read the new number.
        entry->UnitModificationCountByType.Set(type, SumOf(GetModificationsInInventoryForType(inventoryId, type)));
    }
    if (entry->Subscribers.contains(stack.TemplateName())) entry->Subscribers[stack.TemplateName()].Raise(reported);
    // Without an item definition the type is unknown, so only subscribers by name are told.
    if (item && entry->SubscribersByType.contains(item->ItemType))
        entry->SubscribersByType[item->ItemType].Raise(reported);
}

Ref<ItemMetaInfoSummaryData> InventoryService::GetItemMetaInfoSummaryData(const EntityId& inventoryId) const {
    const auto stored = m_metaInfoSummaries.GetOrDefault(inventoryId);
    return stored ? stored->Summary : nullptr;
}

void InventoryService::InitializeMetaInfo(const Ref<RuntimeEntity>& inventoryEntity) {
    // Forgets the old summary so that the new one is stored whole, as a first one, rather than
    // merged into it.
    RemoveMetaInfo(inventoryEntity);
    MetaInfoUpdated(inventoryEntity);
}

// Merges changes item by item. If the held summary lists A and B, and the change has B without
// properties and C with some, then A and C remain, and subscribers hear of B and C.
void InventoryService::MetaInfoUpdated(const Ref<RuntimeEntity>& inventoryEntity) {
    const auto changes = inventoryEntity->Current<InventoryMetaInfoSummaryData>();
    // TryAdd succeeds only for the first summary of an inventory, which ends the call without an
    // event.
    if (!changes || m_metaInfoSummaries.TryAdd(inventoryEntity->UniqueId(), changes)) return;
    const auto stored = m_metaInfoSummaries.At(inventoryEntity->UniqueId());
    // If both are the same there is nothing to merge, and the loop would alter the map that it is
    // walking.
    if (stored == changes || !changes->Summary) return;
    if (!stored->Summary) stored->Summary = Make<ItemMetaInfoSummaryData>();
    for (const auto& [itemName, record] : changes->Summary->MetaInfo) {
        // A missing or empty record means that the item's information is to be removed.
        if (record && !record->Properties.IsEmpty()) {
            stored->Summary->MetaInfo.Set(itemName, record);
        } else {
            stored->Summary->MetaInfo.Remove(itemName);
        }
        // Raised for removals too, so subscribers must expect a null or empty record.
        m_metaInfoSubscribers.Raise(itemName, record);
    }
}

void InventoryService::RemoveMetaInfo(const Ref<RuntimeEntity>& inventoryEntity) {
    m_metaInfoSummaries.Remove(inventoryEntity->UniqueId());
}

void InventoryService::SubscribeToMetaInfoChanges(OnMetaInfoChanged onChange) {
    // Subscribing the same handler twice still calls it once for each change.
    if (!m_metaInfoSubscribers.Contains(onChange)) m_metaInfoSubscribers.Add(std::move(onChange));
}

void InventoryService::UnsubscribeToMetaInfoChanges(const OnMetaInfoChanged& onChange) {
    m_metaInfoSubscribers.Remove(onChange);
}

bool InventoryService::HasInventoryItemBeenViewed(const EntityId& inventoryId,
                                                  const Ref<RuntimeEntity>& itemEntity) const {
    const auto summary = GetItemMetaInfoSummaryData(inventoryId);
    const auto record = summary ? summary->MetaInfo.GetOrDefault(itemEntity->TemplateName()) : nullptr;
    // Only the presence of the property counts; its time is not looked at.
    return record && record->Properties.Contains(ItemMetaInfoPropertyType::TimeSeen);
}

void InventoryService::SetInventoryItemAsViewed(const Ref<RuntimeEntity>& itemEntity) {
    auto seen = Make<ItemMetaInfoPropertyData>();
    seen->PropertyType = ItemMetaInfoPropertyType::TimeSeen;
    // Whole seconds, rounded down: 5999 milliseconds become 5.
    seen->ValueAsLong = m_services->GetProvider<ITimeProvider>()->NowMillis() / 1000;
    auto record = Make<ItemMetaInfoData>();
    record->ItemId = itemEntity->TemplateName();
    record->ItemTemplateType = "ItemStack";
    record->Properties.Add(seen->PropertyType, seen);
    // Holds just this one item, as a set of changes rather than the full summary.
    auto summary = Make<ItemMetaInfoSummaryData>();
    summary->MetaInfo.Add(record->ItemId, record);
    m_services->GetProvider<IPlayerRequestService>()->UpdateInventoryMetaInfo(summary);
    NoteSeen(itemEntity, seen);
}

// The server's echo of a seen mark is one change of the inventory's meta information, and the store tells each entity
// once a frame: a change of another item in the same frame takes its place, and the echo is never heard. So what the
// player has looked at counts as seen from the moment it is sent, as it does on the server.
void InventoryService::NoteSeen(const Ref<RuntimeEntity>& itemEntity, const Ref<ItemMetaInfoPropertyData>& seen) {
    const auto stack = itemEntity->Current<ItemStackData>();
    const auto stored = stack ? m_metaInfoSummaries.GetOrDefault(stack->InventoryId.EntityId()) : nullptr;
    // Nothing is made up for an inventory without a summary: it would take the place of the first
    // one, and MetaInfoUpdated would then merge the real one as changes.
    if (!stored) return;
    if (!stored->Summary) stored->Summary = Make<ItemMetaInfoSummaryData>();
    const String item = itemEntity->TemplateName();
    // The record held may be one that a pushed component shares, so it is replaced rather than changed.
    auto record = Make<ItemMetaInfoData>();
    if (const auto held = stored->Summary->MetaInfo.GetOrDefault(item)) {
        record->ItemTemplateType = held->ItemTemplateType;
        // Carries over the item's other properties, which would be lost if the new record held
        // only the seen mark.
        record->Properties = held->Properties;
    } else {
        record->ItemTemplateType = "ItemStack";
    }
    record->ItemId = item;
    record->Properties.Set(seen->PropertyType, seen);
    stored->Summary->MetaInfo.Set(item, record);
    // Subscribers hear of the mark at once. They may hear of the same item again when the server's
    // change arrives, so handlers have to cope with a repeat.
    m_metaInfoSubscribers.Raise(item, record);
}

}  // namespace Brask
