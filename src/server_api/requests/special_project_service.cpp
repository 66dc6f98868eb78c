/*
 * Sends special project requests through two endpoints, PlayerEndpoint for marking a project as
 * viewed and SpecialProjectEndpoint for its leaderboard, and needs the weakly held services to be
 * alive in both cases.
 */
#include "server_api/requests/special_project_service.h"

#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/special_project_endpoint.h"

namespace Brask {

void SpecialProjectService::MarkSpecialProjectViewed(const String& specialProjectId) {
    PlayerEndpoint::SpecialProjectDialogViewed(*m_services.Lock(), specialProjectId);
}

void SpecialProjectService::FetchSpecialProjectLeaderboard(const String& specialProjectId, int startIndex,
                                                           AnswerCallback<LeaderboardPlayerViewData> callback) {
    SpecialProjectEndpoint::FetchSpecialProjectLeaderboard(*m_services.Lock(), specialProjectId, startIndex, callback);
}

}  // namespace Brask
