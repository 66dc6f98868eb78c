/*
 * Declares fleet orders that hold no state, so one instance can serve different service contexts.
 */
#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_fleet_requests_service.h"

namespace Brask {

/// The `IFleetRequestsService` of a live session, which asks the game server.
class FleetRequestsService final : public IFleetRequestsService {
public:
    // The units map pairs a unit's key with its count, and is copied into the request.
    void CreateFleet(IServiceContext& services, const EntityId& destNode, const EntityId& commander,
                     const Map<String, int64_t>& units, bool autoReturn,
                     AnswerCallback<FleetOperationsResultData> callback) override;
    // There is no error callback here, nor for creating or redirecting, so a caller has only the
    // answer callback to go by.
    void SendFleet(IServiceContext& services, const EntityId& fleetId, const EntityId& destNode,
                   AnswerCallback<FleetOperationsResultData> callback) override;
    void RedirectFleet(IServiceContext& services, const EntityId& fleetId, const EntityId& destinationNodeId,
                       AnswerCallback<FleetOperationsResultData> callback) override;
    // For a caller that needs the fleet marked as being redirected without a redirect order going
    // out from here.
    void AddRedirectFleetActiveRequest(IServiceContext& services, const EntityId& fleetId) override;
    void RecallFleet(IServiceContext& services, const EntityId& fleetId, Action callback, RequestCallback errorCallback,
                     RequestCallback failureCallback) override;
    void RushFleet(IServiceContext& services, const EntityId& fleetId) override;
    // Goes to a debug route, unlike RushFleet, and a refusal fails the running in-game test.
    void DevRushFleet(IServiceContext& services, const EntityId& fleetId) override;
};

}  // namespace Brask
