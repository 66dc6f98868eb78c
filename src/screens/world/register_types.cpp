/*
 * Tells the model and data provider factories which world screen types they can make. The types
 * are grouped by the factory that makes them, and a new screen type of this kind is added to the
 * matching list.
 */
#include "screens/world/register_types.h"

#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/world/player_interaction_tooltip.h"
#include "screens/shared/world/sector_model.h"
#include "screens/shared/world/space_node_model.h"
#include "screens/shared/world/world_map_providers.h"
#include "screens/world/faction_providers.h"
#include "screens/world/galaxy_switch_data_provider.h"
#include "screens/world/relocation_providers.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterWorldScreenTypes() {
    ModelFactories<>::Add<SectorModel>();
    // These models take one more constructor argument than SectorModel, a reference to a model
    // that may be null, so they go to the factory whose signature includes it.
    ModelFactories<Ref<ModelBase>>::Add<SpaceNodeModel, AsteroidSpaceNodeModel, ConflictSpaceNodeModel,
                                        PlanetSpaceNodeModel>();
    DataProviderFactories::Add<SelectedEntityDataProvider, SelectedSpaceNodeDataProvider, ActiveSectorDataProvider,
                               SectorEventsDataProvider, SectorOverviewDataProvider>();
    DataProviderFactories::Add<PlayerInteractionTooltipDataProvider, POIResidentsDataProvider,
                               POIRelocationDataProvider, POIRemoteDeploymentDataProvider,
                               RemoveRemoteDeploymentDataProvider>();
    // GalaxySwitchDataProvider needs no constructor arguments; it receives the services later, in
    // Initialize.
    DataProviderFactories::Add<GalaxySwitchDataProvider, FactionLeadershipDataProvider, GeneralFactionDataProvider,
                               SelectedSectorDataProvider>();
}

}  // namespace Brask
