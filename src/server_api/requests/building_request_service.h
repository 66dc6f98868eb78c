/*
 * Declares a thin service whose one piece of state is a weak reference to the service context, so
 * its calls do not depend on one another.
 */
#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_building_request_service.h"

namespace Brask {

/// The `IBuildingRequestService` of a live session, which asks the game server.
class BuildingRequestService final : public IBuildingRequestService {
public:
    explicit BuildingRequestService(IServiceContext& services) : m_services(&services) {}

    void CreateBuilding(const String& building, int slotId) override;
    void DeleteBuilding(const EntityId& buildingId) override;
    void UpgradeBuilding(const EntityId& buildingId, bool instant) override;
    void RushUpgradeBuilding(const EntityId& buildingId) override;
    void MoveBuilding(const EntityId& buildingId, int slotId) override;
    void TrainUnit(const EntityId& buildingId, const String& unit, int count, bool instantPurchase) override;
    void CancelTraining(const EntityId& buildingId) override;
    void RushTraining(const EntityId& buildingId) override;

private:
    // Set once from the constructor's reference and locked anew in each method. Holding it weakly
    // means the service must not be used after the context is gone.
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
