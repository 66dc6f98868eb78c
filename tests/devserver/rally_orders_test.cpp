/*
 * Plays rallies from opening to end against a running game world: who may open, join, launch and
 * cancel one, which fleets it takes, what it costs, what players are shown of it and which mails
 * it leaves. The cases on the first fixture give their orders through RallyOrders directly, while
 * those on the last fixture go through the server's routes with a player's session. Time is
 * simulated: a case moves the world's clock, steps the game, and repeats this up to a limit until
 * the state it waits for is reached. An order that the rally rules forbid comes back as an outcome
 * to compare, while an order on a foreign or unknown entity throws. Most set-up goes through
 * Station, which returns once a fleet stands at its node, so the order of such calls also fixes
 * the order of events.
 */
#include "devserver/game/rally_orders.h"

#include <gtest/gtest.h>

#include "components/definitions/faction.h"
#include "components/messages.h"
#include "devserver/game/battle_reports.h"
#include "devserver/game/views.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "devserver/player_fixture.h"
#include "devserver/push_client.h"
#include "network/messages/message_parser.h"
#include "schema/messages/rallies_generated.h"
#include "server_api/endpoints/player_endpoint.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/alliance_fb_builder.h"

namespace Brask::DevServer {
namespace {

// Opens a starter game with three Dominion players and one Insurgency player, and offers helpers
// that send fleets and find nodes. The helpers work on the live world through World(), which reads
// m_game afresh at each call, so they keep working after a case has replaced the game.
class RallyOrdersTest : public testing::Test {
protected:
    // Fills m_nodes so that its two ends have fixed meanings: the other planets of the leader's
    // home sector come first and the leader's home comes last. The cases gather at `m_nodes.at(0)`
    // and strike at `m_nodes.back()`, and rely on these being two different nodes.
    void SetUp() override {
        OpenStarterGame(m_game, m_folder, m_platform);
        for (const char* id : {"leader", "joiner", "outsider"}) m_game->Live().AddPlayer(id, "Dominion", id, "");
        m_game->Live().AddPlayer("insurgent", "Insurgency", "insurgent", "");
        const auto home = World().FindPlayer("leader")->HomeSpaceNode;
        for (const auto& node : home->Sector()->SpaceNodes) {
            if (node != home && node->IsPlanet) m_nodes.push_back(node->Id.Str());
        }
        // Checked before the home node is added, so it proves that there is a planet besides home.
        // Without one, at(0) and back() would be the same node, and a rally from the one to the
        // other would be refused. A fatal failure here also keeps the test's body from running.
        ASSERT_GE(m_nodes.size(), 1u);
        m_nodes.push_back(home->Id.Str());
    }
    LiveWorld& World() { return m_game->Live(); }

    /// A fleet of two of the unit, launched from the player's home to the node.
    std::string Launch(const std::string& playerId, const std::string& nodeId,
                       const char* unit = "ship_dominion_starfighter") {
        // Each fleet is led by the player's first commander, so a player who already has a fleet
        // out cannot count on a second call. Cases that need another fleet take another player for
        // it.
        FleetCreateParamsData params;
        params.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer(playerId)->Commanders.at(0)->Id));
        params.Units.Set(unit, 2);
        return FleetOrders(World(), playerId).Launch(nodeId, params)->FleetId.ToString().Str();
    }
    /// A fleet of the player's, stationed at the node when this returns.
    std::string Station(const std::string& playerId, const std::string& nodeId) {
        // Advances simulated time one second per step, for at most 900 seconds. Both conditions
        // matter: the fleet must be idle and its stationed location must be the wanted node. The
        // check comes before the clock moves, so a fleet that is already there costs no time. On a
        // timeout the failure is recorded but the id is still returned, so the calling test goes
        // on.
        const auto fleetId = Launch(playerId, nodeId);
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

    /// A node of the leader's home sector that the corsairs hold, once its fleet has come, or null.
    Ref<FTUESpaceNodeContent> CorsairsOfTheLeadersSector() {
        // Nodes held under no faction are taken for the corsairs' here. The loop does not stop at
        // the first match, so with several such nodes in the sector the last one is used.
        const auto home = World().FindPlayer("leader")->HomeSpaceNode;
        Ref<FTUESpaceNodeContent> corsairs;
        for (const auto& [id, held] : World().HeldNodes()) {
            const auto node = World().Galaxy()->GetSpaceNode(String(id));
            if (held.Faction == Brask::Faction::None && node && node->Sector() == home->Sector()) corsairs = node;
        }
        // The steps leave the clock alone and merely give the game up to five turns to place the
        // corsairs' fleet. The node is returned even if no fleet has come by then, which is why
        // the callers assert HasPriorityTargetFleet() as well as the node itself.
        for (int i = 0; i < 5 && corsairs && !corsairs->HasPriorityTargetFleet(); ++i) m_game->Step();
        return corsairs;
    }

    /// How many of the rally's fleets have not reached its gathering node yet.
    static size_t FleetsOnTheWayOf(const FTUERally& rally) {
        // An empty entry in the rally's list of fleets is passed over and does not count as on its
        // way.
        return static_cast<size_t>(std::ranges::count_if(
            rally.Fleets, [&](const Ref<FTUEFleet>& fleet) { return fleet && rally.IsOnTheWay(*fleet); }));
    }

    // A player without a stack of the item has zero beacons, so callers can compare counts without
    // first asking whether the stack exists.
    int64_t Beacons(const std::string& playerId) {
        const auto stack = World().FindPlayer(playerId)->Inventory->GetItemStack(FactionRallyItem);
        return stack ? stack->Count : 0;
    }

    static constexpr const char* FactionRallyItem = "con_faction_rally";
    // The order of these fields matters, since members are built from top to bottom and destroyed
    // from bottom to top. The platform takes its path from the folder, and the game works on the
    // platform, so the game goes first and the folder last.
    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    // Optional because SetUp fills it in, and because a case that plays a restart replaces the
    // game in place.
    std::optional<GameBackend> m_game;
    // Ids of planets in the leader's home sector, with the leader's own home as the last entry.
    std::vector<std::string> m_nodes;
};

// No alliance is set on the players here, and the joiner still gets into the alliance rally. The
// case then follows one rally through its phases and tries each order from the wrong player before
// the right one, so that a refused order would show up as a changed phase.
TEST_F(RallyOrdersTest, ARallyGathersTakesAJoinerAndLaunchesOnlyAtItsLeadersWord) {
    const auto leaderFleet = Station("leader", m_nodes.at(0));
    const auto created = RallyOrders(World(), "leader").Create(leaderFleet, m_nodes.back(), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const std::string rallyId = created->RallyId.ToString().Str();
    const auto rally = World().Galaxy()->GetRally(String(rallyId));
    ASSERT_TRUE(rally);
    EXPECT_EQ(rally->GatheringNodeId.Str(), m_nodes.at(0));

    // The joiner's fleet waits at the destination, not at the gathering node. A fleet may
    // therefore join from elsewhere, and its id is listed from that moment, behind the leader's.
    const auto joinerFleet = Station("joiner", m_nodes.back());
    EXPECT_EQ(RallyOrders(World(), "joiner").Join(rallyId, joinerFleet)->Outcome, RallyOperationOutcome::Success);
    EXPECT_EQ(rally->FleetIds, (std::vector<String>{String(leaderFleet), String(joinerFleet)}));
    EXPECT_EQ(RallyOrders(World(), "joiner").Join(rallyId, joinerFleet)->Outcome, RallyOperationOutcome::InvalidFleet)
        << "a fleet joins once";
    // The outsider names a fleet that belongs to the joiner. That is not an outcome of the rally
    // rules, so the order throws instead of answering with a result.
    EXPECT_THROW(RallyOrders(World(), "outsider").Join(rallyId, joinerFleet), ForeignEntityOrder);

    // The fleet details answer about the rally's fleets only to those who take part.
    GetFleetUnitStacksParamData asked;
    asked.FleetIds = {RuntimeEntityRef(EntityId(leaderFleet)), RuntimeEntityRef(EntityId(joinerFleet))};
    // Counts the starfighter stacks alone, because a fleet can hold other ships, such as its
    // commander's flagship. With two starfighters in each of the two fleets the sum is 2 + 2 = 4.
    int fighters = 0;
    const auto details = RallyOrders(World(), "joiner").FleetDetails(asked);
    for (const auto& stack : details->FleetStacks) {
        if (stack->Unit == "ship_dominion_starfighter") fighters += stack->TotalActiveCount;
    }
    EXPECT_EQ(fighters, 4) << "two of each fleet";
    EXPECT_TRUE(RallyOrders(World(), "outsider").FleetDetails(asked)->FleetStacks.empty());

    // The refused launch must leave the rally gathering. After the leader's launch a second one
    // answers InvalidPhase, so the order is not repeatable.
    EXPECT_EQ(RallyOrders(World(), "joiner").Launch(rallyId)->Outcome, RallyOperationOutcome::NotRallyLeader);
    EXPECT_EQ(rally->CurrentPhase, RallyPhase::Gathering);
    EXPECT_EQ(RallyOrders(World(), "leader").Launch(rallyId)->Outcome, RallyOperationOutcome::Success);
    EXPECT_EQ(rally->CurrentPhase, RallyPhase::Launched);
    EXPECT_EQ(RallyOrders(World(), "leader").Launch(rallyId)->Outcome, RallyOperationOutcome::InvalidPhase);
    EXPECT_NO_THROW(World().Flush());

    // Cancelling is the leader's right in the launched phase too. Afterwards the rally can no
    // longer be looked up by its id.
    EXPECT_EQ(RallyOrders(World(), "joiner").Cancel(rallyId)->Outcome, RallyOperationOutcome::NotRallyLeader);
    EXPECT_EQ(RallyOrders(World(), "leader").Cancel(rallyId)->Outcome, RallyOperationOutcome::Success);
    EXPECT_FALSE(World().Galaxy()->GetRally(String(rallyId)));
}

// Six players share an alliance and the rally has five slots, so that one member is turned away
// for want of room and not for want of membership.
TEST_F(RallyOrdersTest, AnAllianceRallyIsShownToItsMembersAndTakesOnlyTheirFleetsUpToItsSlots) {
    std::vector<std::string> members{"leader", "joiner"};
    // After this loop the indexes of `members` are 0 leader, 1 joiner, 2 m3, 3 m4, 4 m5 and 5 m6.
    // The joining loop further down relies on this order.
    for (const char* id : {"m3", "m4", "m5", "m6"}) {
        World().AddPlayer(id, "Dominion", id, "");
        members.push_back(id);
    }
    // The alliance is set before the rally is created. The outsider is left out on purpose and
    // serves as the player who is refused and shown nothing.
    for (const auto& id : members) World().FindPlayer(id)->Alliance = "ally";
    const auto leaderFleet = Station("leader", m_nodes.at(0));
    const auto created = RallyOrders(World(), "leader").Create(leaderFleet, m_nodes.back(), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const std::string rallyId = created->RallyId.ToString().Str();

    // A member who has not joined sees the rally on the view of their own, from the moment they look, and the ships
    // of its fleets when they ask; others do not.
    EXPECT_FALSE(RallyOrders::Snapshot(World(), "joiner", "/brask/player/joiner").empty());
    EXPECT_TRUE(RallyOrders::Snapshot(World(), "outsider", "/brask/player/outsider").empty());
    // The view asked for belongs to another player than the one who asks. The snapshot is empty
    // although the joiner is allowed to see the rally on a view of its own.
    EXPECT_TRUE(RallyOrders::Snapshot(World(), "joiner", "/brask/player/outsider").empty());
    GetFleetUnitStacksParamData asked;
    asked.FleetIds = {RuntimeEntityRef(EntityId(leaderFleet))};
    int fighters = 0;
    const auto details = RallyOrders(World(), "joiner").FleetDetails(asked);
    for (const auto& stack : details->FleetStacks) {
        if (stack->Unit == "ship_dominion_starfighter") fighters += stack->TotalActiveCount;
    }
    EXPECT_EQ(fighters, 2);
    EXPECT_TRUE(RallyOrders(World(), "outsider").FleetDetails(asked)->FleetStacks.empty());

    // This fleet really stands at a node when it tries to join, so the answer is about the
    // outsider's alliance and not about a fleet that is unfit.
    EXPECT_EQ(RallyOrders(World(), "outsider").Join(rallyId, Station("outsider", m_nodes.back()))->Outcome,
              RallyOperationOutcome::NotInAlliance);
    // A new fleet joins as one already out does.
    FleetCreateParamsData params;
    params.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer("m5")->Commanders.at(0)->Id));
    params.Units.Set("ship_dominion_starfighter", 2);
    EXPECT_EQ(RallyOrders(World(), "m5").JoinWithNewFleet(rallyId, params)->Outcome, RallyOperationOutcome::Success);
    // Indexes 1 to 3 are the joiner, m3 and m4. With the leader's fleet and the new fleet of m5
    // already in, these three fill the slots: 1 + 1 + 3 = 5. That leaves m6 as the sixth, whom the
    // next order turns away.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(RallyOrders(World(), members[i]).Join(rallyId, Station(members[i], m_nodes.back()))->Outcome,
                  RallyOperationOutcome::Success)
            << members[i];
    }
    EXPECT_EQ(RallyOrders(World(), "m6").Join(rallyId, Station("m6", m_nodes.back()))->Outcome,
              RallyOperationOutcome::GeneralError)
        << "five slots, all taken";
    EXPECT_EQ(World().Galaxy()->GetRally(String(rallyId))->FleetIds.size(), 5u);
}

// A member's fleet that joins an alliance's rally from elsewhere counts as on its way, second by second, until it
// stands at the gathering node, whether it was out already or was made at its owner's home to join.
TEST_F(RallyOrdersTest, AMembersFleetCountsAsOnItsWayUntilItStandsAtTheGatheringNode) {
    // The second pass uses other players than the first, because the commanders of the first pair
    // are already out with their fleets. Players that do not exist yet are added inside the loop.
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "a new fleet" : "a fleet that was out");
        const std::string leader = made ? "leader" : "m1", joiner = made ? "joiner" : "m2";
        for (const auto& id : {leader, joiner}) {
            if (!World().FindPlayer(id)) World().AddPlayer(id, "Dominion", id, "");
            World().FindPlayer(id)->Alliance = "ally";
        }
        const auto created =
            RallyOrders(World(), leader).Create(Station(leader, m_nodes.at(0)), m_nodes.back(), RallyType::Alliance);
        ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
        const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
        ASSERT_TRUE(rally);
        // If the joiner lived at the gathering node, a new fleet would be there at once and the
        // loop below would have nothing to observe.
        ASSERT_NE(rally->GatheringNode, World().FindPlayer(joiner)->HomeSpaceNode) << "the joiner comes from elsewhere";
        if (made) {
            FleetCreateParamsData params;
            params.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer(joiner)->Commanders.at(0)->Id));
            params.Units.Set("ship_dominion_starfighter", 2);
            ASSERT_EQ(RallyOrders(World(), joiner).JoinWithNewFleet(rally->Id.Str(), params)->Outcome,
                      RallyOperationOutcome::Success);
        } else {
            ASSERT_EQ(RallyOrders(World(), joiner).Join(rally->Id.Str(), Station(joiner, m_nodes.back()))->Outcome,
                      RallyOperationOutcome::Success);
        }
        // A fleet that joins is appended, so the last entry is the one that has just come in.
        const auto joined = rally->Fleets.back();
        // Builds the rally's summary as it goes over the wire and reads it back, giving the
        // arrived count first and the count on its way second. The numbers are copied out before
        // the builder, which owns the buffer, goes out of scope.
        const auto counts = [&] {
            flatbuffers::FlatBufferBuilder fbb;
            fbb.Finish(AllianceFBBuilder::BuildRally(fbb, *rally));
            const auto* record = flatbuffers::GetRoot<Generated::FlatBufferData::RallySummary>(fbb.GetBufferPointer());
            return std::pair(record->arrived_fleets_info()->fleet_count(),
                             record->enroute_fleets_info()->fleet_count());
        };
        // Goes on while the fleet still travels or stands anywhere but the gathering node. During
        // all that time the leader's fleet is the one that has arrived and the joiner's the one on
        // its way, so the counts stay at (1, 1).
        int seconds = 0;
        for (; seconds < 900 && (joined->TravelInfo || joined->StationedLocation() != rally->GatheringNode);
             ++seconds) {
            EXPECT_EQ(counts(), std::pair(1, 1)) << "after " << seconds << " s";
            World().AdvanceClock(std::chrono::seconds(1));
            m_game->Step();
        }
        // Guards against an empty proof: had the fleet been there from the start, the loop would
        // have checked nothing. Running into the limit of 900 is caught by the next check, since
        // the counts would then still be (1, 1).
        EXPECT_GT(seconds, 1) << "the fleet took a while to come";
        EXPECT_EQ(counts(), std::pair(2, 0));
    }
}

// One fleet alone makes up this rally, so the rally's arrival time can be compared directly with
// that fleet's own.
TEST_F(RallyOrdersTest, ALaunchedRallyArrivesFreesItsFleetsAndIsDoneWhenNoneFights) {
    const auto fleetId = Station("leader", m_nodes.at(0));
    const auto created = RallyOrders(World(), "leader").Create(fleetId, m_nodes.back(), RallyType::Alliance);
    const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
    ASSERT_TRUE(rally);
    ASSERT_EQ(RallyOrders(World(), "leader").Launch(rally->Id.Str())->Outcome, RallyOperationOutcome::Success);
    const auto fleet = World().Galaxy()->GetFleet(String(fleetId));
    // Reads the arrival time from the summary that is sent to clients. The field may be absent,
    // and zero then stands for no arrival time.
    const auto arrivalSent = [&] {
        flatbuffers::FlatBufferBuilder fbb;
        fbb.Finish(AllianceFBBuilder::BuildRally(fbb, *rally));
        const auto* record = flatbuffers::GetRoot<Generated::FlatBufferData::RallySummary>(fbb.GetBufferPointer());
        return record->destination_arrival_time() ? record->destination_arrival_time()->milli_time() : 0;
    };
    // Zero means that no journey has been seen yet. The value is taken once, on the first step
    // that shows travel information, because that information may be gone after the fleet has
    // landed.
    int64_t travelEnds = 0;
    // The phase is tested at the top of each round, so the flag on the fleet is checked only while
    // the rally is still launched. It is after the arrival that the flag is expected to be
    // cleared.
    for (int i = 0; i < 900 && rally->CurrentPhase == RallyPhase::Launched; ++i) {
        EXPECT_TRUE(fleet->IsRallyFleet);
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
        if (fleet->TravelInfo && travelEnds == 0) {
            travelEnds = fleet->TravelInfo->GetArrivalTime();
            EXPECT_EQ(arrivalSent(), travelEnds) << "the rally arrives with its fleet";
        }
    }
    // Times are in milliseconds, so the bound is 900,000 ms. The loop lets at most 900 simulated
    // seconds pass, and the arrival must lie later than that far back from now.
    EXPECT_GT(travelEnds, World().CurrentTime() - 900 * 1000);
    EXPECT_EQ(arrivalSent(), travelEnds) << "kept once the fleet got there";
    EXPECT_EQ(fleet->StationedLocation()->Id.Str(), m_nodes.back());
    // The destination is the leader's own home, so there is no fight: arrived, and then done.
    for (int i = 0; i < 5 && World().Galaxy()->GetRally(rally->Id); ++i) m_game->Step();
    // The local reference keeps the rally object alive after the world has dropped it, so its last
    // phase can still be read here even though looking it up by id finds nothing.
    EXPECT_EQ(rally->CurrentPhase, RallyPhase::Arrived);
    EXPECT_FALSE(fleet->IsRallyFleet) << "the fleet may join another rally";
    EXPECT_FALSE(World().Galaxy()->GetRally(rally->Id));
}

/// How a rally comes to its end.
struct RallyEnding {
    const char* Name;
    bool Launched;
    /// Once launched, it goes on until it has arrived; otherwise its leader calls it off.
    bool Arrives;
};

// Adds the way a rally ends as a parameter to the fixture, so that one body checks the same
// promise about the fleets for each ending.
class RallyEndsTest : public RallyOrdersTest, public testing::WithParamInterface<RallyEnding> {};

// However a rally ends, each of its fleets is its owner's own again, free to join another rally: called off while it
// gathers or once it has set out, or arrived; a fleet still on its way when the rally leaves is freed as it leaves.
TEST_P(RallyEndsTest, EachFleetOfAnEndedRallyIsFreeToJoinAnother) {
    const auto& ending = GetParam();
    // This second rally exists before the one under test and outlives it. It is the place where
    // the fleets try to get in, first in vain and then with success.
    const auto other = RallyOrders(World(), "outsider")
                           .Create(Station("outsider", m_nodes.at(0)), m_nodes.back(), RallyType::Alliance);
    ASSERT_EQ(other->Outcome, RallyOperationOutcome::Success);
    const auto leaderFleet = Station("leader", m_nodes.at(0));
    const auto created = RallyOrders(World(), "leader").Create(leaderFleet, m_nodes.back(), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const std::string rallyId = created->RallyId.ToString().Str();
    const auto joinerFleet = Station("joiner", m_nodes.back());
    ASSERT_EQ(RallyOrders(World(), "joiner").Join(rallyId, joinerFleet)->Outcome, RallyOperationOutcome::Success);
    // Pairs each fleet with its owner, since joining with someone else's fleet would throw instead
    // of giving an outcome.
    const std::pair<const char*, std::string> fleets[] = {{"leader", leaderFleet}, {"joiner", joinerFleet}};
    for (const auto& [playerId, fleetId] : fleets) {
        EXPECT_EQ(RallyOrders(World(), playerId).Join(other->RallyId.ToString().Str(), fleetId)->Outcome,
                  RallyOperationOutcome::InvalidFleet)
            << "a fleet is in one rally at a time";
    }

    // No time passes between the joiner's joining and this launch, so the joiner's fleet is still
    // on its way and gets left behind, while the leader's fleet sets out. When the rally was
    // launched, the two fleets are thus freed by different routes.
    if (ending.Launched) {
        ASSERT_EQ(RallyOrders(World(), "leader").Launch(rallyId)->Outcome, RallyOperationOutcome::Success);
    }
    if (ending.Arrives) {
        // Waits until the rally is gone from the world, not just until its phase changes. The
        // assertion after the branches covers a run into the limit as well.
        for (int i = 0; i < 900 && World().Galaxy()->GetRally(String(rallyId)); ++i) {
            World().AdvanceClock(std::chrono::seconds(1));
            m_game->Step();
        }
    } else {
        ASSERT_EQ(RallyOrders(World(), "leader").Cancel(rallyId)->Outcome, RallyOperationOutcome::Success);
    }
    ASSERT_FALSE(World().Galaxy()->GetRally(String(rallyId)));

    for (const auto& [playerId, fleetId] : fleets) {
        SCOPED_TRACE(playerId);
        const auto fleet = World().Galaxy()->GetFleet(String(fleetId));
        ASSERT_TRUE(fleet);
        EXPECT_FALSE(fleet->IsRallyFleet);
        EXPECT_TRUE(fleet->RallyId.IsNullOrEmpty()) << "its summary names no rally";
        // The cleared flag and id are what a client can see, but this order is the real proof: the
        // very same call answered InvalidFleet while the first rally held the fleet.
        EXPECT_EQ(RallyOrders(World(), playerId).Join(other->RallyId.ToString().Str(), fleetId)->Outcome,
                  RallyOperationOutcome::Success);
    }
}

// The combination of arriving without being launched is left out, since nothing in the body would
// then order the rally to set out. The empty prefix is allowed, and the last argument makes each
// case's Name the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(, RallyEndsTest,
                         testing::Values(RallyEnding{"CalledOffWhileItGathers", false, false},
                                         RallyEnding{"CalledOffOnceLaunched", true, false},
                                         RallyEnding{"Arrived", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A rally leaves without the fleets that are still on their way to it. Such a fleet goes on, its owner's own again,
// and once it reaches the gathering node its owner hears by mail that it came too late; a late fleet that its owner
// sends elsewhere arrives nowhere late.
TEST_F(RallyOrdersTest, ARallyLeavesTheFleetsOnTheirWayBehindAndTellsThemOnceTheyArrive) {
    // A third player is needed because two fleets must be late in different ways: one carries on
    // to the gathering node, the other is sent elsewhere.
    World().AddPlayer("straggler", "Dominion", "Straggler", "");
    const auto created =
        RallyOrders(World(), "leader").Create(Station("leader", m_nodes.at(0)), m_nodes.back(), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
    // Returns the fleet object and not its id. The cases below keep watching both fleets after the
    // rally has removed them from its lists, when they can no longer be found through it.
    const auto joinWithNewFleet = [&](const char* playerId) {
        FleetCreateParamsData params;
        params.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer(playerId)->Commanders.at(0)->Id));
        params.Units.Set("ship_dominion_starfighter", 2);
        EXPECT_EQ(RallyOrders(World(), playerId).JoinWithNewFleet(rally->Id.Str(), params)->Outcome,
                  RallyOperationOutcome::Success);
        return rally->Fleets.back();
    };
    const auto late = joinWithNewFleet("joiner");
    const auto redirected = joinWithNewFleet("straggler");
    ASSERT_FALSE(late->MoveOrders.empty()) << "on its way to the gathering node";

    // Both new fleets were made a moment ago and the clock has not moved since, so at the launch
    // only the leader's fleet stands at the gathering node. The count drops from three to one.
    ASSERT_EQ(RallyOrders(World(), "leader").Launch(rally->Id.Str())->Outcome, RallyOperationOutcome::Success);
    EXPECT_EQ(rally->FleetIds.size(), 1u) << "only the leader's fleet was there";
    EXPECT_FALSE(late->IsRallyFleet);
    EXPECT_FALSE(Contains(rally->FleetIds, late->Id));
    // Leaving the rally must not take away the fleet's orders. The check is fatal because the next
    // line reads the last order.
    ASSERT_FALSE(late->MoveOrders.empty());
    EXPECT_EQ(late->MoveOrders.back()->Destination()->Id.Str(), m_nodes.at(0)) << "it goes on to the gathering node";
    // The straggler's owner changes the destination after the rally has left. From here on, an
    // arrival of this fleet has nothing to do with the gathering node.
    ASSERT_EQ(FleetOrders(World(), "straggler").Redirect(redirected->Id.Str(), m_nodes.back())->Outcome,
              FleetOperationsResultStatus::Success);

    // The mail itself is the signal to stop, so the checks below run on the first step after which
    // it exists. The fleet must be standing at the gathering node at that point.
    for (int i = 0; i < 900 && m_game->Mail().Of("joiner").empty(); ++i) {
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    EXPECT_EQ(late->StationedLocation()->Id.Str(), m_nodes.at(0));
    const auto mails = m_game->Mail().Of("joiner");
    // Fatal, because the checks that follow read the first mail.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].Type, RallyOrders::RallyLateArrivalMailType);
    const Json& news = mails[0].Content.at("RallyMail");
    EXPECT_EQ(news.at("player_name"), "leader");
    EXPECT_EQ(news.at("gathering_node_id"), m_nodes.at(0));
    EXPECT_EQ(news.at("destination_space_node_id"), m_nodes.back());
    EXPECT_FALSE(news.at("gathering_sector_template").get<std::string>().empty());
    EXPECT_FALSE(mails[0].Content.contains("RallyEndedMail")) << "the rally goes on";

    // The absence of a mail means something only once the redirected fleet has finished its
    // journey. The five further steps leave time for a mail that is sent a little after the
    // landing.
    for (int i = 0; i < 900 && redirected->Activity != FleetActivity::Idle; ++i) {
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    for (int i = 0; i < 5; ++i) m_game->Step();
    EXPECT_TRUE(m_game->Mail().Of("straggler").empty()) << "sent elsewhere, it came to no rally late";
    EXPECT_TRUE(m_game->Mail().Of("leader").empty());
}

// A fleet that its owner calls home while its rally gathers leaves the rally as it lands: the rally no longer counts
// it.
TEST_F(RallyOrdersTest, AFleetCalledHomeFromAGatheringRallyLeavesItAsItLands) {
    const auto leaderFleet = Station("leader", m_nodes.at(0));
    const auto created = RallyOrders(World(), "leader").Create(leaderFleet, m_nodes.back(), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
    const auto joinerFleet = Station("joiner", m_nodes.back());
    ASSERT_EQ(RallyOrders(World(), "joiner").Join(rally->Id.Str(), joinerFleet)->Outcome,
              RallyOperationOutcome::Success);
    // Lets one second pass so that the recall meets the fleet after its trip to the gathering node
    // has begun, and not in the same instant in which it joined.
    World().AdvanceClock(std::chrono::seconds(1));
    m_game->Step();
    FleetOrders(World(), "joiner").Recall(joinerFleet);
    // A fleet that lands at home is dissolved, so a lookup that finds nothing is the sign that it
    // is back.
    for (int i = 0; i < 900 && World().Galaxy()->GetFleet(String(joinerFleet)); ++i) {
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    ASSERT_FALSE(World().Galaxy()->GetFleet(String(joinerFleet))) << "it landed at home";
    // One more step gives the rally a turn after the landing in which to drop the fleet. The ids
    // and the fleet objects are two separate lists, and both must shrink to the leader's entry.
    m_game->Step();
    EXPECT_EQ(rally->FleetIds, std::vector<String>{String(leaderFleet)});
    EXPECT_EQ(rally->Fleets.size(), 1u);
}

// The same fleet is used for each attempt, so a refusal that tied it to a rally would disturb the
// next one. The refusals are, in order, an unknown node, the node where the fleet already stands,
// a faction rally without a beacon, and a fleet that belongs to another player.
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

// A rally that is no longer gathering takes no fleet, new or stationed; a new fleet's rally needs a node other than
// home to strike. Each refusal is the outcome the client shows, and makes no fleet and changes no rally; a rally, a
// fleet or a player that does not exist is refused in words.
TEST_F(RallyOrdersTest, ARallyOrderTheRulesForbidAnswersItsOutcomeAndMakesNoFleet) {
    const auto leaderFleet = Station("leader", m_nodes.at(0));
    const auto created = RallyOrders(World(), "leader").Create(leaderFleet, m_nodes.back(), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const std::string launched = created->RallyId.ToString().Str();
    ASSERT_EQ(RallyOrders(World(), "leader").Launch(launched)->Outcome, RallyOperationOutcome::Success);
    const auto joinerFleet = Station("joiner", m_nodes.back());
    // The commander named here already leads the joiner's stationed fleet. The expected answers
    // still speak of the phase or the destination, so these new-fleet orders are not turned down
    // on the commander's account first.
    FleetCreateParamsData params;
    params.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer("joiner")->Commanders.at(0)->Id));
    params.Units.Set("ship_dominion_starfighter", 2);
    const std::string home = World().FindPlayer("joiner")->HomeSpaceNode->Id.Str();

    const auto by = [&](const char* player) { return RallyOrders(World(), player); };
    // Each order is kept as a callable so that the loop can check the world around it. The answer
    // is either the name of an outcome or the text of a refusal, and both are compared as plain
    // text in one column.
    const struct {
        const char* Name;
        std::function<RallyOperationOutcome()> Order;
        std::string Answer;
    } cases[] = {
        {"join a launched rally", [&] { return by("joiner").Join(launched, joinerFleet)->Outcome; }, "InvalidPhase"},
        {"join a launched rally with a new fleet",
         [&] { return by("joiner").JoinWithNewFleet(launched, params)->Outcome; }, "InvalidPhase"},
        {"open a rally at home with a new fleet",
         [&] { return by("joiner").CreateWithNewFleet(home, RallyType::Alliance, params)->Outcome; },
         "InvalidDestination"},
        {"open a rally at no node with a new fleet",
         [&] { return by("joiner").CreateWithNewFleet("no_such_node", RallyType::Alliance, params)->Outcome; },
         "InvalidDestination"},
        {"join no rally", [&] { return by("joiner").Join("no_such_rally", joinerFleet)->Outcome; },
         "There is no rally \"no_such_rally\""},
        {"join with no fleet", [&] { return by("joiner").Join(launched, "no_such_fleet")->Outcome; },
         "There is no fleet \"no_such_fleet\""},
        {"an order of nobody", [&] { return by("ghost").Join(launched, joinerFleet)->Outcome; },
         "The player has no place in the galaxy"},
    };
    const auto rally = World().Galaxy()->GetRally(String(launched));
    // Counted after the joiner's fleet was made, so those two ships are already gone from the
    // number. It must stay the same from here on, as a refused order takes no ships.
    const int64_t held = World().FindPlayer("joiner")->Inventory->GetItemStack("ship_dominion_starfighter")->Count;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        std::string answer;
        // An outcome and a refusal both end up in `answer`. Any other type of exception is not
        // caught and fails the test. The unknown fleet is tried on a launched rally and is still
        // reported as missing, so that is noticed ahead of the phase.
        try {
            answer = EnumName(each.Order()).Str();
        } catch (const RefusedOrder& refused) {
            answer = refused.what();
        }
        EXPECT_EQ(answer, each.Answer);
        // Checked after each order and not just once at the end, so that SCOPED_TRACE names the
        // order that changed something.
        EXPECT_EQ(rally->FleetIds, std::vector<String>{String(leaderFleet)});
        EXPECT_EQ(World().Galaxy()->RallyList.size(), 1u);
        EXPECT_EQ(World().FindPlayer("joiner")->Inventory->GetItemStack("ship_dominion_starfighter")->Count, held);
        EXPECT_FALSE(World().Galaxy()->GetFleet(String(joinerFleet))->IsRallyFleet);
    }
}

// A fleet that mines, as the client offers it to open a rally, opens one where it mines: it stops and gathers there,
// its load aboard and its return trip kept for after the strike. A fleet under way opens none.
TEST_F(RallyOrdersTest, AMiningFleetOpensARallyWhereItMinesAndAFleetUnderWayNone) {
    Ref<FTUESpaceNodeContent> asteroid;
    // The test on `asteroid` keeps the first node that can be mined and passes over later ones.
    for (const auto& node : World().FindPlayer("leader")->HomeSpaceNode->Sector()->SpaceNodes) {
        if (!asteroid && node->MiningActivity) asteroid = node;
    }
    ASSERT_TRUE(asteroid);
    FleetCreateParamsData params;
    params.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer("leader")->Commanders.at(0)->Id));
    params.Units.Set("ship_dominion_miner", 2);
    // The fleet is told to come home by itself. This is what makes the later checks telling: a
    // rally must hold the fleet in place although it has this order.
    params.AutoReturn = true;
    const auto fleetId = FleetOrders(World(), "leader").Launch(asteroid->Id.Str(), params)->FleetId.ToString();
    const auto fleet = World().Galaxy()->GetFleet(fleetId);
    // One second and one step put the fleet under way, which the assertion confirms before the
    // refusal is tried.
    World().AdvanceClock(std::chrono::seconds(1));
    m_game->Step();
    ASSERT_EQ(fleet->Activity, FleetActivity::Moving);
    EXPECT_EQ(RallyOrders(World(), "leader").Create(fleetId.Str(), m_nodes.at(0), RallyType::Alliance)->Outcome,
              RallyOperationOutcome::InvalidFleet)
        << "under way";
    for (int i = 0; i < 900 && fleet->Activity != FleetActivity::Mining; ++i) {
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    ASSERT_EQ(fleet->Activity, FleetActivity::Mining);
    // Five seconds of mining pass before the rally is opened, so the fleet is interrupted in the
    // middle of its work.
    World().AdvanceClock(std::chrono::seconds(5));
    m_game->Step();

    const auto created = RallyOrders(World(), "leader").Create(fleetId.Str(), m_nodes.at(0), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
    EXPECT_EQ(rally->GatheringNode, asteroid);
    EXPECT_EQ(fleet->Activity, FleetActivity::Idle) << "it stopped mining";
    EXPECT_FALSE(fleet->IsRecalled) << "and waits for the rally";
    EXPECT_TRUE(fleet->MoveOrders.empty());
    // Stopping could also be followed by a trip home a moment later. Five more seconds show that
    // the fleet stays at the asteroid and in the rally.
    for (int i = 0; i < 5; ++i) {
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    EXPECT_EQ(fleet->StationedLocation(), asteroid);
    EXPECT_EQ(rally->FleetIds, std::vector<String>{fleetId});
}

// Follows a faction rally from its price through joining, its views and its wire record to its
// timed departure, a restart and its cancellation. The steps build on one another, so the beacon
// count and the order of the fleets carry through the whole body.
TEST_F(RallyOrdersTest, AFactionRallyCostsOneBeaconAndTakesAnyPlayerOfTheFactionButNoOther) {
    const auto leader = World().FindPlayer("leader");
    // The leader is in an alliance and the joiner is not. The joiner's success below thus shows
    // that for this type the faction decides and the alliance does not.
    leader->Alliance = "alliance-of-the-leader";
    // Two beacons are given so that the price can be read exactly: 2 - 1 leaves 1. With a single
    // one, a rally that used up the whole stack would look the same.
    leader->Inventory->AddItem(FactionRallyItem, 2);
    const auto leaderFleet = Station("leader", m_nodes.at(0));
    // Read before the order is given, so it is a lower bound. The clock may have moved on by the
    // time the rally sets its departure, which is why the comparison is not an equality.
    const int64_t opened = World().CurrentTime();
    const auto created = RallyOrders(World(), "leader").Create(leaderFleet, m_nodes.back(), RallyType::Faction);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    EXPECT_EQ(Beacons("leader"), 1);
    const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
    ASSERT_TRUE(rally);
    EXPECT_EQ(rally->Type, RallyType::Faction);
    EXPECT_EQ(rally->Faction, String("Dominion"));
    EXPECT_GE(rally->DepartureTime, opened + FTUERally::DEPARTURE_DELAY_MS);

    // A player of the faction in no alliance joins; the other faction is refused and nothing changes.
    const auto joinerFleet = Station("joiner", m_nodes.back());
    EXPECT_EQ(RallyOrders(World(), "joiner").Join(rally->Id.Str(), joinerFleet)->Outcome,
              RallyOperationOutcome::Success);
    std::string insurgentNode;
    const auto insurgentHome = World().FindPlayer("insurgent")->HomeSpaceNode;
    for (const auto& node : insurgentHome->Sector()->SpaceNodes) {
        if (node != insurgentHome && node->IsPlanet) insurgentNode = node->Id.Str();
    }
    // Launch is enough here, since the fleet need not arrive: the faction is answered as the
    // reason even while the fleet is still flying.
    const auto insurgentFleet = Launch("insurgent", insurgentNode, "ship_insurgent_starfighter");
    EXPECT_EQ(RallyOrders(World(), "insurgent").Join(rally->Id.Str(), insurgentFleet)->Outcome,
              RallyOperationOutcome::NotInFaction);
    EXPECT_EQ(rally->FleetIds, (std::vector<String>{String(leaderFleet), String(joinerFleet)}));
    EXPECT_FALSE(World().Galaxy()->GetFleet(String(insurgentFleet))->IsRallyFleet);

    // The faction's view lists it for its players only.
    const auto listed = [&](const char* player, const char* faction) {
        const auto stream = RallyOrders::FactionSnapshot(World(), player, std::string("/brask/faction/") + faction);
        return stream && std::string(stream->begin(), stream->end()).find(rally->Id.Str()) != std::string::npos;
    };
    EXPECT_TRUE(listed("joiner", "Dominion"));
    // Two different reasons lead to false: first the player asks for the view of a faction that is
    // not their own, then for their own, in which the rally does not appear.
    EXPECT_FALSE(listed("insurgent", "Dominion"));
    EXPECT_FALSE(listed("insurgent", "Insurgency"));
    // A player of the faction who is not in it sees the ships of its fleets too, so that its ship count follows the
    // strength that its totals give.
    World().AddPlayer("onlooker", "Dominion", "Onlooker", "");
    const auto onlookers = RallyOrders::FactionSnapshot(World(), "onlooker", "/brask/faction/Dominion");
    ASSERT_TRUE(onlookers);
    MessageTypes type{};
    const auto message = MessageParser::ParseMessage(*onlookers, type);
    for (const auto& fleet : rally->FleetIds) {
        const auto found = message->EntityUpdates.Find(std::string_view(fleet.Str()));
        ASSERT_TRUE(found) << fleet.Str();
        // The generic lambda makes As a dependent name, hence the `template` keyword. The data is
        // a mixture of types, and one entry of the wanted kind is enough.
        EXPECT_TRUE(std::ranges::any_of((*found)->UpdatedData, [](const auto& data) {
            return data.template As<FleetUnitStacksData>() != nullptr;
        })) << fleet.Str();
    }
    // And each fleet's commander, whose level gives the fleet capacity that the rally counts.
    for (const auto& fleet : rally->Fleets) {
        const auto found = message->EntityUpdates.Find(std::string_view(fleet->CommanderId.Str()));
        ASSERT_TRUE(found) << fleet->CommanderId.Str();
        const auto summary = std::ranges::find_if((*found)->UpdatedData, [](const auto& data) {
            return data.template As<CommanderSummaryData>() != nullptr;
        });
        // Fatal, because the next line dereferences the iterator. That line then checks that the
        // commander shown belongs to the owner of the fleet.
        ASSERT_NE(summary, (*found)->UpdatedData.end());
        EXPECT_EQ(summary->template As<CommanderSummaryData>()->Owner.EntityId(), EntityId(fleet->OwnerId));
    }

    // What the client reads of it: its type, its departure and who brought what.
    flatbuffers::FlatBufferBuilder fbb;
    fbb.Finish(AllianceFBBuilder::BuildRally(fbb, *rally));
    const auto* record = flatbuffers::GetRoot<Generated::FlatBufferData::RallySummary>(fbb.GetBufferPointer());
    EXPECT_EQ(record->rally_type(), Generated::FlatBufferData::RallyTypeFB::Faction);
    EXPECT_EQ(record->automatic_departure_time()->milli_time(), rally->DepartureTime);
    // The sum is checked first and the split after it, so a fleet that is missing altogether can
    // be told from one that is counted on the wrong side.
    EXPECT_EQ(record->arrived_fleets_info()->fleet_count() + record->enroute_fleets_info()->fleet_count(), 2);
    // The leader's fleet is there; the joiner's, just sent, is on its way.
    EXPECT_EQ(record->arrived_fleets_info()->player_count(), 1);
    EXPECT_EQ(record->enroute_fleets_info()->player_count(), 1);
    ASSERT_EQ(record->top_players()->size(), 2u);
    // The first entry has one fleet and strength that has already arrived. Only the leader's fleet
    // stands at the gathering node, so this entry is the leader's.
    EXPECT_EQ(record->top_players()->Get(0)->fleets()->size(), 1u);
    EXPECT_GT(record->top_players()->Get(0)->arrived_fleet_strength(), 0);

    // It leaves by itself at its scheduled time, and comes back as it was after a restart.
    World().AdvanceClock(std::chrono::milliseconds(FTUERally::DEPARTURE_DELAY_MS));
    m_game->Step();
    EXPECT_EQ(rally->CurrentPhase, RallyPhase::Launched);
    EXPECT_GT(rally->ActualDepartureTime, 0);
    // Once its fleets are there it has arrived, and they are free for another rally.
    for (int i = 0; i < 900 && rally->CurrentPhase != RallyPhase::Arrived; ++i) {
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    EXPECT_EQ(rally->CurrentPhase, RallyPhase::Arrived);
    for (const auto& fleet : rally->Fleets) {
        EXPECT_FALSE(fleet->IsRallyFleet);
        EXPECT_TRUE(fleet->RallyId.IsNullOrEmpty());
    }
    // Copied out now, because the rally object belongs to the world that is about to be replaced.
    const int64_t departure = rally->DepartureTime;
    World().Save();
    // The optional destroys the old game before it builds the new one, so two games never work on
    // the same folder at once. References taken earlier do not belong to the new world, so the
    // rally is looked up again by its id.
    m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
    const auto restored = World().Galaxy()->GetRally(created->RallyId.ToString());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->Type, RallyType::Faction);
    EXPECT_EQ(restored->DepartureTime, departure);
    EXPECT_EQ(restored->CurrentPhase, RallyPhase::Arrived);

    // Calling it off gives nothing back.
    EXPECT_EQ(RallyOrders(World(), "leader").Cancel(created->RallyId.ToString().Str())->Outcome,
              RallyOperationOutcome::Success);
    // The same number as right after the opening, and read from the restored world, so the spent
    // beacon stayed spent across the restart as well.
    EXPECT_EQ(Beacons("leader"), 1);
}

TEST_F(RallyOrdersTest, WithoutABeaconNoFactionRallyOpensAndAnAllianceRallyTakesOnlyItsMembers) {
    const auto leaderFleet = Station("leader", m_nodes.at(0));
    EXPECT_EQ(RallyOrders(World(), "leader").Create(leaderFleet, m_nodes.back(), RallyType::Faction)->Outcome,
              RallyOperationOutcome::FactionRallyConsumableError);
    EXPECT_TRUE(World().Galaxy()->RallyList.empty());
    // The failed order must leave the fleet free. The next order depends on this, as it opens an
    // alliance rally with the same fleet.
    EXPECT_FALSE(World().Galaxy()->GetFleet(String(leaderFleet))->IsRallyFleet);

    World().FindPlayer("leader")->Alliance = "alliance-of-the-leader";
    const auto created = RallyOrders(World(), "leader").Create(leaderFleet, m_nodes.back(), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    EXPECT_EQ(Beacons("leader"), 0);
    const auto joinerFleet = Station("joiner", m_nodes.back());
    EXPECT_EQ(RallyOrders(World(), "joiner").Join(created->RallyId.ToString().Str(), joinerFleet)->Outcome,
              RallyOperationOutcome::NotInAlliance);
    // The joiner enters the alliance after the rally has been opened, and the order that was just
    // refused now succeeds. Membership is judged when a fleet joins and is not fixed when the
    // rally is created.
    World().FindPlayer("joiner")->Alliance = "alliance-of-the-leader";
    EXPECT_EQ(RallyOrders(World(), "joiner").Join(created->RallyId.ToString().Str(), joinerFleet)->Outcome,
              RallyOperationOutcome::Success);
}

TEST_F(RallyOrdersTest, ANewFleetOpensARallyAtHomeOrSetsOutFromHomeToJoinOne) {
    // Gives a fresh set of parameters for each order, with the player's own first commander. Units
    // must be of the player's faction, so the caller passes the type.
    const auto params = [&](const std::string& playerId, const char* unit) {
        FleetCreateParamsData made;
        made.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer(playerId)->Commanders.at(0)->Id));
        made.Units.Set(unit, 2);
        return made;
    };
    // The stack is read without a check for null, so this may only be asked about a unit that the
    // player still holds some of.
    const auto fighters = [&](const std::string& playerId, const char* unit) {
        return World().FindPlayer(playerId)->Inventory->GetItemStack(unit)->Count;
    };
    const int64_t held = fighters("leader", "ship_dominion_starfighter");
    EXPECT_EQ(RallyOrders(World(), "leader")
                  .CreateWithNewFleet(m_nodes.at(0), RallyType::Faction, params("leader", "ship_dominion_starfighter"))
                  ->Outcome,
              RallyOperationOutcome::FactionRallyConsumableError);
    // The order fails for want of a beacon. The unchanged stock shows that the ships were not
    // taken out first and then lost.
    EXPECT_EQ(fighters("leader", "ship_dominion_starfighter"), held) << "a refused rally makes no fleet";

    const auto created =
        RallyOrders(World(), "leader")
            .CreateWithNewFleet(m_nodes.at(0), RallyType::Alliance, params("leader", "ship_dominion_starfighter"));
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
    ASSERT_TRUE(rally);
    // A new fleet has no node of its own yet, so the rally gathers at its owner's home. The
    // leader's fleet is in the rally from the start and bears its id.
    EXPECT_EQ(rally->GatheringNode, World().FindPlayer("leader")->HomeSpaceNode);
    ASSERT_EQ(rally->Fleets.size(), 1u);
    EXPECT_EQ(rally->Fleets.front()->RallyId, rally->Id);

    EXPECT_EQ(RallyOrders(World(), "joiner")
                  .JoinWithNewFleet(rally->Id.Str(), params("joiner", "ship_dominion_starfighter"))
                  ->Outcome,
              RallyOperationOutcome::Success);
    EXPECT_EQ(rally->Fleets.size(), 2u);
    const int64_t insurgentHeld = fighters("insurgent", "ship_insurgent_starfighter");
    // The leader is in no alliance here, yet a player of the other faction is still turned away
    // from an alliance rally, and the reason given is the faction.
    EXPECT_EQ(RallyOrders(World(), "insurgent")
                  .JoinWithNewFleet(rally->Id.Str(), params("insurgent", "ship_insurgent_starfighter"))
                  ->Outcome,
              RallyOperationOutcome::NotInFaction);
    EXPECT_EQ(fighters("insurgent", "ship_insurgent_starfighter"), insurgentHeld);
    EXPECT_EQ(rally->Fleets.size(), 2u);
}

// Every fleet that a rally brings to its destination strikes there: the corsairs that hold it fall to the rally's
// fleets together, whichever of them set out from where, and each player who took part gets the battle's report, which
// counts that player's own fleet's losses.
TEST_F(RallyOrdersTest, EveryFleetOfALaunchedRallyStrikesAtItsDestinationAndEachOwnerGetsTheReport) {
    // This node is both the leader's home and the place where the rally gathers, which is why the
    // settled check below compares against it for both fleets.
    const auto home = World().FindPlayer("leader")->HomeSpaceNode;
    const auto corsairs = CorsairsOfTheLeadersSector();
    ASSERT_TRUE(corsairs && corsairs->HasPriorityTargetFleet()) << "the home sector has a node that the corsairs hold";
    // The alliance must be the same before the rally is opened, so that the second player can join
    // it.
    for (const char* id : {"leader", "joiner"}) World().FindPlayer(id)->Alliance = "ally";
    const auto newFleet = [&](const char* playerId) {
        FleetCreateParamsData params;
        params.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer(playerId)->Commanders.at(0)->Id));
        params.Units.Set("ship_dominion_starfighter", 6);
        // The client asks a fleet sent against a priority target to come home after it, as it does a rally's.
        params.AutoReturn = true;
        return params;
    };
    // The leader opens the rally at home with a new fleet; the member's new fleet sets out from its own home to it.
    const auto created =
        RallyOrders(World(), "leader").CreateWithNewFleet(corsairs->Id.Str(), RallyType::Alliance, newFleet("leader"));
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
    ASSERT_EQ(RallyOrders(World(), "joiner").JoinWithNewFleet(rally->Id.Str(), newFleet("joiner"))->Outcome,
              RallyOperationOutcome::Success);
    // The references are taken while both fleets are in the rally's list, the leader's first and
    // the joiner's second. They are needed after the fight, when the losses are read from them.
    const auto leaderFleet = rally->Fleets.at(0), joinerFleet = rally->Fleets.at(1);
    // An idle activity is not enough on its own: a fleet may be between two orders or standing
    // elsewhere. No orders may be left, and the fleet must be at the gathering node.
    const auto settled = [&](const Ref<FTUEFleet>& fleet) {
        return fleet->Activity == FleetActivity::Idle && fleet->MoveOrders.empty() &&
               fleet->StationedLocation() == home;
    };
    // The launch has to wait for both fleets, since a rally leaves behind whatever is still on its
    // way and the joiner would then get no report.
    for (int i = 0; i < 900 && !(settled(leaderFleet) && settled(joinerFleet)); ++i) {
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    ASSERT_TRUE(settled(joinerFleet)) << "the member's fleet got to the gathering node";
    ASSERT_EQ(RallyOrders(World(), "leader").Launch(rally->Id.Str())->Outcome, RallyOperationOutcome::Success);
    EXPECT_EQ(rally->FleetIds.size(), 2u) << "both fleets were there";

    // Read before the battle, so that the final comparison measures only what happened after the
    // launch.
    const int64_t leaderXp = World().FindPlayer("leader")->Commanders.at(0)->Xp;
    for (int i = 0; i < 900 && corsairs->HasPriorityTargetFleet(); ++i) {
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    ASSERT_FALSE(corsairs->HasPriorityTargetFleet()) << "the rally beat the corsairs";
    for (const auto& [playerId, fleet] : {std::pair{"leader", leaderFleet}, std::pair{"joiner", joinerFleet}}) {
        SCOPED_TRACE(playerId);
        const auto mails = m_game->Mail().Of(playerId);
        ASSERT_EQ(mails.size(), 1u) << "a report of the fight";
        EXPECT_EQ(mails[0].Type, BattleReports::ComputerBattleMailType);
        const Json& result = mails[0].Content.at("PVEBattleResultMail");
        EXPECT_TRUE(result.at("won").get<bool>());
        EXPECT_EQ(mails[0].Content.at("SpaceNodeMail").at("id"), corsairs->Id.Str()) << "it struck at the destination";
        // What the player lost is what the player's own fleet lacks now, by the ships' missing hull; the flagship,
        // damaged but not destroyed, is no loss.
        std::map<std::string, int64_t> lacking;
        const String flagship = World().FindPlayer(playerId)->Commanders.at(0)->Flagship->UnitTemplate;
        for (const auto& stack : fleet->Units) {
            if (stack->ShipsLackingHull() > 0 && stack->Type != flagship)
                lacking[stack->Type.Str()] = stack->ShipsLackingHull();
        }
        std::map<std::string, int64_t> reported;
        for (const auto& row : result.at("player_losses")) reported[row.at("item")] = row.at("amount");
        EXPECT_EQ(reported, lacking);
    }
    EXPECT_GT(World().FindPlayer("leader")->Commanders.at(0)->Xp, leaderXp) << "the victory paid the leader too";
}

// "Return home afterwards" holds for a fleet that struck with a rally as for one sent alone: once the fight is over,
// the fleet sent with it sets out for its owner's home and lands there, and the one sent without it stays deployed.
TEST_F(RallyOrdersTest, AfterItsRallysFightOnlyTheFleetSentToReturnHomeGoesHomeAndLands) {
    // Both fleets go through the same fight and differ in a single setting, AutoReturn. The
    // different ends of their journeys can therefore be put down to it.
    const auto home = World().FindPlayer("leader")->HomeSpaceNode;
    const auto corsairs = CorsairsOfTheLeadersSector();
    ASSERT_TRUE(corsairs && corsairs->HasPriorityTargetFleet()) << "the home sector has a node that the corsairs hold";
    for (const char* id : {"leader", "joiner"}) World().FindPlayer(id)->Alliance = "ally";
    const auto newFleet = [&](const char* playerId, bool autoReturn) {
        FleetCreateParamsData params;
        params.CommanderId = RuntimeEntityRef(EntityId(World().FindPlayer(playerId)->Commanders.at(0)->Id));
        params.Units.Set("ship_dominion_starfighter", 6);
        params.AutoReturn = autoReturn;
        return params;
    };
    // The member asks its fleet home afterwards; the leader's stays where it struck.
    const auto created = RallyOrders(World(), "leader")
                             .CreateWithNewFleet(corsairs->Id.Str(), RallyType::Alliance, newFleet("leader", false));
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
    ASSERT_EQ(RallyOrders(World(), "joiner").JoinWithNewFleet(rally->Id.Str(), newFleet("joiner", true))->Outcome,
              RallyOperationOutcome::Success);
    const auto leaderFleet = rally->Fleets.at(0), joinerFleet = rally->Fleets.at(1);
    // Compared with the check in the previous case, this one also demands that no travel
    // information is left, and it takes the node as an argument because it is used for the
    // gathering node and for the destination.
    const auto settledAt = [&](const Ref<FTUEFleet>& fleet, const Ref<FTUESpaceNodeContent>& node) {
        return fleet->Activity == FleetActivity::Idle && fleet->MoveOrders.empty() && !fleet->TravelInfo &&
               fleet->StationedLocation() == node;
    };
    // Asks the condition once more after the loop, so a state reached on the very last of the 1800
    // steps still counts. The condition can therefore run again after it has already been true and
    // must bear that.
    const auto advance = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 1800 && !done(); ++i) {
            World().AdvanceClock(std::chrono::seconds(1));
            m_game->Step();
        }
        return done();
    };
    ASSERT_TRUE(advance([&] { return settledAt(leaderFleet, home) && settledAt(joinerFleet, home); }))
        << "the member's fleet got to the gathering node";
    ASSERT_EQ(RallyOrders(World(), "leader").Launch(rally->Id.Str())->Outcome, RallyOperationOutcome::Success);
    ASSERT_TRUE(advance([&] { return !corsairs->HasPriorityTargetFleet(); })) << "the rally beat the corsairs";

    const auto joiner = World().FindPlayer("joiner");
    // Landing has to show in two places: the galaxy no longer knows the fleet, and the owner's
    // list of active fleets no longer holds it.
    const auto landed = [&] {
        return !World().Galaxy()->GetFleet(joinerFleet->Id) &&
               std::ranges::none_of(joiner->ActiveFleets, [&](const auto& fleet) { return fleet == joinerFleet; });
    };
    Ref<FTUESpaceNodeContent> headedFor;
    // The target has to be noted along the way, since after landing there is no order left to read
    // it from. Each round overwrites the note with the last order of the recalled fleet, and the
    // note stays null if the fleet was never recalled.
    ASSERT_TRUE(advance([&] {
        if (joinerFleet->IsRecalled && !joinerFleet->MoveOrders.empty())
            headedFor = joinerFleet->MoveOrders.back()->Destination();
        return landed();
    })) << "the member's fleet left the destination";
    EXPECT_EQ(headedFor, joiner->HomeSpaceNode) << "it went home, its owner's, not the gathering node";
    EXPECT_TRUE(joiner->Commanders.at(0)->FleetId.IsNullOrEmpty()) << "it landed, and its commander is free again";
    // By the time the joiner's fleet has flown home and landed, the leader's has had as long to
    // leave. That it still stands at the destination is thus no matter of looking too early.
    EXPECT_TRUE(settledAt(leaderFleet, corsairs)) << "the leader's fleet stays deployed where it struck";
    EXPECT_TRUE(std::ranges::any_of(World().FindPlayer("leader")->ActiveFleets,
                                    [&](const auto& fleet) { return fleet == leaderFleet; }));
}

// Against players, each member's report names the rally's leader, and the report of a player whom it struck names
// none.
TEST_F(RallyOrdersTest, AReportOfARallysBattleAgainstPlayersNamesItsLeaderToEachMember) {
    Ref<FTUESpaceNodeContent> held;
    // The loop keeps the last node that the Insurgency holds, and a null result stops the test
    // before anything is sent there.
    for (const auto& [id, entry] : World().HeldNodes()) {
        if (entry.Faction == "Insurgency") held = World().Galaxy()->GetSpaceNode(String(id));
    }
    ASSERT_TRUE(held) << "computer fleets of the Insurgency hold a node";
    // Uses two seconds per step, so the limit is 1800 × 2 = 3600 simulated seconds.
    const auto advance = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 1800 && !done(); ++i) {
            World().AdvanceClock(std::chrono::seconds(2));
            m_game->Step();
        }
        return done();
    };
    // The insurgent player's own fleet is stationed at the node before the rally comes. Without it
    // the battle would be against computer fleets alone, and there would be neither a struck
    // player nor a report of a battle between players.
    const auto defender =
        World().Galaxy()->GetFleet(String(Launch("insurgent", held->Id.Str(), "ship_insurgent_starfighter")));
    ASSERT_TRUE(
        advance([&] { return defender->StationedLocation() == held && defender->Activity == FleetActivity::Idle; }));

    for (const char* id : {"leader", "joiner"}) World().FindPlayer(id)->Alliance = "ally";
    const auto created =
        RallyOrders(World(), "leader").Create(Station("leader", m_nodes.at(0)), held->Id.Str(), RallyType::Alliance);
    ASSERT_EQ(created->Outcome, RallyOperationOutcome::Success);
    const auto rally = World().Galaxy()->GetRally(created->RallyId.ToString());
    ASSERT_EQ(RallyOrders(World(), "joiner").Join(rally->Id.Str(), Station("joiner", m_nodes.back()))->Outcome,
              RallyOperationOutcome::Success);
    // Launching any sooner would leave the joiner's fleet behind, and the joiner would have no
    // battle to be told about.
    ASSERT_TRUE(advance([&] { return FleetsOnTheWayOf(*rally) == 0; }));
    ASSERT_EQ(RallyOrders(World(), "leader").Launch(rally->Id.Str())->Outcome, RallyOperationOutcome::Success);
    ASSERT_TRUE(advance([&] { return !m_game->Mail().Of("joiner").empty(); })) << "the battle was reported";

    // The second value of each pair is the leader that the report must name. For the insurgent it
    // is empty, since that player took no part in the rally.
    for (const auto& [playerId, leader] :
         {std::pair{"leader", "leader"}, std::pair{"joiner", "leader"}, std::pair{"insurgent", ""}}) {
        SCOPED_TRACE(playerId);
        const auto mails = m_game->Mail().Of(playerId);
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].Type, BattleReports::PlayerBattleMailType);
        EXPECT_EQ(mails[0].Content.at("BattleResultMail").at("rally_owner_player_id"), leader);
    }
}

/// The rally orders by their routes, as the client sends them.
class RallyRoutesTest : public DevServerPlayerTest {
protected:
    // Hands the request straight to the routes, with the session's id as the authorization, so no
    // connection is opened. The default body is an empty JSON object, for routes that need nothing
    // from it.
    Response Put(std::string target, std::string body = "{}") {
        return m_server->Routes().Answer(
            {"PUT", std::move(target), {{"Authorization", m_session->Id.Str()}}, std::move(body), {}});
    }
};

TEST_F(RallyRoutesTest, ABoughtBeaconOpensAFactionRallyWithANewFleetAndARefusalSpendsNothing) {
    const auto player = m_game->Live().FindPlayer(m_session->PlayerId.Str());
    std::string target;
    for (const auto& node : player->HomeSpaceNode->Sector()->SpaceNodes) {
        if (node != player->HomeSpaceNode && node->IsPlanet) target = node->Id.Str();
    }
    // The same body serves the refused order and the successful one, so the difference in the
    // answers comes from the beacon bought in between.
    const std::string fleet = Json{{"CommanderId", player->Commanders.at(0)->Id.Str()},
                                   {"AutoReturn", false},
                                   {"Units", {{"ship_dominion_starfighter", 2}}}}
                                  .dump();
    // A rule that forbids the rally still answers with status 200 and names its outcome in the
    // body. For any other status the body is returned as it is, so a failed comparison shows the
    // error text.
    const auto outcome = [](const Response& response) {
        return response.Status == 200 ? ParseJson(response.Body).at("Outcome").get<std::string>() : response.Body;
    };
    EXPECT_EQ(outcome(Put("/rally/createWithNewFleet/" + target + "/Faction", fleet)), "FactionRallyConsumableError");
    EXPECT_EQ(Count("ship_dominion_starfighter"), 12) << "a refused rally makes no fleet";
    // An unknown type of rally is a malformed request and gets status 400, unlike the missing
    // beacon above, which is an ordinary outcome.
    EXPECT_EQ(Put("/rally/createWithNewFleet/" + target + "/Nobody", fleet).Status, 400);
    for (const auto& [method, path, words] :
         {std::tuple{"PUT", "/rally/createWithNewFleet/" + target + "/Alliance",
                     "A new fleet needs its commander and units"},
          std::tuple{"PUT", std::string("/rally/join/no_such_rally"), "A new fleet needs its commander and units"},
          std::tuple{"POST", std::string("/rally/getRallyFleetDetails"),
                     "The fleet details need the fleets asked about"}}) {
        // The body `null` is valid JSON but holds no object, so the request gets past parsing and
        // has to be refused for what it lacks. The words tell the client what that is.
        const Response unread =
            m_server->Routes().Answer({method, path, {{"Authorization", m_session->Id.Str()}}, "null", {}});
        EXPECT_EQ(unread.Status, 400) << path;
        EXPECT_THAT(unread.Body, testing::HasSubstr(words)) << path;
    }
    EXPECT_EQ(Count("ship_dominion_starfighter"), 12);

    // The purchase is a precondition for the rest. Afterwards the beacon count goes 1 to 0 and the
    // starfighters 12 to 10, while the refusals before had left the stock at 12.
    ASSERT_EQ(Order("/player/purchaseItem/store_faction_rally/quantity/1").Status, 200);
    EXPECT_EQ(Count("crystals"), 210);
    EXPECT_EQ(Count("con_faction_rally"), 1);
    EXPECT_EQ(outcome(Put("/rally/createWithNewFleet/" + target + "/Faction", fleet)), "Success");
    EXPECT_EQ(Count("con_faction_rally"), 0);
    EXPECT_EQ(Count("ship_dominion_starfighter"), 10);
    ASSERT_EQ(m_game->Live().Galaxy()->RallyList.size(), 1u);
    EXPECT_EQ(m_game->Live().Galaxy()->RallyList.front()->Type, RallyType::Faction);
}

// The arrival time that New fleet shows for a rally's node is that of a fleet sent there now: within the sector, and
// through hyperspace to a node of another sector; a node that does not exist or a speed that is not one is refused.
TEST_F(RallyRoutesTest, TheArrivalAtARallysNodeIsThatOfAFleetSentThere) {
    auto& world = m_game->Live();
    // The two arrival times are compared for equality below, so the clock must not run on between
    // sending the fleet and asking the route.
    world.HoldClock();
    const auto get = [&](const std::string& target) {
        return m_server->Routes().Answer({"GET", target, {{"Authorization", m_session->Id.Str()}}, "", {}});
    };
    for (const bool otherSector : {false, true}) {
        // Each fleet is another player's, whose commander is free to lead it.
        const std::string senderId = otherSector ? "far_sender" : "near_sender";
        world.AddPlayer(senderId, "Dominion", senderId, "");
        const auto sender = world.FindPlayer(senderId);
        const auto home = sender->HomeSpaceNode;
        std::string destination;
        for (const auto& sector : world.Galaxy()->Sectors) {
            // Skips a sector of the wrong kind, or any sector once a destination is found. For a
            // target within the sector, home gives false != false and is kept, while another
            // sector gives true != false and is skipped. For a target outside it, the results are
            // the other way round.
            if ((sector != home->Sector()) != otherSector || !destination.empty()) continue;
            for (const auto& node : sector->SpaceNodes) {
                if (node != home && node->IsPlanet) destination = node->Id.Str();
            }
        }
        ASSERT_FALSE(destination.empty()) << otherSector;
        FleetCreateParamsData params;
        params.CommanderId = RuntimeEntityRef(EntityId(sender->Commanders.at(0)->Id));
        params.Units.Set("ship_dominion_starfighter", 2);
        const auto sent = FleetOrders(world, senderId).Launch(destination, params);
        // A step is needed before the fleet's travel information is read, since the launch by
        // itself only gives the order.
        m_game->Step();
        const auto fleet = world.Galaxy()->GetFleet(sent->FleetId.ToString());
        ASSERT_TRUE(fleet && fleet->TravelInfo) << destination;
        // The speed goes into the route's path as a whole number. If the cast cut off a fraction,
        // the route would reckon with another speed and the times would differ for a reason that
        // has nothing to do with the route, so the next line rules that out.
        const int64_t speed = static_cast<int64_t>(fleet->FleetSpeed);
        ASSERT_EQ(static_cast<float>(speed), fleet->FleetSpeed) << "the test takes a whole speed";
        const auto answer = get(fmt::format("/rally/getEtaToRally/{}/{}/{}", home->Id.Str(), destination, speed));
        ASSERT_EQ(answer.Status, 200) << destination << ": " << answer.Body;
        const int64_t arrival = ParseJson(answer.Body).at("ArrivalTime").get<int64_t>();
        EXPECT_EQ(arrival, fleet->TravelInfo->GetArrivalTime()) << destination;
        EXPECT_GT(arrival, world.CurrentTime()) << destination;
    }
    const std::string home = world.FindPlayer(m_session->PlayerId.Str())->HomeSpaceNode->Id.Str();
    // Three separate refusals: a node that does not exist, a speed that is not a number, and a
    // speed of zero, at which no fleet would ever arrive.
    EXPECT_EQ(get(fmt::format("/rally/getEtaToRally/{}/nowhere/4", home)).Status, 400);
    EXPECT_EQ(get(fmt::format("/rally/getEtaToRally/{}/{}/fast", home, home)).Status, 400);
    EXPECT_EQ(get(fmt::format("/rally/getEtaToRally/{}/{}/0", home, home)).Status, 400);
}

// A rally that its leader disbands leaves those who brought a fleet a mail that says whose rally it was, where it was
// to gather and strike, and that it has ended; the leader, who disbanded it, gets none, and sees its fleet free again.
TEST_F(RallyRoutesTest, ADisbandedRallyLeavesItsMembersAMailOfIt) {
    const auto player = m_game->Live().FindPlayer(m_session->PlayerId.Str());
    std::string target;
    for (const auto& node : player->HomeSpaceNode->Sector()->SpaceNodes) {
        if (node != player->HomeSpaceNode && node->IsPlanet) target = node->Id.Str();
    }
    ASSERT_EQ(Order("/player/purchaseItem/store_faction_rally/quantity/1").Status, 200);
    const std::string fleet = Json{{"CommanderId", player->Commanders.at(0)->Id.Str()},
                                   {"AutoReturn", false},
                                   {"Units", {{"ship_dominion_starfighter", 2}}}}
                                  .dump();
    ASSERT_EQ(Put("/rally/createWithNewFleet/" + target + "/Faction", fleet).Status, 200);
    const auto rally = m_game->Live().Galaxy()->RallyList.at(0);
    // The joiner is added straight to the live world and has no session of its own, so the orders
    // for this player go through RallyOrders and not through a route.
    m_game->Live().AddPlayer("joiner", "Dominion", "Joiner", "");
    FleetCreateParamsData joining;
    joining.CommanderId = RuntimeEntityRef(EntityId(m_game->Live().FindPlayer("joiner")->Commanders.at(0)->Id));
    joining.Units.Set("ship_dominion_starfighter", 2);
    ASSERT_EQ(RallyOrders(m_game->Live(), "joiner").JoinWithNewFleet(rally->Id.Str(), joining)->Outcome,
              RallyOperationOutcome::Success);

    // The connection is opened before the rally is cancelled, so that the update about the fleet
    // is pushed to it and can be observed.
    PushClient leader(*m_server, m_session->Id);
    leader.Subscribe("own", ViewOf(PlayerEndpoint::SubscribeToPlayer, player->Id.Str()));
    // Remembers how many messages have come so far. The search below starts behind them, so an
    // earlier state of the fleet cannot be mistaken for the news.
    const size_t heard = leader.Received["own"].size();
    // The id is copied now, because it is needed after the rally has been cancelled.
    const String leaderFleet = rally->FleetIds.at(0);

    // The clock is running, so the exact end time cannot be known. Reading it on both sides of the
    // request gives the bounds within which the mail's end time must lie.
    const int64_t before = m_game->Live().CurrentTime();
    ASSERT_EQ(Put("/rally/cancel/" + rally->Id.Str()).Status, 200);
    const int64_t after = m_game->Live().CurrentTime();
    // The leader's client is told that its fleet is in no rally any more.
    EXPECT_TRUE(PumpUntil([&] {
        const auto& messages = leader.Received["own"];
        for (size_t i = heard; i < messages.size(); ++i) {
            const auto update = messages[i]->EntityUpdates.Find(std::string_view(leaderFleet.Str()));
            if (!update) continue;
            for (const auto& data : (*update)->UpdatedData) {
                // A summary that still names a rally does not end the wait. Only one with an empty
                // rally does.
                if (const auto summary = data.As<FleetSummaryData>(); summary && summary->Rally.IsEmpty()) return true;
            }
        }
        return false;
    }));
    EXPECT_TRUE(m_game->Mail().Of(player->Id.Str()).empty()) << "the leader disbanded it";
    const auto mails = m_game->Mail().Of("joiner");
    // Fatal, because the first mail is read below. The rally was opened with a new fleet, so the
    // gathering node in the mail is the leader's home.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].Type, RallyOrders::RallyDisbandedMailType);
    const Json& news = mails[0].Content.at("RallyMail");
    EXPECT_EQ(news.at("player_name"), player->DisplayName.Str());
    EXPECT_EQ(news.at("player_id"), player->Id.Str());
    EXPECT_EQ(news.at("gathering_node_id"), player->HomeSpaceNode->Id.Str());
    EXPECT_EQ(news.at("destination_space_node_id"), target);
    EXPECT_FALSE(news.at("destination_sector_template").get<std::string>().empty());
    const int64_t ended = mails[0].Content.at("RallyEndedMail").at("end_time").get<int64_t>();
    EXPECT_TRUE(ended >= before && ended <= after) << ended;
}

}  // namespace
}  // namespace Brask::DevServer
