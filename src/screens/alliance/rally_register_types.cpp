/*
 * Adds the four rally data providers to the factories, so one call registers them together.
 */
#include "screens/alliance/rally_register_types.h"

#include "screens/alliance/rally_providers.h"

namespace Brask {

void RegisterRallyScreenTypes() {
    DataProviderFactories::Add<RallyDataProvider, CreateRallyDataProvider, JoinRallyDataProvider,
                               RallyDetailsDataProvider>();
}

}  // namespace Brask
