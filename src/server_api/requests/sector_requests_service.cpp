/*
 * Forwards sector contribution and leaderboard queries to SectorEndpoint and hands the callbacks
 * on unchanged. The weakly held services are resolved on each call and must still be alive. No
 * result is cached, so asking twice makes two endpoint calls.
 */
#include "server_api/requests/sector_requests_service.h"

#include "server_api/endpoints/sector_endpoint.h"

namespace Brask {

void SectorRequestsService::GetPlayerConflictContribution(const String& sectorId, const String& faction,
                                                          AnswerCallback<PlayerContributionData> callback) {
    SectorEndpoint::GetPlayerConflictContribution(*m_services.Lock(), sectorId, faction, callback);
}

// Shares its answer type with GetPlayerConflictContribution but covers the phase, and it also
// accepts an error callback.
void SectorRequestsService::GetPlayerConflictPhaseContribution(const String& sectorId, const String& faction,
                                                               AnswerCallback<PlayerContributionData> callback,
                                                               RequestCallback errorCallback) {
    SectorEndpoint::GetPlayerConflictPhaseContribution(*m_services.Lock(), sectorId, faction, callback, errorCallback);
}

// The total and phase leaderboards have identical signatures and answer types, so only the method
// name tells the two apart; calling the wrong one compiles without complaint.
void SectorRequestsService::FetchSectorConflictEventTotalLeaderboard(const String& sectorId, const String& faction,
                                                                     int startIndex,
                                                                     AnswerCallback<SectorLeaderboardData> callback) {
    SectorEndpoint::FetchSectorConflictEventTotalLeaderboard(*m_services.Lock(), sectorId, faction, startIndex,
                                                             callback);
}

void SectorRequestsService::FetchSectorConflictEventPhaseLeaderboard(const String& sectorId, const String& faction,
                                                                     int startIndex,
                                                                     AnswerCallback<SectorLeaderboardData> callback) {
    SectorEndpoint::FetchSectorConflictEventPhaseLeaderboard(*m_services.Lock(), sectorId, faction, startIndex,
                                                             callback);
}

// The start index is passed on as given, without a range check, as in the two conflict
// leaderboards above.
void SectorRequestsService::FetchSectorLeadershipEventLeaderboard(const String& sectorId, const String& faction,
                                                                  int startIndex,
                                                                  AnswerCallback<SectorLeaderboardData> callback) {
    SectorEndpoint::FetchSectorLeadershipEventLeaderboard(*m_services.Lock(), sectorId, faction, startIndex, callback);
}

// Names the player explicitly, where the conflict queries take only sector and faction. The last
// two callbacks have the same type and differ by position alone: the error callback goes before
// the failure callback, and a swap would compile but send each outcome to the wrong one.
void SectorRequestsService::GetPlayerSLEContribution(const String& sectorId, const String& faction,
                                                     const String& playerId,
                                                     AnswerCallback<PlayerContributionData> callback,
                                                     RequestCallback errorCallback, RequestCallback failureCallback) {
    SectorEndpoint::GetPlayerSLEContribution(*m_services.Lock(), sectorId, faction, playerId, callback, errorCallback,
                                             failureCallback);
}

}  // namespace Brask
