#pragma once

#include "components/messages/session.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Whether the server is available, and how its clock compares with ours.
struct PingEndpoint {
    static constexpr Rest<PingResponseData()> Ping{Get, "/ping/session"};
    static constexpr Rest<PingResponseV2Data(Ref<PingRequestData>)> PingV2{Post, "/ping/sessionV2"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::PingEndpoint;
}
