/*
 * Sends the debug request that puts a fake remote fleet into a sector.
 */
#include "services/game/platform/debug_util.h"

#include "foundation/entity/runtime_entity.h"

namespace Brask {

void DebugUtil::CreateRemoteFakeFleetInSector(IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity,
                                              FakeFleetPosition fromPos, FakeFleetPosition toPos,
                                              OnRequestFinishedDelegate finished, RequestCallback failed) {
    // Checked first because the request needs the sector's id. On this path neither callback runs;
    // the caller gets the exception instead.
    if (!sectorEntity) throw ArgumentError("A fake fleet needs a sector");
    services.GetProvider<IDebugRequests>()->CreateRemoteFakeFleet(sectorEntity->UniqueId().Id(), fromPos, toPos, "",
                                                                  std::move(finished), std::move(failed));
}

}  // namespace Brask
