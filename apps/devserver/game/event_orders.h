#pragma once

#include "components/messages/leaderboards.h"
#include "devserver/game/live_world.h"

namespace Brask::DevServer {

/// The leaderboards of the galaxy's events, one page at a time: the faction leadership event's boards of alliances and
/// of the players in no alliance, the sector events' boards and the special projects' boards. A page starts at the
/// index asked for; its end is the index of its last entry, both counted from 0, and it holds at most `PageSize`
/// entries. The world's rules score sides, not players or alliances, so every entry has contributed nothing yet and
/// the boards rank by name.
class EventOrders {
public:
    static constexpr int32_t PageSize = 10;

    explicit EventOrders(const LiveWorld& world);

    /// The alliances of the player's faction.
    Ref<LeaderBoardAllianceViewData> FactionLeadershipPage(const std::string& playerId, int32_t start) const;
    /// The players of the player's faction who belong to no alliance.
    Ref<LeaderboardPlayerViewData> UnalignedPage(const std::string& playerId, int32_t start) const;
    /// The alliances of the faction in an event of the sector; an unknown sector or faction is refused.
    Ref<SectorLeaderboardData> SectorPage(const std::string& sectorId, const std::string& faction, int32_t start) const;
    /// The players of the player's faction, for a project of any id.
    Ref<LeaderboardPlayerViewData> SpecialProjectPage(const std::string& playerId, int32_t start) const;

private:
    struct Ranked {
        std::string Id;
        std::string Name;
    };
    std::vector<Ranked> Players(const std::string& faction, bool unalignedOnly) const;
    std::vector<Ranked> Alliances(const std::string& faction) const;
    std::string FactionOf(const std::string& playerId) const;

    const LiveWorld& m_world;
};

}  // namespace Brask::DevServer
