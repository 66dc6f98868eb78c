/*
 * Declares requests that take the service context with each call and end in a success or an error
 * callback. Candidates come either as a page of a sector's list or from the coalition, and both
 * reads deliver the same leaderboard type, so one handler can take either.
 */
#pragma once

#include "server_api/callbacks.h"

namespace Brask {

class IServiceContext;

/// What a sector's governor can do about its planetary governors.
class IGovernanceRequests : public virtual Object {
public:
    virtual void AppointPlanetaryGovernor(IServiceContext& services, const String& sectorId, const String& spaceNodeId,
                                          const String& incomingGovernor,
                                          AnswerCallback<AppointPlanetaryGovernorResultData> callback,
                                          RequestCallback errorCallback) = 0;
    virtual void GetPlanetaryGovernorCandidates(IServiceContext& services, const String& sectorId, int startIndex,
                                                AnswerCallback<LeaderBoardAllianceViewData> callback,
                                                RequestCallback errorCallback) = 0;
    // Takes no start index, unlike the read above, so a caller can't ask for a further page.
    virtual void GetPlanetaryGovernorCandidatesFromCoalition(IServiceContext& services, const String& sectorId,
                                                             AnswerCallback<LeaderBoardAllianceViewData> callback,
                                                             RequestCallback errorCallback) = 0;
    // Needs only the node, whereas an appointment also names the sector and the incoming governor.
    virtual void KickPlanetaryGovernor(IServiceContext& services, const String& spaceNodeId,
                                       AnswerCallback<KickPlanetaryGovernorResultData> callback,
                                       RequestCallback errorCallback) = 0;
};

}  // namespace Brask
