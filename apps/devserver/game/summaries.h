#pragma once

#include "components/messages/leaderboards.h"
#include "components/messages/sectors.h"
#include "devserver/game/live_world.h"
#include "devserver/game/players.h"
#include "devserver/game/views.h"
#include "server_api/endpoints/sector_endpoint.h"

namespace Brask::DevServer {

/// What the dev server tells about its players, sectors and nodes, read from the live world.
class Summaries {
public:
    Summaries(LiveWorld& world, const Players& players) : m_world(world), m_players(players) {}

    static std::string SectorOverviewDestination(const std::string& sectorId) {
        return ViewOf(SectorEndpoint::SubscribeToSectorOverview, sectorId);
    }

    /// The lines of one page of a node's fleet-power leaderboard.
    static constexpr int32_t LeaderboardPageSize = 10;

    /// The level of the player's headquarters; 0 without one.
    int32_t HeadquartersLevel(const std::string& playerId) const;
    /// The summary of each player of `playerIds`, in their order, as "/player/summariesV2" answers; an unknown player
    /// gets an empty one, since the client matches them by position.
    Json PlayerSummaries(const Json& playerIds);
    /// A stream of one batch with the summaries of those of `playerIds` that exist.
    Bytes PlayerSummaryBatch(const std::vector<std::string>& playerIds) const;
    /// What a sector's overview view starts with: the sector and its nodes. Nothing for a destination that is not an
    /// overview of a sector of the galaxy.
    std::optional<Bytes> SectorOverview(const std::string& destination) const;
    /// A page of the players stationed at a node, ranked by the strength of their fleets there, for each faction. The
    /// indices are 0-based and the end is inclusive. Throws `RefusedOrder` for a node that does not exist.
    Ref<LeaderBoardFleetPowerViewMapData> FleetPowerPages(const std::string& nodeId, int32_t startIndex) const;
    /// The same for one faction.
    Ref<LeaderBoardFleetPowerViewData> FleetPowerPage(const std::string& nodeId, int32_t startIndex,
                                                      const std::string& faction) const;
    /// The computer fleets of a sector; throws `RefusedOrder` for a sector that does not exist.
    Ref<SectorPveOverviewData> PveOverview(const std::string& sectorId) const;

private:
    /// Null for a player who has no account or no place in the galaxy.
    Ref<PlayerSummaryContentsData> SummaryOf(const std::string& playerId) const;
    Ref<LeaderBoardFleetPowerViewData> FleetPowerPage(const FTUESpaceNodeContent& node, const String& faction,
                                                      int32_t startIndex) const;

    LiveWorld& m_world;
    const Players& m_players;
};

}  // namespace Brask::DevServer
