#pragma once

#include "core/containers.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class IServiceContext;

/// Remembers what each entity was charged, so that exactly that is released whatever has become of its data.
class CapacityCharges {
public:
    void Consume(IServiceContext& services, const EntityId& entityId, const EntityId& inventoryId,
                 const String& capacityType, int64_t amount);
    /// Releases all of the entity's charges.
    void Release(IServiceContext& services, const EntityId& entityId);
    /// For charges whose inventory is gone.
    void Forget(const EntityId& entityId) { m_charges.Remove(entityId); }

private:
    struct Charge {
        EntityId InventoryId;
        String CapacityType;
        int64_t Amount;
    };

    Map<EntityId, std::vector<Charge>> m_charges;
};

}  // namespace Brask
