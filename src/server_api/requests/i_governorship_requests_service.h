#pragma once

#include "server_api/callbacks.h"

namespace Brask {

/// Replies to the offer of a planet's governorship. The caller reads the status of the answer.
class IGovernorshipRequestsService : public virtual Object {
public:
    virtual void AcceptOffer(const String& governorshipId, AnswerCallback<GovernorshipReplyResultData> callback,
                             RequestCallback errorCallback) = 0;
    virtual void DeclineOffer(const String& governorshipId, AnswerCallback<GovernorshipReplyResultData> callback,
                              RequestCallback errorCallback) = 0;
};

}  // namespace Brask
