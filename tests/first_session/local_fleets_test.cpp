/*
 * Drives fleets through a small simulated galaxy and checks which orders they take while mining,
 * travelling, fighting or recalled, and what the client is told. A test acts on the fleet directly
 * and reads its members at once, lets time pass with Step or StepUntil, and calls Host->Deliver
 * before it looks at the client's data through Current or at the records in Host->Sent. Where
 * messages are counted, those from the setup are delivered first and then cleared away or
 * subtracted, so that the figures cover just the step under test.
 */
#include <gmock/gmock.h>

#include "first_session/ftue_world_fixture.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

class LocalFleetsTest : public FTUEWorldFixture {
protected:
    LocalFleetsTest() { CreateWorld(); }

    // A fleet that still carries TravelInfo does not count as arrived, even if its stationed
    // location already names the node.
    bool Arrived(const Ref<FTUEFleet>& fleet, const String& nodeTemplate) const {
        return fleet->StationedLocation() == Node(nodeTemplate) && !fleet->TravelInfo;
    }
    static std::vector<String> Destinations(const FTUEFleet& fleet) {
        std::vector<String> ids;
        for (const auto& order : fleet.MoveOrders) ids.push_back(order->DestinationId);
        return ids;
    }
};

TEST_F(LocalFleetsTest, AMiningFleetSentOnStoresItsLoadFirstAndARecalledOneTakesNoOtherOrder) {
    const auto fleet = CreatePlayerFleet({{"unit_miner", 5}});
    fleet->SendFleet(Node("node_rich"));
    ASSERT_TRUE(StepUntil([&] { return fleet->Activity == FleetActivity::Mining; }));
    // This gives the mining time to yield ore, as the load is required below to be more than zero.
    Step(40'000);
    ASSERT_TRUE(Current<MiningActivityDetailData>(fleet->Id));

    // Sent on, it stops mining, puts what it mined into its hold and tells the client, then takes the order.
    fleet->SendFleet(Node("node_far"));
    EXPECT_FALSE(fleet->Mining);
    EXPECT_FALSE(fleet->AutoReturn);
    // The stack is held until the end of the test, after the fleet has left the world, because the
    // player's ore is compared with its count there.
    const auto load = fleet->Cargo->GetItemStack("ore");
    ASSERT_TRUE(load);
    EXPECT_GT(load->Count, 0);
    EXPECT_THAT(Destinations(*fleet), testing::ElementsAre(Node("node_far")->Id));
    Host->Deliver();
    EXPECT_EQ(Current<CargoData>(fleet->Id)->Current, load->Count);
    EXPECT_FALSE(Current<MiningActivityDetailData>(fleet->Id));

    // Under way it cannot be recalled; once there, it can, and then it goes home whatever it is told.
    Step();
    ASSERT_TRUE(fleet->TravelInfo);
    fleet->RecallFleet();
    EXPECT_FALSE(fleet->IsRecalled);
    ASSERT_TRUE(StepUntil([&] { return Arrived(fleet, "node_far"); }));
    fleet->RecallFleet();
    EXPECT_TRUE(fleet->IsRecalled);
    fleet->SendFleet(Node("node_rich"));
    // The one order left is the recall's own, to the home node with LandInBase set. The order for
    // node_rich added nothing, neither here nor among that node's launched fleets.
    ASSERT_EQ(fleet->MoveOrders.size(), 1u);
    EXPECT_EQ(fleet->MoveOrders[0]->DestinationId, Host->Player->HomeSpaceNodeId);
    EXPECT_TRUE(fleet->MoveOrders[0]->LandInBase);
    EXPECT_TRUE(Node("node_rich")->GetFactionFleets("Dominion")->LaunchedFleets.empty());
    ASSERT_TRUE(StepUntil([&] { return !Host->World->GetFleet(fleet->Id); }));
    EXPECT_EQ(Host->Player->Inventory->GetItemStack("ore")->Count, load->Count);
}

TEST_F(LocalFleetsTest, AFightingFleetTakesNoOrderAndCannotBeRecalled) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    fleet->OnCombatStart();
    fleet->SendFleet(Node("node_far"));
    fleet->RecallFleet();
    EXPECT_TRUE(fleet->MoveOrders.empty());
    EXPECT_FALSE(fleet->IsRecalled);
    EXPECT_TRUE(Node("node_far")->GetFactionFleets("Dominion")->LaunchedFleets.empty());
    // One of equal strength to the flagship is the one shown, being the first.
    EXPECT_EQ(fleet->UnitToShow, "unit_fighter");
}

// A recall asked for in a fight waits for the round and is told once, however often it is asked; outside a fight
// nothing is queued, since the recall is taken at once.
TEST_F(LocalFleetsTest, ARecallInAFightIsQueuedAndToldOnceAndTakenAsTheFightEnds) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    fleet->QueueRecall();
    EXPECT_EQ(fleet->QueuedOrder, FleetOrder::None);
    Host->Deliver();
    const auto told = [&] { return CountSent(MessageTypes::FleetActivitySummary); };
    const size_t before = told();
    fleet->OnCombatStart();
    Host->Deliver();
    // One announcement may be sent as several records, so their number is measured and not
    // assumed. If it is 2, the start of the fight and one queued recall make 4 in all, and telling
    // the second request as well would make 6.
    const size_t once = told() - before;
    fleet->QueueRecall();
    fleet->QueueRecall();
    Host->Deliver();
    EXPECT_EQ(told() - before, 2 * once);
    EXPECT_EQ(Current<FleetActivitySummaryData>(fleet->Id)->QueuedOrder, FleetOrder::Recalled);
    EXPECT_FALSE(fleet->IsRecalled);
    fleet->OnCombatEnd();
    EXPECT_TRUE(fleet->IsRecalled);
    EXPECT_EQ(fleet->QueuedOrder, FleetOrder::None);
}

TEST_F(LocalFleetsTest, AnAutoReturningOrAForcedFleetIsRecalledAndAnArrivalTellsTheActivityThenThePlace) {
    struct Case {
        bool AutoReturn;
        bool Force;
        bool Recalled;
    };
    std::vector<Ref<FTUEFleet>> fleets;
    for (const auto& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.AutoReturn << c.Force);
        fleets.push_back(CreatePlayerFleet({{"unit_fighter", 1}}, c.AutoReturn));
        // Either flag is enough for a recall. The first fleet has neither and stays, and it is the
        // one used for the arrival messages below.
        fleets.back()->CheckAutoReturn(c.Force);
        EXPECT_EQ(fleets.back()->IsRecalled, c.Recalled);
    }

    Host->Deliver();
    Host->Sent.clear();
    fleets.front()->SendOnArrivalMessages();
    Host->Deliver();
    std::vector<MessageTypes> sent;
    for (const auto& record : Host->Sent) {
        // Records for other destinations, such as the alliance, are left out, so the list shows
        // the order in which the player alone is told.
        if (record.Destination == Host->Player->Id) sent.push_back(record.Type);
    }
    EXPECT_THAT(sent, testing::ElementsAre(MessageTypes::FleetActivitySummary, MessageTypes::RemoveUpdateMessage,
                                           MessageTypes::FleetStationed, MessageTypes::FleetSummary));
}

TEST_F(LocalFleetsTest, APlayersOrARallysFleetIsReportedToTheAllianceTooAComputersOnlyToThePlayer) {
    struct Case {
        const char* Name;
        bool PlayerFleet;
        bool RallyFleet;
        size_t ToAlliance;
    };
    const auto computer =
        Node("node_far")->CreateNPCFleet("Insurgency", *Store()->EntityTemplateProvider(), {{"unit_raider", 1}});
    ASSERT_TRUE(computer);
    for (const auto& c :
         {Case{"player", true, false, 1}, Case{"rally", false, true, 1}, Case{"computer", false, false, 0}}) {
        SCOPED_TRACE(c.Name);
        // One fleet serves all three cases with its flags set by hand, so a difference in the
        // counts comes from these two flags.
        computer->IsPlayerFleet = c.PlayerFleet;
        computer->IsRallyFleet = c.RallyFleet;
        Host->Deliver();
        Host->Sent.clear();
        computer->SendSummaryMessage();
        computer->SendCargoMessage();
        Host->Deliver();
        EXPECT_EQ(CountSent(MessageTypes::FleetSummary, Host->Player->Id), 1u);
        EXPECT_EQ(CountSent(MessageTypes::Cargo, Host->Player->Id), 1u);
        EXPECT_EQ(CountSent(MessageTypes::FleetSummary, Host->Player->Alliance), c.ToAlliance);
        EXPECT_EQ(CountSent(MessageTypes::Cargo, Host->Player->Alliance), c.ToAlliance);
    }
}

}  // namespace
}  // namespace Brask
