#include "world/fleets/register_types.h"

#include "core/type_registry.h"
#include "world/fleets/fleet_game_objects.h"
#include "world/fleets/fleet_path.h"

namespace Brask {

void RegisterWorldMapTypes(TypeRegistry& types) {
    types.Add<FleetPathController, FleetGameObjectController, FleetGroupGameObjectController>();
    FleetPathsManagerFactories::Add<FleetPathsManager>();
}

}  // namespace Brask
