/*
 * Keeps a ledger of capacity charges by entity, passes them on to the capacity service and later
 * gives back the recorded amounts.
 */
#include "processors/player/capacity_charges.h"

#include "foundation/entity/entity_id.h"
#include "foundation/service_context.h"
#include "services/game/inventory/capacity_service.h"

namespace Brask {

void CapacityCharges::Consume(IServiceContext& services, const EntityId& entityId, const EntityId& inventoryId,
                              const String& capacityType, int64_t amount) {
    // An entity may hold several charges, even for different inventories; new ones are appended.
    m_charges.GetOrAdd(entityId).push_back({inventoryId, capacityType, amount});
    services.GetProvider<ICapacityService>()->ConsumeCapacity(inventoryId, capacityType, amount);
}

void CapacityCharges::Release(IServiceContext& services, const EntityId& entityId) {
    // Copied before the entry is removed. An entity without charges yields an empty list, so a
    // repeated release does nothing.
    const auto charges = m_charges.GetOrDefault(entityId);
    m_charges.Remove(entityId);
    for (const Charge& charge : charges) {
        services.GetProvider<ICapacityService>()->ReleaseCapacity(charge.InventoryId, charge.CapacityType,
                                                                  charge.Amount);
    }
}

}  // namespace Brask
