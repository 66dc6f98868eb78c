#pragma once

#include <optional>

#include "core/enum.h"
#include "foundation/entity/entity_id.h"

/// Which game view the player is in, so that a scene entered from it can lead back to the same view.
namespace Brask::GameViewStateDataUtil {

BRASK_ENUM(GameMode, Galaxy, Sector, Base, UnitTraining, UnitDestruction);

/// Where a visit to the sector map opens; the value of the navigation property "SectorFocus".
BRASK_ENUM(SectorFocus, Overview, RegularView, PoiInspection, ActivityView, FleetInspection);

struct SectorViewState {
    EntityId SectorId;
    EntityId SelectedEntityId;
    SectorFocus Focus = SectorFocus::Overview;
};

struct GameViewState {
    GameMode Mode = GameMode::Base;
    /// Only for `Sector`.
    std::optional<SectorViewState> SectorState;
};

}  // namespace Brask::GameViewStateDataUtil
