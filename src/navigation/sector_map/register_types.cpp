#include "navigation/sector_map/register_types.h"

#include "core/type_registry.h"
#include "navigation/galaxy_map/galaxy_map_states.h"
#include "navigation/misc/alliance_states.h"
#include "navigation/misc/consumable_states.h"
#include "navigation/misc/dynamic_data_reloader.h"
#include "navigation/misc/panel_prefetch_behaviour.h"
#include "navigation/misc/tutorial_state.h"
#include "navigation/sector_map/sector_map_active_states.h"
#include "navigation/sector_map/sector_map_states.h"
#include "navigation/unit_scenes/unit_scene_states.h"

namespace Brask {

void RegisterMapStateTypes(TypeRegistry& types) {
    types.Add<SectorMapRootNavState, SectorMapLoadingNavState, SectorMapInjectableCopyNavState>();
    types.Add<SectorMapActiveNavState, SectorMapActiveDefaultNavState, SectorMapActiveFleetInspectionNavState,
              SelectionListenerNavState>();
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
