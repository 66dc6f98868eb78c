#include "taf/register_types.h"

#include "core/type_registry.h"
#include "taf/engine_proxy.h"
#include "taf/self_tests.h"
#include "taf/taf_game_controller.h"

namespace Brask {

void RegisterTafTypes([[maybe_unused]] TypeRegistry& types) {
    // Without the framework nothing refers to its code, so the linker leaves it out of the client.
#ifndef BRASK_WITHOUT_TAF
    types.Add<Taf::TAFGameController, Taf::EngineProxy>();
    Taf::RegisterSelfTests();
    Taf::TAFGameController::StartFromLaunchParameters();
#endif
}

}  // namespace Brask
