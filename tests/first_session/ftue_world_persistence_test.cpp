#include <gmock/gmock.h>

#include <map>
#include <regex>

#include "core/clock.h"
#include "core/json.h"
#include "first_session/ftue_world_fixture.h"
#include "world_rules/content/ftue_combat.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_mining_activity.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {
namespace {

/// Past 2^53, where a double could no longer hold the clock.
constexpr int64_t FAR_FUTURE = (int64_t{1} << 53) + 1;

class FTUEWorldPersistenceTest : public FTUEWorldFixture {
protected:
    /// Everything the world can be in at once: fleets under way and in a group, mining, fighting, a priority target,
    /// a rally with its owner and a running conflict.
    void BuildBusyWorld() {
        Host->Now = FAR_FUTURE;
        CreateWorld();
        const auto& templates = *Store()->EntityTemplateProvider();
        Node("node_far")->CreateNPCFleet("Insurgency", templates, {{"unit_raider", 2}});
        Node("node_rock")->CreatePriorityTargetFleet(templates);
        Host->World->RallyOwner = FTUEPlayerContent::CreateFakePlayer("owner-1", *Host, "Vex", "avatar_02");
        auto rally = Make<FTUERally>();
        rally->CreateNew(*Host, Node("node_home"), Node("node_far"));
        Host->World->AddRally(rally);
        StepUntil([&] { return Node("node_far")->HasFleet("Insurgency"); });

        const auto fighter = CreatePlayerFleet({{"unit_fighter", 10}});
        fighter->SendFleet(Node("node_far"));
        const auto miner = CreatePlayerFleet({{"unit_miner", 5}});
        miner->SendFleet(Node("node_rich"));
        rally->AddFleet(fighter);
        StepUntil([&] { return Node("node_far")->BattleActive() && miner->Mining; });
        const auto traveller = CreatePlayerFleet({{"unit_fighter", 1}});
        traveller->SendFleet(Node("node_frontier"));
        Step();
        traveller->RushFleet(0.5f);
        // A restored conflict is timed again from the moment it is restored, so it starts now.
        Host->World->GetSectorByTemplate("sector_home")->StartConflict(*Services, *Host);
        Host->Deliver();
        ASSERT_TRUE(Node("node_far")->BattleActive());
        ASSERT_TRUE(miner->Mining);
        ASSERT_TRUE(traveller->TravelInfo && traveller->TravelInfo->Rushed);
    }

    static String Save(const auto& root) { return PrintJson(ToJson(root)); }
    /// The document with every id that the world made replaced by its rank of first appearance, so that two worlds
    /// that made the same new objects compare equal.
    static std::string Shape(const String& document) {
        static const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
        std::map<std::string, size_t> ranks;
        std::string shaped;
        const std::string& text = document.Str();
        auto last = text.cbegin();
        for (std::sregex_iterator it(text.begin(), text.end(), guid), end; it != end; ++it) {
            shaped.append(last, (*it)[0].first);
            shaped += "#" + std::to_string(ranks.try_emplace(it->str(), ranks.size()).first->second);
            last = (*it)[0].second;
        }
        shaped.append(last, text.cend());
        return shaped;
    }

    /// The world as the account store gives it back, restored on a host of its own.
    Ref<TestWorldHost> Restore(const String& galaxy, const String& player) {
        auto host = Make<TestWorldHost>(*Services);
        host->Now = Host->Now;
        host->World = FromJson<Ref<FTUEGalaxyContent>>(ParseJson(galaxy));
        host->Player = FromJson<Ref<FTUEPlayerContent>>(ParseJson(player));
        host->World->SetupUnsavedReferences(*Services, *host);
        host->Player->SetupUnsavedReferences(*Services, *host);
        return host;
    }
};

TEST_F(FTUEWorldPersistenceTest, ARestoredWorldIsTheSameToTheLastBitAndGoesOnTheSameWay) {
    BuildBusyWorld();
    const String galaxy = Save(Host->World);
    const String player = Save(Host->Player);

    // Every saved class reads back to the same document.
    EXPECT_EQ(Save(FromJson<Ref<FTUEGalaxyContent>>(ParseJson(galaxy))), galaxy);
    const auto restored = Restore(galaxy, player);
    EXPECT_EQ(Save(restored->World), galaxy);
    EXPECT_EQ(Save(restored->Player), player);
    EXPECT_EQ(restored->World->GetFleet(restored->Player->ActiveFleetIds.front()),
              restored->Player->ActiveFleets.front());
    const auto& rally = *restored->World->RallyList.front();
    EXPECT_EQ(rally.Fleets.size(), 1u);
    EXPECT_EQ(rally.GatheringNode, restored->World->GetSpaceNodeByTemplate("node_home"));
    EXPECT_EQ(rally.TargetNode, restored->World->GetSpaceNodeByTemplate("node_far"));
    const auto& traveller = *Host->World->Fleets.back();
    ASSERT_GT(traveller.TravelInfo->GetArrivalTime(), FAR_FUTURE);
    EXPECT_EQ(restored->World->GetFleet(traveller.Id)->TravelInfo->GetArrivalTime(),
              traveller.TravelInfo->GetArrivalTime());
    EXPECT_TRUE(restored->World->GetSpaceNodeByTemplate("node_rich")->MiningActivity->Fleets.front()->Mining);

    // Both worlds end the battle, fill the hold, land the traveller and bring the miner home in step.
    const size_t sentBefore = Host->Sent.size();
    for (int frame = 0; frame < 400; ++frame) {
        Host->Now += 1000;
        restored->Now = Host->Now;
        Host->Frame();
        restored->Frame();
    }
    EXPECT_EQ(Shape(Save(restored->World)), Shape(Save(Host->World)));
    EXPECT_EQ(Shape(Save(restored->Player)), Shape(Save(Host->Player)));
    std::vector<MessageTypes> original, again;
    for (size_t i = sentBefore; i < Host->Sent.size(); ++i) original.push_back(Host->Sent[i].Type);
    for (const auto& record : restored->Sent) again.push_back(record.Type);
    EXPECT_EQ(again, original);
    EXPECT_FALSE(restored->World->GetSpaceNodeByTemplate("node_far")->BattleActive());
}

TEST_F(FTUEWorldPersistenceTest, IdsThatNameNoFleetAreDroppedAndAStoppedBattleResumes) {
    BuildBusyWorld();
    Node("node_far")->StopBattle();
    Json galaxy = ToJson(Host->World);
    // A saved world whose fleet list lost an entry.
    auto& fleets = galaxy["Fleets"];
    const String lost = fleets.back()["Id"].get<String>();
    fleets.erase(fleets.size() - 1);
    const auto restored = Restore(PrintJson(galaxy), Save(Host->Player));
    for (const auto& sector : restored->World->Sectors) {
        for (const auto& node : sector->SpaceNodes) {
            for (const auto& entry : node->FleetsByFaction) {
                EXPECT_FALSE(Contains(entry->EnrouteFleetIds, lost));
                EXPECT_EQ(entry->EnrouteFleetIds.size(), entry->EnrouteFleets.size());
            }
        }
    }
    const auto far = restored->World->GetSpaceNodeByTemplate("node_far");
    ASSERT_TRUE(far->Combat);
    EXPECT_FALSE(far->Combat->ShouldEnd);
}

// A miner that the saved galaxy no longer holds is dropped from its field's miners, which go on mining without it.
TEST_F(FTUEWorldPersistenceTest, AMinerThatNoLongerExistsIsDroppedFromItsFieldWhenTheGalaxyIsRestored) {
    BuildBusyWorld();
    const auto& mining = Node("node_rich")->MiningActivity;
    ASSERT_TRUE(mining);
    ASSERT_EQ(mining->FleetIds.size(), 1u);
    const String miner = mining->FleetIds.front();
    Json galaxy = ToJson(Host->World);
    auto& fleets = galaxy["Fleets"];
    for (size_t i = 0; i < fleets.size(); ++i) {
        if (fleets[i]["Id"].get<String>() == miner) fleets.erase(i);
    }
    const auto restored = Restore(PrintJson(galaxy), Save(Host->Player));
    const auto field = restored->World->GetSpaceNodeByTemplate("node_rich")->MiningActivity;
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->Fleets.empty());
    EXPECT_TRUE(field->FleetIds.empty());
    for (int frame = 0; frame < 10; ++frame) {
        restored->Now += 100;
        EXPECT_NO_THROW(restored->Frame());
    }
    EXPECT_EQ(field->CalculateMiningRate(), 0);
}

// A battle that costs the winners half their hull costs it to the fleets of the restored galaxy, whose battle holds
// copies of the fleets it started with, and not to a winner that left before the round was over.
TEST_F(FTUEWorldPersistenceTest, ARestoredBattleCostsTheWinnersStillThereTheirHull) {
    CreateWorld();
    Host->WinnerHullLoss = 0.5;
    const auto far = Node("node_far");
    far->CreateNPCFleet("Insurgency", *Store()->EntityTemplateProvider(), {{"unit_raider", 2}});
    ASSERT_TRUE(StepUntil([&] { return far->HasFleet("Insurgency"); }));
    const auto staying = CreatePlayerFleet({{"unit_fighter", 2}});
    const auto leaving = CreatePlayerFleet({{"unit_fighter", 2}});
    staying->SendFleet(far);
    leaving->SendFleet(far);
    ASSERT_TRUE(StepUntil([&] { return far->BattleActive(); }));
    const auto restored = Restore(Save(Host->World), Save(Host->Player));
    const auto node = restored->World->GetSpaceNodeByTemplate("node_far");
    node->GetFactionFleets("Dominion")->FleetDeparted(restored->World->GetFleet(leaving->Id), true);
    for (int frame = 0; frame < 100 && node->BattleActive(); ++frame) {
        restored->Now += 100;
        restored->Frame();
    }
    ASSERT_FALSE(node->BattleActive());
    const auto health = [&](const Ref<FTUEFleet>& fleet) {
        return restored->World->GetFleet(fleet->Id)->Units.front()->CurrentHealth;
    };
    EXPECT_EQ(health(staying), 100);
    EXPECT_EQ(health(leaving), 200);
}

// Restored later, a conflict runs as if it had just started, the end that the script moved included, and its score
// goes on growing on the clock.
TEST_F(FTUEWorldPersistenceTest, ARestoredConflictIsTimedFromTheRestoreAndItsScoreKeepsGrowing) {
    CreateWorld();
    const auto sector = Host->World->GetSectorByTemplate("sector_home");
    sector->StartConflict(*Services, *Host);
    sector->SetConflictEndTime(*Host, 60);
    sector->ClaimPlanet(*Services, *Host, "node_far", 60);
    const String galaxy = Save(Host->World);
    Host->Now += 600'000;
    Clock::Step(600);

    const auto restored = Restore(galaxy, Save(Host->Player));
    const auto& conflict = *restored->World->GetSectorByTemplate("sector_home")->Conflict;
    const auto& phase = *conflict.ConflictSchedule->PhaseSchedules.at(2)->ScheduledInterval;
    EXPECT_EQ(phase.GalaxyTimeStartDate, Host->Now);
    EXPECT_EQ(phase.GalaxyTimeEndDate, Host->Now + FTUEConflict::PHASE_MS);
    EXPECT_EQ(phase.RealTimeEndDate, Clock::LocalNow().ToUnixMilliseconds() + FTUEConflict::PHASE_MS);
    // A point a second for the ten minutes.
    EXPECT_EQ(conflict.CurrentConflictPhaseSummary->AttackerScore->AsLong(), 600);
}

}  // namespace
}  // namespace Brask
