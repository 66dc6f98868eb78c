/*
 * Saves a player as JSON text, loads it again and checks that its data came through, then that the
 * restored base goes on just as the original does. FullPlayer fills a player with nested data, and
 * Save and Load turn it into text and back. The first test compares texts and then single values,
 * and the second runs both players' yards through the same moments of the host's clock and
 * compares the bytes of the messages they produce.
 */
#include "components/definitions/buildings.h"
#include "components/definitions/items.h"
#include "core/json.h"
#include "first_session/client_store_fixture.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask {
namespace {

/// Beyond the integers that a double holds exactly.
constexpr int64_t Huge = (int64_t{1} << 53) + 1;

class LocalPlayerSaveTest : public ClientStoreFixture {
protected:
    LocalPlayerSaveTest() {
        // Each repeated Define is counted on to return the data already made for that id, so the
        // two bld_yard lines fill one definition. The trainer and the generator named here give
        // the yard the UnitTrainer and ResGen that FullPlayer writes through.
        Define<BuildingDefinitionData>("bld_yard")->UnitTrainer = "trainer";
        Define<BuildingDefinitionData>("bld_yard")->ResourceGenerator = "gen_ore";
        auto generators = Define<BuildingResourceGeneratorTableData>("gen_ore");
        generators->Levels.push_back(Make<BuildingResourceGeneratorEntryData>());
        generators->Levels.back()->Resource = "ore";
        generators->Levels.back()->Rate = 0.75f;
        Define<UnitDefinitionData>("unit_frigate")->Unit = Make<UnitData>();
        Define<UnitDefinitionData>("unit_frigate")->Unit->BaseConstructionPoints = 70;
    }

    /// A player with something in every saved member.
    Ref<FTUEPlayerContent> FullPlayer() {
        auto player = Make<FTUEPlayerContent>();
        player->Id = "player";
        player->DisplayName = "";
        player->Faction = "Insurgency";
        player->Alliance = "alliance-guid";
        player->AllianceName = "CMWL";
        player->Avatar = "avatar_07";
        player->HomeSpaceNodeId = "ftue_sector_0_spacenode_0";
        player->Inventory = Make<FTUEInventory>();
        player->Inventory->CreateNew("player_inventory", "player");
        player->Inventory->Items.push_back(FTUEItemStack::CreateNew("ore", Huge, "player_inventory"));
        // A null inventory id and a negative count, followed by a count of 0, are values that
        // loading must bring back as they are and not turn into defaults.
        player->Inventory->Items.push_back(FTUEItemStack::CreateNew("gas", -3, String()));
        player->Inventory->Items.push_back(FTUEItemStack::CreateNew("unit_frigate", 0, "player_inventory"));
        player->EventHistory.GetOrAdd(PlayerHistoryEvent::ConflictWin).Add("sector_a", 2);
        player->EventHistory.GetOrAdd(PlayerHistoryEvent::Tutorial).Add("intro", 1);
        player->Operations = Make<FTUEOperations>();
        player->InProgressTasks.push_back(FTUETaskContent::CreateNew("tsk_a", "job-a"));
        player->WaitingTasks.push_back(FTUETaskContent::CreateNew("tsk_b", "job-b"));
        auto job = Make<FTUEJob>();
        job->Id = "job-a";
        job->Template = "job_train";
        job->StartTime = Host->Now;
        job->Progress = 1;
        job->JobStatus = FTUEJob::Status::Success;
        job->TrackedObjective =
            FTUETrackedObjective::CreateNew(FTUETrackedObjective::JobObjectiveType::TrainUnits, "unit_frigate");
        job->TrackedObjective->Amount = Huge;
        player->Jobs.push_back(job);
        player->BuildingSlots.push_back(
            FTUEBuildingSlot::CreateNew(4, BuildingSlotLockState::Locked, {"req_a", "req_b"}));
        player->BuildingSlots.push_back(FTUEBuildingSlot::CreateNew(5, BuildingSlotLockState::Disabled, {}));

        auto yard = FTUEBuilding::CreateNew(*Services, *Host, "bld_yard", "player", 0, 4);
        yard->PointProgress = FTUEPointProgressState::CreateNew(Host->Now, Host->Now + Huge, 900, 1);
        // Five frigates at 70 construction points each make 350 points. Spread over 7000 ms that
        // is 50 points a second, the rate that the second test gives to unit training.
        yard->UnitTrainer->StartTraining("unit_frigate", 5, Host->Now, Host->Now + 7000, 350);
        yard->ResGen->FractionalResources = 0.625f;
        yard->UnitRepairStacks.emplace();
        auto repair = Make<FTUEBuildingRepairStack>();
        repair->Stack = Make<FTUERepairableItem>();
        repair->Stack->Template = "unit_frigate";
        repair->Stack->hullToRepair = Huge;
        yard->UnitRepairStacks->push_back(repair);
        player->Buildings.push_back(yard);

        auto commander = Make<FTUECommander>();
        commander->Id = "cmd-1";
        commander->Xp = Huge;
        commander->Status = CommanderStatus::FLEET;
        commander->FleetId = "fleet-1";
        player->Commanders.push_back(commander);
        player->ActiveFleetIds = {"fleet-1"};
        player->FreeFleetRushEnabled = true;
        player->ShowPinnedTask = true;
        player->BattleLength = Huge;
        return player;
    }

    static String Save(const FTUEPlayerContent& player) { return PrintJson(ToJson(player)); }
    static Ref<FTUEPlayerContent> Load(const String& text) {
        return FromJson<Ref<FTUEPlayerContent>>(ParseJson(text.View()));
    }
};

TEST_F(LocalPlayerSaveTest, EverySavedMemberComesBackWithItsFullValue) {
    const auto player = FullPlayer();
    const String text = Save(*player);
    const auto loaded = Load(text);
    ASSERT_TRUE(loaded);
    // A member that saving left out would be absent from both texts and go unnoticed here, so the
    // checks below also look at values in the loaded player.
    EXPECT_EQ(Save(*loaded), text);

    // A number that passed through a double would come back as 9007199254740992, one less than
    // Huge.
    EXPECT_EQ(loaded->Inventory->Items.at(0)->Count, Huge);
    EXPECT_TRUE(loaded->Inventory->Items.at(1)->InventoryId.IsNull());
    EXPECT_TRUE(loaded->DisplayName.IsNullOrEmpty());
    EXPECT_EQ(loaded->EventHistory.Keys(),
              (std::vector<PlayerHistoryEvent>{PlayerHistoryEvent::ConflictWin, PlayerHistoryEvent::Tutorial}));
    EXPECT_EQ(loaded->EventHistory.At(PlayerHistoryEvent::ConflictWin).At("sector_a"), 2);
    EXPECT_EQ(loaded->Jobs.at(0)->JobStatus, FTUEJob::Status::Success);
    EXPECT_EQ(loaded->Jobs.at(0)->TrackedObjective->Amount, Huge);
    EXPECT_EQ(loaded->BuildingSlots.at(0)->Requirements, (std::vector<String>{"req_a", "req_b"}));
    EXPECT_EQ(loaded->BuildingSlots.at(1)->SlotState, BuildingSlotLockState::Disabled);
    auto& yard = *loaded->Buildings.at(0);
    EXPECT_EQ(yard.PointProgress->Timeline.back()->UniverseTime, Host->Now + Huge);
    EXPECT_EQ(yard.UnitRepairStacks->at(0)->Stack->hullToRepair, Huge);
    EXPECT_EQ(loaded->Commanders.at(0)->Xp, Huge);
    EXPECT_EQ(loaded->BattleLength, Huge);
    EXPECT_TRUE(loaded->ActiveFleets.empty());  // Rebuilt from the galaxy, not saved.

    // Absent optional members stay absent.
    yard.UnitRepairStacks.reset();
    // yard refers to this same building, so one building loses both its optional parts before it
    // is saved again.
    loaded->Buildings.at(0)->UnitTrainer->Clear();
    const auto again = Load(Save(*loaded));
    EXPECT_FALSE(again->Buildings.at(0)->UnitRepairStacks);
    EXPECT_FALSE(again->Buildings.at(0)->UnitTrainer->UnitBeingTrained);
}

TEST_F(LocalPlayerSaveTest, ARestoredBaseGoesOnExactlyAsTheOneThatWasSaved) {
    const auto original = FullPlayer();
    original->ProgressPointRates = {FTUEProgressPointRate::CreateNew(50, ProgressType::UnitTraining)};
    // The copy is made before either player runs, since running changes the player it is given.
    const auto restored = Load(Save(*original));
    // Both players need the same rates, or their training would advance at different speeds. They
    // are copied by hand, as Load is not followed by SetupUnsavedReferences here.
    restored->ProgressPointRates = original->ProgressPointRates;

    const auto run = [&](const Ref<FTUEPlayerContent>& player) {
        Host->Player = player;
        MessageBuffers bytes;
        MessageTypeList types;
        const int64_t start = Host->Now;
        // At 50 points a second a 70 point frigate takes 1400 ms, so these times lie at the start,
        // just past the first frigate (1400), just past the second (2800) and at the end of the
        // fifth (7000).
        for (int64_t t : {0, 1500, 2900, 7000}) {
            Host->Now = start + t;
            player->Buildings.at(0)->Update(*Services, *Host, bytes, types);
        }
        // The clock goes back so that the second run sees the same times; otherwise the times in
        // its messages could differ.
        Host->Now = start;
        return FBWriter::ToBytes(bytes, types);
    };
    const Bytes fromOriginal = run(original);
    // Two runs that sent nothing would also be equal, so the first must have produced something.
    EXPECT_FALSE(fromOriginal.empty());
    EXPECT_EQ(run(restored), fromOriginal);
}

}  // namespace
}  // namespace Brask
