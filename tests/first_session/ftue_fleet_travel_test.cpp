#include <gmock/gmock.h>

#include "components/instances/sector_position_data.h"
#include "first_session/ftue_world_fixture.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

class FTUEFleetTravelTest : public FTUEWorldFixture {
protected:
    FTUEFleetTravelTest() { CreateWorld(); }

    /// The times of the keys that the client holds for the fleet, from the start of the travel.
    std::vector<int64_t> ClientKeyTimes(const Ref<FTUEFleet>& fleet, int64_t start) const {
        std::vector<int64_t> times;
        if (const auto travel = Current<FleetTravelData>(fleet->Id)) {
            for (const auto& key : travel->PositionKeys) times.push_back(key->Time - start);
        }
        return times;
    }
    bool IsStationedAt(const Ref<FTUEFleet>& fleet, const String& nodeTemplate) const {
        const auto stationed = Current<FleetStationedData>(fleet->Id);
        return stationed && stationed->NodeTemplate == nodeTemplate && !Current<FleetTravelData>(fleet->Id);
    }
    /// Sends the fleet and runs the frame in which it departs.
    int64_t Send(const Ref<FTUEFleet>& fleet, const String& nodeTemplate) {
        fleet->SendFleet(Node(nodeTemplate));
        const int64_t start = Host->Now + 16;
        Step();
        return start;
    }
};

TEST_F(FTUEFleetTravelTest, KeysLeaveByTheRadiusAndCrossHyperspaceAtTheFleetsSpeed) {
    struct Case {
        const char* Destination;
        std::vector<int64_t> Times;
    };
    // Speed 5. In the sector: 10 units out of home, 70 units of hyperspace, 20 units into the far node. To the other
    // sector: a 30 s table entry at default speed 10 takes 60 s at speed 5.
    const Case cases[] = {{"node_far", {0, 2000, 16000, 20000}}, {"node_frontier", {0, 2000, 62000, 64000}}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Destination);
        const auto fleet = CreatePlayerFleet({{"unit_fighter", 2}});
        const int64_t start = Send(fleet, test.Destination);
        EXPECT_THAT(ClientKeyTimes(fleet, start), ElementsAreArray(test.Times));
        const auto& keys = Current<FleetTravelData>(fleet->Id)->PositionKeys;
        EXPECT_THAT((std::vector<bool>{keys[0]->Hyperspace, keys[1]->Hyperspace, keys[2]->Hyperspace}),
                    ElementsAre(false, true, false));
        EXPECT_TRUE(StepUntil([&] { return IsStationedAt(fleet, test.Destination); }));
        EXPECT_GE(Host->Now, start + test.Times.back());
    }
}

TEST_F(FTUEFleetTravelTest, ASectorsTravelOverrideScalesEveryLegInside) {
    Host->World->GetSectorByTemplate("sector_home")->SectorDef->TravelOverride = Make<SectorTravelOverrideData>();
    auto& travelOverride = *Host->World->GetSectorByTemplate("sector_home")->SectorDef->TravelOverride;
    travelOverride.Enabled = true;
    travelOverride.TravelSpeedMultiplier = 2;
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    const int64_t start = Send(fleet, "node_far");
    EXPECT_THAT(ClientKeyTimes(fleet, start), ElementsAre(0, 1000, 8000, 10000));
}

TEST_F(FTUEFleetTravelTest, AComputerFleetApproachesItsOwnNodeFromOffItsCorner) {
    const auto far = Node("node_far");
    const auto fleet = far->CreateNPCFleet("Insurgency", *Store()->EntityTemplateProvider(), {{"unit_raider", 2}});
    ASSERT_TRUE(fleet);
    const int64_t start = Host->Now + 16;
    Step();
    // Radius 20 at speed 5 is 4 s, and the approach takes half of it.
    EXPECT_THAT(ClientKeyTimes(fleet, start), ElementsAre(0, 2000));
    const auto& from = Current<FleetTravelData>(fleet->Id)->PositionKeys.front()->Position;
    EXPECT_EQ(from->Position, Vector2(120, 20));
    // The group is announced once it is within range and brought in on a later frame.
    EXPECT_TRUE(StepUntil([&] { return IsStationedAt(fleet, "node_far"); }));
    EXPECT_GE(CountSent(MessageTypes::FleetGroupSummary, far->Sector()->Id), 1u);
    EXPECT_EQ(CountSent(MessageTypes::DeleteMessage, far->Sector()->Id), 1u);
    EXPECT_TRUE(far->HasFleet("Insurgency"));
    EXPECT_FALSE(far->CreateNPCFleet("Insurgency", *Store()->EntityTemplateProvider(), {{"unit_raider", 1}}));
}

TEST_F(FTUEFleetTravelTest, ATravelWithinItsOwnNodeStaysAtItsStartAndStillArrives) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    const int64_t start = Send(fleet, "node_home");
    // No length to stretch: every key stays at the start, where dividing the span would give 0 / 0.
    EXPECT_THAT(ClientKeyTimes(fleet, start), ElementsAre(0, 0, 0, 0));
    EXPECT_TRUE(StepUntil([&] { return IsStationedAt(fleet, "node_home"); }, 1000, 16));
    EXPECT_TRUE(Node("node_home")->GetFactionFleets("Dominion")->LastDepartures().empty());
}

TEST_F(FTUEFleetTravelTest, RushingHalfwayCompressesWhatIsLeftAndMarksTheNewKeys) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    const int64_t start = Send(fleet, "node_far");
    Host->Now = start + 10000;
    fleet->RushFleet(0.5f);
    Host->Deliver();
    EXPECT_THAT(ClientKeyTimes(fleet, start), ElementsAre(0, 2000, 10000, 13000, 15000));
    const auto& keys = Current<FleetTravelData>(fleet->Id)->PositionKeys;
    EXPECT_THAT((std::vector<bool>{keys[1]->Rush, keys[2]->Rush, keys[3]->Rush, keys[4]->Rush}),
                ElementsAre(false, false, true, true));
    // The interpolated key lies halfway along the hyperspace leg, in the sector.
    EXPECT_NEAR(keys[2]->Position->Position.x, 10 + 70 * (8000.0f / 14000.0f), 1e-3);

    // The first-session rush makes a fleet that is due later arrive that many seconds from now; one due sooner keeps
    // its schedule.
    fleet->RushFleet(int64_t{1000});
    EXPECT_EQ(fleet->TravelInfo->GetArrivalTime(), start + 11000);
    fleet->RushFleet(int64_t{60000});
    EXPECT_EQ(fleet->TravelInfo->GetArrivalTime(), start + 11000);

    // A rush consumable compresses by its own factor and tells whether the travel is rushed.
    RushConsumableData consumable;
    consumable.TimeMultiplier = 0.5f;
    EXPECT_TRUE(fleet->RushFleet(consumable));
    EXPECT_EQ(fleet->TravelInfo->GetArrivalTime(), start + 10500);
    EXPECT_FALSE(CreatePlayerFleet({{"unit_fighter", 1}})->RushFleet(consumable));

    // Between two keys the fleet is where the line between them says.
    fleet->TravelInfo->CurrentKeyPositionIndex = 0;
    const auto midway = fleet->TravelInfo->GetCurrentPositionKey(start + 1000);
    EXPECT_EQ(midway->Position->GetPosition(), Vector2(5, 0));
    EXPECT_EQ(midway->Phase, FTUEFleetTravel::TravelPhase::FlyingInRegularSpace);
}

TEST_F(FTUEFleetTravelTest, ALateStepPassesEveryKeyDueAndStopsAtTheArrival) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    const int64_t start = Send(fleet, "node_far");
    auto& travel = *fleet->TravelInfo;
    ASSERT_EQ(travel.CurrentKeyPositionIndex, 0);
    Host->Now = start + 16000;  // Both hyperspace keys are due.
    travel.Move(*Services, *Host);
    EXPECT_EQ(travel.CurrentKeyPositionIndex, 2);
    Host->Now = start + 90000;
    travel.Move(*Services, *Host);
    travel.Move(*Services, *Host);
    EXPECT_EQ(travel.CurrentKeyPositionIndex, 3);
    EXPECT_EQ(travel.GetPositionKey(3)->Phase, FTUEFleetTravel::TravelPhase::Complete);

    // The group comes into sight when the radius of 20 lies ahead of it, 4 s at speed 5.
    const auto group = Node("node_far")->GetFactionFleets("Dominion")->InboundFleetGroup;
    ASSERT_TRUE(group);
    EXPECT_EQ(group->ArrivalTime, start + 20000);
    EXPECT_EQ(group->GetTimeToEnterVisibleRange(), start + 16000);
}

TEST_F(FTUEFleetTravelTest, FleetsBoundForOneNodeFormOneGroupAndArriveInTheSameFrame) {
    const auto first = CreatePlayerFleet({{"unit_fighter", 1}});
    const auto second = CreatePlayerFleet({{"unit_fighter", 3}});
    second->SetStationedLocation(Node("node_rich"));
    first->SendFleet(Node("node_far"));
    second->SendFleet(Node("node_far"));
    const int64_t start = Host->Now + 16;
    Step();
    const auto entry = Node("node_far")->GetFactionFleets("Dominion");
    ASSERT_TRUE(entry->InboundFleetGroup);
    EXPECT_EQ(entry->InboundFleetGroup->Fleets.size(), 2u);
    // The longer road (111.8 units) is squeezed into the group's 20 s, every leg by the same factor.
    const auto times = ClientKeyTimes(second, start);
    ASSERT_EQ(times.size(), 4u);
    EXPECT_NEAR(times.back(), 20000, 2);
    EXPECT_NEAR(static_cast<double>(times[1]) / times.back(), 2000.0 / 22360, 1e-3);

    // Ordered again to where it is bound, a fleet is not listed as launched a second time.
    first->SendFleet(Node("node_far"));
    EXPECT_TRUE(entry->LaunchedFleets.empty());

    ASSERT_TRUE(StepUntil([&] { return !entry->StationedFleets.empty(); }));
    EXPECT_EQ(entry->StationedFleets.size(), 2u);
    EXPECT_EQ(entry->PlayerIds.size(), 2u);
    EXPECT_FALSE(entry->InboundFleetGroup);
}

// A fleet under way that is sent on is listed as launched at its next node once, by the order, and not again as it
// arrives where it was going and takes that order up; once it sets out for the next node no node lists it as launched.
TEST_F(FTUEFleetTravelTest, AFleetSentOnWhileUnderWayIsListedAsLaunchedOnceAndNoLongerOnceItSetsOut) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    Send(fleet, "node_far");
    const auto far = Node("node_far")->GetFactionFleets("Dominion");
    const auto rich = Node("node_rich")->GetFactionFleets("Dominion");
    fleet->SendFleet(Node("node_rich"));
    EXPECT_THAT(rich->LaunchedFleetIds, ElementsAre(fleet->Id));
    ASSERT_TRUE(StepUntil([&] { return !rich->EnrouteFleets.empty(); }));
    EXPECT_TRUE(rich->LaunchedFleets.empty()) << rich->LaunchedFleets.size() << " left listed as launched";
    EXPECT_TRUE(rich->LaunchedFleetIds.empty());
    EXPECT_TRUE(far->LaunchedFleets.empty());
    ASSERT_TRUE(StepUntil([&] { return !rich->StationedFleets.empty(); }));
    EXPECT_TRUE(rich->LaunchedFleets.empty());
    EXPECT_TRUE(rich->EnrouteFleets.empty());
}

TEST_F(FTUEFleetTravelTest, AGroupThatIsDueButNotYetInRangeIsFirstAnnouncedThenBroughtIn) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    const int64_t start = Send(fleet, "node_far");
    const auto entry = Node("node_far")->GetFactionFleets("Dominion");
    Host->Now = start + 30000;
    Host->Frame();
    EXPECT_TRUE(entry->InboundGroupWithinRange);
    EXPECT_TRUE(entry->StationedFleets.empty());
    Step();
    EXPECT_EQ(entry->StationedFleets.size(), 1u);
}

TEST_F(FTUEFleetTravelTest, ADisbandedFleetUnderWayNeverArrives) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    Send(fleet, "node_far");
    const auto entry = Node("node_far")->GetFactionFleets("Dominion");
    ASSERT_EQ(entry->EnrouteFleets.size(), 1u);
    fleet->LandInBase();
    EXPECT_TRUE(entry->EnrouteFleets.empty());
    EXPECT_FALSE(entry->InboundFleetGroup);
    Step(30000);
    Step(30000);
    EXPECT_TRUE(entry->StationedFleets.empty());
    EXPECT_FALSE(Entity(fleet->Id));
    EXPECT_FALSE(Host->World->GetFleet(fleet->Id));
}

// A group that the client was told of goes with its last fleet, and the client drops it too.
TEST_F(FTUEFleetTravelTest, AnAnnouncedGroupWhoseLastFleetIsDisbandedIsDeletedForTheClient) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    const int64_t start = Send(fleet, "node_far");
    const auto entry = Node("node_far")->GetFactionFleets("Dominion");
    Host->Now = start + 17000;
    Host->Frame();
    ASSERT_TRUE(entry->InboundGroupWithinRange);
    const String group = entry->InboundFleetGroup->Id;
    ASSERT_TRUE(Entity(group));
    fleet->LandInBase();
    Host->Deliver();
    EXPECT_FALSE(entry->InboundFleetGroup);
    EXPECT_FALSE(Entity(group));
}

}  // namespace
}  // namespace Brask
