#include <gmock/gmock.h>

#include "core/clock.h"
#include "first_session/ftue_world_fixture.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {
namespace {

using testing::ElementsAre;

class FTUEGalaxyTest : public FTUEWorldFixture {
protected:
    static std::vector<String> Ids(const auto& items) {
        std::vector<String> ids;
        for (const auto& item : items) ids.push_back(item->Id);
        return ids;
    }
};

TEST_F(FTUEGalaxyTest, ThePlayersGalaxyLeavesOutTheOpposingSectorsButKeepsTheirPlaces) {
    struct Case {
        const char* Faction;
        std::vector<String> Sectors;
    };
    // The sectors are Dominion, Insurgency and None; a faction that is neither opposes "None".
    const Case cases[] = {{"Dominion", {"ftue_sector_0", "ftue_sector_2"}},
                          {"Insurgency", {"ftue_sector_1", "ftue_sector_2"}},
                          {"Pirates", {"ftue_sector_0", "ftue_sector_1"}}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Faction);
        CreateWorld(test.Faction);
        EXPECT_EQ(Ids(Host->World->Sectors), test.Sectors);
    }

    CreateWorld("Dominion");
    const auto home = Host->World->GetSector("ftue_sector_0");
    EXPECT_THAT(Ids(home->SpaceNodes),
                ElementsAre("ftue_sector_0_spacenode_0", "ftue_sector_0_spacenode_1", "ftue_sector_0_spacenode_2",
                            "ftue_sector_0_asteroid_0-0", "ftue_sector_0_asteroid_0-1"));
    EXPECT_EQ(home->SpaceNodes[3]->Template, "node_rock");
    // Both rocks of the field share a template: the script finds the first.
    EXPECT_EQ(home->GetSpaceNodeByTemplate("node_rock"), home->SpaceNodes[3]);
    EXPECT_EQ(home->PlanetCount, 2);
    ASSERT_EQ(home->AsteroidFields.size(), 1u);
    EXPECT_EQ(home->AsteroidFields[0]->Bounds, std::vector<Vector4>{Vector4(1, 0, 0, 1)});
    EXPECT_EQ(Node("node_home")->Faction, "Dominion");
    EXPECT_EQ(Node("node_home")->HyperspaceRadius, 10);
    EXPECT_TRUE(Node("node_rich")->MiningActive());
    EXPECT_FALSE(Node("node_far")->MiningActive());
    EXPECT_FALSE(Host->World->GetSpaceNode("ftue_sector_1_spacenode_0"));
    EXPECT_EQ(Host->Player->HomeSpaceNode, Node("node_home"));
}

// The node's own details go to the node, its summaries to its sector and the snapshot to "galaxy", where the client
// watches them; each is built as it is sent, from the world as it is then.
TEST_F(FTUEGalaxyTest, EachMessageGoesWhereTheClientWatchesItAndShowsTheWorldAsItIsSent) {
    CreateWorld();
    const auto rich = Node("node_rich");
    const String sector = rich->Sector()->Id;
    rich->SendFullUpdate();
    rich->SendRecentlyDepartedMessage();
    rich->SendMiningMessage();
    rich->RemoveMessageFromSpaceNode(MessageTypes::CombatRoundSummary);
    rich->Sector()->SendUpdate(*Host);
    // Without an inbound group the group's summary carries only the player's.
    rich->GetFactionFleets("Dominion")->SendFleetGroupSummary();
    rich->GetFactionFleets("Dominion")->SendDeleteFleetGroup("group-1");
    EXPECT_TRUE(Host->Sent.empty()) << "sent before the frame's actions ran";
    rich->ConflictScoreRate = 7;
    Host->Deliver();

    using Sent = std::pair<String, MessageTypes>;
    std::vector<Sent> sent;
    for (const auto& record : Host->Sent) sent.emplace_back(record.Destination, record.Type);
    EXPECT_THAT(
        sent, ElementsAre(
                  Sent{sector, MessageTypes::SpaceNodeSummary}, Sent{rich->Id, MessageTypes::FleetActivityDetail},
                  Sent{sector, MessageTypes::StationedFleetsAggregate}, Sent{sector, MessageTypes::FleetDepartures},
                  Sent{rich->Id, MessageTypes::MiningActivityDetail}, Sent{rich->Id, MessageTypes::RemoveUpdateMessage},
                  Sent{sector, MessageTypes::SectorSummary}, Sent{"galaxy", MessageTypes::GalaxyOnSubscribe},
                  Sent{sector, MessageTypes::PlayerSummary}, Sent{sector, MessageTypes::DeleteMessage}));
    EXPECT_EQ(Current<SpaceNodeSummaryData>(rich->Id)->ConflictScoreRate, 7);
}

TEST_F(FTUEGalaxyTest, ACommanderStartsIdleWithTheFirstLevelsFlagship) {
    CreateWorld();
    const auto& commander = *Host->Player->Commanders.front();
    EXPECT_EQ(commander.Level, 5);
    EXPECT_EQ(commander.Xp, 1234);
    EXPECT_EQ(commander.Status, CommanderStatus::IDLE);
    EXPECT_EQ(commander.AvailableSkillPoints, 3);
    EXPECT_EQ(commander.Flagship->UnitTemplate, "unit_flagship");
    EXPECT_EQ(commander.Flagship->FlagshipTemplate, "flagship_kira");
    EXPECT_EQ(commander.Flagship->Speed, 5);
    auto& mutableCommander = *Host->Player->Commanders.front();
    mutableCommander.SetFleetId("fleet-1");
    EXPECT_EQ(mutableCommander.Status, CommanderStatus::FLEET);
    mutableCommander.SetFleetId(String());
    EXPECT_EQ(mutableCommander.Status, CommanderStatus::IDLE);
    mutableCommander.SetSkillTree("Tactics", Make<FTUESkillTree>());
    mutableCommander.SetSkillTree("TACTICS", Make<FTUESkillTree>());
    EXPECT_EQ(mutableCommander.Skills.size(), 1u);
    EXPECT_TRUE(mutableCommander.GetSkillTree("tactics"));

    FTUECommander broken;
    EXPECT_THROW(broken.CreateNew(*Store()->EntityTemplateProvider(), "commander_nobody", "p", nullptr), Error);

    // A fleet of listed units gets the flagship after them, unless one of them is a flagship.
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 2}});
    ASSERT_EQ(fleet->Units.size(), 2u);
    EXPECT_EQ(fleet->Units[1]->Type, "unit_flagship");
    EXPECT_EQ(fleet->UnitToShow, "unit_fighter");
    EXPECT_EQ(CreatePlayerFleet({{"unit_flagship", 1}})->Units.size(), 1u);
}

TEST_F(FTUEGalaxyTest, AConflictRunsItsLastPhaseAndGrowsTheAttackersScore) {
    CreateWorld();
    const auto sector = Host->World->GetSectorByTemplate("sector_home");
    sector->StartConflict(*Services, *Host);
    const auto& conflict = *sector->Conflict;
    const int64_t start = Host->Now;
    EXPECT_TRUE(conflict.Active);
    EXPECT_EQ(conflict.Defender, "Dominion");
    EXPECT_EQ(conflict.ConflictSchedule->ScheduledInterval->GalaxyTimeEndDate, start + FTUEConflict::HOUR_MS);
    EXPECT_EQ(conflict.ConflictSchedule->PhaseSchedules[2]->ScheduledInterval->GalaxyTimeEndDate,
              start + FTUEConflict::PHASE_MS);
    ASSERT_EQ(conflict.CompletedPhaseSummaries.size(), 2u);
    EXPECT_EQ(conflict.CompletedPhaseSummaries[0]->FactionScores.At("Dominion"), 1000);
    EXPECT_EQ(conflict.CompletedPhaseSummaries[1]->FactionScores.At("Insurgency"), 1000);
    EXPECT_TRUE(conflict.CurrentConflictPhaseSummary->CurrentlyActive);
    EXPECT_EQ(conflict.CurrentConflictPhaseSummary->Beachheads.At("node_far"), 100);
    EXPECT_EQ(conflict.CurrentConflictPhaseSummary->PoiSummaries.size(), 2u);
    Host->Deliver();
    const auto summary = Current<SectorSummaryData>(sector->Id);
    ASSERT_TRUE(summary && summary->ConflictSummary);
    EXPECT_TRUE(summary->ConflictSummary->Active);
    EXPECT_EQ(CountSent(MessageTypes::GalaxyOnSubscribe, "galaxy"), 1u);

    // Finished once the attacker is past the first threshold, or when the phase is over.
    sector->SetConflictScore(*Services, *Host, 100);
    EXPECT_FALSE(sector->IsConflictFinished(*Host));
    sector->SetConflictScore(*Services, *Host, 101);
    EXPECT_TRUE(sector->IsConflictFinished(*Host));
    EXPECT_EQ(conflict.CurrentConflictPhaseSummary->FactionScores.At("Insurgency"), 101);
    sector->SetConflictScore(*Services, *Host, 0);
    Host->Now = start + FTUEConflict::PHASE_MS;
    EXPECT_TRUE(sector->IsConflictFinished(*Host));

    // A claim at 30 a minute grows the score by half a point a second from the larger of the two scores.
    Host->Now = start;
    sector->ClaimPlanet(*Services, *Host, "node_far", 30);
    EXPECT_EQ(Node("node_far")->Faction, "Dominion");
    const auto& score = *conflict.CurrentConflictPhaseSummary->AttackerScore;
    Host->Now += 10'000;
    EXPECT_EQ(score.AsLong(), 5);
    EXPECT_EQ(conflict.CurrentConflictPhaseSummary->FactionPointsPerMinute.At("Dominion"), 30);
    // A score set later is where the attackers stand from then on, and its record carries that time: the client counts
    // the rate on from the record's time, and would count the ten seconds since the claim again on top of the score.
    sector->SetConflictScore(*Services, *Host, 40);
    Host->Deliver();
    EXPECT_EQ(Current<SectorSummaryData>(sector->Id)->ConflictSummary->MessageTimestamp, Host->Now);

    sector->EndConflict(*Services, *Host);
    EXPECT_FALSE(conflict.Active);
    EXPECT_FALSE(conflict.CurrentConflictPhaseSummary->CurrentlyActive);
}

TEST_F(FTUEGalaxyTest, AStartedConflictHasItsFirstTwoPhasesBehindItInBothClocks) {
    CreateWorld();
    const auto sector = Host->World->GetSectorByTemplate("sector_home");
    sector->StartConflict(*Services, *Host);
    const auto& conflict = *sector->Conflict;
    const int64_t galaxy = Host->Now;
    const int64_t real = Clock::LocalNow().ToUnixMilliseconds();
    constexpr int64_t H = FTUEConflict::HOUR_MS;
    const auto& whole = *conflict.ConflictSchedule->ScheduledInterval;
    EXPECT_EQ(whole.GalaxyTimeStartDate, galaxy - 2 * H);
    EXPECT_EQ(whole.GalaxyTimeEndDate, galaxy + H);
    EXPECT_EQ(whole.RealTimeStartDate, real - 2 * H);
    EXPECT_EQ(whole.RealTimeEndDate, real + H);

    struct Phase {
        float DominionRate;
        int32_t Dominion;
        float InsurgencyRate;
        int32_t Insurgency;
    };
    // The defender took phase 0, the attacker phase 1; phase 2 has just begun.
    const Phase phases[] = {{10, 1000, 1, 100}, {1, 100, 10, 1000}, {0, 0, 0, 0}};
    const Ref<FTUEConflictPhaseSummary> summaries[] = {conflict.CompletedPhaseSummaries.at(0),
                                                       conflict.CompletedPhaseSummaries.at(1),
                                                       conflict.CurrentConflictPhaseSummary};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& schedule = *conflict.ConflictSchedule->PhaseSchedules.at(i);
        const auto& times = *schedule.ScheduledInterval;
        EXPECT_EQ(times.GalaxyTimeStartDate, galaxy + (i - 2) * H);
        EXPECT_EQ(times.GalaxyTimeEndDate, galaxy + (i - 2) * H + FTUEConflict::PHASE_MS);
        EXPECT_EQ(times.RealTimeStartDate, real + (i - 2) * H);
        EXPECT_EQ(times.RealTimeEndDate, real + (i - 2) * H + FTUEConflict::PHASE_MS);
        EXPECT_EQ(schedule.PrizetrackName, "track_dominion");
        const auto& summary = *summaries[i];
        EXPECT_EQ(summary.PhaseIndex, i);
        EXPECT_EQ(summary.CurrentlyActive, i == 2);
        EXPECT_EQ(summary.FactionPointsPerMinute.At("Dominion"), phases[i].DominionRate);
        EXPECT_EQ(summary.FactionScores.At("Dominion"), phases[i].Dominion);
        EXPECT_EQ(summary.FactionPointsPerMinute.At("Insurgency"), phases[i].InsurgencyRate);
        EXPECT_EQ(summary.FactionScores.At("Insurgency"), phases[i].Insurgency);
    }
}

// A claim restarts the attacker's score from the larger of the claimer's score and the attacker's own and grows it at
// the claim's rate; only an attacking claimer's planet yields points. A score that the script sets keeps the rate.
TEST_F(FTUEGalaxyTest, AClaimGrowsTheScoreFromTheLargerOfTheTwoScoresAndASetScoreKeepsItsRate) {
    struct Case {
        const char* Faction;
        int32_t Claimer;
        int64_t TenSecondsOn;
        int32_t NodeRate;
        /// The side's score in the record, which the client counts on from: the attackers' is where they now stand.
        int32_t Recorded;
    };
    const Case cases[] = {
        {"Dominion", 300, 305, 0, 300}, {"Dominion", 50, 125, 0, 50}, {"Insurgency", 50, 125, 30, 120}};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.Faction << " " << test.Claimer);
        CreateWorld(test.Faction);
        const auto sector = Host->World->GetSectorByTemplate("sector_frontier");
        sector->SectorDef->Conflict = "conflict_home";
        sector->StartConflict(*Services, *Host);
        auto& summary = *sector->Conflict->CurrentConflictPhaseSummary;
        sector->SetConflictScore(*Services, *Host, 120);
        summary.FactionScores.Set(test.Faction, test.Claimer);
        sector->ClaimPlanet(*Services, *Host, "node_frontier", 30);
        const auto planet = sector->GetSpaceNodeByTemplate("node_frontier");
        EXPECT_EQ(planet->Faction, test.Faction);
        EXPECT_EQ(summary.PoiSummaries.at(0)->OwnerFaction, test.Faction);
        EXPECT_EQ(planet->ConflictScoreRate, test.NodeRate);
        EXPECT_EQ(summary.FactionPointsPerMinute.At(test.Faction), 30);
        Host->Deliver();
        const auto& recorded = Current<SectorSummaryData>(sector->Id)->ConflictSummary->CurrentConflictPhaseSummary;
        EXPECT_EQ(recorded->FactionScores.At(test.Faction), test.Recorded);
        Host->Now += 10'000;
        EXPECT_EQ(summary.AttackerScore->AsLong(), test.TenSecondsOn);

        sector->SetConflictScore(*Services, *Host, 120);
        EXPECT_EQ(summary.FactionScores.At("Insurgency"), 120);
        Host->Now += 10'000;
        EXPECT_EQ(summary.AttackerScore->AsLong(), 125);
    }
}

// The script's end holds for either side: the attacker's hub counts down to the same moment as the defender's.
TEST_F(FTUEGalaxyTest, TheScriptMovesTheEndOfTheConflictForTheAttackerToo) {
    for (const char* faction : {"Dominion", "Insurgency"}) {
        SCOPED_TRACE(faction);
        CreateWorld(faction);
        const auto sector = Host->World->GetSectorByTemplate("sector_frontier");
        sector->SectorDef->Conflict = "conflict_home";
        sector->StartConflict(*Services, *Host);
        Host->Deliver();
        EXPECT_EQ(sector->Conflict->Defender, "Dominion");
        EXPECT_EQ(sector->Conflict->ConflictSchedule->PhaseSchedules[2]->PrizetrackName, "track_insurgency");
        sector->SetConflictEndTime(*Host, 10);
        Host->Deliver();
        const auto& phase = *sector->Conflict->ConflictSchedule->PhaseSchedules[2]->ScheduledInterval;
        EXPECT_EQ(phase.GalaxyTimeEndDate, Host->Now + 10'000);
        // What the hub counts down to: the phase's end as the sector's summary carries it.
        const auto summary = Current<SectorSummaryData>(sector->Id);
        ASSERT_TRUE(summary && summary->ConflictSummary && summary->ConflictSummary->ConflictSchedule);
        const auto& sent = summary->ConflictSummary->ConflictSchedule->PhaseSchedules.at(2)->ScheduledInterval;
        ASSERT_TRUE(sent && sent->UniverseTimeEndDate);
        EXPECT_EQ(sent->UniverseTimeEndDate->MilliTime, phase.GalaxyTimeEndDate);
        EXPECT_FALSE(sector->IsConflictFinished(*Host));
        Host->Now += 10'000;
        EXPECT_TRUE(sector->IsConflictFinished(*Host));
    }
}

// A sector whose definition names no conflict ignores the script's conflict steps: none starts or ends, no score or end
// is set, a claim gives no planet away, nothing is sent, and no conflict is finished there.
TEST_F(FTUEGalaxyTest, ASectorWithoutAConflictIgnoresTheScriptsConflictSteps) {
    CreateWorld();
    const auto sector = Host->World->GetSectorByTemplate("sector_frontier");
    const auto planet = sector->GetSpaceNodeByTemplate("node_frontier");
    const String owner = planet->Faction;
    Host->Deliver();
    const size_t sent = Host->Sent.size();
    sector->StartConflict(*Services, *Host);
    sector->EndConflict(*Services, *Host);
    sector->SetConflictEndTime(*Host, 10);
    sector->SetConflictScore(*Services, *Host, 120);
    sector->ClaimPlanet(*Services, *Host, "node_frontier", 30);
    Host->Deliver();
    EXPECT_FALSE(sector->Conflict);
    EXPECT_EQ(planet->Faction, owner);
    EXPECT_EQ(Host->Sent.size(), sent);
    EXPECT_FALSE(sector->IsConflictFinished(*Host));
}

TEST_F(FTUEGalaxyTest, ARallyReportsEveryJoinAndIsGoneFromTheSnapshotOnceDisbanded) {
    CreateWorld();
    Host->World->RallyOwner = FTUEPlayerContent::CreateFakePlayer("owner-1", *Host, "Vex", "avatar_02");
    Host->World->RallyOwner->SetupUnsavedReferences(*Services, *Host);
    auto rally = Make<FTUERally>();
    rally->CreateNew(*Host, Node("node_home"), Node("node_far"));
    Host->World->AddRally(rally);
    EXPECT_EQ(Host->PendingAlliance(), 0u);
    std::vector<Ref<FTUEFleet>> fleets;
    for (int i = 0; i < 3; ++i) rally->AddFleet(fleets.emplace_back(CreatePlayerFleet({{"unit_fighter", 1}})));
    // Each join: the rally and the alliance's subscriptions, and the summary and ships of each fleet it holds by then.
    EXPECT_EQ(Host->PendingAlliance(), 2u * 3 + 2u * (1 + 2 + 3));
    Host->Deliver();
    EXPECT_EQ(Current<RallySummaryData>(rally->Id)->DestinationNodeTemplate, "node_far");
    EXPECT_EQ(rally->GetDepartureTime(), Host->Now + 3'600'000);

    // A fleet that is fighting as the rally leaves keeps fighting.
    fleets[2]->Activity = FleetActivity::Combat;
    rally->LaunchRally();
    Host->Deliver();
    EXPECT_EQ(rally->CurrentPhase, RallyPhase::Launched);
    EXPECT_EQ(rally->ActualDepartureTime, Host->Now);
    EXPECT_EQ(Node("node_far")->GetFactionFleets("Dominion")->LaunchedFleets.size(), 2u);
    EXPECT_EQ(fleets[2]->Activity, FleetActivity::Combat);
    EXPECT_TRUE(fleets[2]->MoveOrders.empty());

    rally->Disband();
    Host->Deliver();
    EXPECT_FALSE(Host->World->GetRally(rally->Id));
    EXPECT_FALSE(Entity(rally->Id));
}

}  // namespace
}  // namespace Brask
