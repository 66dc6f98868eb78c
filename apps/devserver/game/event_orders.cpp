#include "devserver/game/event_orders.h"

#include <algorithm>
#include <charconv>

#include "components/definitions/faction.h"
#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game_backend.h"
#include "first_session/content/ftue_galaxy_content.h"
#include "first_session/content/ftue_player_content.h"
#include "first_session/content/ftue_sector_content.h"
#include "foundation/persistence/serializer.h"

namespace Brask::DevServer {
namespace {

/// The window of the ranking that a page starting at `start` shows: its first index and its inclusive last one.
template <class Page>
std::pair<int32_t, int32_t> Window(Page& page, int32_t start, size_t count) {
    const auto size = static_cast<int32_t>(count);
    page.LeaderboardSize = size;
    page.StartIndex = std::clamp(start, 0, size);
    page.EndIndex = std::min(page.StartIndex + EventOrders::PageSize, size) - 1;
    return {page.StartIndex, page.EndIndex};
}

}  // namespace

EventOrders::EventOrders(const LiveWorld& world) : m_world(world) {}

std::string EventOrders::FactionOf(const std::string& playerId) const {
    const auto player = m_world.FindPlayer(playerId);
    if (!player) throw RefusedOrder("The player has no place in the galaxy");
    return player->Faction.Str();
}

std::vector<EventOrders::Ranked> EventOrders::Players(const std::string& faction, bool unalignedOnly) const {
    std::vector<Ranked> ranked;
    for (const auto& id : m_world.PlayerIds()) {
        const auto player = m_world.FindPlayer(id);
        if (!player || player->Faction.Str() != faction) continue;
        if (unalignedOnly && !player->Alliance.IsNullOrEmpty()) continue;
        ranked.push_back({id, player->DisplayName.Str()});
    }
    std::ranges::sort(
        ranked, [](const Ranked& a, const Ranked& b) { return a.Name != b.Name ? a.Name < b.Name : a.Id < b.Id; });
    return ranked;
}

std::vector<EventOrders::Ranked> EventOrders::Alliances(const std::string& faction) const {
    std::vector<Ranked> ranked;
    for (const auto& id : m_world.PlayerIds()) {
        const auto player = m_world.FindPlayer(id);
        if (!player || player->Faction.Str() != faction || player->Alliance.IsNullOrEmpty()) continue;
        const std::string alliance = player->Alliance.Str();
        if (std::ranges::none_of(ranked, [&](const Ranked& known) { return known.Id == alliance; })) {
            ranked.push_back({alliance, player->AllianceName.Str()});
        }
    }
    std::ranges::sort(
        ranked, [](const Ranked& a, const Ranked& b) { return a.Name != b.Name ? a.Name < b.Name : a.Id < b.Id; });
    return ranked;
}

Ref<LeaderBoardAllianceViewData> EventOrders::FactionLeadershipPage(const std::string& playerId, int32_t start) const {
    const auto alliances = Alliances(FactionOf(playerId));
    auto page = Make<LeaderBoardAllianceViewData>();
    page->IndividualPlayerContribution = 0;
    const auto [first, last] = Window(*page, start, alliances.size());
    for (int32_t rank = first; rank <= last; ++rank) {
        auto entry = Make<LeaderBoardEntryData>();
        entry->Id = alliances[rank].Id;
        entry->Score = 0;
        page->Entries.push_back(entry);
        // The summaries pair up with the entries by position.
        auto summary = Make<AllianceSummaryData>();
        summary->Id = RuntimeEntityRef(EntityId(alliances[rank].Id));
        summary->Name = alliances[rank].Name;
        page->AllianceSummaries.push_back(summary);
    }
    return page;
}

Ref<LeaderboardPlayerViewData> EventOrders::UnalignedPage(const std::string& playerId, int32_t start) const {
    const auto players = Players(FactionOf(playerId), true);
    auto page = Make<LeaderboardPlayerViewData>();
    page->PlayerScore = 0;
    const auto own = std::ranges::find(players, playerId, &Ranked::Id);
    page->PlayerRank = own == players.end() ? -1 : static_cast<int32_t>(own - players.begin());
    const auto [first, last] = Window(*page, start, players.size());
    for (int32_t rank = first; rank <= last; ++rank) {
        auto entry = Make<LeaderBoardEntryData>();
        entry->Id = players[rank].Id;
        entry->Score = 0;
        page->Entries.push_back(entry);
    }
    return page;
}

Ref<SectorLeaderboardData> EventOrders::SectorPage(const std::string& sectorId, const std::string& faction,
                                                   int32_t start) const {
    if (!m_world.Galaxy()->GetSector(String(sectorId))) {
        throw RefusedOrder(fmt::format("There is no sector \"{}\"", sectorId));
    }
    if (faction != Brask::Faction::Dominion && faction != Brask::Faction::Commonwealth) {
        throw RefusedOrder(fmt::format("There is no faction \"{}\"", faction));
    }
    const auto alliances = Alliances(faction);
    auto page = Make<SectorLeaderboardData>();
    page->Faction = faction;
    page->Sector = RuntimeEntityRef(EntityId(sectorId));
    page->IndividualPlayerContribution = 0;
    page->PlayerAllianceContribution = 0;
    const auto [first, last] = Window(*page, start, alliances.size());
    for (int32_t rank = first; rank <= last; ++rank) {
        auto entry = Make<SectorLeaderboardEntryData>();
        entry->AllianceId = RuntimeEntityRef(EntityId(alliances[rank].Id));
        entry->Contribution = 0;
        page->Entries.push_back(entry);
        auto summary = Make<AllianceSummaryData>();
        summary->Id = RuntimeEntityRef(EntityId(alliances[rank].Id));
        summary->Name = alliances[rank].Name;
        page->AllianceSummaries.push_back(summary);
    }
    return page;
}

Ref<LeaderboardPlayerViewData> EventOrders::SpecialProjectPage(const std::string& playerId, int32_t start) const {
    const auto players = Players(FactionOf(playerId), false);
    auto page = Make<LeaderboardPlayerViewData>();
    page->PlayerScore = 0;
    const auto own = std::ranges::find(players, playerId, &Ranked::Id);
    page->PlayerRank = own == players.end() ? -1 : static_cast<int32_t>(own - players.begin());
    const auto [first, last] = Window(*page, start, players.size());
    for (int32_t rank = first; rank <= last; ++rank) {
        auto entry = Make<LeaderBoardEntryData>();
        entry->Id = players[rank].Id;
        entry->Score = 0;
        page->Entries.push_back(entry);
    }
    return page;
}

void GameBackend::MountEvents(Router& router) {
    const auto index = [](const Request& request) {
        const std::string& text = request.Parameters.at("start");
        int32_t start = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), start);
        if (error != std::errc() || end != text.data() + text.size() || start < 0) {
            throw RefusedOrder(fmt::format("\"{}\" is no start index", text));
        }
        return start;
    };
    const auto json = [](const auto& record) { return ParseJson(Serializer::Serialize(record).Str()); };
    AddForPlayer(router, "GET", "/factionLeadership/leaderboard/{start}",
                 [this, index, json](Player& player, const Request& request) {
                     return json(EventOrders(m_live).FactionLeadershipPage(player.Id, index(request)));
                 });
    AddForPlayer(router, "GET", "/factionLeadership/leaderboard/unaligned/{start}",
                 [this, index, json](Player& player, const Request& request) {
                     return json(EventOrders(m_live).UnalignedPage(player.Id, index(request)));
                 });
    for (const char* board : {"conflictTotalLeaderboard", "conflictPhaseLeaderboard", "SectorLeadshipLeaderboard"}) {
        AddForPlayer(router, "GET", fmt::format("/sector/{{sector}}/{}/{{faction}}/{{start}}", board),
                     [this, index, json](Player&, const Request& request) {
                         return json(EventOrders(m_live).SectorPage(request.Parameters.at("sector"),
                                                                    request.Parameters.at("faction"), index(request)));
                     });
    }
    AddForPlayer(router, "GET", "/specialproject/{project}/SpecialProjectLeaderboard/{start}",
                 [this, index, json](Player& player, const Request& request) {
                     return json(EventOrders(m_live).SpecialProjectPage(player.Id, index(request)));
                 });
}

}  // namespace Brask::DevServer
