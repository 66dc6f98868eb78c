/*
 * Declares asynchronous reads that are keyed by sector and faction and deliver their data through
 * a callback. Contribution reads give one player's figures, while leaderboard reads start at
 * `startIndex`. How much a caller hears of a failure differs by method.
 */
#pragma once

#include "server_api/callbacks.h"

namespace Brask {

/// Reads the contributions to a sector's conflict and leadership events, and their leaderboards.
class ISectorRequestsService : public virtual Object {
public:
    // Without an error callback, a caller can't tell a failed read from a slow one here; the phase
    // variant below takes one.
    virtual void GetPlayerConflictContribution(const String& sectorId, const String& faction,
                                               AnswerCallback<PlayerContributionData> callback) = 0;
    virtual void GetPlayerConflictPhaseContribution(const String& sectorId, const String& faction,
                                                    AnswerCallback<PlayerContributionData> callback,
                                                    RequestCallback errorCallback) = 0;
    virtual void FetchSectorConflictEventTotalLeaderboard(const String& sectorId, const String& faction, int startIndex,
                                                          AnswerCallback<SectorLeaderboardData> callback) = 0;
    virtual void FetchSectorConflictEventPhaseLeaderboard(const String& sectorId, const String& faction, int startIndex,
                                                          AnswerCallback<SectorLeaderboardData> callback) = 0;
    virtual void FetchSectorLeadershipEventLeaderboard(const String& sectorId, const String& faction, int startIndex,
                                                       AnswerCallback<SectorLeaderboardData> callback) = 0;
    // Names the player explicitly, which the conflict reads don't, and has separate error and
    // failure callbacks, so a caller that must stop waiting handles both.
    virtual void GetPlayerSLEContribution(const String& sectorId, const String& faction, const String& playerId,
                                          AnswerCallback<PlayerContributionData> callback,
                                          RequestCallback errorCallback, RequestCallback failureCallback) = 0;
};

}  // namespace Brask
