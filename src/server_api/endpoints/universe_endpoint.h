#pragma once

#include "components/messages/session.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// The galaxies that a player can switch to.
struct UniverseEndpoint {
    static constexpr Rest<GetGalaxiesResultData()> GetGalaxies{Get, "/universe/getGalaxies"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::UniverseEndpoint;
}
