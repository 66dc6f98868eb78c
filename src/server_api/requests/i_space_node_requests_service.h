#pragma once

#include "server_api/callbacks.h"

namespace Brask {

/// Reads a space node's fleet power leaderboards.
class ISpaceNodeRequestsService : public virtual Object {
public:
    /// One page of every faction's leaderboard.
    virtual void GetFleetPowerLeaderboards(const String& id, int startIndex,
                                           AnswerCallback<LeaderBoardFleetPowerViewMapData> callback,
                                           RequestCallback errorCallback) = 0;
};

}  // namespace Brask
