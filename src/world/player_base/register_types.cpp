/*
 * Fills two separate registries in one pass: the TypeRegistry passed in, and the static
 * TouchSelectionFactories. Neither step depends on the other.
 */
#include "world/player_base/register_types.h"

#include "core/type_registry.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "navigation/recoverable_state.h"
#include "world/player_base/building_slot_deformer.h"
#include "world/player_base/building_slots.h"
#include "world/player_base/building_views.h"
#include "world/player_base/terrain_system.h"
#include "world/selection/touch_selection.h"
#include "world/visuals/camera_disablers.h"
#include "world/visuals/fly_bys.h"
#include "world/visuals/material_switchers.h"
#include "world/visuals/render_settings_controller.h"
#include "world/visuals/uv_animations.h"

namespace Brask {

void RegisterPlayerBaseTypes(TypeRegistry& types) {
    types.Add<BuildingSlotManager, BuildingSlotController>();
    // BuildingLevelIconSettings is an asset, not a component, but it is registered the same way as
    // the views that refer to it.
    types.Add<BuildingController, BuildingUpgradeIndicatorController, BuildingLevelIconSettings,
              UnitTrainingPrefabInstantiator, BuildingVFXController, TerrainBlendSetter, ChildDependentActivator>();
    types.Add<AnimatableMaterialSwitcher, DestroyInvisible, DisableCamerasNotListed, DisableListedCameras,
              MoveByVelocity, FlyByInstantiator, SceneRenderSettings, RenderSettingsController, UIHoloMaterialSwapper,
              UVAnimationScroll, UVAnimationTile>();
    // BiomePropData has no entry because it is a plain struct, not a component; its fields are
    // described as part of the PropData property of TerrianSystem.
    types.Add<BuildingSlotDeformer, TerrianSystem, PlayerBaseProp, PlayerBasePropCatagoy>();
    types.Add<PlayerBaseNavState, PlayerBaseLoadingNavState, PlayerBaseDefaultNavState,
              PlayerBaseSlotSelectRedirectNavState, PlayerBaseBuildingSelectedNavState,
              PlayerBaseBuildingUpgradeNavState, PlayerBaseSlabSelectedNavState, PlayerBaseBuildingResearchNavState,
              BuildingInfoNavState, PlayerBaseCommanderListNavState, PlayerBaseFlagshipDockNavState,
              PlayerBaseRepairBuildingNavState, PlayerBaseTechShopNavState, PlayerBasePurchaseBuildingNavState,
              PlayerBaseBuildingMoveNavState, PlayerBasePurchaseBuildingRequirementsNavState>();
    types.Add<RecoverableStateData, RecoverableStateDataContainer, RecoverableBaseStateRecorder,
              RecoverableGalaxyMapStateRecorder, RecoverableSectorMapOverviewStateRecorder,
              RecoverableSectorMapRegularViewStateRecorder>();
    // The lambda captures nothing and receives the services when it is called, so registering
    // needs no services yet and each call makes a new TouchSelection. The return type is spelled
    // out so that the lambda yields the interface reference instead of Ref<TouchSelection>.
    TouchSelectionFactories::Add("TouchSelection", [](IServiceContext& services) -> Ref<ITouchSelection> {
        return Make<TouchSelection>(services);
    });
}

}  // namespace Brask
