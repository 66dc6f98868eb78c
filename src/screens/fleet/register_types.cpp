#include "screens/fleet/register_types.h"

#include "screens/fleet/commander_model.h"
#include "screens/fleet/fleet_model.h"
#include "services/game/ui/shared_model_service.h"

namespace Brask {

void RegisterFleetScreenTypes() {
    ModelFactories<>::Add<FleetModel, FleetGroupModel, CommanderModel>();
}

}  // namespace Brask
