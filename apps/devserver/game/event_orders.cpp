/*
 * Keeps the score of the leadership events of sectors and factions, ends and restarts them, and
 * builds the leaderboard pages that the client asks for. Battles turn destroyed ships into points
 * for their victors, stored per player in the world's save next to the end date of the event they
 * belong to; that date decides whether points still count. Alliance scores are summed from the
 * players' points on demand. The schedule steps rank the points, grant rewards and name governors
 * and leaders before a new event clears them. Routes at the end parse requests and serialize the
 * pages.
 */
#include "devserver/game/event_orders.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "components/common.h"
#include "components/definitions/events.h"
#include "components/definitions/faction.h"
#include "components/definitions/factions.h"
#include "components/definitions/galaxy.h"
#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "core/numbers.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/governance_orders.h"
#include "devserver/game/project_orders.h"
#include "devserver/game_backend.h"
#include "foundation/persistence/serializer.h"
#include "schema/messages/leaderboards_generated.h"
#include "server_api/endpoints/faction_leadership_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/sector_endpoint.h"
#include "server_api/endpoints/special_project_endpoint.h"
#include "world_rules/content/ftue_combat.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/fb_builder_helpers.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask::DevServer {
namespace Tables = Generated::FlatBufferData;
namespace {

/// The window of the ranking that a page starting at `start` shows: its first index and its inclusive last one.
template <class Page>
std::pair<int32_t, int32_t> Window(Page& page, int32_t start, size_t count) {
    // The start is held between 0 and the size, and the end is inclusive, so an empty window has
    // its end one below its start. With 7 entries, a start of 9 becomes 7 and the end 6; with no
    // entries it is 0 and -1. Loops from first to last then run zero times without a special case.
    const auto size = static_cast<int32_t>(count);
    page.LeaderboardSize = size;
    page.StartIndex = std::clamp(start, 0, size);
    page.EndIndex = std::min(page.StartIndex + EventOrders::PageSize, size) - 1;
    return {page.StartIndex, page.EndIndex};
}

/// Grants the player the rewards of the prize track tiers reached, and tells the player what came.
void GrantTiers(LiveWorld& world, const std::string& playerId,
                const std::vector<Ref<ContributionPrizetrackDefinitionData>>& tiers) {
    const auto player = world.FindPlayer(playerId);
    const auto host = world.HostOf(playerId);
    // Without a place in the world or a host to tell, nothing is granted at all, so no reward
    // arrives unannounced.
    if (!player || !host) return;
    MessageBuffers bytes;
    MessageTypeList types;
    for (const auto& tier : tiers) {
        // A tier may be a mere mark on the track without a reward, and is skipped.
        if (!tier->Reward.IsNullOrEmpty()) player->Inventory->GrantReward(world.Services(), tier->Reward, bytes, types);
    }
    // The inventory fills both lists in step: each message goes out under the type at its own
    // index.
    for (size_t i = 0; i < bytes.size(); ++i) host->AddPlayerMessage(std::move(bytes[i]), types.at(i));
}

/// The tiers of a prize track that `points` reach, the highest first.
std::vector<Ref<ContributionPrizetrackDefinitionData>> TiersReached(
    const std::vector<Ref<ContributionPrizetrackDefinitionData>>& track, int64_t points) {
    std::vector<Ref<ContributionPrizetrackDefinitionData>> reached;
    for (const auto& tier : track) {
        // Reaching the threshold exactly is enough, and tiers with no threshold set are left out.
        // On a track of 50, 100 and 200, 100 points give the tiers of 100 and 50, so lower tiers
        // are included and not replaced by the highest.
        if (tier && IsSet(tier->MinContributionPoint) && points >= tier->MinContributionPoint) reached.push_back(tier);
    }
    std::ranges::sort(reached,
                      [](const auto& a, const auto& b) { return a->MinContributionPoint > b->MinContributionPoint; });
    return reached;
}

/// Points by id, the highest first, then by id.
void RankByPoints(std::vector<std::pair<std::string, int64_t>>& ranked) {
    // The id settles equal points, so the order does not depend on how the list was filled. That
    // matters because the first alliance of such a list is taken as the winner.
    std::ranges::sort(ranked, [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
}

}  // namespace

EventOrders::EventOrders(LiveWorld& world) : m_world(world) {}

// Refuses an unknown player, which lets the pages built on it assume that the player exists.
std::string EventOrders::FactionOf(const std::string& playerId) const {
    const auto player = m_world.FindPlayer(playerId);
    if (!player) throw RefusedOrder("The player has no place in the galaxy");
    return player->Faction.Str();
}

// Collects the players of a faction afresh from the world at each call. With unalignedOnly, those
// who are in an alliance are left out.
std::vector<EventOrders::Ranked> EventOrders::Players(const std::string& faction, bool unalignedOnly) const {
    std::vector<Ranked> ranked;
    for (const auto& id : m_world.PlayerIds()) {
        const auto player = m_world.FindPlayer(id);
        if (!player || player->Faction.Str() != faction) continue;
        if (unalignedOnly && !player->Alliance.IsNullOrEmpty()) continue;
        ranked.push_back({id, player->DisplayName.Str()});
    }
    // The name gives the order that readers expect, and the id settles equal names, so that pages
    // requested one after another do not shuffle their entries.
    std::ranges::sort(
        ranked, [](const Ranked& a, const Ranked& b) { return a.Name != b.Name ? a.Name < b.Name : a.Id < b.Id; });
    return ranked;
}

// Finds the alliances through their members: one shows up only if a player of the faction in this
// world belongs to it. Its name is taken from the first such member.
std::vector<EventOrders::Ranked> EventOrders::Alliances(const std::string& faction) const {
    std::vector<Ranked> ranked;
    for (const auto& id : m_world.PlayerIds()) {
        const auto player = m_world.FindPlayer(id);
        if (!player || player->Faction.Str() != faction || player->Alliance.IsNullOrEmpty()) continue;
        const std::string alliance = player->Alliance.Str();
        // Several members lead to the same alliance, which must be listed once, or it would take
        // several ranks on the board.
        if (std::ranges::none_of(ranked, [&](const Ranked& known) { return known.Id == alliance; })) {
            ranked.push_back({alliance, player->AllianceName.Str()});
        }
    }
    std::ranges::sort(
        ranked, [](const Ranked& a, const Ranked& b) { return a.Name != b.Name ? a.Name < b.Name : a.Id < b.Id; });
    return ranked;
}

/// A page of a board of alliances: each entry with its summary, which pair up by position.
template <class Page, class Entry>
Ref<Page> EventOrders::AlliancePage(const std::vector<Ranked>& alliances, int32_t start,
                                    const std::function<Ref<Entry>(const Ranked&)>& entryOf) {
    auto page = Make<Page>();
    // Starts from 0, as not every board knows the player's own points. A caller that does has to
    // set the field after this method returns.
    page->IndividualPlayerContribution = 0;
    const auto [first, last] = Window(*page, start, alliances.size());
    for (int32_t rank = first; rank <= last; ++rank) {
        // The entry and its summary are added in the same turn, which is what keeps the two lists
        // paired by position.
        page->Entries.push_back(entryOf(alliances[rank]));
        auto summary = Make<AllianceSummaryData>();
        summary->Id = RuntimeEntityRef(EntityId(alliances[rank].Id));
        // The client shows an alliance by its display name, and takes the summary for the alliance's own.
        summary->Name = summary->DisplayName = alliances[rank].Name;
        page->AllianceSummaries.push_back(summary);
    }
    return page;
}

// Ranks the whole list first and cuts out the page afterwards, so that the player's own rank is
// right even if the page shows other places.
Ref<LeaderboardPlayerViewData> EventOrders::PlayerPage(const std::string& playerId, int32_t start, bool unalignedOnly,
                                                       const Scores& scores) const {
    const auto players = RankedByScore(Players(FactionOf(playerId), unalignedOnly), scores);
    auto page = Make<LeaderboardPlayerViewData>();
    page->PlayerScore = static_cast<double>(ScoreIn(scores, playerId));
    const auto own = std::ranges::find(players, playerId, &Ranked::Id);
    // Ranks count from 0, so the leader has 0. The player is missing from the list when the board
    // shows unaligned players only and this one is in an alliance; the rank is then -1.
    page->PlayerRank = own == players.end() ? -1 : static_cast<int32_t>(own - players.begin());
    const auto [first, last] = Window(*page, start, players.size());
    for (int32_t rank = first; rank <= last; ++rank) {
        auto entry = Make<LeaderBoardEntryData>();
        entry->Id = players[rank].Id;
        entry->Score = static_cast<double>(ScoreIn(scores, players[rank].Id));
        page->Entries.push_back(entry);
    }
    return page;
}

Ref<LeaderBoardAllianceViewData> EventOrders::FactionLeadershipPage(const std::string& playerId, int32_t start) const {
    const String faction(FactionOf(playerId));
    const FactionLeadershipEvent event(m_world);
    const auto scores = event.AllianceScores(faction);
    // Alliances without points are ranked too, behind those that scored, because the list comes
    // from the members and the scores merely order it.
    auto page = AlliancePage<LeaderBoardAllianceViewData, LeaderBoardEntryData>(
        RankedByScore(Alliances(faction.Str()), scores), start, [&](const Ranked& alliance) {
            auto entry = Make<LeaderBoardEntryData>();
            entry->Id = alliance.Id;
            entry->Score = static_cast<double>(ScoreIn(scores, alliance.Id));
            return entry;
        });
    // Has to follow AlliancePage, which sets the field to 0.
    page->IndividualPlayerContribution = static_cast<double>(event.ContributionOf(playerId));
    return page;
}

// Gathers the points of the faction's players who are in no alliance. PlayerPage collects the same
// players again, so those without points still appear, with a score of 0.
Ref<LeaderboardPlayerViewData> EventOrders::UnalignedPage(const std::string& playerId, int32_t start) const {
    const FactionLeadershipEvent event(m_world);
    Scores scores;
    for (const auto& player : Players(FactionOf(playerId), true)) {
        if (const int64_t points = event.ContributionOf(player.Id); points > 0) scores.emplace_back(player.Id, points);
    }
    return PlayerPage(playerId, start, true, scores);
}

// Builds a sector board on which every contribution is 0, so the alliances stand in order of their
// names. It serves the conflict boards as it is, and LeadershipEventPage as the source of its
// checks and headings.
Ref<SectorLeaderboardData> EventOrders::SectorPage(const std::string& sectorId, const std::string& faction,
                                                   int32_t start) const {
    if (!m_world.Galaxy()->GetSector(String(sectorId))) {
        throw RefusedOrder(fmt::format("There is no sector \"{}\"", sectorId));
    }
    // The faction must be spelt exactly like one of the two constants, because the players'
    // factions are compared with this text as it stands.
    if (faction != Brask::Faction::Dominion && faction != Brask::Faction::Commonwealth) {
        throw RefusedOrder(fmt::format("There is no faction \"{}\"", faction));
    }
    auto page = AlliancePage<SectorLeaderboardData, SectorLeaderboardEntryData>(
        Alliances(faction), start, [](const Ranked& alliance) {
            auto entry = Make<SectorLeaderboardEntryData>();
            entry->AllianceId = RuntimeEntityRef(EntityId(alliance.Id));
            entry->Contribution = 0;
            return entry;
        });
    page->Faction = faction;
    page->Sector = RuntimeEntityRef(EntityId(sectorId));
    page->PlayerAllianceContribution = 0;
    return page;
}

// Shared by the board and by PrizeTrack, so that the rank shown to a player agrees with the
// alliance's place on the board.
std::vector<EventOrders::Ranked> EventOrders::LeadershipEventRanking(const std::string& sectorId,
                                                                     const std::string& faction) const {
    return RankedByScore(Alliances(faction), SectorLeadershipEvents(m_world).AllianceScores(sectorId, faction));
}

// Takes the list by value, so the caller's stays as it was. The list decides who is on the board,
// and the scores decide only the order: an id that has a score but is not in the list does not
// appear.
std::vector<EventOrders::Ranked> EventOrders::RankedByScore(std::vector<Ranked> ranked, const Scores& scores) {
    // Those that scored, the highest first, then the others by name.
    std::ranges::sort(ranked, [&](const Ranked& a, const Ranked& b) {
        const int64_t x = ScoreIn(scores, a.Id), y = ScoreIn(scores, b.Id);
        if (x != y) return x > y;
        return a.Name != b.Name ? a.Name < b.Name : a.Id < b.Id;
    });
    return ranked;
}

int64_t EventOrders::ScoreIn(const Scores& scores, const std::string& id) {
    // An id without an entry scores 0, which makes "never scored" and "scored nothing" rank alike.
    const auto found = std::ranges::find(scores, id, &std::pair<std::string, int64_t>::first);
    return found == scores.end() ? int64_t(0) : found->second;
}

// Builds the page twice: the first, from SectorPage, refuses an unknown sector or faction and
// gives the Faction and Sector fields, while its entries of 0 are not used. The second holds the
// ranked entries with their real scores.
Ref<SectorLeaderboardData> EventOrders::LeadershipEventPage(const std::string& playerId, const std::string& sectorId,
                                                            const std::string& faction, int32_t start) const {
    auto page = SectorPage(sectorId, faction, start);
    const auto scores = SectorLeadershipEvents(m_world).AllianceScores(sectorId, faction);
    const auto scoreOf = [&](const std::string& id) { return ScoreIn(scores, id); };
    const auto alliances = LeadershipEventRanking(sectorId, faction);
    auto ranked =
        AlliancePage<SectorLeaderboardData, SectorLeaderboardEntryData>(alliances, start, [&](const Ranked& alliance) {
            auto entry = Make<SectorLeaderboardEntryData>();
            entry->AllianceId = RuntimeEntityRef(EntityId(alliance.Id));
            entry->Contribution = static_cast<double>(scoreOf(alliance.Id));
            return entry;
        });
    ranked->Faction = page->Faction;
    ranked->Sector = page->Sector;
    const auto player = m_world.FindPlayer(playerId);
    // The scores are those of the board's faction alone, so on the other faction's board the
    // alliance of the player shows 0. The player's own points below do not depend on which board
    // is open.
    ranked->PlayerAllianceContribution =
        player && !player->Alliance.IsNullOrEmpty() ? static_cast<double>(scoreOf(player->Alliance.Str())) : 0.0;
    ranked->IndividualPlayerContribution =
        static_cast<double>(SectorLeadershipEvents(m_world).ContributionOf(playerId, sectorId));
    return ranked;
}

Ref<LeaderboardPlayerViewData> EventOrders::SpecialProjectPage(const std::string& playerId,
                                                               const std::string& projectId, int32_t start) const {
    // Ranks all players of the faction, allied or not, by the points that ProjectOrders keeps for
    // the project.
    return PlayerPage(playerId, start, false, ProjectOrders::PointsByPlayer(m_world, projectId));
}

// SectorLeadershipEvents

void EventContributions::Describe(Fields<EventContributions>& fields) {
    // The end date is saved with the points because it tells which event they were made in;
    // without it, old points could not be told from current ones after a restart.
    fields.Add("EventEndsAt", &EventContributions::EventEndsAt).Add("ByPlayer", &EventContributions::ByPlayer);
}

SectorLeadershipEvents::SectorLeadershipEvents(LiveWorld& world)
    : m_world(world),
      m_contributions(world.SavedExtension<Map<String, Ref<EventContributions>>>("sector_leadership_events")) {}

// Only sectors of one of the two factions hold events. For any other, the schedule neither ends an
// event nor starts one.
bool SectorLeadershipEvents::Runs(const FTUESectorContent& sector) const {
    return sector.Faction == Brask::Faction::Dominion || sector.Faction == Brask::Faction::Commonwealth;
}

// Gives the record to write to, made on first use and cleared when the sector's event is no longer
// the one it was made for. Since it can erase points, code that only reads goes through
// ContributionOf.
EventContributions& SectorLeadershipEvents::Of(const std::string& sectorId) {
    auto& slot = m_contributions.GetOrAdd(String(sectorId));
    if (!slot) slot = Make<EventContributions>();
    const auto sector = m_world.Galaxy()->GetSector(String(sectorId));
    // The end date serves as the identity of the event, with 0 for a sector that has none.
    const int64_t endsAt =
        sector && sector->LeadershipEventInterval ? sector->LeadershipEventInterval->GalaxyTimeEndDate : 0;
    // Points count for the event that runs; those of an earlier one are gone with it.
    if (slot->EventEndsAt != endsAt) {
        slot->EventEndsAt = endsAt;
        slot->ByPlayer.Clear();
    }
    return *slot;
}

// Visits each sector, settles an event whose time is up and starts the next. The order within a
// sector matters: points and scores count only while the old interval is in place, so ranking,
// rewards and the governor must be done before the new interval is set.
std::vector<EndedLeadershipEvent> SectorLeadershipEvents::StepSchedule() {
    std::vector<EndedLeadershipEvent> ended;
    const auto definition =
        TemplatesOf(m_world.Services()).FindData<SectorLeadershipEventDefinitionData>(String(EventTemplate));
    // Without a definition or a duration above 0 no event could be started, so the ones that exist
    // are left alone as well.
    if (!definition || definition->DurationSeconds <= 0) return ended;
    const int64_t now = m_world.CurrentTime();
    for (const auto& sector : m_world.Galaxy()->Sectors) {
        if (!sector || !Runs(*sector)) continue;
        const auto& interval = sector->LeadershipEventInterval;
        // The end date itself is already past the event: it runs while now is below the date and
        // is settled once they are equal.
        if (interval && now < interval->GalaxyTimeEndDate) continue;
        // A sector without an interval has had no event yet, so there is nothing to settle and it
        // goes straight to its first one.
        if (interval) {
            EndedLeadershipEvent result{sector->Id.Str(),
                                        sector->Template,
                                        sector->Faction,
                                        sector->LeadershipEventTemplate.IsNullOrEmpty()
                                            ? String(EventTemplate)
                                            : sector->LeadershipEventTemplate,
                                        {},
                                        {},
                                        {}};
            for (const auto& [player, points] : Of(sector->Id.Str()).ByPlayer) {
                // All contributors are listed, whatever their alliance, as the rewards go by a
                // player's own points. Only the choice of the governor asks for an alliance.
                if (points > 0) result.Contributions.emplace_back(player.Str(), points);
            }
            RankByPoints(result.Contributions);
            // Each contributor has earned the tiers that its points reached.
            for (const auto& [id, points] : result.Contributions) {
                GrantTiers(m_world, id, ReachedTiers(result.EventTemplate, points));
            }
            ended.push_back(std::move(result));
            // The alliance of the highest score takes the sector: its highest contributor governs it.
            const auto scores = AllianceScores(sector->Id.Str(), sector->Faction.Str());
            // If no alliance has scored, the sector keeps the governor it has.
            if (!scores.empty()) {
                std::string governor;
                int64_t best = 0;
                for (const auto& [player, points] : Of(sector->Id.Str()).ByPlayer) {
                    const auto found = m_world.FindPlayer(player.Str());
                    // The alliance is chosen first and the player second. If two allies have 300
                    // and 200 points and a player of another alliance 400, the first alliance wins
                    // with 500 and its player of 300 governs. Between equal points the one met
                    // first stays, as only more points replace it.
                    if (found && found->Alliance.Str() == scores.front().first && points > best) {
                        governor = player.Str();
                        best = points;
                    }
                }
                if (!governor.empty()) {
                    GovernanceOrders governance(m_world);
                    // Must be read before the appointment below, which puts the new governor in
                    // this place.
                    ended.back().PreviousGovernor = governance.SectorGovernorOf(sector->Id.Str());
                    ended.back().Governor = governor;
                    governance.AppointSectorGovernor(sector->Id.Str(), governor);
                }
            }
        }
        auto next = Make<FTUEScheduledInterval>();
        next->GalaxyTimeStartDate = next->RealTimeStartDate = now;
        // The next event runs from now and not from the former end, so time in which the server
        // did not step is not made up for. The duration is widened before it becomes milliseconds:
        // 30 days are 2,592,000 seconds, and a thousand times that no longer fits into 32 bits.
        next->GalaxyTimeEndDate = next->RealTimeEndDate = now + int64_t(definition->DurationSeconds) * 1000;
        sector->LeadershipEventTemplate = EventTemplate;
        sector->LeadershipEventInterval = next;
        // Called for its effect: the record sees the new end date and drops the points of the
        // event just settled.
        Of(sector->Id.Str());
        sector->SendUpdate(m_world);
    }
    return ended;
}

// Uses the template of the event in question and not the current default, so an event is rewarded
// by the definition it ran under. An unknown template gives no tiers.
std::vector<Ref<ContributionPrizetrackDefinitionData>> SectorLeadershipEvents::ReachedTiers(const String& eventTemplate,
                                                                                            int64_t points) const {
    const auto definition =
        TemplatesOf(m_world.Services()).FindData<SectorLeadershipEventDefinitionData>(eventTemplate);
    return definition ? TiersReached(definition->LeadershipIndividualContributionRewards, points)
                      : std::vector<Ref<ContributionPrizetrackDefinitionData>>();
}

// Counts what the fleets had before the battle and takes off what is still active. A fleet of 10
// with 4 left has lost 6, and a fleet of 5 that no longer exists has lost all 5, which makes 11.
int64_t SectorLeadershipEvents::ShipsLost(const FTUEFleetList& fleets, const LiveWorld::FleetUnits& unitsBefore) const {
    int64_t count = 0;
    for (const auto& fleet : fleets) {
        const auto before = unitsBefore.find(fleet->Id.Str());
        // A fleet that is not in the snapshot has no number to compare with and is left out of the
        // count.
        if (before == unitsBefore.end()) continue;
        for (const auto& [type, units] : before->second) count += units;
        if (const auto after = m_world.Galaxy()->GetFleet(fleet->Id)) {
            for (const auto& stack : after->Units) count -= stack->ActiveCount;
        }
    }
    // The limit applies to the sum, for the case that the fleets have more active units now than
    // the snapshot shows; a loss is never negative.
    return std::max<int64_t>(count, 0);
}

// Gives each owner of a surviving fleet the full number of points, not a share of it. The credits
// are handed in by the caller, so that one battle keeps a single account over several calls.
void SectorLeadershipEvents::CreditVictors(const FTUEFleetList& victors, int64_t points, Credits& credited) {
    if (points <= 0) return;
    for (const auto& fleet : victors) {
        const std::string owner = fleet->OwnerId.Str();
        const auto player = m_world.FindPlayer(owner);
        // Only a fleet that is still there won; a player is credited once a battle, in the home sector's event.
        if (!player || !m_world.Galaxy()->GetFleet(fleet->Id) || credited.contains(owner)) continue;
        // A player without a home node, or with a home outside any sector, gets no sector points
        // but can still score for the faction.
        const auto home = player->HomeSpaceNode ? player->HomeSpaceNode->Sector() : nullptr;
        const int64_t sector = home ? Contribute(owner, home->Id.Str(), points) : 0;
        // The same points count for the faction's event, wherever the battle was.
        const int64_t faction = FactionLeadershipEvent(m_world).Contribute(owner, points);
        // Both events take the same points, so the larger is kept and not the sum: if the home
        // sector has no event and the faction's takes 12, the credit is 12, and it is 12 as well
        // if both take them. The entry is written even for 0, which marks the owner as dealt with.
        credited[owner] = std::max(sector, faction);
    }
}

// Each side is credited with the ships that the other lost. There is no need to name a winner,
// because CreditVictors passes over fleets that are gone.
SectorLeadershipEvents::Credits SectorLeadershipEvents::OnBattleEnded(const FTUECombat& combat,
                                                                      const LiveWorld::FleetUnits& unitsBefore) {
    const int64_t dominionLost = ShipsLost(combat.DominionFleets, unitsBefore);
    const int64_t commonwealthLost = ShipsLost(combat.CommonwealthFleets, unitsBefore);
    Credits credited;
    CreditVictors(combat.DominionFleets, commonwealthLost, credited);
    CreditVictors(combat.CommonwealthFleets, dominionLost, credited);
    return credited;
}

// Only the attackers can score here: the losses of the guards count for the victors, and nothing
// is credited to the guards.
SectorLeadershipEvents::Credits SectorLeadershipEvents::OnGuardsDefeated(const FTUEFleetList& victors,
                                                                         const FTUEFleetList& guards,
                                                                         const LiveWorld::FleetUnits& unitsBefore) {
    Credits credited;
    CreditVictors(victors, ShipsLost(guards, unitsBefore), credited);
    return credited;
}

// Returns the points that were taken, or 0 if the sector has no event. Callers use that to tell
// whether the contribution counted.
int64_t SectorLeadershipEvents::Contribute(const std::string& playerId, const std::string& sectorId, int64_t points) {
    const auto sector = m_world.Galaxy()->GetSector(String(sectorId));
    // Checked before the record is asked for, so that an unknown sector does not leave an empty
    // record in the save.
    if (!sector || !sector->LeadershipEventInterval || points <= 0) return 0;
    auto& total = Of(sectorId).ByPlayer.GetOrAdd(String(playerId));
    total += points;
    SendSoloContribution(m_world, playerId, EventContributionType::SLE, sectorId, static_cast<double>(total),
                         static_cast<double>(points));
    return points;
}

// Tells one player of a new total and of the step that led to it. The sector event, the faction
// event and the conflict contributions all use it, told apart by the type.
void SendSoloContribution(LiveWorld& world, const std::string& playerId, EventContributionType type,
                          const std::string& entityId, double value, double delta) {
    const auto host = world.HostOf(playerId);
    // A player without a host simply gets no message; the caller has already stored the points.
    if (!host) return;
    host->AddPlayerMessage(BuildMessage(256,
                                        [&](auto& fbb) {
                                            const auto envelope =
                                                FBBuilderHelpers::BuildMessageTemplate(fbb, String(playerId), "");
                                            // FlatBuffers does not allow a text or vector to be
                                            // built while a table is open. The order is therefore
                                            // from the inside out: the texts, the entry that
                                            // refers to them, the vector of entries, and the
                                            // message last.
                                            const auto entity = fbb.CreateString(entityId);
                                            const auto entry = Tables::CreateEventSoloContribution(
                                                fbb, static_cast<Tables::EventContributionTypeFB>(type), entity, value);
                                            const auto updates = fbb.CreateVector(&entry, 1);
                                            return Tables::CreateSoloContributionUpdate(fbb, envelope, delta, updates);
                                        }),
                           MessageTypes::SoloContributionUpdate);
}

// The reading counterpart of Of: points of an earlier event give 0, but they are neither cleared
// nor is a record created. That is what lets the leaderboards ask without changing the save.
int64_t SectorLeadershipEvents::ContributionOf(const std::string& playerId, const std::string& sectorId) const {
    const auto found = m_contributions.Find(String(sectorId));
    const auto sector = m_world.Galaxy()->GetSector(String(sectorId));
    if (!found || !*found || !sector || !sector->LeadershipEventInterval ||
        (*found)->EventEndsAt != sector->LeadershipEventInterval->GalaxyTimeEndDate) {
        return 0;
    }
    return (*found)->ByPlayer.GetOrDefault(String(playerId), 0);
}

// Sums the points by the alliance that each player belongs to now. A player who changes alliance
// during the event takes the points along, and one who leaves takes them out of the score.
std::vector<std::pair<std::string, int64_t>> SectorLeadershipEvents::AllianceScores(const std::string& sectorId,
                                                                                    const std::string& faction) const {
    std::map<std::string, int64_t> totals;
    for (const auto& id : m_world.PlayerIds()) {
        const auto player = m_world.FindPlayer(id);
        if (!player || player->Faction.Str() != faction || player->Alliance.IsNullOrEmpty()) continue;
        const int64_t points = ContributionOf(id, sectorId);
        // Alliances without points get no entry, so an empty result means that nobody scored,
        // which the schedule relies on.
        if (points > 0) totals[player->Alliance.Str()] += points;
    }
    std::vector<std::pair<std::string, int64_t>> ranked(totals.begin(), totals.end());
    RankByPoints(ranked);
    return ranked;
}

// Works for any player of the world and not just the one who asks. The rank counts from 0 and is
// -1 for a player without an alliance.
Ref<SLEPrizeTrackContributionData> SectorLeadershipEvents::PrizeTrack(const std::string& playerId,
                                                                      const std::string& sectorId) const {
    if (!m_world.Galaxy()->GetSector(String(sectorId))) {
        throw RefusedOrder(fmt::format("There is no sector \"{}\"", sectorId));
    }
    const auto player = m_world.FindPlayer(playerId);
    if (!player) throw RefusedOrder("The player has no place in the galaxy");
    auto track = Make<SLEPrizeTrackContributionData>();
    track->Contribution = static_cast<float>(ContributionOf(playerId, sectorId));
    track->AllianceRank = -1;
    // The place of the player's alliance on the event's board, which ranks the alliances that have not scored yet too,
    // as a governor's alliance is at the start of the event after the one that it won.
    const auto ranking = EventOrders(m_world).LeadershipEventRanking(sectorId, player->Faction.Str());
    const auto own = std::ranges::find(ranking, player->Alliance.Str(), &EventOrders::Ranked::Id);
    // The alliance is checked as well as the search result, since a player may have none to look
    // for.
    if (!player->Alliance.IsNullOrEmpty() && own != ranking.end()) {
        track->AllianceRank = static_cast<int32_t>(own - ranking.begin());
    }
    return track;
}

// FactionLeadershipEvent

FactionLeadershipEvent::FactionLeadershipEvent(LiveWorld& world)
    : m_world(world),
      m_contributions(world.SavedExtension<Map<String, Ref<EventContributions>>>("faction_leadership_event")) {}

// Like the sector's record, but the end date comes from the world and is the same for both
// factions. Because a new date clears the points, StepSchedule has to meet that date before the
// first contribution under it, or there would be nothing left to rank.
EventContributions& FactionLeadershipEvent::Of(const String& faction) {
    auto& slot = m_contributions.GetOrAdd(faction);
    if (!slot) slot = Make<EventContributions>();
    const int64_t endsAt = m_world.FactionLeadershipEventEnd();
    if (slot->EventEndsAt != endsAt) {
        slot->EventEndsAt = endsAt;
        slot->ByPlayer.Clear();
    }
    return *slot;
}

// Gives the record for reading only while it belongs to the event that runs now, and null
// otherwise. An end date of 0 means that there is no event, so it must not match a record that
// holds 0 too.
const EventContributions* FactionLeadershipEvent::Running(const String& faction) const {
    const auto found = m_contributions.Find(faction);
    const int64_t endsAt = m_world.FactionLeadershipEventEnd();
    return found && *found && endsAt != 0 && (*found)->EventEndsAt == endsAt ? found->Get() : nullptr;
}

// Takes the points for the faction the player is in at this moment, and returns what was taken.
// Nothing is stored if no event runs or the player belongs to neither of the two factions.
int64_t FactionLeadershipEvent::Contribute(const std::string& playerId, int64_t points) {
    const auto player = m_world.FindPlayer(playerId);
    if (!player || points <= 0 || m_world.FactionLeadershipEventEnd() == 0) return 0;
    if (player->Faction != Brask::Faction::Dominion && player->Faction != Brask::Faction::Commonwealth) return 0;
    auto& total = Of(player->Faction).ByPlayer.GetOrAdd(String(playerId));
    total = WrappingAdd(total, points);
    SendSoloContribution(m_world, playerId, EventContributionType::FLE, "", static_cast<double>(total),
                         static_cast<double>(points));
    return points;
}

// Looks in the record of the player's present faction only, so points made for a former faction do
// not show.
int64_t FactionLeadershipEvent::ContributionOf(const std::string& playerId) const {
    const auto player = m_world.FindPlayer(playerId);
    const auto* running = player ? Running(player->Faction) : nullptr;
    return running ? running->ByPlayer.GetOrDefault(String(playerId), 0) : 0;
}

// Goes through the record and not through the world's players. Contributors who are gone, have
// changed faction or have no alliance are passed over, and the others count for the alliance they
// are in now.
std::vector<std::pair<std::string, int64_t>> FactionLeadershipEvent::AllianceScores(const String& faction) const {
    std::map<std::string, int64_t> totals;
    if (const auto* running = Running(faction)) {
        for (const auto& [id, points] : running->ByPlayer) {
            const auto player = m_world.FindPlayer(id.Str());
            if (!player || player->Faction != faction || player->Alliance.IsNullOrEmpty() || points <= 0) continue;
            totals[player->Alliance.Str()] += points;
        }
    }
    std::vector<std::pair<std::string, int64_t>> ranked(totals.begin(), totals.end());
    RankByPoints(ranked);
    return ranked;
}

// Knows just the id and not the faction, so it searches both. The totals are summed again on each
// call, and an alliance without points gives 0.
int64_t FactionLeadershipEvent::AllianceScore(const std::string& allianceId) const {
    for (const String& faction : {String(Brask::Faction::Dominion), String(Brask::Faction::Commonwealth)}) {
        for (const auto& [id, points] : AllianceScores(faction)) {
            if (id == allianceId) return points;
        }
    }
    return 0;
}

// The faction's track stands in its own configuration, found under the prefix and the faction's
// name, and not in an event definition as it does for sectors.
std::vector<Ref<ContributionPrizetrackDefinitionData>> FactionLeadershipEvent::ReachedTiers(const String& faction,
                                                                                            int64_t points) const {
    const auto configuration =
        TemplatesOf(m_world.Services()).FindData<FactionConfigurationData>(String("factionconfig_") + faction);
    return configuration ? TiersReached(configuration->LeadershipIndividualContributionRewards, points)
                         : std::vector<Ref<ContributionPrizetrackDefinitionData>>();
}

// Notices a new event by the end date: once the world's date differs from the one saved with a
// faction's points, the former event is settled and the record moves on to the new one. The caller
// supplies the lookup of an alliance's leader, and each faction is handled on its own.
std::vector<EndedFactionLeadershipEvent> FactionLeadershipEvent::StepSchedule(
    const std::function<std::string(const std::string& allianceId)>& leaderOf) {
    std::vector<EndedFactionLeadershipEvent> ended;
    const int64_t endsAt = m_world.FactionLeadershipEventEnd();
    // No event is set, so the records stay as they are until there is a date to compare with.
    if (endsAt == 0) return ended;
    auto& galaxy = *m_world.Galaxy();
    for (const String& faction : {String(Brask::Faction::Dominion), String(Brask::Faction::Commonwealth)}) {
        auto& slot = m_contributions.GetOrAdd(faction);
        // The first event that the world sees starts now.
        if (!slot) {
            slot = Make<EventContributions>();
            // Taking over the current date makes the comparison below find no change, so a world
            // that is new to the events does not settle one that it never saw.
            slot->EventEndsAt = endsAt;
        }
        if (slot->EventEndsAt == endsAt) continue;
        // Results are drawn only if the saved event's time is really over. If the date was moved
        // while that event still had time to run, nothing is ranked or granted, and the points are
        // cleared below all the same.
        if (slot->EventEndsAt != 0 && slot->EventEndsAt <= m_world.CurrentTime()) {
            EndedFactionLeadershipEvent result{faction, {}, {}, {}, {}};
            for (const auto& [player, points] : slot->ByPlayer) {
                // Players who are gone are dropped here, which is why the lookup in the loop over
                // the contributions can use the player without a check.
                if (points > 0 && m_world.FindPlayer(player.Str()))
                    result.Contributions.emplace_back(player.Str(), points);
            }
            RankByPoints(result.Contributions);
            std::map<std::string, int64_t> totals;
            for (const auto& [id, points] : result.Contributions) {
                const auto player = m_world.FindPlayer(id);
                if (player->Faction == faction && !player->Alliance.IsNullOrEmpty())
                    totals[player->Alliance.Str()] += points;
            }
            result.Alliances.assign(totals.begin(), totals.end());
            RankByPoints(result.Alliances);
            for (const auto& [alliance, score] : result.Alliances) {
                std::string leader = leaderOf(alliance);
                // A leader that this world does not know cannot lead the faction, so the alliance
                // is kept in the result with a blank leader.
                if (!m_world.FindPlayer(leader)) leader.clear();
                result.AllianceLeaders[alliance] = leader;
            }
            // The leader of the alliance of the highest score leads the faction; nobody does when no alliance scored.
            if (!result.Alliances.empty()) result.Leader = result.AllianceLeaders[result.Alliances.front().first];
            // The leader is chosen by the alliance's score and need not have scored at all. An
            // alliance of 500 beats one of 400 even if its leader gave nothing; the contribution
            // shown is then 0.
            const auto own =
                std::ranges::find(result.Contributions, result.Leader, &std::pair<std::string, int64_t>::first);
            const int32_t contribution = own == result.Contributions.end() ? 0 : ToInt(own->second);
            // Both fields of the faction are overwritten even if nobody scored, so the former
            // leader does not stay on.
            const bool dominion = faction == Brask::Faction::Dominion;
            (dominion ? galaxy.DominionLeader : galaxy.CommonwealthLeader) = String(result.Leader);
            (dominion ? galaxy.DominionLeaderContribution : galaxy.CommonwealthLeaderContribution) = contribution;
            for (const auto& [id, points] : result.Contributions)
                GrantTiers(m_world, id, ReachedTiers(faction, points));
            ended.push_back(std::move(result));
        }
        // Comes last, after the ranking and the rewards have read the points. The clearing also
        // applies when the event was not settled.
        slot->EventEndsAt = endsAt;
        slot->ByPlayer.Clear();
    }
    return ended;
}

// The whole text must be a number of 0 or more: "10a", "-1" and an empty text are refused. There
// is no upper limit here, because Window brings a start beyond the list back to its end.
int32_t StartIndexOf(const Request& request) {
    const std::string& text = request.Parameters.at("startIndex");
    int32_t start = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), start);
    if (error != std::errc() || end != text.data() + text.size() || start < 0) {
        throw RefusedOrder(fmt::format("\"{}\" is no start index", text));
    }
    return start;
}

void GameBackend::MountEvents(Router& router) {
    const auto index = &StartIndexOf;
    // The records know how to write themselves as text through the serializer. Parsing that text
    // again gives the JSON value that the routes answer with.
    const auto json = [](const auto& record) { return ParseJson(Serializer::Serialize(record).Str()); };
    // A board's alliance summaries are the alliances' own, whole: the client keeps them as the alliances' summaries,
    // so one that named only the alliance would empty its leader and members wherever they show.
    const auto whole = [this](const std::string& playerId, auto page) {
        const auto alliances = AlliancesOf(playerId);
        // The loop needs the reference, as it replaces the pointers in the page's own list.
        // Replacing in place keeps each summary at the position of its entry. If no full summary
        // is found, the short one stays.
        for (auto& summary : page->AllianceSummaries) {
            if (const auto full = summary ? alliances.Summary(summary->Id.EntityId().Id().Str()) : nullptr) {
                summary = full;
            }
        }
        return page;
    };
    AddForPlayer(
        router, FactionLeadershipEndpoint::GetLeaderboard,
        [this, index, json, whole](Player& player, const Request& request) {
            return json(whole(player.Id, EventOrders(m_live).FactionLeadershipPage(player.Id, index(request))));
        });
    // What a player's place on the faction board is made of: the player's own points, its alliance's and those of
    // the alliances pledged to it.
    AddForPlayer(router, FactionLeadershipEndpoint::GetBreakdown, [this, json](Player&, const Request& request) {
        const std::string& id = request.Parameters.at("id");
        if (!m_live.FindPlayer(id)) throw RefusedOrder(fmt::format("There is no player \"{}\"", id));
        const FactionLeadershipEvent event(m_live);
        auto breakdown = Make<FactionLeadershipEntryBreakdownData>();
        breakdown->PlayerSoloScore = static_cast<double>(event.ContributionOf(id));
        // Stays 0 for a player without an alliance, whose breakdown then has no vassals either.
        breakdown->AllianceSoloScore = 0;
        if (const auto* alliance = m_alliances.OfPlayer(id)) {
            breakdown->PlayerIsAllianceLeader = alliance->Leader == id;
            breakdown->AllianceSoloScore = static_cast<double>(event.AllianceScore(alliance->Id));
            for (const auto& [vassalId, vassal] : m_alliances.All()) {
                // Pledged alliances are found by going through all of them and comparing their
                // patron. Each is listed with its own score, and none is added to
                // AllianceSoloScore, which holds the alliance's own points.
                if (vassal.Patron != alliance->Id) continue;
                auto entry = Make<LeaderBoardEntryData>();
                entry->Id = vassalId;
                entry->Score = static_cast<double>(event.AllianceScore(vassalId));
                breakdown->VassalAlliances.push_back(entry);
            }
        }
        return json(breakdown);
    });
    // This page lists players and has no alliance summaries, so it does not pass through the step
    // that completes them.
    AddForPlayer(router, FactionLeadershipEndpoint::GetUnalignedLeaderboard,
                 [this, index, json](Player& player, const Request& request) {
                     return json(EventOrders(m_live).UnalignedPage(player.Id, index(request)));
                 });
    AddForPlayer(router, SectorEndpoint::FetchSectorLeadershipEventLeaderboard,
                 [this, index, json, whole](Player& player, const Request& request) {
                     return json(whole(player.Id, EventOrders(m_live).LeadershipEventPage(
                                                      player.Id, request.Parameters.at("sectorId"),
                                                      request.Parameters.at("faction"), index(request))));
                 });
    // A player's points in a sector's leadership event, which its screen also shows of the sector's governor.
    AddForPlayer(router, PlayerEndpoint::GetSLEPrizeTrackContribution, [this, json](Player&, const Request& request) {
        return json(SectorLeadershipEvents(m_live).PrizeTrack(request.Parameters.at("playerId"),
                                                              request.Parameters.at("sectorId")));
    });
    AddForPlayer(router, SectorEndpoint::GetPlayerSLEContribution, [this, json](Player&, const Request& request) {
        const auto track = SectorLeadershipEvents(m_live).PrizeTrack(request.Parameters.at("playerId"),
                                                                     request.Parameters.at("sectorId"));
        auto contribution = Make<PlayerContributionData>();
        // Both fields get the same number, the player's own points in the event. Going through
        // PrizeTrack brings its refusals of unknown sectors and players along.
        contribution->Contribution = contribution->SoloContribution = track->Contribution;
        return json(contribution);
    });
    // The total and the phase board of a conflict share one handler and give the same page, with
    // the alliances by name and contributions of 0.
    for (const auto* board : {&SectorEndpoint::FetchSectorConflictEventTotalLeaderboard,
                              &SectorEndpoint::FetchSectorConflictEventPhaseLeaderboard}) {
        AddForPlayer(router, *board, [this, index, json, whole](Player& player, const Request& request) {
            return json(
                whole(player.Id, EventOrders(m_live).SectorPage(request.Parameters.at("sectorId"),
                                                                request.Parameters.at("faction"), index(request))));
        });
    }
    AddForPlayer(router, SpecialProjectEndpoint::FetchSpecialProjectLeaderboard,
                 [this, index, json](Player& player, const Request& request) {
                     return json(EventOrders(m_live).SpecialProjectPage(
                         player.Id, request.Parameters.at("specialProjectId"), index(request)));
                 });
}

}  // namespace Brask::DevServer
