#pragma once

// Development operations that the game's tests ask of the server, through the debug requests (`IDebugRequests`):
//
//     DebugUtil::CreateRemoteFakeFleetInSector(services, sector, FakeFleetPosition::AnyPlanet,
//                                              FakeFleetPosition::CapitalPlanet, finished, failed);

#include "foundation/service_context.h"
#include "server_api/requests/i_debug_requests.h"

namespace Brask {

class RuntimeEntity;

class DebugUtil {
public:
    using FakeFleetPosition = Brask::FakeFleetPosition;

    DebugUtil() = delete;

    /// A fleet of a new fake remote player, of no alliance, that flies between two nodes of the sector. `finished`
    /// hears the answer, whose body is the fake player's id; a refusal, or a request that got no answer, reaches
    /// `failed`. Main thread.
    static void CreateRemoteFakeFleetInSector(IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity,
                                              FakeFleetPosition fromPos, FakeFleetPosition toPos,
                                              OnRequestFinishedDelegate finished, RequestCallback failed);
};

}  // namespace Brask
