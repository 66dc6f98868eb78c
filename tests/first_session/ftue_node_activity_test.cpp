#include <gmock/gmock.h>

#include "first_session/ftue_world_fixture.h"
#include "world_rules/content/ftue_combat.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_mining_activity.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {
namespace {

using testing::ElementsAre;

class FTUENodeActivityTest : public FTUEWorldFixture {
protected:
    FTUENodeActivityTest() { CreateWorld(); }

    const IEntityTemplateProvider& Templates() const { return *Store()->EntityTemplateProvider(); }
    bool Arrived(const Ref<FTUEFleet>& fleet, const String& nodeTemplate) const {
        return fleet->StationedLocation() == Node(nodeTemplate);
    }
    /// A computer fleet that has made its approach and stands at the node.
    Ref<FTUEFleet> Spawn(const String& faction, const String& nodeTemplate, int64_t count) {
        const auto fleet = Node(nodeTemplate)->CreateNPCFleet(faction, Templates(), {{"unit_raider", count}});
        EXPECT_TRUE(
            StepUntil([&] { return Contains(Node(nodeTemplate)->GetFactionFleets(faction)->StationedFleets, fleet); }));
        return fleet;
    }
};

TEST_F(FTUENodeActivityTest, AFleetMinesTheNodeAlongItsLineAndCarriesTheCargoHome) {
    // 5 miners with 100 cargo at 0.5 a second each fill 500 in 200 s; the node holds 500.
    const auto fleet = CreatePlayerFleet({{"unit_miner", 5}, {"unit_flagship", 1}});
    ASSERT_EQ(fleet->Cargo->Capacity, 500);
    fleet->SendFleet(Node("node_rich"));
    ASSERT_TRUE(StepUntil([&] { return fleet->Activity == FleetActivity::Mining; }));
    const auto& mining = *fleet->Mining;
    EXPECT_EQ(mining.EndTime - mining.UpdatedTime, 200'000);
    EXPECT_DOUBLE_EQ(mining.CalculateAmountAtTime(mining.UpdatedTime + 100'000), 250);
    const auto detail = Current<MiningActivityDetailData>(fleet->Id);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->EndAmount, 500);
    EXPECT_EQ(detail->EndTime, mining.EndTime);
    // The node tells of what it has left now and of when its mining drains it.
    const auto node = Current<MiningActivityDetailData>(Node("node_rich")->Id);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->UpdatedAmount, 500);
    EXPECT_EQ(node->EndAmount, 0);
    EXPECT_EQ(node->EndTime - node->UpdatedTime, 200'000);

    // The node runs dry as the hold fills: the fleet stops, keeps its load and is recalled home, where it lands.
    ASSERT_TRUE(StepUntil([&] { return !fleet->Mining; }, 300'000, 1000));
    EXPECT_LT(Node("node_rich")->MiningActivity->RemainingResources, 1.0);
    EXPECT_EQ(Current<CargoData>(fleet->Id)->Current, 500);
    EXPECT_TRUE(fleet->IsRecalled);
    EXPECT_FALSE(Current<MiningActivityDetailData>(fleet->Id));
    ASSERT_TRUE(StepUntil([&] { return !Host->World->GetFleet(fleet->Id); }));
    EXPECT_FALSE(Entity(fleet->Id));
    const auto ore = Host->Player->Inventory->GetItemStack("ore");
    ASSERT_TRUE(ore);
    EXPECT_EQ(Current<ItemStackData>(ore->Id)->Count, 500);
    EXPECT_TRUE(Host->Player->Commanders.front()->FleetId.IsNull());
}

TEST_F(FTUENodeActivityTest, TheNodeGivesNoMoreThanItHasAndRoundsTheLoadHalfToEven) {
    const auto node = Node("node_rich");
    auto& activity = *node->MiningActivity;
    EXPECT_EQ(activity.CalculateMiningRate(), 0);
    activity.RemainingResources = 20;
    FTUEFleetMining line;
    line.UpdatedTime = 0;
    line.EndTime = 1000;
    line.TotalCapacity = 120;
    const auto first = activity.MineResources(1000, line);
    EXPECT_DOUBLE_EQ(first->Amount, 20);
    EXPECT_TRUE(first->Exhausted);
    EXPECT_DOUBLE_EQ(activity.MineResources(1000, line)->Amount, 0);
    activity.RemainingResources = 2.5;
    line.TotalCapacity = 1;
    EXPECT_FALSE(activity.MineResources(1000, line)->Exhausted);

    // A node richer than the hold gives what the line has reached: part of the hold on the way, the hold at its end,
    // and no more however late the update comes.
    line.TotalCapacity = 120;
    for (const auto [time, amount] : {std::pair{int64_t{250}, 30.0}, {1000, 120.0}, {250'000, 120.0}}) {
        activity.RemainingResources = 1000;
        EXPECT_DOUBLE_EQ(activity.MineResources(time, line)->Amount, amount) << time;
        EXPECT_DOUBLE_EQ(activity.RemainingResources, 1000 - amount) << time;
    }

    struct Case {
        double Mined;
        int64_t Stored;
    };
    for (const auto [mined, stored] : {Case{12.5, 12}, Case{13.5, 14}}) {
        const auto fleet = CreatePlayerFleet({{"unit_miner", 1}});
        fleet->SetStationedLocation(node);
        fleet->Activity = FleetActivity::Mining;
        fleet->Mining = Make<FTUEFleetMining>();
        fleet->Mining->ResourceType = "ore";
        fleet->Mining->UpdatedAmount = mined;
        fleet->StopMining(false);
        EXPECT_EQ(fleet->Cargo->GetItemStack("ore")->Count, stored);
    }
}

TEST_F(FTUENodeActivityTest, AFleetWithAFullHoldDoesNotMine) {
    const auto fleet = CreatePlayerFleet({{"unit_miner", 1}});
    fleet->Cargo->AddCargo("ore", 100);
    fleet->SendFleet(Node("node_rich"));
    ASSERT_TRUE(StepUntil([&] { return Arrived(fleet, "node_rich"); }));
    EXPECT_EQ(fleet->Activity, FleetActivity::Idle);
    EXPECT_FALSE(fleet->Mining);
    EXPECT_TRUE(Node("node_rich")->MiningActivity->Fleets.empty());
}

// The script's "completeMining" fills a mining fleet's hold at once, without taking anything from the node.
TEST_F(FTUENodeActivityTest, AFleetMinesFromTheLoadItBringsAndAFilledHoldStopsItWithoutDrainingTheNode) {
    // 5 miners at 0.5 a second fill the 400 that a hold of 500 with 100 aboard has left in 160 s.
    const auto fleet = CreatePlayerFleet({{"unit_miner", 5}});
    fleet->Cargo->AddCargo("ore", 100);
    fleet->SendFleet(Node("node_rich"));
    ASSERT_TRUE(StepUntil([&] { return fleet->Activity == FleetActivity::Mining; }));
    EXPECT_EQ(fleet->Mining->StartingCargo, 100);
    EXPECT_EQ(fleet->Mining->EndTime - fleet->Mining->UpdatedTime, 160'000);
    const double left = Node("node_rich")->MiningActivity->RemainingResources;

    fleet->Mining->Fill(Host->Now);
    Step();
    EXPECT_FALSE(fleet->Mining);
    EXPECT_EQ(fleet->Activity, FleetActivity::Idle);
    EXPECT_EQ(fleet->Cargo->GetItemStack("ore")->Count, 500);
    EXPECT_EQ(Current<CargoData>(fleet->Id)->Current, 500);
    EXPECT_DOUBLE_EQ(Node("node_rich")->MiningActivity->RemainingResources, left);
    EXPECT_FALSE(fleet->IsRecalled);
}

TEST_F(FTUENodeActivityTest, AComputerFleetThatMinesANodeDryStaysThere) {
    Node("node_rich")->MiningActivity->RemainingResources = 30;
    const auto raider = Spawn("Insurgency", "node_rich", 1);
    ASSERT_TRUE(
        StepUntil([&] { return raider->Activity == FleetActivity::Idle && raider->Cargo->GetCurrentAmount() > 0; }));
    EXPECT_FALSE(raider->IsRecalled);
    Step(60'000);
    EXPECT_TRUE(Arrived(raider, "node_rich"));
    EXPECT_TRUE(Host->World->GetFleet(raider->Id));
}

TEST_F(FTUENodeActivityTest, MeetingAnEnemyFightsOneRoundThatThePlayersSideWins) {
    const auto raider = Spawn("Insurgency", "node_far", 4);
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 10}});
    fleet->SendFleet(Node("node_far"));
    const auto node = Node("node_far");
    ASSERT_TRUE(StepUntil([&] { return node->BattleActive(); }));
    Host->Deliver();
    EXPECT_EQ(fleet->Activity, FleetActivity::Combat);
    EXPECT_EQ(raider->Activity, FleetActivity::Combat);

    const auto round = Current<CombatRoundSummaryData>(node->Id);
    ASSERT_TRUE(round);
    EXPECT_EQ(round->EndTime - round->StartTime, 5000);
    EXPECT_EQ(round->RoundNumber, 1);
    ASSERT_EQ(round->FactionSummaries.size(), 2u);
    const auto& winner = node->Combat->CurrentRound->FactionSummaries[0];
    const auto& loser = node->Combat->CurrentRound->FactionSummaries[1];
    EXPECT_EQ(winner->Faction, "Dominion");
    // 10 fighters with hull 100 and blaster 6: 10 x 2/15 x sqrt(600) in all, all of it blaster.
    const auto& fighters = *winner->UnitSummaries.front();
    EXPECT_EQ(fighters.Type, "unit_fighter");
    EXPECT_NEAR(fighters.FightingStrength->DamageStrengths.At(DamageType::Blaster), 32.66, 0.01);
    EXPECT_EQ(fighters.FinalStrength, fighters.FightingStrength);
    EXPECT_EQ(winner->TotalHullDamageOutput->DamageAmounts.Values(),
              winner->TotalScaledDamageOutput->DamageAmounts.Values());
    const auto& raiders = *loser->UnitSummaries.front();
    EXPECT_EQ(raiders.FinalCount, 0);
    EXPECT_EQ(raiders.HullDamageReceived->Get(DamageType::Blaster), 160);
    EXPECT_EQ(raiders.RawDamageOutput->Get(DamageType::Blaster), 0);
    EXPECT_EQ(raiders.FinalHealth, 0);
    EXPECT_EQ(raiders.ScaledDamageReceived->Get(DamageType::Blaster), 160);
    EXPECT_EQ(raiders.ScaledDamageReceived->Get(DamageType::Torpedo), 0);
    EXPECT_EQ(fighters.FinalCount, 10);
    EXPECT_EQ(fighters.HullDamageReceived->Get(DamageType::Blaster), 0);
    EXPECT_GT(fighters.RawDamageOutput->Get(DamageType::Blaster), 0);
    EXPECT_EQ(winner->TotalHullDamageOutput->Get(DamageType::Blaster),
              fighters.RawDamageOutput->Get(DamageType::Blaster) +
                  winner->UnitSummaries.back()->RawDamageOutput->Get(DamageType::Blaster));

    // The round ends after the battle length: the enemy is disbanded, the player's fleet goes idle.
    ASSERT_TRUE(StepUntil([&] { return !node->BattleActive(); }, 10'000, 100));
    Host->Deliver();
    EXPECT_FALSE(Current<CombatRoundSummaryData>(node->Id));
    EXPECT_FALSE(Host->World->GetFleet(raider->Id));
    EXPECT_FALSE(Entity(raider->Id));
    EXPECT_EQ(fleet->Activity, FleetActivity::Idle);
    EXPECT_EQ(Current<FleetActivitySummaryData>(fleet->Id)->CurrentActivity, FleetActivity::Idle);
    EXPECT_TRUE(Host->CheckRequirements);
}

// The round ends at its end time and not a frame before; fleets of neither side at the node take no part in it.
TEST_F(FTUENodeActivityTest, ARoundEndsAtItsEndTimeAndLeavesTheUnalignedFleetsAlone) {
    const auto node = Node("node_far");
    const auto stray = Spawn("None", "node_far", 1);
    const auto raider = Spawn("Insurgency", "node_far", 2);
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    fleet->SendFleet(node);
    ASSERT_TRUE(StepUntil([&] { return node->BattleActive(); }));
    const auto& round = *node->Combat->CurrentRound;
    ASSERT_EQ(round.FactionSummaries.size(), 2u);
    EXPECT_EQ(round.FactionSummaries[1]->UnitSummaries.front()->ArrivedCount, 2) << "the raiders alone";
    EXPECT_EQ(stray->Activity, FleetActivity::Idle);

    Host->Now = round.EndTime - 1;
    Host->Frame();
    EXPECT_TRUE(node->BattleActive());
    Host->Now = round.EndTime;
    Host->Frame();
    EXPECT_FALSE(node->BattleActive());
    EXPECT_FALSE(Host->World->GetFleet(raider->Id));
    EXPECT_TRUE(Host->World->GetFleet(stray->Id));
    EXPECT_TRUE(node->HasFleet("None"));
}

TEST_F(FTUENodeActivityTest, TheScriptCanEndABattleAtOnceAndTheInsurgencyWinsForItsPlayer) {
    Host->Player->Faction = "Insurgency";
    const auto defender = Spawn("Dominion", "node_far", 2);
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    fleet->Faction = "Insurgency";
    fleet->SendFleet(Node("node_far"));
    const auto node = Node("node_far");
    ASSERT_TRUE(StepUntil([&] { return node->BattleActive(); }));
    const auto& summaries = node->Combat->CurrentRound->FactionSummaries;
    EXPECT_EQ(summaries[0]->Faction, "Dominion");
    EXPECT_EQ(summaries[0]->UnitSummaries.front()->FinalCount, 0);
    EXPECT_EQ(summaries[1]->UnitSummaries.front()->FinalCount, 1);
    node->StopBattle();
    Step();
    EXPECT_FALSE(node->BattleActive());
    EXPECT_FALSE(Host->World->GetFleet(defender->Id));
}

// A node spawns a computer fleet of a side only while none of that side stands there, and a priority target only while
// nothing at all does.
TEST_F(FTUENodeActivityTest, ANodeSpawnsOnlyWhereItsOwnSideIsNotAlreadyStationed) {
    const auto node = Node("node_far");
    Spawn("Dominion", "node_far", 1);
    EXPECT_FALSE(node->CreateNPCFleet("Dominion", Templates(), {{"unit_raider", 1}}));
    const size_t fleets = Host->World->Fleets.size();
    node->CreatePriorityTargetFleet(Templates());
    EXPECT_EQ(Host->World->Fleets.size(), fleets);
    EXPECT_FALSE(node->GetFactionFleets("None")->SpawnDetails);
    EXPECT_TRUE(node->CreateNPCFleet("Insurgency", Templates(), {{"unit_raider", 1}}));
}

// A fleet landed from a node that does not hold it still has the node sum its fleets again and report itself.
TEST_F(FTUENodeActivityTest, LandingAFleetThatTheNodeDoesNotHoldStillReportsTheNode) {
    const auto node = Node("node_far");
    const auto entry = node->GetFactionFleets("Dominion");
    entry->PlayerIds.Add("gone");
    Host->Deliver();
    Host->Sent.clear();
    node->LandFleet(CreatePlayerFleet({{"unit_fighter", 1}}));
    EXPECT_TRUE(entry->PlayerIds.IsEmpty());
    Host->Deliver();
    std::vector<MessageTypes> sent;
    for (const auto& record : Host->Sent) sent.push_back(record.Type);
    EXPECT_THAT(sent, ElementsAre(MessageTypes::SpaceNodeSummary, MessageTypes::FleetActivityDetail,
                                  MessageTypes::StationedFleetsAggregate));
}

TEST_F(FTUENodeActivityTest, AFleetReturningWithoutATravelIsNeverLanded) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    const auto entry = Node("node_far")->GetFactionFleets("Dominion");
    entry->AddReturningFleet(fleet);
    Step(60'000);
    Step();
    EXPECT_THAT(entry->ReturningFleets, ElementsAre(fleet));
    EXPECT_TRUE(Host->World->GetFleet(fleet->Id));
}

// Only a node whose template holds an amount of a resource has mining.
TEST_F(FTUENodeActivityTest, ANodeMinesOnlyWhenItsTemplateHoldsSomeOfAResource) {
    struct Case {
        const char* Name;
        const char* Item;
        int64_t Amount;
        bool Mines;
    };
    const Case cases[] = {{"one", "ore", 1, true}, {"none", "ore", 0, false}, {"unnamed", "", 500, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        const String name = String("node_") + test.Name;
        auto resources = Make<ItemWithAmountData>();
        resources->Item = test.Item;
        resources->Amount = test.Amount;
        auto nodeTemplate = Make<SpaceNodeTemplateData>();
        nodeTemplate->NodeType = SpaceNodeTemplateData::NodeTypeEnum::Asteroid;
        nodeTemplate->MiningResources = resources;
        auto definition = Make<SpaceNodeDefinitionData>();
        definition->SpaceNodeTemplate = "tpl_" + name;
        Define("tpl_" + name, {nodeTemplate});
        Define(name, {definition});
        auto node = Make<FTUESpaceNodeContent>();
        node->CreateNew(*Services, *Host, name, name, 0, 0, Node("node_home")->Sector());
        EXPECT_EQ(node->MiningActive(), test.Mines);
        EXPECT_EQ(static_cast<bool>(node->MiningActivity), test.Mines);
    }
}

TEST_F(FTUENodeActivityTest, APriorityTargetWaitsForThePlayerWhoDefeatsItWithoutBattle) {
    const auto node = Node("node_far");
    node->CreatePriorityTargetFleet(Templates());
    const auto none = node->GetFactionFleets("None");
    ASSERT_TRUE(none->SpawnDetails);
    EXPECT_EQ(none->SpawnDetails->NPCFaction, "pirates");
    EXPECT_EQ(none->SpawnDetails->Level, 3);
    EXPECT_EQ(none->SpawnDetails->LootTable, "loot_easy") << "the sector's first difficulty's";
    // Its own arrival neither defeats it nor starts a battle.
    ASSERT_TRUE(StepUntil([&] { return !none->StationedFleets.empty(); }));
    Step();
    EXPECT_TRUE(node->HasPriorityTargetFleet());
    EXPECT_FALSE(node->BattleActive());
    node->CreatePriorityTargetFleet(Templates());
    EXPECT_EQ(Host->World->Fleets.size(), 1u);

    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    fleet->SendFleet(node);
    ASSERT_TRUE(StepUntil([&] { return Arrived(fleet, "node_far"); }));
    EXPECT_TRUE(none->StationedFleets.empty());
    EXPECT_FALSE(none->SpawnDetails);
    EXPECT_FALSE(node->BattleActive());
    EXPECT_EQ(fleet->Activity, FleetActivity::Idle);
}

// The fleets that leave a node in one update are told in one message, each in its side's list with the group that is
// bound for the node, and a fleet of no side in neither list; a later message does not tell of them again.
TEST_F(FTUENodeActivityTest, TheFleetsThatLeaveANodeAreToldInTheirSidesListsOnce) {
    const auto node = Node("node_far");
    const auto inbound = Spawn("Insurgency", "node_rich", 1);
    const auto leaving = Spawn("Insurgency", "node_far", 1);
    const auto stray = Spawn("None", "node_far", 1);
    const auto strayInbound = Spawn("None", "node_rich", 1);
    inbound->SendFleet(node);
    strayInbound->SendFleet(node);
    const auto bound = [&] {
        return node->GetFactionFleets("Insurgency")->InboundFleetGroup &&
               node->GetFactionFleets("None")->InboundFleetGroup;
    };
    ASSERT_TRUE(StepUntil(bound));

    const size_t before = CountSent(MessageTypes::FleetDepartures);
    leaving->SendFleet(Node("node_rich"));
    stray->SendFleet(Node("node_rich"));
    ASSERT_TRUE(StepUntil([&] { return CountSent(MessageTypes::FleetDepartures) > before; }));
    Step();
    EXPECT_EQ(CountSent(MessageTypes::FleetDepartures), before + 1) << "one message for both";
    const auto told = Current<FleetDeparturesData>(node->Id);
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->DominionDepartures.empty());
    ASSERT_EQ(told->CommonwealthDepartures.size(), 1u) << "the stray's side is neither";
    EXPECT_EQ(told->CommonwealthDepartures[0]->FleetCount, 1);
    EXPECT_EQ(told->CommonwealthDepartures[0]->PrimaryUnitType, "unit_raider");
    EXPECT_EQ(told->TimeRangeStart, 0);

    ASSERT_TRUE(bound()) << "the others are still on their way";
    node->SendRecentlyDepartedMessage();
    Host->Deliver();
    const auto again = Current<FleetDeparturesData>(node->Id);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->DominionDepartures.empty() && again->CommonwealthDepartures.empty());
    EXPECT_EQ(again->TimeRangeEnd, Host->Now);
}

// A fleet disbanded while it mines leaves the node's mining, and the node tells the client that it has lost a miner.
TEST_F(FTUENodeActivityTest, AFleetDisbandedWhileMiningLeavesTheNodesMiningReport) {
    const auto node = Node("node_rich");
    const auto fleet = CreatePlayerFleet({{"unit_miner", 5}});
    fleet->SendFleet(node);
    ASSERT_TRUE(StepUntil([&] { return fleet->Activity == FleetActivity::Mining; }));
    Host->Deliver();
    Host->Sent.clear();
    fleet->Disband();
    Host->Deliver();
    EXPECT_TRUE(node->MiningActivity->Fleets.empty());
    EXPECT_EQ(CountSent(MessageTypes::MiningActivityDetail, node->Id), 1u);
}

TEST_F(FTUENodeActivityTest, AnAutoReturningFleetComesHomeWhenItsWorkIsDone) {
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}}, true);
    fleet->AutoReturn = true;
    fleet->SendFleet(Node("node_far"));
    // Sending clears the automatic return, so the fleet stays; with it set again it comes home on arrival.
    fleet->AutoReturn = true;
    ASSERT_TRUE(StepUntil([&] { return fleet->IsRecalled; }));
    const auto homeEntry = Node("node_home")->GetFactionFleets("Dominion");
    ASSERT_TRUE(StepUntil([&] { return !homeEntry->ReturningFleets.empty(); }));
    EXPECT_TRUE(homeEntry->LaunchedFleetIds.empty()) << "on its way home, no longer waiting to set out";
    Host->CheckRequirements = false;
    ASSERT_TRUE(StepUntil([&] { return !Host->World->GetFleet(fleet->Id); }));
    EXPECT_TRUE(homeEntry->ReturningFleets.empty());
    EXPECT_TRUE(Host->CheckRequirements) << "the script looks again once a fleet has landed";
    EXPECT_TRUE(Host->Player->ActiveFleets.empty());
    // Departures from the far node were reported with the group the entry had then.
    EXPECT_GE(CountSent(MessageTypes::FleetDepartures), 1u);
}

}  // namespace
}  // namespace Brask
