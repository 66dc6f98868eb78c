/*
 * Implements the sector requests service with empty bodies, so a call returns at once and its
 * callbacks are dropped without being run. Whatever a caller does only inside a callback therefore
 * does not happen, which holds it in the state between asking and being answered. A derived class
 * that overrides one request leaves the others silent.
 */
#pragma once

#include "server_api/requests/i_sector_requests_service.h"

namespace Brask {

/// Sector boards and contributions that are asked for and never answered; a test overrides the requests it answers.
class SilentSectorRequests : public ISectorRequestsService {
public:
    void GetPlayerConflictContribution(const String&, const String&, AnswerCallback<PlayerContributionData>) override {}
    void GetPlayerConflictPhaseContribution(const String&, const String&, AnswerCallback<PlayerContributionData>,
                                            RequestCallback) override {}
    void FetchSectorConflictEventTotalLeaderboard(const String&, const String&, int,
                                                  AnswerCallback<SectorLeaderboardData>) override {}
    void FetchSectorConflictEventPhaseLeaderboard(const String&, const String&, int,
                                                  AnswerCallback<SectorLeaderboardData>) override {}
    void FetchSectorLeadershipEventLeaderboard(const String&, const String&, int,
                                               AnswerCallback<SectorLeaderboardData>) override {}
    // Neither the answer callback nor the two plain request callbacks run, so the caller gets no
    // sign of an outcome.
    void GetPlayerSLEContribution(const String&, const String&, const String&, AnswerCallback<PlayerContributionData>,
                                  RequestCallback, RequestCallback) override {}
};

}  // namespace Brask
