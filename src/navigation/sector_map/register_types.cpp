/*
 * Adds the sector map, galaxy map, alliance, consumable, tutorial and unit scene states to the
 * caller's TypeRegistry, along with the panel prefetch behaviour and the data reloader. It holds
 * no state of its own, and the Add calls pass nothing from one to the next.
 */
#include "navigation/sector_map/register_types.h"

#include "core/type_registry.h"
#include "navigation/alliance/alliance_states.h"
#include "navigation/consumables/consumable_states.h"
#include "navigation/data_reload/dynamic_data_reloader.h"
#include "navigation/galaxy_map/galaxy_map_states.h"
#include "navigation/panel_prefetch/panel_prefetch_behaviour.h"
#include "navigation/sector_map/sector_map_active_states.h"
#include "navigation/sector_map/sector_map_states.h"
#include "navigation/tutorial/tutorial_state.h"
#include "navigation/unit_scenes/unit_scene_states.h"

namespace Brask {

void RegisterMapStateTypes(TypeRegistry& types) {
    types.Add<SectorMapRootNavState, SectorMapLoadingNavState, SectorMapInjectableCopyNavState>();
    types.Add<SectorMapActiveNavState, SectorMapActiveDefaultNavState, SectorMapActiveFleetInspectionNavState,
              SelectionListenerNavState>();
    // SpaceNodeWatchNavState, the template base of the second and third types here, is not added
    // itself: it has no Describe, so each final class derived from it is listed by its own name.
    types.Add<SectorMapActiveSpaceNodeInspectionNavState, SectorMapActivePVEFleetInspectionNavState,
              SectorPOIResidentsActiveNavState, SectorOverviewLoadingNavState, SectorOverviewActiveNavState>();
    types.Add<AllianceChangedListenerNavState, AllianceHubNavState, AllianceLandingPageNavState, TutorialState,
              PanelPrefetchBehaviour>();
    types.Add<DeferredConsumeState, FactionSwitchState, GalaxySwitchState, DynamicDataReloader>();
    types.Add<GalaxyMapNavState, GalaxyMapLoadingNavState, GalaxyMapActiveNavState, GalaxyMapActiveDefaultNavState,
              GalaxyMapActiveSectorSelectedNavState>();
    types.Add<TrainUnitsNavState, DestroyUnitsNavState, UnitSceneLoadingState, TrainUnitsActiveNavState,
              DestroyUnitsActiveNavState>();
}

}  // namespace Brask
