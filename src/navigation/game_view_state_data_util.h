#pragma once

#include "contracts/navigation/game_view_state_types.h"

namespace Brask {
class IServiceContext;
class INavigationService;
}  // namespace Brask

/// Which game view the player is in, so that a scene entered from it can lead back to the same view.
namespace Brask::GameViewStateDataUtil {

/// Needs the navigation service, and in a sector the active sector and entity selection services.
GameViewState BuildCurrentGameViewState(IServiceContext& services);
SectorViewState BuildCurrentSectorViewState(IServiceContext& services, const INavigationService& navigation);

}  // namespace Brask::GameViewStateDataUtil
