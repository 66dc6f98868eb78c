#include <gmock/gmock.h>

#include "components/messages/alliance_requests.h"
#include "components/messages/fleets.h"
#include "components/messages/rallies.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/rally_orders.h"
#include "devserver/game/store_orders.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/selectable.h"
#include "engine/platform/screen.h"
#include "foundation/binding/action_context.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/alliance/rally_providers.h"
#include "screens/shared/alliance/rally_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "server_api/requests/i_rally_requests_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "support/raise_action.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

/// A rally on the dev server: the player leads it from the client, a second player of the server joins it with a
/// fleet, and the leader launches it; a faction rally needs a rally beacon.
class RallyScenario : public GameScenario {
protected:
    static constexpr const char* RALLY_FLEET_TOOLTIP = "RallyFleetTooltip(Clone)/Anchor/Body/";
    /// The ships that the open fleet tooltip lists, as "class count" for each row shown.
    static std::vector<std::string> TooltipShipRows() {
        std::vector<std::string> rows;
        const auto classes = Engine::SceneObject::Find(std::string(RALLY_FLEET_TOOLTIP) + "Classes");
        for (const auto& shipClass : classes ? classes->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto ships = shipClass->ActiveInHierarchy() ? shipClass->FindChild("Ships") : nullptr;
            for (const auto& ship : ships ? ships->Children() : std::vector<Ref<Engine::SceneObject>>()) {
                if (!ship->ActiveInHierarchy()) continue;
                rows.push_back(ship->FindChild("Caption")->GetComponent<Engine::CanvasText>()->Text().Str() + " " +
                               ship->FindChild("Value")->GetComponent<Engine::CanvasText>()->Text().Str());
            }
        }
        return rows;
    }
    void EnterGame() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Wren", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        m_playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    }
    /// A fleet of the player's, launched from home to the node and rushed there, stationed when this returns. A fleet
    /// sent to its own home lands in its base and is gone, so the node is another.
    std::string StationFleet(const std::string& playerId, const std::string& nodeId) {
        std::string fleetId;
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            const auto player = world.FindPlayer(playerId);
            EXPECT_NE(player->HomeSpaceNode->Id.Str(), nodeId) << "a fleet sent home lands there";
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
    /// A planet of the player's home sector where the rally gathers, and where a second player's fleet waits, since a
    /// second player of the faction shares the player's home; home; and a node that computer fleets hold, which the
    /// rally attacks.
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
                if (entry.Faction == "Insurgency") held = id;
            }
            nodes = {others.at(0), home->Id.Str(), held};
        });
        return nodes;
    }
    /// Asks the dev server for a new rally; the outcome, and the new rally's id on success.
    std::pair<RallyOperationOutcome, String> CreateRally(const std::string& fleet, const std::string& target,
                                                         RallyType type) {
        std::optional<std::pair<RallyOperationOutcome, String>> answer;
        Services().GetProvider<IRallyRequestsService>()->CreateRally(
            String(fleet), String(target), type, [&](const Ref<RallyCreateResultData>& result) {
                answer.emplace(result->Outcome, result->RallyId.ToString());
            });
        EXPECT_TRUE(Await([&] { return answer.has_value(); })) << Log();
        return answer.value_or(std::pair{RallyOperationOutcome::GeneralError, String()});
    }
    /// Whether any of the fleets fights, by the server.
    bool Fighting(const std::vector<std::string>& fleets) {
        bool fights = false;
        m_server.Invoke([&] {
            for (const auto& id : fleets) {
                const auto fleet = m_server.Game().Live().Galaxy()->GetFleet(String(id));
                if (fleet && fleet->Activity == FleetActivity::Combat) fights = true;
            }
        });
        return fights;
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

    const auto capacity = [&] { return rally->TryGetModel<LongModel>("FleetCapacityCurrentLevel")->Get(); };
    ASSERT_TRUE(Await([&] { return capacity() > 0; })) << "the leader's commander's fleet capacity";
    const int64_t leaderCapacity = capacity();

    // A second player of the server joins with a fleet of their own.
    std::string joinerFleet;
    m_server.Invoke([&] { m_server.Game().Live().AddPlayer("second", "Dominion", "Meridian", ""); });
    joinerFleet = StationFleet("second", gathering);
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
    // And both commanders' fleet capacities: a new player's first commander has the leader's.
    EXPECT_TRUE(Await([&] { return capacity() == 2 * leaderCapacity; })) << capacity() << Log();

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
    // The details name the rally's target.
    EXPECT_TRUE(Await([] {
        const auto target = Engine::SceneObject::Find("Route/Target");
        return target && target->ActiveInHierarchy() &&
               !target->GetComponent<Engine::CanvasText>()->Text().IsNullOrEmpty();
    })) << "the target is blank";
    navigation->HandleNavigationRequest(String("open_rallies"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Rallies"); })) << StateOf("global") << Log();
    // The row counts the fleets that have gathered and those on their way: the leader's is there, the joiner's
    // there or on its way.
    const auto textOf = [](const char* path) {
        const auto label = Engine::SceneObject::Find(path);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str() : "";
    };
    EXPECT_TRUE(Await([&] {
        const std::string gathered = textOf("RallyTemplate(Clone)/Fleets/Gathered");
        const std::string coming = textOf("RallyTemplate(Clone)/Fleets/OnTheWay");
        return (gathered == "Fleets gathered: 1 (players: 1)" && coming == "Fleets on the way: 1 (players: 1)") ||
               (gathered == "Fleets gathered: 2 (players: 2)" && coming == "Fleets on the way: 0 (players: 0)");
    })) << textOf("RallyTemplate(Clone)/Fleets/Gathered")
        << "; " << textOf("RallyTemplate(Clone)/Fleets/OnTheWay");
    EXPECT_EQ(textOf("RallyMenu/Body/Content/OwnFleetInRally"), "One of your fleets is in a rally");
    // The badge counts the leader's own gathering rally, under a caption that fits the rally's leader too.
    EXPECT_EQ(textOf("RallyMenu/Body/Content/Tabs/BadgeCaption"), "Gathering or joined");
    EXPECT_EQ(textOf("RallyMenu/Body/Content/Tabs/Badge"), "1");
    // Once the joiner's fleet gets to the gathering node, the leader's row counts it among the gathered.
    const auto joinerThere = [&] {
        bool there = false;
        m_server.Invoke([&] {
            const auto fleet = m_server.Game().Live().Galaxy()->GetFleet(String(joinerFleet));
            const auto at = fleet ? fleet->StationedLocation() : nullptr;
            there = fleet && !fleet->TravelInfo && at && at->Id.Str() == gathering;
        });
        return there;
    };
    for (int i = 0; i < 900 && !joinerThere(); ++i) m_server.AdvanceClock(std::chrono::seconds(1));
    ASSERT_TRUE(joinerThere()) << "the joiner's fleet reached the gathering node";
    EXPECT_TRUE(Await([&] {
        return textOf("RallyTemplate(Clone)/Fleets/Gathered") == "Fleets gathered: 2 (players: 2)" &&
               textOf("RallyTemplate(Clone)/Fleets/OnTheWay") == "Fleets on the way: 0 (players: 0)";
    })) << textOf("RallyTemplate(Clone)/Fleets/Gathered")
        << "; " << textOf("RallyTemplate(Clone)/Fleets/OnTheWay");
    // The row's ships open the tooltip, which asks the server and then counts the ships of both fleets by class.
    Tap("RallyTemplate(Clone)/Buttons/ShipsButton");
    constexpr const char* Tooltip = RALLY_FLEET_TOOLTIP;
    const auto shipRows = [] { return TooltipShipRows(); };
    EXPECT_TRUE(Await([&] {
        const auto loading = Engine::SceneObject::Find(std::string(Tooltip) + "Loading");
        return !(loading && loading->ActiveInHierarchy()) && !shipRows().empty();
    })) << testing::PrintToString(shipRows())
        << Log();
    // Each fleet brought its flagship and two starfighters.
    EXPECT_THAT(shipRows(), testing::ElementsAre("Sovereign 2", "Lancet 4"));
    // The row's count is of the same ships, each once, not of the hangar space they take.
    EXPECT_EQ(textOf("RallyTemplate(Clone)/Slots/Ships"), "6");
    Step(20);
    SaveScreenshot("rally_fleet_tooltip");
    // A tap beside the tooltip closes it.
    Ui().TapAt(Engine::Screen::Size() * Vector2(0.03F, 0.97F));
    ASSERT_TRUE(Await([&] { return !CanSee(std::string(Tooltip) + "Classes"); })) << "the tooltip stays open";
    Step(30);
    SaveScreenshot("rally_list");
    // The buttons of a row act on its rally: its details open, where its leader launches it.
    Tap("RallyTemplate(Clone)/Buttons/ViewButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Rally Details"); })) << StateOf("global") << Log();
    // Each fleet's row counts its flagship and its two starfighters.
    const auto fleetShips = [] {
        std::vector<std::string> counts;
        const auto rows = Engine::SceneObject::Find("Entries/Rows");
        for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto ships = row->ActiveInHierarchy() && row->Name() == "FleetRow(Clone)"
                                   ? row->FindChild("Line")->FindChild("Ships")
                                   : nullptr;
            if (ships) counts.push_back(ships->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return counts;
    };
    EXPECT_TRUE(Await([&] { return fleetShips() == std::vector<std::string>{"3", "3"}; }))
        << testing::PrintToString(fleetShips());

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
    const std::vector<std::string> fleetsOfRally{leaderFleet, joinerFleet};
    for (int i = 0; i < 900 && !Fighting(fleetsOfRally); ++i) m_server.AdvanceClock(std::chrono::seconds(1));
    EXPECT_TRUE(Fighting(fleetsOfRally)) << "the rally fights at its destination";

    // Once the rally screens close, a new fleet is an ordinary one again.
    navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    const auto selected = navigation->PropertyBlock()->GetProperty("SelectedRally");
    EXPECT_TRUE(!selected || selected->AsString().IsNullOrEmpty()) << "the rally is still chosen";
    details->Dispose();

    // Its fight over, the rally is done: it leaves the players' screens rather than standing on with the ships and
    // the strength it set out with.
    for (int i = 0; i < 900 && Fighting(fleetsOfRally); ++i) m_server.AdvanceClock(std::chrono::seconds(1));
    ASSERT_FALSE(Fighting(fleetsOfRally)) << "the rally's fight ends";
    EXPECT_TRUE(Await([&] { return Services().EntityManager()->GetEntity(EntityId(rallyId)) == nullptr; }))
        << "the rally is gone once its fight is over; " << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The link that sends a fleet to a rally: from the base it enters the sector, inspects the node, opens its activity
// view and there the fleets to send, to the rally that it names.
TEST_F(RallyScenario, TheSendFleetLinkOpensTheFleetsToSendToTheRallyItNamesAtTheNode) {
    EnterGame();
    const auto [gathering, home, target] = Nodes();
    ASSERT_FALSE(target.empty()) << "computer fleets hold a node";
    const std::string leaderFleet = StationFleet(m_playerId, gathering);
    const auto [outcome, rallyId] = CreateRally(leaderFleet, target, RallyType::Alliance);
    ASSERT_EQ(outcome, RallyOperationOutcome::Success);
    std::string sectorId;
    m_server.Invoke(
        [&] { sectorId = m_server.Game().Live().FindPlayer(m_playerId)->HomeSpaceNode->Sector()->Id.Str(); });

    const auto flows = Services().GetProvider<INavigationFlowService>();
    flows->Goto(BraskGotoLinkUtils::GetGotoSendFleetLink(sectorId, gathering, rallyId));
    ASSERT_TRUE(Await([&] { return IsIn("base", "SendFleetToRally") && !flows->IsInFlow(); }))
        << StateOf("base") << Log();
    const auto selected = Model<StringModel>("SelectedRally");
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->AsString(), rallyId);
    EXPECT_EQ(Services().GetProvider<IEntitySelectionService>()->SelectedEntity()->UniqueId().Id(), gathering);
    ASSERT_TRUE(AwaitWidget("SendFleetMenu")) << Log();
    Step(30);
    SaveScreenshot("goto_send_fleet_to_rally");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The leader's Join on their own rally opens the fleets to send, where the fleet that opened the rally is not offered
// again: it is in the rally already, and a fleet takes part in one rally at a time.
TEST_F(RallyScenario, ALeadersJoinDoesNotOfferTheFleetThatIsInTheRallyAlready) {
    EnterGame();
    const auto [gathering, home, target] = Nodes();
    ASSERT_FALSE(target.empty()) << "computer fleets hold a node";
    const std::string leaderFleet = StationFleet(m_playerId, gathering);
    const auto [outcome, rallyId] = CreateRally(leaderFleet, target, RallyType::Alliance);
    ASSERT_EQ(outcome, RallyOperationOutcome::Success);
    ASSERT_TRUE(Await([&] {
        const auto fleet = Services().EntityManager()->GetEntity(EntityId(leaderFleet));
        const auto summary = fleet ? fleet->Current<FleetSummaryData>() : nullptr;
        return summary && summary->Rally.EntityId().Id() == rallyId;
    })) << "the client hears that the fleet is in the rally; "
        << Log();
    const auto navigation = Services().GetProvider<INavigationService>();
    if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    navigation->HandleNavigationRequest(String("open_rallies"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Rallies"); })) << StateOf("global") << Log();
    Tap("RallyTemplate(Clone)/Buttons/JoinRally_VISBOUND/btn_primary(Clone)");
    ASSERT_TRUE(Await([] { return IsIn("global", "Rally Join Fleets"); })) << StateOf("global") << Log();
    const auto row = [] {
        const auto rows = Engine::SceneObject::Find("SendFleetMenu/CenterElement/Commanders");
        for (const auto& each : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            if (each->ActiveInHierarchy()) return each;
        }
        return Ref<Engine::SceneObject>();
    };
    ASSERT_TRUE(Await([&] { return row() != nullptr; })) << "the player's one commander is listed" << Log();
    const auto sendToRally = [&] {
        const auto button = row()->FindChild("FleetTemplate_VISBOUND/Buttons/btn_SelectFleetRally");
        return button && button->ActiveInHierarchy();
    };
    Step(30);
    SaveScreenshot("rally_join_own_rally");
    EXPECT_FALSE(sendToRally()) << "the fleet in the rally is offered to it again";
    const auto slot = Model<ModelBase>("PlayerCommanders.SortedByStatus[0]");
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->TryGetOwnActionContext("SendFleetToRally")->Context(), ActionContextValue::Invalid);
    // Nor is it redirected to the rally that it waits in, which would set it on its way again.
    EXPECT_EQ(slot->TryGetOwnActionContext("Redirect")->Context(), ActionContextValue::Invalid);
    const auto redirect = row()->FindChild("FleetTemplate_VISBOUND/Buttons/RedirectButtonContainer/btn_Redirect");
    EXPECT_FALSE(redirect && redirect->ActiveInHierarchy() &&
                 redirect->GetComponent<Engine::Selectable>()->IsInteractable())
        << "a live Redirect for the fleet that is in the rally";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The join's close and back key go back to where the join was opened: from the list of rallies they leave the menus,
// and from a rally's details, where the rally is launched, they go back to those details.
TEST_F(RallyScenario, TheJoinsCloseAndBackKeyGoBackToWhereTheJoinWasOpened) {
    EnterGame();
    const auto [gathering, home, target] = Nodes();
    ASSERT_FALSE(target.empty()) << "computer fleets hold a node";
    const auto [outcome, rallyId] = CreateRally(StationFleet(m_playerId, gathering), target, RallyType::Alliance);
    ASSERT_EQ(outcome, RallyOperationOutcome::Success);
    const auto navigation = Services().GetProvider<INavigationService>();
    if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    constexpr const char* Join = "RallyTemplate(Clone)/Buttons/JoinRally_VISBOUND/btn_primary(Clone)";
    constexpr const char* Close =
        "SendFleetMenu/CenterElement/TitleBar/Header/header_title(Clone)/Closebutton/btn_close_rally";
    const struct {
        bool fromDetails;
        bool backKey;
        const char* joined;
        const char* after;
    } cases[] = {
        {false, false, "Rally Join Fleets", "Closed"},
        {false, true, "Rally Join Fleets", "Closed"},
        {true, false, "Rally Details Join Fleets", "Rally Details"},
        {true, true, "Rally Details Join Fleets", "Rally Details"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(fmt::format("from the {}, by the {}", each.fromDetails ? "details" : "list",
                                 each.backKey ? "back key" : "close"));
        if (!IsIn("global", "Closed")) navigation->HandleNavigationRequest(String("global_menu_close"));
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
        navigation->HandleNavigationRequest(String("open_rallies"));
        ASSERT_TRUE(Await([] { return IsIn("global", "Rallies"); })) << StateOf("global") << Log();
        if (each.fromDetails) {
            Tap("RallyTemplate(Clone)/Buttons/ViewButton");
            ASSERT_TRUE(Await([] { return IsIn("global", "Rally Details"); })) << StateOf("global") << Log();
            ASSERT_TRUE(AwaitWidget(Join)) << Log();
        }
        Tap(Join);
        ASSERT_TRUE(Await([&] { return IsIn("global", each.joined); })) << StateOf("global") << Log();
        ASSERT_TRUE(AwaitWidget("SendFleetMenu")) << Log();
        if (each.backKey) {
            PressBack();
        } else {
            ASSERT_TRUE(AwaitWidget(Close)) << Log();
            Tap(Close);
        }
        EXPECT_TRUE(Await([&] { return IsIn("global", each.after); })) << StateOf("global") << Log();
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A fleet's row in the rally's details opens the ships of that fleet by class, beside its strength.
TEST_F(RallyScenario, AFleetsRowInTheRallysDetailsListsItsShips) {
    EnterGame();
    const auto [gathering, home, target] = Nodes();
    ASSERT_FALSE(target.empty()) << "computer fleets hold a node";
    const std::string leaderFleet = StationFleet(m_playerId, gathering);
    const auto [outcome, rallyId] = CreateRally(leaderFleet, target, RallyType::Alliance);
    ASSERT_EQ(outcome, RallyOperationOutcome::Success);
    const auto navigation = Services().GetProvider<INavigationService>();
    if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    navigation->HandleNavigationRequest(String("open_rallies"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Rallies"); })) << StateOf("global") << Log();
    Tap("RallyTemplate(Clone)/Buttons/ViewButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Rally Details"); })) << StateOf("global") << Log();
    Tap("Entries/Rows/FleetRow(Clone)/Line/ShipsButton");
    constexpr const char* Tooltip = RALLY_FLEET_TOOLTIP;
    const auto shipRows = [] { return TooltipShipRows(); };
    const auto loading = [&] {
        const auto caption = Engine::SceneObject::Find(std::string(Tooltip) + "Loading");
        return caption && caption->ActiveInHierarchy();
    };
    EXPECT_TRUE(Await([&] { return !loading() && !shipRows().empty(); }))
        << "loading: " << loading() << "; " << testing::PrintToString(shipRows()) << Log();
    // The fleet's flagship and its two starfighters, the server's count of the one fleet of the row.
    EXPECT_THAT(shipRows(), testing::ElementsAre("Sovereign 1", "Lancet 2"));
    Step(20);
    SaveScreenshot("rally_details_fleet_tooltip");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A member of the alliance who has not joined its rally sees the rally's row, and its ships open as they do for those
// in it.
TEST_F(RallyScenario, AnAllysRallyRowListsItsShipsToAMemberWhoHasNotJoined) {
    EnterGame();
    const auto [gathering, home, target] = Nodes();
    ASSERT_FALSE(target.empty()) << "computer fleets hold a node";
    m_server.Invoke([&] {
        m_server.Game().Live().AddPlayer("second", "Dominion", "Meridian", "");
        CreateAllianceRequestData request;
        request.DisplayName = "MRDN";
        request.Description = "The second's";
        request.AllianceMembershipStatus = AllianceMembershipStatus::Open;
        const auto created = m_server.Game().AlliancesOf("second").Create(request);
        ASSERT_EQ(created->AllianceCreationOutcome, AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        const auto joined =
            m_server.Game().AlliancesOf(m_playerId).Join(m_server.Game().Live().FindPlayer("second")->Alliance.Str());
        ASSERT_EQ(joined->AllianceJoinOutcome, AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    });
    ASSERT_TRUE(Await([] { return !Services().GetProvider<ILocalPlayerService>()->PlayerAllianceId().IsEmpty(); }))
        << Log();
    const std::string leaderFleet = StationFleet("second", gathering);
    std::string rallyId;
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        const auto created = DevServer::RallyOrders(world, "second").Create(leaderFleet, target, RallyType::Alliance);
        EXPECT_EQ(created->Outcome, RallyOperationOutcome::Success);
        rallyId = created->RallyId.ToString().Str();
        world.Flush();
    });
    ASSERT_TRUE(Await([&] { return Services().EntityManager()->GetEntity(EntityId(rallyId)) != nullptr; })) << Log();
    const auto navigation = Services().GetProvider<INavigationService>();
    if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    navigation->HandleNavigationRequest(String("open_rallies"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Rallies"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("RallyTemplate(Clone)/Buttons/ShipsButton")) << Log();
    Tap("RallyTemplate(Clone)/Buttons/ShipsButton");
    const auto loading = [] {
        const auto caption = Engine::SceneObject::Find(std::string(RALLY_FLEET_TOOLTIP) + "Loading");
        return caption && caption->ActiveInHierarchy();
    };
    EXPECT_TRUE(Await([&] { return !loading() && !TooltipShipRows().empty(); }))
        << "loading: " << loading() << "; " << testing::PrintToString(TooltipShipRows()) << Log();
    EXPECT_THAT(TooltipShipRows(), testing::ElementsAre("Sovereign 1", "Lancet 2"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(RallyScenario, ABeaconOpensAFactionRallyThatAPlayerOfTheFactionInNoAllianceJoins) {
    EnterGame();
    const auto [gathering, home, target] = Nodes();
    ASSERT_FALSE(target.empty()) << "computer fleets hold a node";
    const std::string leaderFleet = StationFleet(m_playerId, gathering);

    // Without a beacon the server refuses, and nothing is spent.
    EXPECT_EQ(RallyUtil::GetFactionRallyItemCount(Services()), 0);
    EXPECT_EQ(CreateRally(leaderFleet, target, RallyType::Faction).first,
              RallyOperationOutcome::FactionRallyConsumableError);
    m_server.Invoke([&] {
        const auto& world = m_server.Game().Live();
        EXPECT_TRUE(world.Galaxy()->RallyList.empty());
        EXPECT_FALSE(world.Galaxy()->GetFleet(String(leaderFleet))->IsRallyFleet);
    });

    // The store sells a beacon for crystals; the activity view then offers the faction rally, with the count, and
    // opens the fleet sending screen for it.
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        DevServer::StoreOrders(world, m_playerId).PurchaseItem("store_faction_rally", 1);
        world.Flush();
    });
    ASSERT_TRUE(Await([&] { return RallyUtil::GetFactionRallyItemCount(Services()) == 1; })) << Log();
    const auto navigation = Services().GetProvider<INavigationService>();
    if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    auto create = Make<CreateRallyDataProvider>();
    create->Initialize(Services());
    EXPECT_EQ(create->TryGetModel<LongModel>("FactionRallyConsumableCount")->Get(), 1);
    const auto actions = Services().GetProvider<IUIActionRegistry>();
    EXPECT_EQ(actions->GetActionContext(CreateRallyDataProvider::CREATE_FACTION_RALLY)->Context(),
              ActionContextValue::Valid);
    EXPECT_EQ(actions->GetActionContext(CreateRallyDataProvider::CREATE_ALLIANCE_RALLY)->Context(),
              ActionContextValue::Invalid)
        << "the player is in no alliance";
    actions->TriggerAction(CreateRallyDataProvider::CREATE_FACTION_RALLY);
    ASSERT_TRUE(Await([] { return IsIn("global", "Send Rally"); })) << StateOf("global") << Log();
    Step(30);
    SaveScreenshot("create_rally");
    create->Dispose();
    navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();

    const auto [outcome, rallyId] = CreateRally(leaderFleet, target, RallyType::Faction);
    ASSERT_EQ(outcome, RallyOperationOutcome::Success);
    EXPECT_TRUE(Await([&] { return RallyUtil::GetFactionRallyItemCount(Services()) == 0; })) << "the beacon is spent";
    ASSERT_TRUE(Await([&] { return Services().EntityManager()->GetEntity(EntityId(rallyId)) != nullptr; })) << Log();
    const auto rally = SharedRally(rallyId);
    ASSERT_TRUE(Await([&] { return rally->IsFactionRally() && rally->IsGathering(); })) << Log();
    int64_t departure = 0;
    m_server.Invoke([&] { departure = m_server.Game().Live().Galaxy()->GetRally(rallyId)->DepartureTime; });
    EXPECT_EQ(rally->TryGetModel<LongModel>("ScheduledDepartureTime")->Get(), departure)
        << "the list and details count down to the scheduled departure";

    // A player of the same faction who is in no alliance joins with a fleet.
    m_server.Invoke([&] { m_server.Game().Live().AddPlayer("second", "Dominion", "Meridian", ""); });
    const std::string joinerFleet = StationFleet("second", gathering);
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        EXPECT_TRUE(world.FindPlayer("second")->Alliance.IsNullOrEmpty());
        EXPECT_EQ(DevServer::RallyOrders(world, "second").Join(rallyId.Str(), joinerFleet)->Outcome,
                  RallyOperationOutcome::Success);
        world.Flush();
    });
    ASSERT_TRUE(Await([&] { return rally->TryGetModel<IntModel>("UsedSlots")->Get() == 2; })) << Log();

    // A player in no alliance finds the rallies from the HUD's alliance button, and the faction rally among them.
    Tap("Hud/Menus/HudButton_Alliances");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
    Tap("AllianceLandingPageMenu/Body/Content/None/RalliesButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Rallies"); })) << StateOf("global") << Log();
    const auto list = Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<RallyDataProvider>();
    ASSERT_TRUE(list);
    const auto factionRallies =
        list->TryGetModel<NamedModelCollection>("Rallies")->TryGetModel<ListModelCollection>("FactionRallies");
    ASSERT_TRUE(factionRallies);
    EXPECT_TRUE(Await([&] { return factionRallies->Count() == 1; })) << Log();
    Step(30);
    SaveScreenshot("faction_rally_list_without_alliance");
    navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();

    // The details show the rally, the leader's own fleet, then the other player with what they bring.
    navigation->PropertyBlock()->SetProperty("SelectedRally", rallyId);
    navigation->HandleNavigationRequest(String("view_rally_details"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Rally Details"); })) << StateOf("global") << Log();
    const auto details = Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<RallyDetailsDataProvider>();
    ASSERT_TRUE(details);
    // What joining costs, in the command points that it is paid in.
    const int64_t cost = details->TryGetModel<LongModel>("JoinRallyCost")->Get();
    EXPECT_GT(cost, 0);
    EXPECT_TRUE(Await([&] {
        const auto label = Engine::SceneObject::Find("RallyDetailsMenu/Body/Content/Header/Cost");
        return label && label->GetComponent<Engine::CanvasText>()->Text().Str() ==
                            std::to_string(cost) + (cost == 1 ? " command point" : " command points");
    })) << "the cost to join names its unit";
    const auto entries = details->TryGetModel<ListModelCollection>("RallyEntries");
    const auto rows = [&] {
        std::vector<String> names;
        for (const auto& row : entries->GetIndexedModels()) names.push_back(row->Name());
        return names;
    };
    ASSERT_TRUE(Await([&] { return entries->Count() == 3; })) << Log();
    EXPECT_THAT(rows(), testing::ElementsAre(String("Rally"), String("Fleet"), String("TopPlayer")));
    const auto topPlayer = entries->GetIndexedModels().at(2).As<RallyPlayerSummaryModel>();
    ASSERT_TRUE(topPlayer);
    const auto player = topPlayer->TryGetModel<ProxyModel>("Player")->ReferencedModel().As<PlayerModel>();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->PlayerId().Id(), String("second"));
    EXPECT_GT(topPlayer->TryGetModel<LongModel>("TotalFleetStrength")->Get(), 0);
    Step(30);
    SaveScreenshot("faction_rally_details");

    // The leader launches it, and it fights on the rules of every rally.
    EXPECT_TRUE(RaiseAction(rally, RallyModel::START_RALLY_ACTION));
    ASSERT_TRUE(Await([&] { return rally->TryGetModel<BoolModel>("HasDeparted")->AsBool(); })) << Log();
    const std::vector<std::string> fleetsOfRally{leaderFleet, joinerFleet};
    for (int i = 0; i < 900 && !Fighting(fleetsOfRally); ++i) m_server.AdvanceClock(std::chrono::seconds(1));
    EXPECT_TRUE(Fighting(fleetsOfRally)) << "the rally fights at its destination";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The player joins with a fleet of their own the rally that another member of their alliance leads, from the rally's
// row: the joining list offers no fleet on its way, and then the same fleet once it stands at a node.
TEST_F(RallyScenario, AMembersFleetJoinsTheAlliancesRallyOnceItMaySetOut) {
    EnterGame();
    const auto [gathering, home, target] = Nodes();
    ASSERT_FALSE(target.empty()) << "computer fleets hold a node";
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        game.Live().AddPlayer("second", "Dominion", "Meridian", "");
        CreateAllianceRequestData request;
        request.DisplayName = "SCND";
        request.Description = "The second player's";
        game.AlliancesOf("second").Create(request);
        const String alliance = game.Live().FindPlayer("second")->Alliance;
        EXPECT_EQ(game.AlliancesOf(m_playerId).Join(alliance.Str())->AllianceJoinOutcome,
                  AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    });
    ASSERT_TRUE(Await([] { return Services().GetProvider<ILocalPlayerService>()->IsInAlliance(); })) << Log();
    const std::string leaderFleet = StationFleet("second", gathering);
    String rallyId;
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        const auto created = DevServer::RallyOrders(world, "second").Create(leaderFleet, target, RallyType::Alliance);
        EXPECT_EQ(created->Outcome, RallyOperationOutcome::Success);
        rallyId = created->RallyId.ToString();
        world.Flush();
    });
    // The player's fleet is on its way to a planet.
    std::string fleetId;
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        FleetCreateParamsData params;
        params.CommanderId = RuntimeEntityRef(EntityId(world.FindPlayer(m_playerId)->Commanders.at(0)->Id));
        params.Units.Set("ship_dominion_starfighter", 2);
        fleetId = DevServer::FleetOrders(world, m_playerId).Launch(gathering, params)->FleetId.ToString().Str();
        world.Flush();
    });

    const auto navigation = Services().GetProvider<INavigationService>();
    if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    navigation->HandleNavigationRequest(String("open_rallies"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Rallies"); })) << StateOf("global") << Log();
    Tap("RallyTemplate(Clone)/Buttons/JoinRally_VISBOUND/btn_primary(Clone)");
    ASSERT_TRUE(Await([] { return IsIn("global", "Rally Join Fleets"); })) << StateOf("global") << Log();
    // The fleets to send are those of the one send screen, which a rally's join turns to the rally: the player's one
    // commander is its one row.
    const auto row = [](const char* path) {
        const auto rows = Engine::SceneObject::Find("SendFleetMenu/CenterElement/Commanders");
        for (const auto& each : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            if (each->ActiveInHierarchy()) return each->FindChild(path);
        }
        return Ref<Engine::SceneObject>();
    };
    const auto offered = [&] {
        std::vector<std::string> buttons;
        for (const char* button : {"btn_SelectFleetRally", "CreateButtonContainer", "SendButtonContainer"}) {
            const auto found = row((std::string("FleetTemplate_VISBOUND/Buttons/") + button).c_str());
            if (found && found->ActiveInHierarchy()) buttons.emplace_back(button);
        }
        return fmt::format("{}", fmt::join(buttons, ", "));
    };
    const auto status = [&] {
        const auto label = row("Text/Status");
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text() : String();
    };
    ASSERT_TRUE(Await([&] { return status() == "Travelling"; })) << status().Str() << Log();
    Step(10);
    EXPECT_EQ(offered(), "") << "a fleet on its way joins no rally, and its commander makes up no new fleet";
    // The rally's send list closes as a global menu does, with a close of its own.
    const auto closeShown = [](const char* button) {
        const auto found = Engine::SceneObject::Find(
            std::string("SendFleetMenu/CenterElement/TitleBar/Header/header_title(Clone)/Closebutton/") + button);
        return found && found->ActiveInHierarchy();
    };
    EXPECT_TRUE(closeShown("btn_close_rally"));
    EXPECT_FALSE(closeShown("btn_close(Clone)"));
    // It hides what lies under it, the activity view and its side panels, as a popup does: nothing reads through.
    EXPECT_EQ(UiDriver::Opacity("SendFleetMenu/CenterElement"), 1.0f) << "what lies under the send list shows through";
    SaveScreenshot("rally_join_fleet_on_its_way");

    m_server.Invoke([&] { DevServer::FleetOrders(m_server.Game().Live(), m_playerId).Rush(fleetId); });
    const auto stationed = [&] {
        bool at = false;
        m_server.Invoke([&] {
            const auto fleet = m_server.Game().Live().Galaxy()->GetFleet(String(fleetId));
            const auto node = fleet ? fleet->StationedLocation() : nullptr;
            at = fleet && fleet->Activity == FleetActivity::Idle && node && node->Id.Str() == gathering;
        });
        return at;
    };
    for (int i = 0; i < 120 && !stationed(); ++i) {
        m_server.AdvanceClock(std::chrono::seconds(1));
        Step();
    }
    ASSERT_TRUE(stationed()) << Log();
    EXPECT_TRUE(Await([&] { return offered() == "btn_SelectFleetRally"; })) << offered();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("header_title(Clone)/RallyTitle")->Text(),
              "Choose a fleet for the rally");
    Step(10);
    SaveScreenshot("rally_join_fleet_stationed");
    Tap("FleetTemplate_VISBOUND/Buttons/btn_SelectFleetRally/btn_primary_and_icon(Clone)");
    ASSERT_TRUE(Await([] { return IsIn("global", "Rally Details"); })) << StateOf("global") << Log();
    std::vector<String> fleets;
    m_server.Invoke([&] { fleets = m_server.Game().Live().Galaxy()->GetRally(rallyId)->FleetIds; });
    EXPECT_THAT(fleets, testing::ElementsAre(String(leaderFleet), String(fleetId))) << "the player's fleet joined";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
