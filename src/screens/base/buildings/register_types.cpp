/*
 * Makes the building screens' types known to the provider and model factories.
 */
#include "screens/base/buildings/register_types.h"

#include "screens/base/buildings/build_menu_providers.h"
#include "screens/base/buildings/building_info_providers.h"
#include "screens/base/buildings/building_model.h"
#include "screens/base/buildings/building_upgrade_data_provider.h"
#include "screens/base/buildings/selected_building_providers.h"
#include "screens/base/timers/register_types.h"
#include "screens/shared/profile/shared_model_service.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterBaseBuildingScreenTypes() {
    // A new data provider for these screens has to join this list to be created through
    // DataProviderFactories.
    DataProviderFactories::Add<BuildingUpgradeDataProvider, SelectedBuildingDataProvider,
                               SelectedBuildingSlotDataProvider, PurchaseBuildingsMenuDataProvider,
                               PurchaseBuildingRequirementsDataProvider, BuildingInfoDataProvider,
                               BuildingMoveDataProvider, FlagshipSlotsGainedDataProvider>();
    ModelFactories<>::Add<BuildingModel>();
    // The timer screens are registered from here, so a caller of this function needs no separate
    // call for them.
    RegisterBaseTimerScreenTypes();
}

}  // namespace Brask
