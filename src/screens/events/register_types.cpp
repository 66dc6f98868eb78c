#include "screens/events/register_types.h"

#include "screens/events/contribution_models.h"

namespace Brask {

void RegisterEventScreenTypes() {
    DataProviderFactories::Add<ContributionDataProvider>();
}

}  // namespace Brask
