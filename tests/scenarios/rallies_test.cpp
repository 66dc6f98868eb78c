#include <gmock/gmock.h>

#include "components/messages/fleets.h"
#include "components/messages/rallies.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/rally_orders.h"
#include "first_session/content/ftue_commander.h"
#include "first_session/content/ftue_fleet.h"
#include "first_session/content/ftue_galaxy_content.h"
#include "first_session/content/ftue_player_content.h"
#include "first_session/content/ftue_sector_content.h"
#include "first_session/content/ftue_space_node_content.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/alliance/rally_model.h"
#include "screens/alliance/rally_providers.h"
#include "server_api/requests/i_rally_requests_service.h"
#include "services/game/player/i_local_player_service.h"
#include "services/game/ui/i_shared_model_service.h"
#include "states/navigation/i_navigation_service.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

/// A rally on the dev server: the player leads it from the client, a second player of the server joins it with a
/// fleet, and the leader launches it.
class RallyScenario : public GameScenario {
protected:
    void EnterGame() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Wren", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        m_playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    }
    /// A fleet of the player's, launched from home to the node and rushed there, stationed when this returns.
    std::string StationFleet(const std::string& playerId, const std::string& nodeId) {
        std::string fleetId;
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            const auto player = world.FindPlayer(playerId);
            FleetCreateParamsData params;
            params.CommanderId = RuntimeEntityRef(EntityId(player->Commanders.at(0)->Id));
            params.Units.Set("ship_dominion_starfighter", 2);
            DevServer::FleetOrders orders(world, playerId);
            fleetId = orders.Launch(nodeId, params)->FleetId.ToString().Str();
            world.Flush();
        });
        const auto arrived = [&] {
            bool stationed = false;
            m_server.Invoke([&] {
                const auto fleet = m_server.Game().Live().Galaxy()->GetFleet(String(fleetId));
                const auto at = fleet ? fleet->StationedLocation() : nullptr;
                stationed = fleet && fleet->Activity == FleetActivity::Idle && at && at->Id.Str() == nodeId;
            });
            return stationed;
        };
        for (int i = 0; i < 600 && !arrived(); ++i) m_server.AdvanceClock(std::chrono::seconds(1));
        EXPECT_TRUE(arrived()) << "the fleet reached " << nodeId;
        return fleetId;
    }
    /// A planet of the player's home sector where the rally gathers, home, where the joiner waits, and a node that
    /// computer fleets hold, which the rally attacks.
    std::tuple<std::string, std::string, std::string> Nodes() {
        std::tuple<std::string, std::string, std::string> nodes;
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            const auto home = world.FindPlayer(m_playerId)->HomeSpaceNode;
            std::vector<std::string> others;
            for (const auto& node : home->Sector()->SpaceNodes) {
                if (node != home && node->IsPlanet) others.push_back(node->Id.Str());
            }
            std::string held;
            for (const auto& [id, entry] : world.HeldNodes()) {
                if (entry.Faction != "Dominion") held = id;
            }
            nodes = {others.at(0), home->Id.Str(), held};
        });
        return nodes;
    }
    Ref<RallyModel> SharedRally(const String& id) {
        m_rally = Services().GetProvider<ISharedModelService>()->GetEntityModelProxy<RallyModel>("Rally", EntityId(id));
        return m_rally->ReferencedModel().As<RallyModel>();
    }

    std::string m_playerId;
    Ref<ProxyModel> m_rally;
};

TEST_F(RallyScenario, ALeaderGathersASecondPlayerJoinsAndTheRallyLaunchesWithBothFleets) {
    EnterGame();
    const auto [gathering, home, target] = Nodes();
    ASSERT_FALSE(target.empty()) << "computer fleets hold a node";
    const std::string leaderFleet = StationFleet(m_playerId, gathering);

    String rallyId;
    Services().GetProvider<IRallyRequestsService>()->CreateRally(
        String(leaderFleet), String(target), RallyType::Alliance, [&](const Ref<RallyCreateResultData>& result) {
            ASSERT_EQ(result->Outcome, RallyOperationOutcome::Success);
            rallyId = result->RallyId.ToString();
        });
    ASSERT_TRUE(Await([&] { return !rallyId.IsNullOrEmpty(); })) << Log();
    ASSERT_TRUE(Await([&] { return Services().EntityManager()->GetEntity(EntityId(rallyId)) != nullptr; })) << Log();
    const auto rally = SharedRally(rallyId);
    ASSERT_TRUE(Await([&] { return rally->IsGathering(); })) << Log();
    // Shown after the rally arrived, the model numbers it at once: the leader's first rally.
    EXPECT_EQ(rally->Number(), 1);

    // The details show the rally and the leader's fleet.
    auto details = Make<RallyDetailsDataProvider>();
    details->SelectedRally = rallyId;
    details->Initialize(Services());
    const auto entries = details->TryGetModel<ListModelCollection>("RallyEntries");
    EXPECT_EQ(entries->Count(), 2);

    // A second player of the server joins with a fleet of their own.
    std::string joinerFleet;
    m_server.Invoke([&] { m_server.Game().Live().AddPlayer("second", "Dominion", "Meridian", ""); });
    joinerFleet = StationFleet("second", home);
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        const auto joined = DevServer::RallyOrders(world, "second").Join(rallyId.Str(), joinerFleet);
        EXPECT_EQ(joined->Outcome, RallyOperationOutcome::Success);
        world.Flush();
    });
    ASSERT_TRUE(Await([&] { return entries->Count() == 3; })) << "the details show both fleets; " << Log();
    EXPECT_EQ(rally->TryGetModel<IntModel>("UsedSlots")->Get(), 2);
    std::vector<String> fleets;
    for (const auto& row : entries->GetIndexedModels()) {
        if (const auto proxy = row.As<ProxyModel>(); proxy && proxy->Name() == "Fleet") {
            fleets.push_back(proxy->ReferencedModel().As<EntityListenerModel>()->EntityRef().EntityId().Id());
        }
    }
    EXPECT_THAT(fleets, testing::ElementsAre(String(leaderFleet), String(joinerFleet)));
    // The joiner's fleet is shown to the leader too, with what it brings.
    ASSERT_TRUE(Await([&] { return Services().EntityManager()->GetEntity(EntityId(joinerFleet)) != nullptr; }))
        << Log();
    EXPECT_TRUE(Await([&] { return rally->TryGetModel<PrimitiveModel>("Size")->AsInt() > 2; }))
        << "the rally sums both fleets";

    // The screens: the details with both fleets, then the list.
    const auto navigation = Services().GetProvider<INavigationService>();
    // The first session's guidance may have a dialogue open over the base; it goes first.
    if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    navigation->PropertyBlock()->SetProperty("SelectedRally", rallyId);
    navigation->HandleNavigationRequest(String("view_rally_details"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Rally Details"); })) << StateOf("global") << Log();
    Step(30);
    SaveScreenshot("rally_details");
    navigation->HandleNavigationRequest(String("open_rallies"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Rallies"); })) << StateOf("global") << Log();
    Step(30);
    SaveScreenshot("rally_list");
    // The buttons of a row act on its rally: its details open, where its leader launches it.
    Tap("Actions/ViewButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Rally Details"); })) << StateOf("global") << Log();

    // Only the leader launches it.
    m_server.Invoke([&] {
        EXPECT_EQ(DevServer::RallyOrders(m_server.Game().Live(), "second").Launch(rallyId.Str())->Outcome,
                  RallyOperationOutcome::NotRallyLeader);
    });
    Tap("LeaderActions/LaunchButton");
    ASSERT_TRUE(Await([&] { return rally->TryGetModel<BoolModel>("HasDeparted")->AsBool(); })) << Log();
    EXPECT_FALSE(rally->IsGathering());
    EXPECT_GT(rally->TryGetModel<LongModel>("ActualDepartureTime")->Get(), 0);

    // The rally's fleets reach the computer fleets' node and fight there, by the world's own combat rules.
    const auto fighting = [&] {
        bool fights = false;
        m_server.Invoke([&] {
            for (const auto& id : {leaderFleet, joinerFleet}) {
                const auto fleet = m_server.Game().Live().Galaxy()->GetFleet(String(id));
                if (fleet && fleet->Activity == FleetActivity::Combat) fights = true;
            }
        });
        return fights;
    };
    for (int i = 0; i < 900 && !fighting(); ++i) m_server.AdvanceClock(std::chrono::seconds(1));
    EXPECT_TRUE(fighting()) << "the rally fights at its destination";

    // Once the rally screens close, a new fleet is an ordinary one again.
    navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    const auto selected = navigation->PropertyBlock()->GetProperty("SelectedRally");
    EXPECT_TRUE(!selected || selected->AsString().IsNullOrEmpty()) << selected->AsString();
    details->Dispose();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
