#include "screens/world/register_types.h"

#include "screens/world/sector_model.h"
#include "screens/world/space_node_model.h"
#include "services/game/ui/shared_model_service.h"

namespace Brask {

void RegisterWorldScreenTypes() {
    ModelFactories<>::Add<SectorModel>();
    ModelFactories<Ref<ModelBase>>::Add<SpaceNodeModel, AsteroidSpaceNodeModel, ConflictSpaceNodeModel,
                                        PlanetSpaceNodeModel>();
}

}  // namespace Brask
