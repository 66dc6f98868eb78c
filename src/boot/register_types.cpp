/*
 * Enters the boot part's types by listing them as template arguments. Data providers go to
 * `DataProviderFactories`, which is reached statically, while states, controllers and other
 * objects go to the registry passed in.
 */
#include "boot/register_types.h"

#include "boot/content/asset_instantiator.h"
#include "boot/frontend/account_states.h"
#include "boot/frontend/data_states.h"
#include "boot/frontend/faction_select_states.h"
#include "boot/frontend/login_check_state.h"
#include "core/type_registry.h"
#include "screens/profile/boot_screen_providers.h"
#include "screens/profile/frontend/account_menu_providers.h"
#include "screens/profile/frontend/ftue_intro_provider.h"
#include "screens/profile/frontend/login_providers.h"
#include "screens/profile/frontend/profile_creation_providers.h"
#include "screens/profile/frontend/sign_in_providers.h"
#include "screens/profile/status_providers.h"
#include "screens/profile/watermark_controller.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterBootTypes(TypeRegistry& types) {
    // The three calls on `DataProviderFactories` do not use `types`, so calling this function
    // again with another registry repeats them.
    DataProviderFactories::Add<CoppaSetupDataProvider, LoginTermsOfServiceDataProvider>();
    DataProviderFactories::Add<SplashScreenUIDataProvider, LoginMenuDataProvider, LoginAuthenticationDataProvider,
                               LoginAuthenticationRejectedDataProvider, KivoLoginOTPInputUIDataProvider,
                               KivoLoginEmailInputUIDataProvider, ProfileCreationDataProvider,
                               AvatarSelectionDataProvider, FTUEIntroDataProvider, AccountMenuDataProvider,
                               AuthDataProvider, DeviceAccountMenuDataProvider>();
    DataProviderFactories::Add<ClientDataProvider, ClientConfigDataProvider, NetworkStatusDataProvider,
                               SocketStatusDataProvider, TipListDataProvider>();
    // From here on the types go into the caller's registry, which must outlive this call only as
    // far as the caller needs it.
    types.Add<AssetInstantiator, TaggedDLCDownloader, WatermarkController>();
    // A state added to the boot flow belongs in one of these lists, and its header among the
    // includes above.
    types.Add<LoginCheckState, DefinitionDataLoadState, RefreshDataState, ClientRestartState>();
    types.Add<FactionSelectNavState, FactionSelectLoadingState, FactionSelectActiveNavState,
              FactionSelectSceneBehaviour>();
    types.Add<FTUEAccountCheckState, FTUEEndAccountCheckState, LoginLoadingRemoverState, LoginPageState>();
}

}  // namespace Brask
