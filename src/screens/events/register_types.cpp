/*
 * Adds the event, leaderboard and special project data providers to the shared factory registry in
 * one function.
 */
#include "screens/events/register_types.h"

#include "screens/events/contribution_models.h"
#include "screens/events/faction_leadership_event_provider.h"
#include "screens/events/leaderboard_models.h"
#include "screens/events/player_leaderboard_models.h"
#include "screens/events/sector_leadership_event_provider.h"
#include "screens/events/special_project_models.h"

namespace Brask {

void RegisterEventScreenTypes() {
    // A type is registered by being listed as a template argument, so a new provider for these
    // screens has to be named in one of the two lists.
    DataProviderFactories::Add<ContributionDataProvider, FactionLeadershipEventDataProvider>();
    DataProviderFactories::Add<SectorConflictEventLeaderboardDataProvider, SectorLeadershipEventLeaderboardDataProvider,
                               SectorLeadershipEventDataProvider, SpecialProjectLeaderboardDataProvider,
                               UnalignedPlayersLeaderboardDataProvider, SpecialProjectDataProvider,
                               SpecialProjectPrizeTrackDataProvider>();
}

}  // namespace Brask
