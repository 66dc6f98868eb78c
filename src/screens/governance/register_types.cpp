/*
 * Registers the data providers of the governance screens with DataProviderFactories, passing their
 * classes as template arguments.
 */
#include "screens/governance/register_types.h"

#include "screens/governance/assign_leaders_data_provider.h"
#include "screens/governance/governance_card_providers.h"
#include "screens/governance/governance_list_menu_data_provider.h"
#include "screens/governance/governance_providers.h"
#include "screens/governance/pending_offer_data_providers.h"
#include "screens/governance/planet_governor_assignment_data_provider.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

// The calls pass only types, no instances, so a new governance provider needs its header included
// above and its class named in one of these lists.
void RegisterGovernanceScreenTypes() {
    DataProviderFactories::Add<GovernanceListMenuDataProvider, GovernanceHudDataProvider, SectorGovernanceDataProvider,
                               GovernanceRootDataProvider, GovernanceLandingPageUIDataProvider>();
    DataProviderFactories::Add<GovernanceHubDataProvider, LeadershipEventsHubDataProvider,
                               ConflictEventsHubDataProvider, PlanetGovernorAssignmentDataProvider>();
    DataProviderFactories::Add<AssignLeadersDataProvider, AssignLeaderConfirmDataProvider, PendingOffersDataProvider,
                               PendingOfferAcceptDataProvider, OfferAcceptedDataProvider>();
}

}  // namespace Brask
