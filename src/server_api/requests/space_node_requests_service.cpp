/*
 * Forwards the fleet power leaderboard query, with its start index and both callbacks, to
 * SpaceNodeEndpoint, and needs the weakly held services to be alive when called.
 */
#include "server_api/requests/space_node_requests_service.h"

#include "server_api/endpoints/space_node_endpoint.h"

namespace Brask {

void SpaceNodeRequestsService::GetFleetPowerLeaderboards(const String& id, int startIndex,
                                                         AnswerCallback<LeaderBoardFleetPowerViewMapData> callback,
                                                         RequestCallback errorCallback) {
    SpaceNodeEndpoint::GetFleetPowerLeaderboards(*m_services.Lock(), id, startIndex, callback, errorCallback);
}

}  // namespace Brask
