#pragma once

#include "server_api/callbacks.h"

namespace Brask {

/// The requests about special projects.
class ISpecialProjectService : public virtual Object {
public:
    /// Records that the project's introduction was seen.
    virtual void MarkSpecialProjectViewed(const String& specialProjectId) = 0;
    virtual void FetchSpecialProjectLeaderboard(const String& specialProjectId, int startIndex,
                                                AnswerCallback<LeaderboardPlayerViewData> callback) = 0;
};

}  // namespace Brask
