/*
 * These readers turn the live world and the account list into answers for the client: JSON,
 * message data objects, or bytes ready to stream. Each call looks the world up afresh and keeps
 * nothing between calls, so an answer is as current as the world at that moment. The per-player
 * summary is built in one place and shared by the JSON list and the leaderboard pages, while the
 * two streamed views leave their layout to the wire builders. Only the JSON list can change the
 * world, because it first gives accounts their content.
 */
#include "devserver/game/summaries.h"

#include "components/definitions/faction.h"
#include "devserver/game/fleet_orders.h"
#include "foundation/persistence/serializer.h"
#include "schema/messages/subscriptions_generated.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/fb_builder_helpers.h"
#include "world_rules/wire/player_fb_builder.h"
#include "world_rules/wire/sector_fb_builder.h"
#include "world_rules/wire/space_node_fb_builder.h"

namespace Brask::DevServer {

namespace Tables = Generated::FlatBufferData;

// The level is read from the hosted content, not from the account, so an id that the world does
// not host gives 0 as well.
int32_t Summaries::HeadquartersLevel(const std::string& playerId) const {
    const auto player = m_world.FindPlayer(playerId);
    return player ? player->HeadquartersLevel() : 0;
}

// Only missing content makes this null. A missing account costs the summary nothing but its
// locale, which is then empty; the other values come from the world.
Ref<PlayerSummaryContentsData> Summaries::SummaryOf(const std::string& playerId) const {
    const auto account = m_players.Find(playerId);
    const auto player = m_world.FindPlayer(playerId);
    // A player whom the world hosts without an account, as tests seed them, is summarised all the same.
    if (!player) return nullptr;
    // A player may have no home node, so the sector is asked for only through one. Without a home
    // both templates stay empty and the summary is still given.
    const auto home = player->HomeSpaceNode;
    const auto sector = home ? home->Sector() : nullptr;
    auto summary = Make<PlayerSummaryContentsData>();
    summary->DisplayName = player->DisplayName;
    summary->Faction = player->Faction;
    summary->Alliance = summary->AllianceId = player->Alliance;
    summary->HomeSpaceNodeTemplate = home ? home->Template : String();
    summary->HomeSectorTemplate = sector ? sector->Template : String();
    summary->Locale = account ? String(account->Locale) : String();
    summary->Avatar = player->Avatar;
    summary->HqLevel = HeadquartersLevel(playerId);
    return summary;
}

// Answers one entry per id, whatever the id is: an entry that is not a string, or that names
// nobody, becomes an empty object, so that later entries keep their positions.
Json Summaries::PlayerSummaries(const Json& playerIds) {
    Json summaries = Json::array();
    for (const Json& id : playerIds) {
        // The type is tested before the text is read, since the request's JSON may hold numbers or
        // nulls among the ids.
        const auto account = id.is_string() ? m_players.Find(id.get<std::string>()) : std::nullopt;
        // A player made before the server hosted a world gets its content on its first look.
        if (account) m_world.AddPlayer(account->Id, account->Faction, account->Name, account->Avatar);
        // This has to come after the player is added above, or the first request for a new account
        // would find no content and answer an empty object.
        const auto summary = id.is_string() ? SummaryOf(id.get<std::string>()) : nullptr;
        summaries.push_back(summary ? ParseJson(Serializer::Serialize(summary).Str()) : Json::object());
    }
    return summaries;
}

// Both public forms end here, after they have checked the node. A faction with no fleets at the
// node gives a page of size 0 without entries, not an error.
Ref<LeaderBoardFleetPowerViewData> Summaries::FleetPowerPage(const FTUESpaceNodeContent& node, const String& faction,
                                                             int32_t startIndex) const {
    // The players of the faction stationed at the node, strongest first.
    std::map<std::string, double> power;
    if (const auto entry = node.GetFactionFleets(faction)) {
        for (const auto& fleet : entry->StationedFleets) {
            // A player's fleets are added up under their owner: fleets of 30 and 20 make one line
            // of 50. Fleets without a strength are passed over, so a player who has only such
            // fleets is not ranked.
            if (fleet->IsPlayerFleet && fleet->Strength) power[fleet->OwnerId.Str()] += fleet->Strength->Total();
        }
    }
    std::vector<std::pair<std::string, double>> ranked(power.begin(), power.end());
    // Equal scores are ordered by player id, which fixes the order completely. Two requests for
    // neighbouring pages then neither repeat nor drop a player on a tie.
    std::ranges::sort(ranked, [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    auto page = Make<LeaderBoardFleetPowerViewData>();
    const auto size = static_cast<int32_t>(ranked.size());
    page->LeaderboardSize = size;
    // A start outside the ranking is pulled to its edge: with 23 players, -5 becomes 0 and 40
    // becomes 23, which gives a page without entries.
    page->StartIndex = std::clamp(startIndex, 0, size);
    // The page is a window of its size, so that both factions' pages page alike.
    page->EndIndex = page->StartIndex + LeaderboardPageSize - 1;
    // The size stops the last page early. With 23 players and a start of 20, the end index is 29,
    // but only ranks 20, 21 and 22 are added.
    for (int32_t rank = page->StartIndex; rank < size && rank <= page->EndIndex; ++rank) {
        auto entry = Make<LeaderBoardEntryData>();
        entry->Id = ranked[rank].first;
        entry->Score = ranked[rank].second;
        page->Entries.push_back(entry);
        // The entry is already on the page, so a player without a summary keeps their rank and
        // score.
        if (const auto summary = SummaryOf(ranked[rank].first)) {
            page->PlayerSummaries.Add(RuntimeEntityRef(EntityId(entry->Id)), summary);
        }
    }
    return page;
}

Ref<LeaderBoardFleetPowerViewMapData> Summaries::FleetPowerPages(const std::string& nodeId, int32_t startIndex) const {
    const auto node = m_world.Galaxy()->GetSpaceNode(String(nodeId));
    if (!node) throw RefusedOrder(fmt::format("There is no space node \"{}\"", nodeId));
    auto pages = Make<LeaderBoardFleetPowerViewMapData>();
    // Both factions get a page even when one has nobody at the node, so a reader finds both keys.
    for (const char* faction : {Brask::Faction::Dominion, Brask::Faction::Commonwealth}) {
        pages->LeaderboardFleetPowerViews.Add(faction, FleetPowerPage(*node, faction, startIndex));
    }
    return pages;
}

Ref<LeaderBoardFleetPowerViewData> Summaries::FleetPowerPage(const std::string& nodeId, int32_t startIndex,
                                                             const std::string& faction) const {
    const auto node = m_world.Galaxy()->GetSpaceNode(String(nodeId));
    if (!node) throw RefusedOrder(fmt::format("There is no space node \"{}\"", nodeId));
    // Checked here because the shared ranking would answer an unknown faction with an empty page,
    // which looks like a faction without fleets.
    if (faction != Brask::Faction::Dominion && faction != Brask::Faction::Commonwealth) {
        throw RefusedOrder(fmt::format("There is no faction \"{}\"", faction));
    }
    return FleetPowerPage(*node, String(faction), startIndex);
}

// Unlike the JSON list, this leaves out unknown players and those without a home node, so the
// batch can be shorter than the request and must be matched by id, not by position.
Bytes Summaries::PlayerSummaryBatch(const std::vector<std::string>& playerIds) const {
    std::vector<Ref<FTUEPlayerContent>> players;
    for (const auto& id : playerIds) {
        if (const auto player = m_world.FindPlayer(id); player && player->HomeSpaceNode) players.push_back(player);
    }
    return FBWriter::ToBytes(BuildMessage(4096,
                                          [&](auto& fbb) {
                                              const auto summaries =
                                                  FBBuilderHelpers::BuildVector<Tables::PlayerSummary>(
                                                      fbb, players, [](auto& b, const auto& player) {
                                                          return PlayerFBBuilder::BuildPlayerSummary(b, *player);
                                                      });
                                              return Tables::CreatePlayerSummaryBatch(fbb, summaries);
                                          }),
                             MessageTypes::PlayerSummaryBatch);
}

// The sector id is taken from the destination itself. Another kind of view and an unknown sector
// both give nothing instead of throwing, so a caller can try this on a destination of any kind.
std::optional<Bytes> Summaries::SectorOverview(const std::string& destination) const {
    const auto view = MatchView(SectorEndpoint::SubscribeToSectorOverview, destination);
    if (!view) return std::nullopt;
    const auto sector = m_world.Galaxy()->GetSector(String(view->at("sectorId")));
    if (!sector) return std::nullopt;
    return FBWriter::ToBytes(BuildMessage(4096,
                                          [&](auto& fbb) {
                                              const auto summary = SectorFBBuilder::BuildSectorSummary(fbb, *sector);
                                              const auto nodes =
                                                  FBBuilderHelpers::BuildVector<Tables::SpaceNodeSummary>(
                                                      fbb, sector->SpaceNodes, [](auto& b, const auto& node) {
                                                          return SpaceNodeFBBuilder::BuildSpaceNodeSummary(b, *node);
                                                      });
                                              return Tables::CreateSectorOverviewOnSubscribe(fbb, summary, nodes);
                                          }),
                             MessageTypes::SectorOverviewOnSubscribe);
}

Ref<SectorPveOverviewData> Summaries::PveOverview(const std::string& sectorId) const {
    const auto sector = m_world.Galaxy()->GetSector(String(sectorId));
    if (!sector) throw RefusedOrder(fmt::format("There is no sector \"{}\"", sectorId));
    // The two counts are independent: nodes are counted when the world lists them as held, whereas
    // computer fleets are counted at each node of the sector and for each faction there, held or
    // not.
    int32_t held = 0, fleets = 0;
    for (const auto& node : sector->SpaceNodes) {
        if (m_world.HeldNodes().contains(node->Id.Str())) ++held;
        for (const auto& entry : node->FleetsByFaction) {
            fleets += static_cast<int32_t>(
                std::ranges::count_if(entry->StationedFleets, [](const auto& fleet) { return !fleet->IsPlayerFleet; }));
        }
    }
    auto overview = Make<SectorPveOverviewData>();
    overview->ControlState = sector->Faction;
    overview->PveFleetCount = fleets;
    overview->PvePOICount = held;
    overview->ExpectedFleetCount = held;
    // This is fleets per held node, a ratio that can pass 1: 6 fleets over 3 held nodes give 2.0.
    // With no held node it is 0, which avoids the division by zero.
    overview->PvePercentage = held > 0 ? static_cast<float>(fleets) / static_cast<float>(held) : 0.0f;
    return overview;
}

}  // namespace Brask::DevServer
