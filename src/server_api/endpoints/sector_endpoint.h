/*
 * Gathers the sector operations as constants that pair a C++ signature with a path. Views are
 * opened by a subscription with ids in its path and closed by an unsubscription declared with a
 * name only. The governor, contribution, leaderboard and PvE calls go over REST, and their
 * arguments meet the placeholders by position, so two swapped string ids still compile and merely
 * give a wrong path. The debug contribution is a function, because its amount belongs in the
 * query.
 */
#pragma once

#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "components/messages/sectors.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// A sector's views, governorships, event leaderboards and PvE fleets.
struct SectorEndpoint {
    // Views.
    static constexpr Subscribe<String> SubscribeToSector{"SubscribeToSector", "/brask/sector/{sectorId}"};
    static constexpr Unsubscribe UnsubscribeFromSector{"UnsubscribeFromSector"};
    static constexpr Subscribe<String> SubscribeToSectorOverview{"SubscribeToSectorOverview",
                                                                 "/brask/sector/{sectorId}/overview"};
    static constexpr Unsubscribe UnsubscribeFromSectorOverview{"UnsubscribeFromSectorOverview"};
    static constexpr Subscribe<String> SubscribeToSectorGovernanceSummary{"SubscribeToSectorGovernanceSummary",
                                                                          "/brask/sector/governanceSummary/{sectorId}"};
    static constexpr Unsubscribe UnsubscribeFromSectorGovernanceSummary{"UnsubscribeFromSectorGovernanceSummary"};
    // This view needs two ids, the sector first and the field second.
    static constexpr Subscribe<String, String> SubscribeToAsteroidField{
        "SubscribeToAsteroidField", "/brask/sector/{sectorId}/asteroidField/{asteroidFieldId}"};
    static constexpr Unsubscribe UnsubscribeFromAsteroidField{"UnsubscribeFromAsteroidField"};

    // Planetary governors.
    static constexpr Rest<AppointPlanetaryGovernorResultData(String, String, String)> AppointPlanetaryGovernor{
        Put, "/sector/{sectorId}/governor/appoint/{spaceNodeId}/{receivingAllianceLeaderId}"};
    // Names only the space node, whereas the appointment also needs the sector.
    static constexpr Rest<KickPlanetaryGovernorResultData(String)> KickPlanetaryGovernor{
        Put, "/sector/governor/kick/{spaceNodeId}"};
    // Read in parts through startIndex. The coalition variant below has no such argument, so it
    // cannot ask for a later part.
    static constexpr Rest<LeaderBoardAllianceViewData(String, int)> ListPlanetaryGovernorCandidates{
        Get, "/sector/{sectorId}/governor/candidates/{startIndex}"};
    static constexpr Rest<LeaderBoardAllianceViewData(String)> ListPlanetaryGovernorCandidatesFromCoalition{
        Get, "/sector/{sectorId}/governor/coalitioncandidates"};

    // Contributions.
    static constexpr Rest<PlayerContributionData(String, String)> GetPlayerConflictContribution{
        Get, "/sector/{sectorId}/playerConflictContribution/{faction}"};
    // Has the same arguments and result type as the call above. Only the path tells the phase from
    // the whole conflict, so a mix-up between the two compiles.
    static constexpr Rest<PlayerContributionData(String, String)> GetPlayerConflictPhaseContribution{
        Get, "/sector/{sectorId}/playerConflictPhaseContribution/{faction}"};
    // Names the player explicitly, which the two conflict calls do not.
    static constexpr Rest<PlayerContributionData(String, String, String)> GetPlayerSLEContribution{
        Get, "/sector/{sectorId}/playerSLEContribution/{faction}/{playerId}"};

    // Leaderboards.
    static constexpr Rest<SectorLeaderboardData(String, String, int)> FetchSectorConflictEventTotalLeaderboard{
        Get, "/sector/{sectorId}/conflictTotalLeaderboard/{faction}/{startIndex}"};
    // Shares its signature with the leaderboards above and below: sector, faction, start index.
    static constexpr Rest<SectorLeaderboardData(String, String, int)> FetchSectorConflictEventPhaseLeaderboard{
        Get, "/sector/{sectorId}/conflictPhaseLeaderboard/{faction}/{startIndex}"};
    /// The spelling of the path is the server's.
    static constexpr Rest<SectorLeaderboardData(String, String, int)> FetchSectorLeadershipEventLeaderboard{
        Get, "/sector/{sectorId}/SectorLeadshipLeaderboard/{faction}/{startIndex}"};

    // PvE fleets.
    static constexpr Rest<SectorPveOverviewData(String)> GetPVEFleetStats{Get, "/sector/{sectorId}/pve/getFleetStats"};
    // Answers without data. GetPVEFleetStats is the call that returns an overview.
    static constexpr Rest<void(String)> UpdatePVEFleetCount{Post, "/sector/{sectorId}/pve/updateFleetCount"};
    static constexpr Rest<void(String)> RemoveAllPVEFleets{Post, "/sector/{sectorId}/pve/removeAllFleets"};

    // Development.
    /// POST /sector/{sectorId}/debug/contribute?amount={amount}
    static void DebugAddContribution(IServiceProvider& services, const String& sectorId, int amount,
                                     Action callback = nullptr, RequestCallback errorCallback = nullptr,
                                     RequestCallback failureCallback = nullptr);
    // The governor's player id comes before the space node id, whereas the regular kick takes the
    // node alone.
    static constexpr Rest<KickPlanetaryGovernorResultData(String, String)> DebugKickPlanetaryGovernor{
        Put, "/sector/debug/governor/kick/{sectorGovernorPlayerId}/{spaceNodeId}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::SectorEndpoint;
}
