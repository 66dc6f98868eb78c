#include "taf/register_types.h"

#include "core/type_registry.h"
#include "taf/engine_proxy.h"
#include "taf/self_tests.h"
#include "taf/taf_game_controller.h"

namespace Brask {

void RegisterTafTypes(TypeRegistry& types) {
    types.Add<Taf::TAFGameController, Taf::EngineProxy>();
    Taf::RegisterSelfTests();
    Taf::TAFGameController::StartFromLaunchParameters();
}

}  // namespace Brask
