/*
 * Forwards rally actions and queries to RallyEndpoint, resolving the weakly held services on each
 * call, so they must still be alive. A rally can be created or joined either with an existing
 * fleet, given by id, or with a new one described by creation parameters. Nothing about a rally is
 * kept here; ids and results pass through to the endpoint and the callbacks.
 */
#include "server_api/requests/rally_requests_service.h"

#include "server_api/endpoints/rally_endpoint.h"

namespace Brask {

// The type is passed on as the text from EnumName, not as a number, so renaming an enumerator can
// change what the endpoint receives.
void RallyRequestsService::CreateRally(const String& fleetId, const String& destinationNodeId, RallyType type,
                                       AnswerCallback<RallyCreateResultData> callback) {
    RallyEndpoint::CreateRally(*m_services.Lock(), fleetId, destinationNodeId, EnumName(type), callback);
}

void RallyRequestsService::JoinRally(const String& rallyId, const String& fleetId,
                                     AnswerCallback<RallyJoinResultData> callback) {
    RallyEndpoint::JoinRally(*m_services.Lock(), rallyId, fleetId, callback);
}

// Answers with the same record as JoinRally, but also takes an error callback, which the version
// for an existing fleet does not.
void RallyRequestsService::JoinRallyWithNewFleet(const String& rallyId,
                                                 const Ref<FleetCreateParamsData>& fleetCreateParams,
                                                 AnswerCallback<RallyJoinResultData> callback,
                                                 RequestCallback errorCallback) {
    RallyEndpoint::JoinRallyWithNewFleet(*m_services.Lock(), rallyId, fleetCreateParams, callback, errorCallback);
}

// The destination comes first here, whereas CreateRally starts with the fleet id. Both are
// strings, so mixing up the two orders would not be caught by the compiler.
void RallyRequestsService::CreateRallyWithNewFleet(const String& destinationNodeId, RallyType type,
                                                   const Ref<FleetCreateParamsData>& fleetCreateParams,
                                                   AnswerCallback<RallyCreateResultData> callback,
                                                   RequestCallback errorCallback) {
    RallyEndpoint::CreateRallyWithNewFleet(*m_services.Lock(), destinationNodeId, EnumName(type), fleetCreateParams,
                                           callback, errorCallback);
}

void RallyRequestsService::CancelRally(const String& rallyId) {
    RallyEndpoint::CancelRally(*m_services.Lock(), rallyId);
}

void RallyRequestsService::LaunchRally(const String& rallyId) {
    RallyEndpoint::LaunchRally(*m_services.Lock(), rallyId);
}

// Both points are strings of the same type, with the start first; swapping them would ask about
// the opposite journey.
void RallyRequestsService::GetETAToPoi(const String& startPoi, const String& destinationPoi, int64_t speed,
                                       AnswerCallback<ETAToRallyResultData> callback) {
    RallyEndpoint::GetRallyTravelETA(*m_services.Lock(), startPoi, destinationPoi, speed, callback);
}

void RallyRequestsService::GetRallyFleetDetails(const Ref<GetFleetUnitStacksParamData>& fleets,
                                                AnswerCallback<UnitStackListData> callback,
                                                RequestCallback errorCallback) {
    RallyEndpoint::GetRallyFleetDetails(*m_services.Lock(), fleets, callback, errorCallback);
}

}  // namespace Brask
