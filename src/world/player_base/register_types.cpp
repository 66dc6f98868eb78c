#include "world/player_base/register_types.h"

#include "core/type_registry.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "world/player_base/building_slots.h"
#include "world/player_base/building_views.h"
#include "world/selection/touch_selection.h"
#include "world/visuals/common_visuals.h"

namespace Brask {

void RegisterPlayerBaseTypes(TypeRegistry& types) {
    types.Add<BuildingSlotManager, BuildingSlotController>();
    types.Add<BuildingController, BuildingUpgradeIndicatorController, BuildingLevelIconSettings,
              UnitTrainingPrefabInstantiator>();
    types.Add<AnimatableMaterialSwitcher>();
    types.Add<PlayerBaseNavState, PlayerBaseLoadingNavState, PlayerBaseDefaultNavState,
              PlayerBaseSlotSelectRedirectNavState, PlayerBaseBuildingSelectedNavState,
              PlayerBaseBuildingUpgradeNavState, PlayerBaseSlabSelectedNavState, PlayerBaseBuildingResearchNavState,
              BuildingInfoNavState, PlayerBaseCommanderListNavState, PlayerBaseFlagshipDockNavState,
              PlayerBaseRepairBuildingNavState, PlayerBaseTechShopNavState, PlayerBasePurchaseBuildingNavState,
              PlayerBaseBuildingMoveNavState>();
    TouchSelectionFactories::Add("TouchSelection",
                                 [](IServiceContext& services) -> Ref<ITouchSelection> {
                                     return Make<TouchSelection>(services);
                                 });
}

}  // namespace Brask
