#include <gmock/gmock.h>

#include "cinematics/combat/combat_round_narrator_service.h"
#include "components/definitions/constants.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/messages/combat.h"
#include "components/messages/event_mail.h"
#include "components/messages/fleets.h"
#include "components/messages/mail.h"
#include "components/messages/player_base.h"
#include "components/messages/stationed_fleets.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "engine/assets/model.h"
#include "engine/assets/resources.h"
#include "engine/net/http.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "network/view/i_view_service.h"
#include "server_api/requests/i_building_request_service.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

/// The game as a new player plays it on the dev server, whose world runs the game's own rules.
class ServerGame : public GameScenario {
protected:
    void EnterGame(const char* name, Engine::DisplayMode display = Engine::DisplayMode::None) {
        Start(display);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode(name, "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    }
    static std::string PlayerId() { return Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str(); }
    static Ref<RuntimeEntity> Entity(const std::string& id) {
        return Services().EntityManager()->GetEntity(EntityId(String(id)));
    }
    /// Whether the client knows of an upgrade under way. Every building's record carries its upgrade's part, which is
    /// empty while none runs.
    static bool IsUpgrading(const std::string& id) {
        const auto building = Entity(id);
        return building && Services().GetProvider<IPlayerBaseUtilityService>()->BuildingIsUpgrading(building);
    }
    /// Runs `read` on the server's thread, where its world may be read.
    template <class Read>
    auto OnServer(DevServer::Server& server, Read read) {
        std::invoke_result_t<Read, DevServer::GameBackend&> result{};
        server.Invoke([&] { result = read(server.Game()); });
        return result;
    }
    /// Moves the server's world on a second at a time, with a client frame after each, until the condition holds.
    [[nodiscard]] bool RunWorldUntil(DevServer::Server& server, const std::function<bool()>& condition, int seconds) {
        for (int second = 0; second < seconds; ++second) {
            if (condition()) return true;
            server.AdvanceClock(std::chrono::seconds(1));
            Step();
        }
        return Await(condition);
    }
};

TEST_F(ServerGame, ABuildingStartedBeforeTheServerRestartsFinishesAtItsTime) {
    EnterGame("Kestrel");
    const std::string player = PlayerId();
    const auto [hq, level] = OnServer(m_server, [&](DevServer::GameBackend& game) {
        for (const auto& building : game.Live().FindPlayer(player)->Buildings) {
            if (building->Template == "bld_dominion_headquarters")
                return std::pair{building->Id.Str(), building->Level};
        }
        return std::pair{std::string(), 0};
    });
    ASSERT_FALSE(hq.empty());

    // The world's time stands still but for the test's own steps, however long a busy machine takes to restart.
    m_server.HoldClock();
    ASSERT_FALSE(IsUpgrading(hq));
    Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(EntityId(String(hq)), false);
    ASSERT_TRUE(Await([&] { return IsUpgrading(hq); })) << "the server pushes the started upgrade; " << Log();
    const int64_t end = OnServer(m_server, [&](DevServer::GameBackend& game) {
        const auto building = game.Live().FindPlayer(player)->GetBuilding(String(hq));
        return building->PointProgress->Timeline.back()->UniverseTime - game.Live().CurrentTime();
    });
    ASSERT_GT(end, 2000);
    Close();

    // The server stops, and another one starts from its data folder on the same port.
    const uint16_t port = m_server.Port();
    m_server.Stop();
    DevServer::Server restarted({m_folder / "server", Engine::Resources::Folder() / "../server"});
    restarted.Start(port);
    restarted.HoldClock();
    // The restarted world's clock ran while it loaded, on a busy machine for a while: what is left of the upgrade is
    // read from it.
    const int64_t left = OnServer(restarted, [&](DevServer::GameBackend& game) {
        const auto building = game.Live().FindPlayer(player)->GetBuilding(String(hq));
        return building->PointProgress
                   ? building->PointProgress->Timeline.back()->UniverseTime - game.Live().CurrentTime()
                   : int64_t(0);
    });
    ASSERT_GT(left, 1000) << "the restart took longer than the upgrade, " << end << " ms";
    restarted.AdvanceClock(std::chrono::milliseconds(left - 1000));
    EXPECT_EQ(OnServer(restarted,
                       [&](DevServer::GameBackend& game) {
                           return game.Live().FindPlayer(player)->GetBuilding(String(hq))->Level;
                       }),
              level)
        << "not before its time";

    Start();
    ASSERT_TRUE(Await([&] { return IsIn("base", "DefaultBase") && Entity(hq); })) << Log();
    EXPECT_EQ(Entity(hq)->Current<BuildingInstanceData>()->Level, level);
    EXPECT_TRUE(IsUpgrading(hq)) << "still under way";
    EXPECT_TRUE(RunWorldUntil(
        restarted, [&] { return Entity(hq)->Current<BuildingInstanceData>()->Level == level + 1; }, 10))
        << "the finished level is pushed; " << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
    Close();
    restarted.Stop();
}

TEST_F(ServerGame, AFleetSentToAHostileNodeFightsAndTheBattleReportReachesTheMailbox) {
    EnterGame("Kestrel");
    const std::string player = PlayerId();
    const auto [node, commander] = OnServer(m_server, [&](DevServer::GameBackend& game) {
        std::string held;
        for (const auto& [id, entry] : game.Live().HeldNodes()) {
            if (entry.Faction == "Insurgency") held = id;
        }
        return std::pair{held, game.Live().FindPlayer(player)->Commanders.at(0)->Id.Str()};
    });
    ASSERT_FALSE(node.empty());
    // The activity view watches the node.
    Services().GetProvider<IViewService>()->SubscribeToSpaceNode(String(node));

    Ref<FleetOperationsResultData> launched;
    Services().GetProvider<IFleetRequestsService>()->CreateFleet(
        Services(), EntityId(String(node)), EntityId(String(commander)), {{"ship_dominion_starfighter", 12}}, false,
        [&](const Ref<FleetOperationsResultData>& result) { launched = result; });
    ASSERT_TRUE(Await([&] { return launched != nullptr; })) << Log();
    ASSERT_EQ(launched->Outcome, FleetOperationsResultStatus::Success);

    // The round's summary arrives on the node, as the server pushes it.
    ASSERT_TRUE(RunWorldUntil(
        m_server, [&] { return Entity(node) && Entity(node)->ContainsData<CombatRoundSummaryData>(); }, 600))
        << Log();
    const auto round = Entity(node)->Current<CombatRoundSummaryData>();
    ASSERT_EQ(round->FactionSummaries.size(), 2u);

    // The combat playback tells the round.
    const auto narrator = Make<CombatRoundNarratorService>(IServiceContext::Instance());
    const auto settings = Services().GetProvider<ISharedConstantsService>()->CinematicsSettings();
    ASSERT_TRUE(settings && settings->BattleNarratorSettings);
    narrator->SetupNarrativeForRound(round, *settings->BattleNarratorSettings);
    EXPECT_FALSE(narrator->Narrative->MajorEvents.empty() && narrator->Narrative->MinorEvents.empty())
        << "the narrator finds events in the pushed round";

    // The round ends, the computer fleet is destroyed, and the report is in the mailbox.
    ASSERT_TRUE(RunWorldUntil(
        m_server, [&] { return !Entity(node) || !Entity(node)->ContainsData<CombatRoundSummaryData>(); }, 60))
        << Log();
    // The mail processor opens the mailbox view as the mail screens come up; the view service does it here.
    Services().GetProvider<IViewService>()->SubscribeToMailbox();
    std::string mail;
    ASSERT_TRUE(RunWorldUntil(
        m_server,
        [&] {
            const auto mails = OnServer(m_server, [&](DevServer::GameBackend& game) { return game.Mail().Of(player); });
            if (!mails.empty()) mail = mails.front().Id;
            return !mail.empty() && Entity(mail);
        },
        10))
        << Log();
    ASSERT_TRUE(Entity(mail)->ContainsData<MailData>());
    ASSERT_TRUE(Entity(mail)->ContainsData<PVEBattleResultMailData>());
    EXPECT_TRUE(Entity(mail)->Current<PVEBattleResultMailData>()->Won);
    EXPECT_EQ(Entity(mail)->Current<MailData>()->MailType, "pveBattleResult");
    EXPECT_TRUE(Entity(mail)->ContainsData<ItemListMailData>()) << "the loot to claim";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The corsairs who lie in wait in the player's home sector are nobody's side: their ships around their node are their
// own raiders, in their own colours, not a faction's.
TEST_F(ServerGame, TheCorsairsOfTheHomeSectorFlyRaidersOfTheirOwn) {
    EnterGame("Kestrel", Engine::DisplayMode::Offscreen);
    const std::string player = PlayerId();
    const auto [sector, node] = OnServer(m_server, [&](DevServer::GameBackend& game) {
        const auto home = game.Live().FindPlayer(player)->HomeSpaceNode->Sector();
        std::string held;
        for (const auto& [id, entry] : game.Live().HeldNodes()) {
            const auto at = game.Live().Galaxy()->GetSpaceNode(String(id));
            if (entry.Faction == "None" && at && at->Sector() == home) held = id;
        }
        return std::pair{home->Id.Str(), held};
    });
    ASSERT_FALSE(node.empty()) << "no corsairs in the home sector";
    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("Sector", String(sector));
    navigation->HandleNavigationRequest(String("enter_sector"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();

    // The ship models drawn around the node.
    const auto ships = [&] {
        std::vector<std::string> models;
        const auto entity = Entity(node);
        const auto object = entity ? entity->Current<SceneObjectData>() : nullptr;
        if (!object || !object->SceneObject) return models;
        for (const auto& model : object->SceneObject->GetComponentsInChildren<Engine::ModelInstance>()) {
            const std::string name = model->GetModel() ? model->GetModel()->Name().Str() : std::string();
            if (name.starts_with("ship_")) models.push_back(name);
        }
        return models;
    };
    ASSERT_TRUE(RunWorldUntil(m_server, [&] { return !ships().empty(); }, 60)) << "no ships at the node; " << Log();
    EXPECT_THAT(ships(), testing::Each(testing::StartsWith("ship_corsair_")));
    const auto stationed = Entity(node)->Current<StationedFleetsAggregateData>();
    const auto corsairs = stationed ? stationed->StationedFleetsFactionAggregates.GetOrDefault("None") : nullptr;
    ASSERT_TRUE(corsairs && !corsairs->Units.empty());
    const auto unit = Services().GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()->TryGetDefinition(
        corsairs->Units.front()->Unit);
    ASSERT_TRUE(unit && unit->Current<UnitDefinitionData>() && unit->Current<UnitDefinitionData>()->Unit);
    EXPECT_EQ(unit->Current<UnitDefinitionData>()->Unit->Faction, "None") << "a ship of no player's faction";
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(Entity(node));
    ASSERT_TRUE(Await([] { return IsIn("base", "PVEFleetInspectionDefault"); })) << StateOf("base") << Log();
    Step(60);  // The camera comes to rest on the node.
    SaveScreenshot("corsairs_at_their_node");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(ServerGame, TwoPlayersOnOneServerSeeEachOthersFleetsInTheSameSector) {
    EnterGame("Kestrel");
    const std::string player = PlayerId();
    const std::string sector = OnServer(m_server, [&](DevServer::GameBackend& game) {
        return game.Live().FindPlayer(player)->HomeSpaceNode->Sector()->Id.Str();
    });
    Services().GetProvider<IViewService>()->EnterSectorView(String(sector));
    ASSERT_TRUE(Await([&] { return Services().GetProvider<IViewService>()->IsSectorViewReady(String(sector)); }))
        << Log();

    // Another player of the same faction, whose own client speaks to the server over HTTP.
    const auto ask = [&](Engine::HttpMethod method, const std::string& path, const std::string& body,
                         const std::string& session) {
        const auto request = Make<Engine::HttpRequest>(m_server.Url(path), method);
        if (!session.empty()) request->AddHeader("Authorization", String(session));
        request->RawData = Bytes(body.begin(), body.end());
        request->Send();
        EXPECT_TRUE(Await([&] { return request->State() >= Engine::HttpRequestState::Finished; }));
        return request->Response() ? ParseJson(AsText(request->Response()->Data)) : Json();
    };
    const Json created =
        ask(Engine::HttpMethod::Post, "/player/kivo",
            Json{{"DisplayName", "Meridian"}, {"BraskSecret", "the other one"}, {"Faction", "Dominion"}}.dump(), "");
    const std::string session = created.at("Session").at("Id"), other = created.at("Session").at("PlayerId");
    const auto [target, commander] = OnServer(m_server, [&](DevServer::GameBackend& game) {
        const auto second = game.Live().FindPlayer(other);
        return std::pair{second->HomeSpaceNode->Sector()->SpaceNodes.back()->Id.Str(),
                         second->Commanders.at(0)->Id.Str()};
    });
    m_server.HoldClock();
    const Json launched =
        ask(Engine::HttpMethod::Put, "/fleet/v2/launch/" + target,
            fmt::format(R"({{"CommanderId": "{}", "Units": {{"ship_dominion_starfighter": 2}}}})", commander), session);
    const std::string fleet = launched.at("FleetId");

    // The group that the other player's fleet flies in shows in this player's sector view once it is in sight, as the
    // server sums up the sector.
    const auto group = [&] {
        return OnServer(m_server, [&](DevServer::GameBackend& game) {
            for (const auto& node : game.Live().Galaxy()->GetSector(String(sector))->SpaceNodes) {
                for (const auto& entry : node->FleetsByFaction) {
                    if (entry->InboundFleetGroup && entry->InboundGroupWithinRange &&
                        Contains(entry->InboundFleetGroup->FleetIds, String(fleet))) {
                        return entry->InboundFleetGroup->Id.Str();
                    }
                }
            }
            return std::string();
        });
    };
    // The world moves only by the test's steps until the group is in sight, and then stands still while the client
    // hears of it: a world that ran on meanwhile could land the fleet, and so end its group, before a busy machine
    // has delivered the push.
    std::string seen;
    ASSERT_TRUE(RunWorldUntil(
        m_server,
        [&] {
            seen = group();
            return !seen.empty();
        },
        120))
        << Log();
    ASSERT_TRUE(Await([&] { return Entity(seen) && Entity(seen)->ContainsData<FleetGroupSummaryData>(); })) << Log();
    EXPECT_EQ(Entity(seen)->Current<FleetGroupSummaryData>()->UniquePlayers, 1) << "the other player's fleet alone";
    EXPECT_EQ(Entity(seen)->Current<FleetGroupSummaryData>()->FleetCount, 1);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
