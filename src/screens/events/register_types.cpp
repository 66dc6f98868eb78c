#include "screens/events/register_types.h"

#include "screens/events/contribution_models.h"
#include "screens/events/faction_leadership_event_provider.h"

namespace Brask {

void RegisterEventScreenTypes() {
    DataProviderFactories::Add<ContributionDataProvider, FactionLeadershipEventDataProvider>();
}

}  // namespace Brask
