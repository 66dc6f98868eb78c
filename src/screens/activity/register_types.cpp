/*
 * Hands the activity screens' data provider types to DataProviderFactories in one call, without
 * needing a service context.
 */
#include "screens/activity/register_types.h"

#include "screens/activity/activity_view_data_provider.h"
#include "screens/activity/player_list_data_provider.h"

namespace Brask {

void RegisterActivityScreenTypes() {
    DataProviderFactories::Add<ActivityViewDataProvider, ClearSelectedRallyDataProvider, PlayerListDataProvider>();
}

}  // namespace Brask
