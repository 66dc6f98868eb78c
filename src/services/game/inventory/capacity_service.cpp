/*
 * Keeps total and used amounts for each pair of inventory and capacity type. The four changing
 * calls all end in Post, which adds signed amounts and then tells the listeners; removals pass a
 * negated amount. Reads go through Find and create nothing, while adding and listening create the
 * entry if needed.
 */
#include "services/game/inventory/capacity_service.h"

#include "core/numbers.h"

namespace Brask {

// Goes below zero when more is used than there is: a total of 10 with 12 used gives -2.
int64_t ICapacityService::GetAvailableCapacity(const EntityId& inventoryId, std::string_view capacityType) const {
    return WrappingSubtract(GetTotalCapacity(inventoryId, capacityType), GetUsedCapacity(inventoryId, capacityType));
}

Ref<CapacityService::CapacityEntry> CapacityService::Find(const EntityId& inventoryId,
                                                          std::string_view capacityType) const {
    const auto* capacities = m_inventoryCapacities.Find(inventoryId);
    return capacities ? capacities->GetOrDefault(capacityType) : nullptr;
}

Ref<CapacityService::CapacityEntry> CapacityService::FindOrAdd(const EntityId& inventoryId,
                                                               const String& capacityType) {
    auto& entry = m_inventoryCapacities.GetOrAdd(inventoryId).GetOrAdd(capacityType);
    if (!entry) entry = Make<CapacityEntry>();
    return entry;
}

// Both figures are updated before the event, so listeners get, and can read back, the new state.
// The callers hold a reference to the entry during the call, so it outlives a listener that
// removes the inventory.
void CapacityService::Post(CapacityEntry& entry, int64_t total, int64_t used) {
    entry.WasPosted = true;
    entry.TotalCapacity = WrappingAdd(entry.TotalCapacity, total);
    entry.UsedCapacity = WrappingAdd(entry.UsedCapacity, used);
    entry.Changed.Raise(entry.TotalCapacity, entry.UsedCapacity);
}

int64_t CapacityService::GetTotalCapacity(const EntityId& inventoryId, std::string_view capacityType) const {
    const auto entry = Find(inventoryId, capacityType);
    return entry ? entry->TotalCapacity : 0;
}

int64_t CapacityService::GetUsedCapacity(const EntityId& inventoryId, std::string_view capacityType) const {
    const auto entry = Find(inventoryId, capacityType);
    return entry ? entry->UsedCapacity : 0;
}

void CapacityService::AddCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) {
    Post(*FindOrAdd(inventoryId, capacityType), amount, 0);
}

void CapacityService::ConsumeCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) {
    Post(*FindOrAdd(inventoryId, capacityType), 0, amount);
}

void CapacityService::RemoveCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) {
    // An entry made only by a listener is not yet posted and is left alone. For a posted one,
    // taking 5 from a total of 3 leaves -2.
    if (auto entry = Find(inventoryId, capacityType); entry && entry->WasPosted)
        Post(*entry, WrappingSubtract(0, amount), 0);
}

void CapacityService::ReleaseCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) {
    if (auto entry = Find(inventoryId, capacityType); entry && entry->WasPosted)
        Post(*entry, 0, WrappingSubtract(0, amount));
}

void CapacityService::AddCapacityListener(const EntityId& inventory, const String& capacityType,
                                          OnCapacityChanged onChange) {
    // Creates the entry without marking it posted, so one can listen before any capacity exists.
    // The listener is not called with the current figures.
    FindOrAdd(inventory, capacityType)->Changed.Add(std::move(onChange));
}

void CapacityService::RemoveCapacityListener(const EntityId& inventory, const String& capacityType,
                                             const OnCapacityChanged& onChange) {
    if (auto entry = Find(inventory, capacityType)) entry->Changed.Remove(onChange);
}

}  // namespace Brask
