/*
 * Sums up where the player is as a small value: a game mode and, inside a sector, the sector id,
 * the focus and the selected entity. The mode checks run in a fixed order and the first match
 * wins. Nothing is kept between calls; the services are asked afresh.
 */
#include "navigation/game_view_state_data_util.h"

#include "foundation/service_context.h"
#include "navigation/navigation_util.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask::GameViewStateDataUtil {

GameViewState BuildCurrentGameViewState(IServiceContext& services) {
    const auto navigation = services.GetProvider<INavigationService>();
    if (NavigationUtil::IsInSector(*navigation)) {
        return {GameMode::Sector, BuildCurrentSectorViewState(services, *navigation)};
    }
    if (NavigationUtil::IsInGalaxyMap(*navigation)) return {GameMode::Galaxy, std::nullopt};
    if (NavigationUtil::IsInUnitTraining(*navigation)) return {GameMode::UnitTraining, std::nullopt};
    if (NavigationUtil::IsInUnitDestruction(*navigation)) return {GameMode::UnitDestruction, std::nullopt};
    // Base is also the fallback for a state that none of the checks above recognise.
    return {GameMode::Base, std::nullopt};
}

SectorViewState BuildCurrentSectorViewState(IServiceContext& services, const INavigationService& navigation) {
    SectorViewState state;
    state.SectorId = services.GetProvider<IActiveSectorService>()->SectorId();
    state.Focus = NavigationUtil::IsInSectorOverview(navigation) ? SectorFocus::Overview : SectorFocus::RegularView;
    const auto selection = services.TryGetServiceProvider<IEntitySelectionService>();
    // Without a selection service the result is the same as with nothing selected.
    const auto selected = selection ? selection->SelectedEntity() : nullptr;
    // The focuses below belong to a selected entity, so without one that has an id the focus stays
    // Overview or RegularView.
    if (!selected || selected->UniqueId().IsEmpty()) return state;
    state.SelectedEntityId = selected->UniqueId();
    if (NavigationUtil::IsInActivityView(navigation)) {
        state.Focus = SectorFocus::ActivityView;
    } else if (NavigationUtil::IsInPoiInspection(navigation)) {
        state.Focus = SectorFocus::PoiInspection;
    } else if (NavigationUtil::IsInFleetInspection(navigation)) {
        state.Focus = SectorFocus::FleetInspection;
    }
    return state;
}

}  // namespace Brask::GameViewStateDataUtil
