#pragma once

#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// The view of the whole galaxy map.
struct GalaxyEndpoint {
    static constexpr Subscribe<> SubscribeToGalaxy{"SubscribeToGalaxy", "/brask/galaxy"};
    static constexpr Unsubscribe UnsubscribeFromGalaxy{"UnsubscribeFromGalaxy"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::GalaxyEndpoint;
}
