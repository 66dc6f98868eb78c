/*
 * Tells the model and data provider factories which profile types they can create. A type missing
 * from these lists is not registered here, so a new provider has to be added to one of the calls.
 */
#include "screens/profile/register_types.h"

#include "screens/profile/avatar_change_data_provider.h"
#include "screens/profile/default_ui_data_provider.h"
#include "screens/profile/game_mode_data_provider.h"
#include "screens/profile/more_menu_providers.h"
#include "screens/profile/name_change_data_provider.h"
#include "screens/profile/player_profile_data_provider.h"
#include "screens/shared/profile/models/player_buff_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterProfileScreenTypes() {
    // Registered with an EntityId argument because there is one model per player; the two types
    // below take no key.
    ModelFactories<EntityId>::Add<PlayerModel>();
    ModelFactories<>::Add<EmptyPlayerModel, PlayerBuffModel>();
    DataProviderFactories::Add<DefaultUIDataProvider, GameModeDataProvider, MoreMenuDataProvider,
                               UsageSharingMenuDataProvider, AboutDataProvider, PlayerProfileDataProvider,
                               PlayerProfileChangeAvatarDataProvider>();
    DataProviderFactories::Add<PlayerProfileNameChangeDataProvider>();
}

}  // namespace Brask
