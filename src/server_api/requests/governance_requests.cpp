/*
 * Maps the governor operations onto the sector endpoint, one request per call. Nothing is checked
 * or kept here: the context, the ids and both callbacks go straight through, so the rules on who
 * may appoint or kick are not applied at this level.
 */
#include "server_api/requests/governance_requests.h"

#include "server_api/endpoints/sector_endpoint.h"

namespace Brask {

// The three ids are all plain strings in a fixed order, sector, node, then governor, so the
// compiler will not notice if two are swapped.
void GovernanceRequests::AppointPlanetaryGovernor(IServiceContext& services, const String& sectorId,
                                                  const String& spaceNodeId, const String& incomingGovernor,
                                                  AnswerCallback<AppointPlanetaryGovernorResultData> callback,
                                                  RequestCallback errorCallback) {
    SectorEndpoint::AppointPlanetaryGovernor(services, sectorId, spaceNodeId, incomingGovernor, callback,
                                             errorCallback);
}

// The endpoint calls this operation List rather than Get. The start index is passed on unchanged.
void GovernanceRequests::GetPlanetaryGovernorCandidates(IServiceContext& services, const String& sectorId,
                                                        int startIndex,
                                                        AnswerCallback<LeaderBoardAllianceViewData> callback,
                                                        RequestCallback errorCallback) {
    SectorEndpoint::ListPlanetaryGovernorCandidates(services, sectorId, startIndex, callback, errorCallback);
}

// Takes no start index, unlike the query above, so there is no position to page from.
void GovernanceRequests::GetPlanetaryGovernorCandidatesFromCoalition(
    IServiceContext& services, const String& sectorId, AnswerCallback<LeaderBoardAllianceViewData> callback,
    RequestCallback errorCallback) {
    SectorEndpoint::ListPlanetaryGovernorCandidatesFromCoalition(services, sectorId, callback, errorCallback);
}

// The node id alone names the post: no sector id is sent, though appointing needs one.
void GovernanceRequests::KickPlanetaryGovernor(IServiceContext& services, const String& spaceNodeId,
                                               AnswerCallback<KickPlanetaryGovernorResultData> callback,
                                               RequestCallback errorCallback) {
    SectorEndpoint::KickPlanetaryGovernor(services, spaceNodeId, callback, errorCallback);
}

}  // namespace Brask
