/*
 * Gathers the type registration of the screens into two calls. The first runs the registration
 * function of each screen group and then adds a further set of data providers, and one faction
 * model, to factory lists by naming their classes as template arguments. The second hands the
 * caller's type registry to the groups that have scene components. Neither function keeps any
 * state of its own.
 */
#include "screens/register_types.h"

#include "definitions/i_faction_config.h"
#include "screens/activity/register_types.h"
#include "screens/alliance/rally_register_types.h"
#include "screens/alliance/register_types.h"
#include "screens/base/buildings/register_types.h"
#include "screens/base/crafting/register_types.h"
#include "screens/base/research/register_types.h"
#include "screens/base/units/register_types.h"
#include "screens/events/register_types.h"
#include "screens/fleet/register_types.h"
#include "screens/governance/register_types.h"
#include "screens/profile/boot_screen_providers.h"
#include "screens/profile/frontend/account_menu_providers.h"
#include "screens/profile/frontend/ftue_intro_provider.h"
#include "screens/profile/frontend/login_providers.h"
#include "screens/profile/frontend/profile_creation_providers.h"
#include "screens/profile/frontend/sign_in_providers.h"
#include "screens/profile/register_types.h"
#include "screens/profile/status_providers.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/social/register_types.h"
#include "screens/store/register_types.h"
#include "screens/tasks/register_types.h"
#include "screens/world/register_types.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

// No instances are passed here, only class names, so a provider's header has to be included above
// before it can join a list. The groups with a registration function of their own come first, then
// the providers that are listed here directly.
void RegisterScreenTypes() {
    RegisterWorldScreenTypes();
    RegisterUnitScreenTypes();
    RegisterResearchScreenTypes();
    RegisterCraftingScreenTypes();
    RegisterFleetScreenTypes();
    RegisterAllianceScreenTypes();
    RegisterBaseBuildingScreenTypes();
    RegisterRallyScreenTypes();
    RegisterEventScreenTypes();
    RegisterGovernanceScreenTypes();
    RegisterProfileScreenTypes();
    RegisterStoreScreenTypes();
    RegisterTasksScreenTypes();
    RegisterSocialScreenTypes();
    RegisterActivityScreenTypes();
    DataProviderFactories::Add<CoppaSetupDataProvider, LoginTermsOfServiceDataProvider>();
    DataProviderFactories::Add<SplashScreenUIDataProvider, LoginMenuDataProvider, LoginAuthenticationDataProvider,
                               LoginAuthenticationRejectedDataProvider, KivoLoginOTPInputUIDataProvider,
                               KivoLoginEmailInputUIDataProvider, ProfileCreationDataProvider,
                               AvatarSelectionDataProvider, FTUEIntroDataProvider, AccountMenuDataProvider,
                               AuthDataProvider, DeviceAccountMenuDataProvider>();
    // These six are the providers declared in status_providers.h; each creates its model in its
    // own Initialize.
    DataProviderFactories::Add<ClientDataProvider, ClientConfigDataProvider, NetworkStatusDataProvider,
                               SocketStatusDataProvider, TipListDataProvider, HublineStatusDataProvider>();
    // The faction model goes into a factory list of its own, apart from the data providers.
    FactionModelFactories::Add<FactionModel>();
}

// The registry belongs to the caller and is only filled here, first by the tasks group and then by
// the social group.
void RegisterScreenComponentTypes(TypeRegistry& types) {
    RegisterTasksScreenComponents(types);
    RegisterSocialScreenComponents(types);
}

}  // namespace Brask
