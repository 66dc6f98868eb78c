/*
 * Sends fleet orders to the game server. Send, redirect and recall first attach a handler with an
 * activity name and a timeout to the fleet's entity, so the order is already on record when the
 * request leaves. Creating and rushing a fleet attach none. The class keeps no state, as the
 * context comes with each call.
 */
#include "server_api/requests/fleet_requests_service.h"

#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/time/i_time_provider.h"
#include "server_api/endpoints/debug_endpoint.h"
#include "server_api/endpoints/fleet_endpoint.h"
#include "server_api/requests/active_requests.h"
#include "server_api/requests/debug_requests.h"

namespace Brask {
namespace {

// In seconds, for send and recall orders.
constexpr int OrderTimeOutSeconds = 10;
// Redirects get a limit seven times as long as the other orders.
constexpr int RedirectTimeOutSeconds = 70;

// A fleet without an entity on this client gets no handler, but the callers still send their
// order.
void AddSendFleetActiveRequestData(IServiceContext& services, const EntityId& fleetId, const String& activityId,
                                   int timeOutInSeconds) {
    const auto fleet = services.EntityManager()->GetEntity(fleetId);
    if (!fleet) return;
    const auto handler =
        Make<SendFleetActiveRequestHandler>(*services.GetProvider<ITimeProvider>(), activityId, timeOutInSeconds);
    // Handlers are appended, not replaced: a send followed by a redirect adds two, with limits of
    // 10 and 70 seconds.
    fleet->AddOrModify<ActiveRequestsData>()->ActiveRequestHandlers.push_back(handler);
}

}  // namespace

// There is no fleet id to attach a handler to yet, so this order is followed only through its
// callback.
void FleetRequestsService::CreateFleet(IServiceContext& services, const EntityId& destNode, const EntityId& commander,
                                       const Map<String, int64_t>& units, bool autoReturn,
                                       AnswerCallback<FleetOperationsResultData> callback) {
    const auto request = Make<FleetCreateParamsData>();
    request->Units = units;
    request->CommanderId = RuntimeEntityRef(commander);
    request->AutoReturn = autoReturn;
    FleetEndpoint::LaunchFleetV2(services, destNode.Id(), request, callback);
}

void FleetRequestsService::SendFleet(IServiceContext& services, const EntityId& fleetId, const EntityId& destNode,
                                     AnswerCallback<FleetOperationsResultData> callback) {
    AddSendFleetActiveRequestData(services, fleetId, "send_fleet", OrderTimeOutSeconds);
    FleetEndpoint::SendFleetV2(services, fleetId.Id(), destNode.Id(), callback);
}

void FleetRequestsService::RedirectFleet(IServiceContext& services, const EntityId& fleetId,
                                         const EntityId& destinationNodeId,
                                         AnswerCallback<FleetOperationsResultData> callback) {
    AddRedirectFleetActiveRequest(services, fleetId);
    FleetEndpoint::RedirectFleetV2(services, fleetId.Id(), destinationNodeId.Id(), callback);
}

// Attaches the redirect handler without sending anything. RedirectFleet already calls it, so
// calling both for one order would add the handler twice.
void FleetRequestsService::AddRedirectFleetActiveRequest(IServiceContext& services, const EntityId& fleetId) {
    AddSendFleetActiveRequestData(services, fleetId, "redirect_fleet", RedirectTimeOutSeconds);
}

// The only order here that takes separate callbacks for an error and a failure.
void FleetRequestsService::RecallFleet(IServiceContext& services, const EntityId& fleetId, Action callback,
                                       RequestCallback errorCallback, RequestCallback failureCallback) {
    AddSendFleetActiveRequestData(services, fleetId, "recall_fleet", OrderTimeOutSeconds);
    FleetEndpoint::RecallFleet(services, fleetId.Id(), callback, errorCallback, failureCallback);
}

// Takes no callback, so the caller gets no outcome from this call.
void FleetRequestsService::RushFleet(IServiceContext& services, const EntityId& fleetId) {
    FleetEndpoint::RushFleet(services, fleetId.Id());
}

void FleetRequestsService::DevRushFleet(IServiceContext& services, const EntityId& fleetId) {
    // A refusal is reported as the other debug operations' are, so that a test that rushes fails with its reason
    // rather than waiting for a fleet that does not land.
    const auto refused = DebugRequests::ReportRefusal("RushFleet");
    // The null stands for success, which is not reported. The id goes as ToString(), while the
    // other orders pass Id().
    DebugEndpoint::RushFleet(services, fleetId.ToString(), nullptr, refused, refused);
}

}  // namespace Brask
