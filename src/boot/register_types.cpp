#include "boot/register_types.h"

#include "boot/content/asset_instantiator.h"
#include "boot/flow/server_notice_states.h"
#include "boot/frontend/account_states.h"
#include "boot/frontend/data_states.h"
#include "boot/frontend/faction_select_states.h"
#include "boot/frontend/loading_navigation_state.h"
#include "boot/frontend/login_check_state.h"
#include "core/type_registry.h"

namespace Brask {

void RegisterBootTypes(TypeRegistry& types) {
    types.Add<AssetInstantiator, TaggedDLCDownloader>();
    types.Add<LoginCheckState, DefinitionDataLoadState, RefreshDataState, ClientRestartState>();
    types.Add<FactionSelectNavState, FactionSelectLoadingState, FactionSelectActiveNavState,
              FactionSelectSceneBehaviour>();
    types.Add<ForcedUpdateState, MaintenanceModeState>();
    types.Add<FTUEAccountCheckState, FTUEEndAccountCheckState, LoginLoadingRemoverState, LoginPageState>();
}

}  // namespace Brask
