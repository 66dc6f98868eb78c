#pragma once

#include <functional>
#include <map>

#include "components/messages/leaderboards.h"
#include "devserver/game/live_world.h"
#include "devserver/http_message.h"
#include "world_rules/content/ftue_faction_fleets.h"

namespace Brask {
class FTUECombat;
class FTUESectorContent;
}  // namespace Brask

namespace Brask::DevServer {

/// The leaderboards of the galaxy's events, one page at a time: the faction leadership event's boards of alliances and
/// of the players in no alliance, the sector events' boards and the special projects' boards. A page starts at the
/// index asked for; its end is the index of its last entry, both counted from 0, and it holds at most `PageSize`
/// entries. The boards of the leadership events, a sector's and the faction's, rank by the scores in them, and those
/// that have not scored by name; the other boards' entries have contributed nothing yet, as the world's rules score
/// sides, and rank by name.
class EventOrders {
public:
    static constexpr int32_t PageSize = 10;

    explicit EventOrders(LiveWorld& world);

    /// The alliances of the player's faction.
    Ref<LeaderBoardAllianceViewData> FactionLeadershipPage(const std::string& playerId, int32_t start) const;
    /// The players of the player's faction who belong to no alliance.
    Ref<LeaderboardPlayerViewData> UnalignedPage(const std::string& playerId, int32_t start) const;
    /// The alliances of the faction in an event of the sector; an unknown sector or faction is refused.
    Ref<SectorLeaderboardData> SectorPage(const std::string& sectorId, const std::string& faction, int32_t start) const;
    /// The same for the sector's leadership event, ranked by the alliances' scores, with the player's own score and
    /// that of the player's alliance.
    Ref<SectorLeaderboardData> LeadershipEventPage(const std::string& playerId, const std::string& sectorId,
                                                   const std::string& faction, int32_t start) const;
    /// The board of a special project: the players of the player's side, ranked by the points that the project
    /// counts for each, which are the points the project's own card shows.
    Ref<LeaderboardPlayerViewData> SpecialProjectPage(const std::string& playerId, const std::string& projectId,
                                                      int32_t start) const;

    struct Ranked {
        std::string Id;
        std::string Name;
    };
    /// The alliances of the faction in the order of the sector's leadership event board: the highest score first,
    /// then by name. Every rank of the event, the board's and the prize track's, is a place in this list.
    std::vector<Ranked> LeadershipEventRanking(const std::string& sectorId, const std::string& faction) const;

private:
    /// Scores by id, of those that scored.
    using Scores = std::vector<std::pair<std::string, int64_t>>;
    /// `ranked` with those that scored first, the highest first, then the others by name.
    static std::vector<Ranked> RankedByScore(std::vector<Ranked> ranked, const Scores& scores);
    static int64_t ScoreIn(const Scores& scores, const std::string& id);
    template <class Page, class Entry>
    static Ref<Page> AlliancePage(const std::vector<Ranked>& alliances, int32_t start,
                                  const std::function<Ref<Entry>(const Ranked&)>& entryOf);
    Ref<LeaderboardPlayerViewData> PlayerPage(const std::string& playerId, int32_t start, bool unalignedOnly,
                                              const Scores& scores) const;
    std::vector<Ranked> Players(const std::string& faction, bool unalignedOnly) const;
    std::vector<Ranked> Alliances(const std::string& faction) const;
    std::string FactionOf(const std::string& playerId) const;

    LiveWorld& m_world;
};

/// What the players contributed to one leadership event, a sector's or a faction's, by player id, and the end of the
/// event they count for.
class EventContributions final : public Object {
public:
    static void Describe(Fields<EventContributions>& fields);

    int64_t EventEndsAt = 0;
    Map<String, int64_t> ByPlayer;
};

/// A sector leadership event that has ended, as it stood at its end.
struct EndedLeadershipEvent {
    std::string SectorId;
    String SectorTemplate;
    /// The faction that holds the sector, whose alliances competed.
    String Faction;
    String EventTemplate;
    /// What each player contributed, by player id, the highest first; players who contributed nothing are left out.
    std::vector<std::pair<std::string, int64_t>> Contributions;
    /// Who governed the sector before the event ended, and who governs it after; empty for nobody.
    std::string PreviousGovernor, Governor;
};

/// The sector leadership events. Every sector that a faction holds runs one event after the other, each as long as its
/// definition says. A player whose fleet wins a battle contributes to the event of the player's home sector a point for
/// each enemy ship destroyed, and the same to the faction leadership event; an alliance's score is what its members
/// contributed. When an event ends, the alliance of
/// the highest score takes the sector's leadership: its highest contributor becomes the sector's governor.
/// Contributions are saved with the world, the events' times with the sectors.
class SectorLeadershipEvents {
public:
    static constexpr const char* EventTemplate = "sle_sector_leadership";

    explicit SectorLeadershipEvents(LiveWorld& world);

    /// Ends the events whose time is up and starts the next ones; what changed is shown on the sectors' views. Each
    /// contributor of an event that ends is granted the prize track tiers that its points reached. Returns the events
    /// that ended.
    std::vector<EndedLeadershipEvent> StepSchedule();
    /// The tiers of the event's prize track that `points` reach, the highest first.
    std::vector<Ref<ContributionPrizetrackDefinitionData>> ReachedTiers(const String& eventTemplate,
                                                                        int64_t points) const;
    /// The points that a battle credited, by player.
    using Credits = std::map<std::string, int64_t>;
    /// Credits the winners of a battle that ended, from each fleet's ships before it, and returns what each was
    /// credited, to either event, which the battle's report tells the player.
    Credits OnBattleEnded(const FTUECombat& combat, const LiveWorld::FleetUnits& unitsBefore);
    /// Credits the fleets that beat the guards of a node as they arrived, as for any battle they won.
    Credits OnGuardsDefeated(const FTUEFleetList& victors, const FTUEFleetList& guards,
                             const LiveWorld::FleetUnits& unitsBefore);
    /// Adds the points to the player's part in the sector's event; returns what it added, 0 when no event runs there.
    int64_t Contribute(const std::string& playerId, const std::string& sectorId, int64_t points);

    int64_t ContributionOf(const std::string& playerId, const std::string& sectorId) const;
    /// The alliances of the faction that contributed to the sector's event, the highest score first, with their
    /// scores.
    std::vector<std::pair<std::string, int64_t>> AllianceScores(const std::string& sectorId,
                                                                const std::string& faction) const;
    /// The player's contribution and the rank of the player's alliance from 0 on the event's board, or -1 without an
    /// alliance.
    Ref<SLEPrizeTrackContributionData> PrizeTrack(const std::string& playerId, const std::string& sectorId) const;

private:
    /// Credits each owner of the `victors` that are still there, once, with `points` in the home sector's event.
    void CreditVictors(const FTUEFleetList& victors, int64_t points, Credits& credited);
    /// The ships that the fleets lost, from each fleet's ships before the battle.
    int64_t ShipsLost(const FTUEFleetList& fleets, const LiveWorld::FleetUnits& unitsBefore) const;

    bool Runs(const FTUESectorContent& sector) const;
    EventContributions& Of(const std::string& sectorId);

    LiveWorld& m_world;
    Map<String, Ref<EventContributions>>& m_contributions;
};

/// A faction leadership event that has ended, as it stood at its end.
struct EndedFactionLeadershipEvent {
    String Faction;
    /// The faction's new leader, the leader of the alliance of the highest score; empty when no alliance scored.
    std::string Leader;
    /// The alliances that scored, by alliance id, the highest first, and the leader of each.
    std::vector<std::pair<std::string, int64_t>> Alliances;
    std::map<std::string, std::string> AllianceLeaders;
    /// What each player contributed, by player id, the highest first; players who contributed nothing are left out.
    std::vector<std::pair<std::string, int64_t>> Contributions;
};

/// The faction leadership events, one for each faction, which run back to back on the interval of the shared
/// constants. What a player wins in a battle for a sector leadership event counts for the player's faction event too,
/// wherever the battle is; an alliance's score is what its members contributed, and the players of no alliance are
/// ranked on a board of their own. When an event ends, the leader of the alliance of the highest score leads the
/// faction until the next one ends. Contributions are saved with the world, the leaders with the galaxy.
class FactionLeadershipEvent {
public:
    explicit FactionLeadershipEvent(LiveWorld& world);

    /// Ends the events whose time is up: sets the factions' new leaders on the galaxy, whose view shows them as the
    /// next event starts, grants each contributor the prize track tiers that its points reached and starts the
    /// contributions again. `leaderOf` names the leader of an alliance by its id. Returns the events that ended.
    std::vector<EndedFactionLeadershipEvent> StepSchedule(
        const std::function<std::string(const std::string& allianceId)>& leaderOf);
    /// Adds the points to the player's part in its faction's event; returns what it added, 0 when no event runs.
    int64_t Contribute(const std::string& playerId, int64_t points);
    int64_t ContributionOf(const std::string& playerId) const;
    /// The alliances of the faction that contributed to its event, the highest score first, with their scores.
    std::vector<std::pair<std::string, int64_t>> AllianceScores(const String& faction) const;
    int64_t AllianceScore(const std::string& allianceId) const;
    /// The tiers of the faction's prize track that `points` reach, the highest first.
    std::vector<Ref<ContributionPrizetrackDefinitionData>> ReachedTiers(const String& faction, int64_t points) const;

private:
    /// The running event's contributions of the faction; those of an event that has ended are gone.
    EventContributions& Of(const String& faction);
    /// The contributions of the faction's running event, or null.
    const EventContributions* Running(const String& faction) const;

    LiveWorld& m_world;
    /// By faction name.
    Map<String, Ref<EventContributions>>& m_contributions;
};

/// Tells the player its contribution to an event now: to a sector's leadership event or conflict (`entityId` the
/// sector), or to the faction leadership event (`entityId` empty).
void SendSoloContribution(LiveWorld& world, const std::string& playerId, EventContributionType type,
                          const std::string& entityId, double value, double delta);

/// The "start" parameter of a page request: a whole number from 0; anything else is refused.
int32_t StartIndexOf(const Request& request);

}  // namespace Brask::DevServer
