#include <gmock/gmock.h>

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

    sector->EndConflict(*Services, *Host);
    EXPECT_FALSE(conflict.Active);
    EXPECT_FALSE(conflict.CurrentConflictPhaseSummary->CurrentlyActive);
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

TEST_F(FTUEGalaxyTest, ARallyReportsEveryJoinAndIsGoneFromTheSnapshotOnceDisbanded) {
    CreateWorld();
    Host->World->RallyOwner = FTUEPlayerContent::CreateFakePlayer("owner-1", *Host, "Vex", "avatar_02");
    Host->World->RallyOwner->SetupUnsavedReferences(*Services, *Host);
    auto rally = Make<FTUERally>();
    rally->CreateNew(*Host, Node("node_home"), Node("node_far"));
    Host->World->AddRally(rally);
    EXPECT_EQ(Host->PendingAlliance(), 0u);
    for (int i = 0; i < 3; ++i) rally->AddFleet(CreatePlayerFleet({{"unit_fighter", 1}}));
    // Each join: the rally and the alliance's subscriptions, and the summary and ships of each fleet it holds by then.
    EXPECT_EQ(Host->PendingAlliance(), 2u * 3 + 2u * (1 + 2 + 3));
    Host->Deliver();
    EXPECT_EQ(Current<RallySummaryData>(rally->Id)->DestinationNodeTemplate, "node_far");
    EXPECT_EQ(rally->GetDepartureTime(), Host->Now + 3'600'000);

    rally->LaunchRally();
    Host->Deliver();
    EXPECT_EQ(rally->CurrentPhase, RallyPhase::Launched);
    EXPECT_EQ(rally->ActualDepartureTime, Host->Now);
    EXPECT_EQ(Node("node_far")->GetFactionFleets("Dominion")->LaunchedFleets.size(), 3u);

    rally->Disband();
    Host->Deliver();
    EXPECT_FALSE(Host->World->GetRally(rally->Id));
    EXPECT_FALSE(Entity(rally->Id));
}

}  // namespace
}  // namespace Brask
