#pragma once

#include "server_api/callbacks.h"

namespace Brask {

/// Reads the standings of the contest for faction leadership.
class IFactionLeadershipRequestsService : public virtual Object {
public:
    virtual void GetLeaderboard(int startIndex, AnswerCallback<LeaderBoardAllianceViewData> callback,
                                RequestCallback errorCallback) = 0;
    virtual void GetBreakdown(const String& id, AnswerCallback<FactionLeadershipEntryBreakdownData> callback,
                              RequestCallback errorCallback) = 0;
    /// The players who belong to no alliance.
    virtual void GetUnalignedLeaderboard(int startIndex, AnswerCallback<LeaderboardPlayerViewData> callback,
                                         RequestCallback errorCallback) = 0;
};

}  // namespace Brask
