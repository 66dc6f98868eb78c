/*
 * Checks how a building upgrades, trains units and generates resources, following each result from
 * the host's model to what the client would see. A test places a building, steps it on a clock set
 * by hand and delivers the records that the step queued into the client store. Assertions then
 * read both sides: the building itself, and the store through `Data`, which knows of a change only
 * once its record has been delivered. Frames must come in rising time order, since progress is
 * worked out from the clock.
 */
#include "components/definitions/buildings.h"
#include "components/definitions/items.h"
#include "components/messages/inventory.h"
#include "components/messages/player_base.h"
#include "components/messages/progress.h"
#include "components/messages/unit_stacks.h"
#include "first_session/client_store_fixture.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/wire/building_fb_builder.h"

namespace Brask {
namespace {

using testing::ElementsAre;

// Holds one player with an inventory and two point rates, plus a yard that trains units and a mine
// that generates ore. Each test gets a fresh set, so a table that one test changes leaves the
// others alone.
class LocalBuildingsTest : public ClientStoreFixture {
protected:
    LocalBuildingsTest() {
        auto player = Host->Player = Make<FTUEPlayerContent>();
        player->Id = "player";
        player->Inventory = Make<FTUEInventory>();
        player->Inventory->CreateNew("player_inventory", "player");
        // Points per second: construction earns 10 and training earns 50, and the times expected
        // in the tests are derived from these.
        player->ProgressPointRates = {FTUEProgressPointRate::CreateNew(10, ProgressType::BuildingConstruction),
                                      FTUEProgressPointRate::CreateNew(50, ProgressType::UnitTraining)};

        // Entry 0 is the cost of going from level 0 to 1, entry 1 from 1 to 2. At 10 points a
        // second that makes 2.5 s and 4 s.
        auto levels = Define<BuildingLevelTableData>("lvl_yard");
        for (int64_t points : {25, 40}) {
            levels->Levels.push_back(Make<BuildingLevelEntryData>());
            levels->Levels.back()->UpgradePoints = points;
        }
        auto yard = Define<BuildingDefinitionData>("bld_yard");
        yard->LevelTable = "lvl_yard";
        // Naming a trainer table is enough for the yard to get a `UnitTrainer`; the table itself
        // is defined only in the tests about speed bonuses.
        yard->UnitTrainer = "trainer";
        Define<UnitDefinitionData>("unit_frigate")->Unit = Make<UnitData>();
        // Asking `Define` again for a name must give back the object made before, as this line
        // writes into the `Unit` set just above.
        Define<UnitDefinitionData>("unit_frigate")->Unit->BaseConstructionPoints = 100;

        auto generators = Define<BuildingResourceGeneratorTableData>("gen_ore");
        // Ore per second by building level: half a unit at level 0, two units at level 1.
        for (float rate : {0.5f, 2.0f}) {
            generators->Levels.push_back(Make<BuildingResourceGeneratorEntryData>());
            generators->Levels.back()->Resource = "ore";
            generators->Levels.back()->Rate = rate;
        }
        Define<BuildingDefinitionData>("bld_mine")->ResourceGenerator = "gen_ore";
        Define<BuildingDefinitionData>("bld_mine")->LevelTable = "lvl_yard";
    }

    // The building starts at level 0 in slot 3, and joins the player's list, which the upgrade
    // check and the training rate depend on. Several buildings placed in one test share the slot.
    Ref<FTUEBuilding> Place(const char* type) {
        auto building = FTUEBuilding::CreateNew(*Services, *Host, type, "player", 0, 3);
        Host->Player->Buildings.push_back(building);
        return building;
    }
    /// One frame of the service at `millis` after the start: the building's step, then what it sent.
    void FrameAt(const Ref<FTUEBuilding>& building, int64_t millis) {
        // `millis` counts from `Start`, not from the previous frame.
        Host->Now = Start + millis;
        // Cleared first, so that a true value afterwards can only have been set by this frame.
        Host->CheckRequirements = false;
        building->Update(*Services, *Host, Bytes, Types);
        Deliver(StreamOf(Bytes, Types));
    }
    // Takes the stack's id from the host's inventory but its count from the client store, so units
    // granted without a delivered record do not show. No stack, or no record yet, counts as 0.
    int64_t Units(const char* unit) const {
        const auto stack = Host->Player->Inventory->GetItemStack(unit);
        const auto data = stack ? Data<ItemStackData>(stack->Id.View()) : nullptr;
        return data ? data->Count : 0;
    }

    // Read once while the fixture is built; it stays put when the tests move `Host->Now`.
    const int64_t Start = Host->Now;
    MessageBuffers Bytes;
    MessageTypeList Types;
};

TEST_F(LocalBuildingsTest, AnUpgradeFinishesOnTheFrameThatReachesItsEnd) {
    // Reaching level 1 brings two frigates; level 2 brings nothing.
    const auto reward = Make<ItemWithAmountData>();
    reward->Item = "unit_frigate";
    reward->Amount = 2;
    // The reward for reaching level 1 sits on entry 0, the same entry that holds that step's 25
    // points.
    Define<BuildingLevelTableData>("lvl_yard")->Levels.front()->RewardsForAchievingLevel = {reward};
    const auto yard = Place("bld_yard");
    EXPECT_TRUE(yard->UnitTrainer);
    EXPECT_FALSE(yard->ResGen);
    yard->StartUpgrade(*Services, *Host);  // 25 points at 10 a second.
    ASSERT_TRUE(yard->PointProgress);
    EXPECT_EQ(yard->PointProgress->Timeline.back()->UniverseTime, Start + 2500);
    EXPECT_TRUE(Host->Player->BuildingIsUpgrading());

    FrameAt(yard, 0);
    // Sends a full record built straight from the yard, so the store holds the running upgrade
    // whatever the frame itself reported.
    Deliver(
        FBWriter::ToBytes(BuildMessage(256, [&](auto& fbb) { return BuildingFBBuilder::BuildBuilding(fbb, *yard); }),
                          MessageTypes::BuildingUpdate));
    const auto progress = Data<BuildingUpgradeInProgressData>(yard->Id.View());
    ASSERT_TRUE(progress && progress->ProgressState);
    EXPECT_EQ(progress->ProgressState->ProgressTimeline.back()->CompletedValue, 25);

    // One millisecond short of the end: neither the level nor the requirements flag may move yet.
    FrameAt(yard, 2499);
    EXPECT_EQ(Data<BuildingInstanceData>(yard->Id.View())->Level, 0);
    EXPECT_FALSE(Host->CheckRequirements);
    FrameAt(yard, 2500);
    EXPECT_EQ(yard->Level, 1);
    EXPECT_FALSE(yard->PointProgress);
    EXPECT_TRUE(Host->CheckRequirements);
    EXPECT_EQ(Data<BuildingInstanceData>(yard->Id.View())->Level, 1);
    EXPECT_EQ(Data<BuildingInstanceData>(yard->Id.View())->SlotId, 3);
    EXPECT_EQ(Units("unit_frigate"), 2) << "the level's rewards";
    // The component stays in the store after the upgrade; only its progress state is emptied.
    EXPECT_FALSE(Data<BuildingUpgradeInProgressData>(yard->Id.View())->ProgressState);

    // A rush finishes the next upgrade at once.
    yard->StartUpgrade(*Services, *Host);
    // 40 points at 10 a second, counted from the frame at 2500 that finished the first upgrade.
    EXPECT_EQ(yard->PointProgress->Timeline.back()->UniverseTime, Host->Now + 4000);
    // Called outside a frame with the clock unmoved, so what it queues has to be delivered by
    // hand.
    yard->FinishUpgrade(*Services, *Host, Bytes, Types);
    Deliver(StreamOf(Bytes, Types));
    EXPECT_EQ(Data<BuildingInstanceData>(yard->Id.View())->Level, 2);
    EXPECT_FALSE(Data<BuildingUpgradeInProgressData>(yard->Id.View())->ProgressState);
    EXPECT_EQ(Units("unit_frigate"), 2) << "each level brings its own rewards, once";
}

TEST_F(LocalBuildingsTest, TrainingDeliversEachUnitAsItsPointsAreEarned) {
    const auto yard = Place("bld_yard");
    // 3 units of 100 points at 50 points a second: 6 seconds, one unit every 2.
    yard->UnitTrainer->StartTraining("unit_frigate", 3, Start, Start + 6000, 300);
    // The completion list opens with the start itself, so 3 units give 4 points.
    std::vector<int64_t> completions;
    for (const auto& point : yard->UnitTrainer->PointProgress->ItemCompletion)
        completions.push_back(point->UniverseTime - Start);
    EXPECT_THAT(completions, ElementsAre(0, 2000, 4000, 6000));

    FrameAt(yard, 1999);
    EXPECT_EQ(Units("unit_frigate"), 0);
    FrameAt(yard, 2100);
    EXPECT_EQ(Units("unit_frigate"), 1);
    EXPECT_TRUE(Host->CheckRequirements);
    const auto state = Data<BuildingUnitTrainingStateData>(yard->Id.View());
    ASSERT_TRUE(state && state->Stack);
    EXPECT_EQ(state->Stack->Count, 2);
    // The remaining progress is restated from the frame's own time, 2100, and not from 2000, when
    // the unit was due.
    EXPECT_EQ(state->ProgressState->ProgressTimeline.front()->UniverseTime, Start + 2100);

    FrameAt(yard, 5999);
    EXPECT_EQ(Units("unit_frigate"), 2);
    FrameAt(yard, 6000);
    EXPECT_EQ(Units("unit_frigate"), 3);
    EXPECT_FALSE(yard->UnitTrainer->UnitBeingTrained);
    EXPECT_FALSE(yard->UnitTrainer->PointProgress);
    EXPECT_EQ(Data<BuildingUnitTrainingStateData>(yard->Id.View())->StartTime, 0);

    // Several units at once, and a rush that delivers the rest on the next frame.
    yard->UnitTrainer->StartTraining("unit_frigate", 3, Start + 6000, Start + 12000, 300);
    // 4100 ms into the second order, 205 points are earned, so two units arrive in a single frame:
    // 3 + 2 = 5.
    FrameAt(yard, 10100);
    EXPECT_EQ(Units("unit_frigate"), 5);
    // The rush delivers nothing by itself; the frame one millisecond later hands over the last
    // unit.
    yard->UnitTrainer->RushTraining();
    FrameAt(yard, 10101);
    EXPECT_EQ(Units("unit_frigate"), 6);
    EXPECT_FALSE(yard->UnitTrainer->UnitBeingTrained);
}

// The yard's next level trains twice as fast. It comes 3 s into a training of 3 units that the old rate did in 6 s: the
// 150 points earned stay earned, the other 150 take 1.5 s, and the unit in work and the last one come at the new times,
// which the client is sent.
TEST_F(LocalBuildingsTest, ATrainingUnderWayFollowsTheRateThatAnUpgradeBrings) {
    // A bonus of 1 adds the whole base rate again: 50 * (1 + 1) = 100 points a second at level 1.
    auto trainer = Define<BuildingUnitTrainerTableData>("trainer");
    for (float bonus : {0.0f, 1.0f}) {
        trainer->Levels.push_back(Make<BuildingUnitTrainerEntryData>());
        trainer->Levels.back()->SpeedBonus = bonus;
    }
    const auto yard = Place("bld_yard");
    yard->UnitTrainer->StartTraining("unit_frigate", 3, Start, Start + 6000, 300);
    FrameAt(yard, 2000);
    ASSERT_EQ(Units("unit_frigate"), 1);
    // Set by hand so that the upgrade ends at 3000. `StartUpgrade` would count 2.5 s from the
    // current 2000 and end at 4500.
    yard->PointProgress = FTUEPointProgressState::CreateNew(Start, Start + 3000, 25, 1);

    FrameAt(yard, 3000);
    ASSERT_EQ(yard->Level, 1);
    EXPECT_EQ(Host->Player->GetProgressPointRate(ProgressType::UnitTraining)->Rate, 100);
    const auto rates = Data<PlayerProgressPointsRateStatesData>("player");
    ASSERT_TRUE(rates) << "the client is told of the new rate";
    const auto training = std::ranges::find_if(rates->ProgressPointsRateStates, [](const auto& each) {
        return each->ProgressType == ProgressType::UnitTraining;
    });
    ASSERT_NE(training, rates->ProgressPointsRateStates.end());
    ASSERT_FALSE((*training)->Timeline.empty());
    EXPECT_EQ((*training)->Timeline.back()->Rate, 100);
    const auto state = Data<BuildingUnitTrainingStateData>(yard->Id.View());
    ASSERT_TRUE(state && state->ProgressState);
    const auto& timeline = state->ProgressState->ProgressTimeline;
    ASSERT_EQ(timeline.size(), 2u);
    EXPECT_EQ(timeline.front()->UniverseTime - Start, 3000);
    EXPECT_EQ(timeline.front()->CompletedValue, 150);
    EXPECT_EQ(timeline.back()->UniverseTime - Start, 4500) << "the end the queues show";
    EXPECT_EQ(timeline.back()->CompletedValue, 300);
    std::vector<int64_t> completions;
    // Completions already past are skipped. The second unit needs 200 points, 50 more than are
    // earned, so it comes 500 ms after the change, at 3500.
    for (const auto& point : state->ProgressState->ItemCompletionTimeLine) {
        if (point->UniverseTime > Host->Now) completions.push_back(point->UniverseTime - Start);
    }
    EXPECT_THAT(completions, ElementsAre(3500, 4500)) << "the units still to come";

    // The units come at those times.
    for (const auto& [at, units] :
         std::vector<std::pair<int64_t, int64_t>>{{3499, 1}, {3500, 2}, {4499, 2}, {4500, 3}}) {
        FrameAt(yard, at);
        EXPECT_EQ(Units("unit_frigate"), units) << "at " << at << " ms";
    }
    EXPECT_FALSE(yard->UnitTrainer->UnitBeingTrained);
}

// Training runs at the shared rate sped up by the best bonus among the player's yards at their levels, however often
// the rate is worked out again, as each load and each finished upgrade does; a level that the yard's table lacks gives
// none, and the other rates keep their own.
TEST_F(LocalBuildingsTest, TrainingRunsAtTheBaseRateSpedUpByTheBestYardsBonus) {
    auto trainer = Define<BuildingUnitTrainerTableData>("trainer");
    for (float bonus : {0.0f, 0.25f, 1.0f, 0.5f}) {
        trainer->Levels.push_back(Make<BuildingUnitTrainerEntryData>());
        trainer->Levels.back()->SpeedBonus = bonus;
    }
    // The levels of the yards the player owns, and the training rate they should give.
    struct Yards {
        std::vector<int32_t> Levels;
        int64_t Rate;
    };
    for (const auto& [levels, rate] : std::vector<Yards>{
             {{}, 50},
             {{0}, 50},
             {{1}, 63},  // 62.5, rounded
             {{1, 2, 3}, 100},
             {{2, 1}, 100},
             {{4}, 50},
         }) {
        SCOPED_TRACE(testing::PrintToString(levels));
        // The player and the rates carry over from case to case, so a row expecting 50 after one
        // of 100 also shows that an old bonus is dropped.
        Host->Player->Buildings.clear();
        for (const int32_t level : levels) Place("bld_yard")->Level = level;
        // Repeated because a bonus applied to the previous result would compound: 100 would become
        // 200 on the second pass.
        for (int again = 0; again < 3; ++again) {
            Host->Player->UpdateTrainingRate(*Services);
            EXPECT_EQ(Host->Player->GetProgressPointRate(ProgressType::UnitTraining)->Rate, rate) << again;
        }
        EXPECT_EQ(Host->Player->GetProgressPointRate(ProgressType::BuildingConstruction)->Rate, 10);
    }
}

TEST_F(LocalBuildingsTest, AnOrderOfNoUnitsChangesNothing) {
    const auto yard = Place("bld_yard");
    EXPECT_THROW(yard->UnitTrainer->StartTraining("unit_frigate", 0, Start, Start, 0), ArgumentError);
    EXPECT_THROW(yard->UnitTrainer->StartTraining("unit_frigate", -2, Start, Start, -200), ArgumentError);
    EXPECT_FALSE(yard->UnitTrainer->UnitBeingTrained);
    // Without a construction rate the upgrade cannot be timed. It must throw before it sets any
    // progress, or the yard would be left half started.
    Host->Player->ProgressPointRates.clear();
    EXPECT_THROW(yard->StartUpgrade(*Services, *Host), KeyNotFoundError);
    EXPECT_FALSE(yard->PointProgress);
}

TEST_F(LocalBuildingsTest, AGeneratorGrantsWholeUnitsAtTheRateOfItsLevel) {
    const auto mine = Place("bld_mine");
    ASSERT_TRUE(mine->ResGen);
    FrameAt(mine, 0);
    EXPECT_TRUE(mine->IsGeneratingResources);
    EXPECT_TRUE(Data<BuildingInstanceData>(mine->Id.View()));  // The first frame reports the building.

    FrameAt(mine, 1000);
    EXPECT_EQ(Units("ore"), 0);
    FrameAt(mine, 2000);
    EXPECT_EQ(Units("ore"), 1);
    FrameAt(mine, 7000);  // 5 seconds at 0.5: two more, and half a unit kept.
    EXPECT_EQ(Units("ore"), 3);
    EXPECT_FLOAT_EQ(mine->ResGen->FractionalResources, 0.5f);

    // The whole second since the last frame counts at the new level's rate: 2 units plus the half
    // kept make 2.5, so two are granted.
    mine->Level = 1;
    FrameAt(mine, 8000);
    EXPECT_EQ(Units("ore"), 5);

    // A gap that would make 2^31 units or more grants the most one grant can hold and stops the generator, which the
    // building's record tells; the next frame starts it again.
    Host->Now = Start + 8000 + 1'100'000'000'000;  // 1.1e9 s at 2 a second.
    // Steps the mine without `FrameAt`, so that the queued types can be checked before delivery.
    // The exact match also needs the earlier frames to have left the queue empty.
    mine->Update(*Services, *Host, Bytes, Types);
    EXPECT_FALSE(mine->IsGeneratingResources);
    EXPECT_THAT(Types, ElementsAre(MessageTypes::ItemStack, MessageTypes::BuildingUpdate));
    Deliver(StreamOf(Bytes, Types));
    // The sum is done in 64 bits, since 5 more than the largest 32-bit value would overflow.
    EXPECT_EQ(Units("ore"), 5 + int64_t{2147483647});
    // The clock stands where the stopped frame left it, so the generator restarts with no time to
    // make up.
    FrameAt(mine, 8000 + 1'100'000'000'000);
    EXPECT_TRUE(mine->IsGeneratingResources);
}

}  // namespace
}  // namespace Brask
