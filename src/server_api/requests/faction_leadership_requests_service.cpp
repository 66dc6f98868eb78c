/*
 * Passes three leaderboard queries on to the faction leadership endpoint, with no caching or
 * checks of its own. Each call locks the weakly held context first, and the caller's callbacks go
 * along as they are.
 */
#include "server_api/requests/faction_leadership_requests_service.h"

#include "server_api/endpoints/faction_leadership_endpoint.h"

namespace Brask {

// The start index is handed on as given, so a caller that pages through the board keeps track of
// its own position.
void FactionLeadershipRequestsService::GetLeaderboard(int startIndex,
                                                      AnswerCallback<LeaderBoardAllianceViewData> callback,
                                                      RequestCallback errorCallback) {
    FactionLeadershipEndpoint::GetLeaderboard(*m_services.Lock(), startIndex, callback, errorCallback);
}

// An empty id is sent like any other.
void FactionLeadershipRequestsService::GetBreakdown(const String& id,
                                                    AnswerCallback<FactionLeadershipEntryBreakdownData> callback,
                                                    RequestCallback errorCallback) {
    FactionLeadershipEndpoint::GetBreakdown(*m_services.Lock(), id, callback, errorCallback);
}

void FactionLeadershipRequestsService::GetUnalignedLeaderboard(int startIndex,
                                                               AnswerCallback<LeaderboardPlayerViewData> callback,
                                                               RequestCallback errorCallback) {
    FactionLeadershipEndpoint::GetUnalignedLeaderboard(*m_services.Lock(), startIndex, callback, errorCallback);
}

}  // namespace Brask
