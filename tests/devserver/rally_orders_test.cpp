#include "devserver/game/rally_orders.h"

#include <gtest/gtest.h>

#include "components/messages.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "first_session/content/ftue_commander.h"
#include "first_session/content/ftue_fleet.h"
#include "first_session/content/ftue_galaxy_content.h"
#include "first_session/content/ftue_player_content.h"
#include "first_session/content/ftue_rally.h"
#include "first_session/content/ftue_sector_content.h"
#include "first_session/content/ftue_space_node_content.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

class RallyOrdersTest : public testing::Test {
protected:
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        for (const char* id : {"leader", "joiner", "outsider"}) m_game->Live().AddPlayer(id, "Dominion", id, "");
        const auto home = World().FindPlayer("leader")->HomeSpaceNode;
        for (const auto& node : home->Sector()->SpaceNodes) {
            if (node != home && node->IsPlanet) m_nodes.push_back(node->Id.Str());
        }
        ASSERT_GE(m_nodes.size(), 1u);
        m_nodes.push_back(home->Id.Str());
    }
    LiveWorld& World() { return m_game->Live(); }

    /// A fleet of the player's, stationed at the node when this returns.
    std::string Station(const std::string& playerId, const std::string& nodeId) {
        FleetCreateParamsData params;
        params.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer(playerId)->Commanders.at(0)->Id));
        params.Units.Set("ship_dominion_starfighter", 2);
        const auto fleetId = FleetOrders(World(), playerId).Launch(nodeId, params)->FleetId.ToString().Str();
        for (int i = 0; i < 900; ++i) {
            const auto fleet = World().Galaxy()->GetFleet(String(fleetId));
            const auto at = fleet->StationedLocation();
            if (fleet->Activity == FleetActivity::Idle && at && at->Id.Str() == nodeId) return fleetId;
            World().AdvanceClock(std::chrono::seconds(1));
            m_game->Step();
        }
        ADD_FAILURE() << "the fleet never reached " << nodeId;
        return fleetId;
    }

    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    std::vector<std::string> m_nodes;
};

TEST_F(RallyOrdersTest, ARallyGathersTakesAJoinerAndLaunchesOnlyAtItsLeadersWord) {
    const auto leaderFleet = Station("leader", m_nodes.at(0));
    const auto created = RallyOrders(World(), "leader").Create(leaderFleet, m_nodes.back(), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const std::string rallyId = created->RallyId.ToString().Str();
    const auto rally = World().Galaxy()->GetRally(String(rallyId));
    ASSERT_TRUE(rally);
    EXPECT_EQ(rally->GatheringNodeId.Str(), m_nodes.at(0));

    const auto joinerFleet = Station("joiner", m_nodes.back());
    EXPECT_EQ(RallyOrders(World(), "joiner").Join(rallyId, joinerFleet)->Outcome, RallyOperationOutcome::Success);
    EXPECT_EQ(rally->FleetIds, (std::vector<String>{String(leaderFleet), String(joinerFleet)}));
    EXPECT_EQ(RallyOrders(World(), "joiner").Join(rallyId, joinerFleet)->Outcome, RallyOperationOutcome::InvalidFleet)
        << "a fleet joins once";
    EXPECT_THROW(RallyOrders(World(), "outsider").Join(rallyId, joinerFleet), ForeignEntityOrder);

    // The fleet details answer about the rally's fleets only to those who take part.
    GetFleetUnitStacksParamData asked;
    asked.FleetIds = {RuntimeEntityRef(EntityId(leaderFleet)), RuntimeEntityRef(EntityId(joinerFleet))};
    int fighters = 0;
    const auto details = RallyOrders(World(), "joiner").FleetDetails(asked);
    for (const auto& stack : details->FleetStacks) {
        if (stack->Unit == "ship_dominion_starfighter") fighters += stack->TotalActiveCount;
    }
    EXPECT_EQ(fighters, 4) << "two of each fleet";
    EXPECT_TRUE(RallyOrders(World(), "outsider").FleetDetails(asked)->FleetStacks.empty());

    EXPECT_EQ(RallyOrders(World(), "joiner").Launch(rallyId)->Outcome, RallyOperationOutcome::NotRallyLeader);
    EXPECT_EQ(rally->CurrentPhase, RallyPhase::Gathering);
    EXPECT_EQ(RallyOrders(World(), "leader").Launch(rallyId)->Outcome, RallyOperationOutcome::Success);
    EXPECT_EQ(rally->CurrentPhase, RallyPhase::Launched);
    EXPECT_EQ(RallyOrders(World(), "leader").Launch(rallyId)->Outcome, RallyOperationOutcome::InvalidPhase);
    EXPECT_NO_THROW(World().Flush());

    EXPECT_EQ(RallyOrders(World(), "joiner").Cancel(rallyId)->Outcome, RallyOperationOutcome::NotRallyLeader);
    EXPECT_EQ(RallyOrders(World(), "leader").Cancel(rallyId)->Outcome, RallyOperationOutcome::Success);
    EXPECT_FALSE(World().Galaxy()->GetRally(String(rallyId)));
}

TEST_F(RallyOrdersTest, AnAllianceRallyIsShownToItsMembersAndTakesOnlyTheirFleetsUpToItsSlots) {
    std::vector<std::string> members{"leader", "joiner"};
    for (const char* id : {"m3", "m4", "m5", "m6"}) {
        World().AddPlayer(id, "Dominion", id, "");
        members.push_back(id);
    }
    for (const auto& id : members) World().FindPlayer(id)->Alliance = "ally";
    const auto created =
        RallyOrders(World(), "leader").Create(Station("leader", m_nodes.at(0)), m_nodes.back(), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const std::string rallyId = created->RallyId.ToString().Str();

    // A member who has not joined sees the rally on the view of their own, from the moment they look; others do not.
    EXPECT_FALSE(RallyOrders::Snapshot(World(), "joiner", "/brask/player/joiner").empty());
    EXPECT_TRUE(RallyOrders::Snapshot(World(), "outsider", "/brask/player/outsider").empty());
    EXPECT_TRUE(RallyOrders::Snapshot(World(), "joiner", "/brask/player/outsider").empty());

    EXPECT_EQ(RallyOrders(World(), "outsider").Join(rallyId, Station("outsider", m_nodes.back()))->Outcome,
              RallyOperationOutcome::NotInAlliance);
    // A new fleet joins as one already out does.
    FleetCreateParamsData params;
    params.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer("m5")->Commanders.at(0)->Id));
    params.Units.Set("ship_dominion_starfighter", 2);
    EXPECT_EQ(RallyOrders(World(), "m5").JoinWithNewFleet(rallyId, params)->Outcome, RallyOperationOutcome::Success);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(RallyOrders(World(), members[i]).Join(rallyId, Station(members[i], m_nodes.back()))->Outcome,
                  RallyOperationOutcome::Success)
            << members[i];
    }
    EXPECT_EQ(RallyOrders(World(), "m6").Join(rallyId, Station("m6", m_nodes.back()))->Outcome,
              RallyOperationOutcome::InvalidPhase)
        << "five slots, all taken";
    EXPECT_EQ(World().Galaxy()->GetRally(String(rallyId))->FleetIds.size(), 5u);
}

TEST_F(RallyOrdersTest, ALaunchedRallyArrivesFreesItsFleetsAndIsDoneWhenNoneFights) {
    const auto fleetId = Station("leader", m_nodes.at(0));
    const auto created = RallyOrders(World(), "leader").Create(fleetId, m_nodes.back(), RallyType::Alliance);
    const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
    ASSERT_TRUE(rally);
    ASSERT_EQ(RallyOrders(World(), "leader").Launch(rally->Id.Str())->Outcome, RallyOperationOutcome::Success);
    const auto fleet = World().Galaxy()->GetFleet(String(fleetId));
    for (int i = 0; i < 900 && rally->CurrentPhase == RallyPhase::Launched; ++i) {
        EXPECT_TRUE(fleet->IsRallyFleet);
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    EXPECT_EQ(fleet->StationedLocation()->Id.Str(), m_nodes.back());
    // The destination is the leader's own home, so there is no fight: arrived, and then done.
    for (int i = 0; i < 5 && World().Galaxy()->GetRally(rally->Id); ++i) m_game->Step();
    EXPECT_EQ(rally->CurrentPhase, RallyPhase::Arrived);
    EXPECT_FALSE(fleet->IsRallyFleet) << "the fleet may join another rally";
    EXPECT_FALSE(World().Galaxy()->GetRally(rally->Id));
}

TEST_F(RallyOrdersTest, ARallyNeedsAStationedFleetAndAnotherNode) {
    const auto fleet = Station("leader", m_nodes.at(0));
    EXPECT_EQ(RallyOrders(World(), "leader").Create(fleet, "no_such_node", RallyType::Alliance)->Outcome,
              RallyOperationOutcome::InvalidDestination);
    EXPECT_EQ(RallyOrders(World(), "leader").Create(fleet, m_nodes.at(0), RallyType::Alliance)->Outcome,
              RallyOperationOutcome::InvalidDestination);
    EXPECT_EQ(RallyOrders(World(), "leader").Create(fleet, m_nodes.back(), RallyType::Faction)->Outcome,
              RallyOperationOutcome::FactionRallyConsumableError);
    EXPECT_THROW(RallyOrders(World(), "joiner").Create(fleet, m_nodes.back(), RallyType::Alliance), ForeignEntityOrder);
    EXPECT_TRUE(World().Galaxy()->RallyList.empty());
}

}  // namespace
}  // namespace Brask::DevServer
