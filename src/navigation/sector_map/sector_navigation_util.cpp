/*
 * Tells whether the sector map on show is the sector that holds the player's fleet terminal node,
 * by comparing the two sector ids.
 */
#include "navigation/sector_map/sector_navigation_util.h"

#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/runtime_entity.h"
#include "navigation/sector_map/sector_map_active_states.h"

namespace Brask::NavigationUtil {

bool IsInFleetTerminalSector(const INavigationService& navigation, const ILocalPlayerService& localPlayer,
                             bool* isInAnySector) {
    const bool inSector = IsInSector(navigation);
    // Written before the early return, so a caller that passes the pointer gets its answer even
    // when the result is false.
    if (isInAnySector) *isInAnySector = inSector;
    if (!inSector) return false;
    const auto node = localPlayer.FleetTerminalSpaceNodeEntity();
    const auto summary = node ? node->Current<SpaceNodeSummaryData>() : nullptr;
    const auto shown = navigation.GetActiveNavigationState<SectorMapActiveNavState>();
    return summary && shown && shown->SectorId() == summary->Sector.EntityId();
}

}  // namespace Brask::NavigationUtil
