/*
 * Turns each building action into a request object and hands it to the matching PlayerEndpoint
 * function together with the service context. No callback is passed along and nothing is returned,
 * so a caller does not learn the outcome from these methods. They keep no state between calls, and
 * arguments go into the request without being checked here.
 */
#include "server_api/requests/building_request_service.h"

#include "server_api/endpoints/player_endpoint.h"

namespace Brask {

void BuildingRequestService::CreateBuilding(const String& building, int slotId) {
    const auto request = Make<CreateBuildingRequestData>();
    request->BuildingName = building;
    request->SlotId = slotId;
    // The strong reference from Lock is a temporary that lives until the end of the full
    // statement, so it covers the endpoint call. The context must still exist when the method is
    // called, because the result is dereferenced at once.
    PlayerEndpoint::CreateBuilding(*m_services.Lock(), request);
}

void BuildingRequestService::DeleteBuilding(const EntityId& buildingId) {
    const auto request = Make<DeleteBuildingRequestData>();
    request->BuildingId = RuntimeEntityRef(buildingId);
    PlayerEndpoint::DeleteBuilding(*m_services.Lock(), request);
}

// The instant flag travels with the upgrade request itself, whereas RushUpgradeBuilding sends a
// different request that carries just the building.
void BuildingRequestService::UpgradeBuilding(const EntityId& buildingId, bool instant) {
    const auto request = Make<UpgradeBuildingRequestData>();
    request->BuildingId = RuntimeEntityRef(buildingId);
    request->Instant = instant;
    PlayerEndpoint::UpgradeBuilding(*m_services.Lock(), request);
}

void BuildingRequestService::RushUpgradeBuilding(const EntityId& buildingId) {
    const auto request = Make<RushUpgradeBuildingRequestData>();
    request->BuildingId = RuntimeEntityRef(buildingId);
    PlayerEndpoint::RushBuildingUpgrade(*m_services.Lock(), request);
}

void BuildingRequestService::MoveBuilding(const EntityId& buildingId, int slotId) {
    const auto request = Make<MoveBuildingRequestData>();
    request->BuildingId = RuntimeEntityRef(buildingId);
    request->SlotId = slotId;
    PlayerEndpoint::MoveBuilding(*m_services.Lock(), request);
}

void BuildingRequestService::TrainUnit(const EntityId& buildingId, const String& unit, int count,
                                       bool instantPurchase) {
    const auto request = Make<TrainUnitRequestData>();
    request->BuildingId = RuntimeEntityRef(buildingId);
    request->Unit = unit;
    request->Count = count;
    request->InstantPurchase = instantPurchase;
    PlayerEndpoint::TrainUnit(*m_services.Lock(), request);
}

// The request names the building alone, without unit or count, so a caller cannot pick out one
// order among several.
void BuildingRequestService::CancelTraining(const EntityId& buildingId) {
    const auto request = Make<CancelTrainUnitRequestData>();
    request->BuildingId = RuntimeEntityRef(buildingId);
    PlayerEndpoint::CancelUnitTraining(*m_services.Lock(), request);
}

void BuildingRequestService::RushTraining(const EntityId& buildingId) {
    const auto request = Make<RushTrainUnitRequestData>();
    request->BuildingId = RuntimeEntityRef(buildingId);
    PlayerEndpoint::RushUnitTraining(*m_services.Lock(), request);
}

}  // namespace Brask
