#pragma once

#include "foundation/entity/entity_id.h"
#include "server_api/callbacks.h"

namespace Brask {

/// Changes the base and trains units. Nothing comes back: the server pushes the changed buildings.
class IBuildingRequestService : public virtual Object {
public:
    virtual void CreateBuilding(const String& building, int slotId) = 0;
    virtual void DeleteBuilding(const EntityId& buildingId) = 0;
    virtual void UpgradeBuilding(const EntityId& buildingId, bool instant) = 0;
    virtual void RushUpgradeBuilding(const EntityId& buildingId) = 0;
    virtual void MoveBuilding(const EntityId& buildingId, int slotId) = 0;
    virtual void TrainUnit(const EntityId& buildingId, const String& unit, int count, bool instantPurchase) = 0;
    virtual void CancelTraining(const EntityId& buildingId) = 0;
    virtual void RushTraining(const EntityId& buildingId) = 0;
};

}  // namespace Brask
