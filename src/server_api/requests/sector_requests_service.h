/*
 * Implements the sector query interface with a weak reference to the services as its only state.
 * The calls are independent of one another and need no particular order. Answers come through
 * callbacks, and a caller wanting another leaderboard page asks again with a different start
 * index.
 */
#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_sector_requests_service.h"

namespace Brask {

/// The `ISectorRequestsService` of a live session, which asks the game server.
class SectorRequestsService final : public ISectorRequestsService {
public:
    // The services are not owned here, so whoever creates this object must see that they outlive
    // the calls.
    explicit SectorRequestsService(IServiceContext& services) : m_services(&services) {}

    void GetPlayerConflictContribution(const String& sectorId, const String& faction,
                                       AnswerCallback<PlayerContributionData> callback) override;
    void GetPlayerConflictPhaseContribution(const String& sectorId, const String& faction,
                                            AnswerCallback<PlayerContributionData> callback,
                                            RequestCallback errorCallback) override;
    void FetchSectorConflictEventTotalLeaderboard(const String& sectorId, const String& faction, int startIndex,
                                                  AnswerCallback<SectorLeaderboardData> callback) override;
    void FetchSectorConflictEventPhaseLeaderboard(const String& sectorId, const String& faction, int startIndex,
                                                  AnswerCallback<SectorLeaderboardData> callback) override;
    void FetchSectorLeadershipEventLeaderboard(const String& sectorId, const String& faction, int startIndex,
                                               AnswerCallback<SectorLeaderboardData> callback) override;
    // Ends with two callbacks of the same type, so their order has to be kept in step with the
    // interface and the endpoint.
    void GetPlayerSLEContribution(const String& sectorId, const String& faction, const String& playerId,
                                  AnswerCallback<PlayerContributionData> callback, RequestCallback errorCallback,
                                  RequestCallback failureCallback) override;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
