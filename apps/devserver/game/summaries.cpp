#include "devserver/game/summaries.h"

#include "components/definitions/buildings.h"
#include "components/definitions/faction.h"
#include "definitions/definition_database.h"
#include "devserver/game/fleet_orders.h"
#include "first_session/content/ftue_building.h"
#include "first_session/content/ftue_faction_fleets.h"
#include "first_session/content/ftue_fleet.h"
#include "first_session/content/ftue_galaxy_content.h"
#include "first_session/content/ftue_player_content.h"
#include "first_session/content/ftue_sector_content.h"
#include "first_session/content/ftue_space_node_content.h"
#include "first_session/wire/fb_builder_helpers.h"
#include "first_session/wire/player_fb_builder.h"
#include "first_session/wire/sector_fb_builder.h"
#include "first_session/wire/space_node_fb_builder.h"
#include "schema/messages/subscriptions_generated.h"

namespace Brask::DevServer {

namespace Tables = Generated::FlatBufferData;

int32_t Summaries::HeadquartersLevel(const std::string& playerId) const {
    const auto player = m_world.FindPlayer(playerId);
    if (!player) return 0;
    const auto definitions = m_world.Services().GetProvider<IDefinitionDatabase>();
    for (const auto& building : player->Buildings) {
        const auto definition = definitions->FindData<BuildingDefinitionData>(building->Template);
        if (definition && definition->BuildingType == BuildingType::Headquarters) return building->Level;
    }
    return 0;
}

Json Summaries::PlayerSummaries(const Json& playerIds) {
    Json summaries = Json::array();
    for (const Json& id : playerIds) {
        Json& answer = summaries.emplace_back(Json::object());
        const auto account = id.is_string() ? m_players.Find(id.get<std::string>()) : std::nullopt;
        if (!account) continue;
        // A player made before the server hosted a world gets its content on its first look.
        const auto player = m_world.AddPlayer(account->Id, account->Faction, account->Name, account->Avatar);
        const auto home = player->HomeSpaceNode;
        const auto sector = home ? home->Sector() : nullptr;
        answer = {{"DisplayName", player->DisplayName},
                  {"Faction", player->Faction},
                  {"Alliance", player->Alliance},
                  {"AllianceId", player->Alliance},
                  {"HomeSpaceNodeTemplate", home ? home->Template : String()},
                  {"HomeSectorTemplate", sector ? sector->Template : String()},
                  {"Locale", account->Locale},
                  {"Avatar", player->Avatar},
                  {"HqLevel", HeadquartersLevel(account->Id)}};
    }
    return summaries;
}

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

std::optional<Bytes> Summaries::SectorOverview(const std::string& destination) const {
    constexpr std::string_view Start = "/brask/sector/", End = "/overview";
    if (!destination.starts_with(Start) || !destination.ends_with(End) ||
        destination.size() <= Start.size() + End.size()) {
        return std::nullopt;
    }
    const auto sector = m_world.Galaxy()->GetSector(
        String(destination.substr(Start.size(), destination.size() - Start.size() - End.size())));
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
    overview->PvePercentage = held > 0 ? static_cast<float>(fleets) / static_cast<float>(held) : 0.0f;
    return overview;
}

}  // namespace Brask::DevServer
