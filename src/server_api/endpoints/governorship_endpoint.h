#pragma once

#include "components/messages/governance.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Replies to the offer of a planet's governorship.
struct GovernorshipEndpoint {
    static constexpr Rest<GovernorshipReplyResultData(String)> Accept{Put, "/governorship/accept/{governorshipId}"};
    static constexpr Rest<GovernorshipReplyResultData(String)> Decline{Put, "/governorship/decline/{governorshipId}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::GovernorshipEndpoint;
}
