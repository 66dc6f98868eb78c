#pragma once

#include "navigation/navigation_util.h"

namespace Brask {
class ILocalPlayerService;
}

namespace Brask::NavigationUtil {

/// The sector map shows the sector of the node that the player's fleets start from. `isInAnySector`, when given, says
/// whether a sector shows at all.
bool IsInFleetTerminalSector(const INavigationService& navigation, const ILocalPlayerService& localPlayer,
                             bool* isInAnySector = nullptr);

}  // namespace Brask::NavigationUtil
