/*
 * Adds the data provider of the queue list to the factories, by its type alone.
 */
#include "screens/base/timers/register_types.h"

#include "screens/base/timers/general_timers_data_provider.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterBaseTimerScreenTypes() {
    DataProviderFactories::Add<GeneralTimersDataProvider>();
}

}  // namespace Brask
