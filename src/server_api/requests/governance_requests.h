/*
 * Declares the governor operations, which keep no state and take the service context with each
 * call.
 */
#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_governance_requests.h"

namespace Brask {

/// The `IGovernanceRequests` of a live session, which asks the game server.
class GovernanceRequests final : public IGovernanceRequests {
public:
    // The result type belongs to this operation and differs from that of a kick, so each needs its
    // own callback.
    void AppointPlanetaryGovernor(IServiceContext& services, const String& sectorId, const String& spaceNodeId,
                                  const String& incomingGovernor,
                                  AnswerCallback<AppointPlanetaryGovernorResultData> callback,
                                  RequestCallback errorCallback) override;
    // Both candidate queries answer with the same alliance leaderboard type, so one callback can
    // fill a list from either.
    void GetPlanetaryGovernorCandidates(IServiceContext& services, const String& sectorId, int startIndex,
                                        AnswerCallback<LeaderBoardAllianceViewData> callback,
                                        RequestCallback errorCallback) override;
    void GetPlanetaryGovernorCandidatesFromCoalition(IServiceContext& services, const String& sectorId,
                                                     AnswerCallback<LeaderBoardAllianceViewData> callback,
                                                     RequestCallback errorCallback) override;
    // Expects the id of a space node, not that of the governor or the sector.
    void KickPlanetaryGovernor(IServiceContext& services, const String& spaceNodeId,
                               AnswerCallback<KickPlanetaryGovernorResultData> callback,
                               RequestCallback errorCallback) override;
};

}  // namespace Brask
