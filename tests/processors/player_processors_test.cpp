
/*
 * Runs the processors that watch the player and their buildings, items, research, tasks and
 * projects, and checks what they tell the rest of the game. A test starts a processor, pushes data
 * onto an entity under a fixed id, and reads the outcome from a delegate, an event or a recording
 * service defined here. Pushing the same id again changes that entity; removing its data or
 * destroying it should undo what it brought about. Recording services are registered before the
 * processors that report to them, and what was heard is often cleared between steps, so that an
 * expectation covers one step.
 */
#include "processors/player/player_processors.h"
#include "components/definitions/buildings.h"
#include "components/definitions/items.h"
#include "components/definitions/research.h"
#include "components/definitions/tasks.h"
#include "components/messages/commanders.h"
#include "components/messages/inventory.h"
#include "components/messages/jobs.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/progress.h"
#include "components/messages/unit_stacks.h"
#include "components/runtime/player_data.h"
#include "contracts/processors/building_event_types.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "processors/player/item_processors.h"
#include "processors/player/player_capacity_processor.h"
#include "processors/player/player_service_processors.h"
#include "processors/player/player_summary_processor.h"
#include "processors/player_base/building_upgrade_progress_data_processor.h"
#include "processors/player_base/local_player_building_processors.h"
#include "processors/player_base/player_base_building_processor.h"
#include "processors/player_base/research_processors.h"
#include "processors/player_base/unit_building_processors.h"
#include "processors/processor_fixture.h"
#include "processors/shared_processor_service.h"
#include "processors/tasks/operations_processor.h"
#include "processors/tasks/special_project_processors.h"
#include "services/account/i_achievement_service.h"
#include "services/game/player/commander_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/progress_points_service.h"
#include "support/game/quiet_audio.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {

namespace {

/// Keeps the delay of each pending note, and what each note scheduled says.
class RecordingNotes final : public ILocalPushNotificationService {
public:
    void SetLocalPNsEnabled(bool) override {}
    void SetCurrentPlayer(const String&) override {}
    // The delay is kept as given and does not run down with the clock. Scheduling an identifier
    // again replaces its note.
    void SchedulePush(const String& identifier, const LocalPushNotification& pn) override {
        Delays.Set(identifier, pn.ScheduleInSeconds);
        Groups.Set(identifier, pn.Group);
        Bodies.Set(identifier, pn.Body);
    }
    // Only the delay goes, so an empty Delays means that no note is pending, while the group and
    // text of a cancelled note can still be read.
    void CancelPush(const String& identifier) override { Delays.Remove(identifier); }

    Map<String, int64_t> Delays;
    Map<String, String> Groups;
    Map<String, String> Bodies;
};

/// The texts of the notes, as the game's English has them.
const TextsById NoteTexts = {{"txt_pushnote_base_buildingComplete", "{0} is built."},
                             {"txt_pushnote_base_upgradeComplete", "{0} has reached level {1}."},
                             {"txt_pushnote_shipconstucted_body", "{0} {1} are ready at the base."},
                             {"txt_vault", "Vault"},
                             {"txt_frigates", "Frigates"}};

Ref<UIDisplayData> NamedBy(const char* textId) {
    return With<UIDisplayData>([&](auto& d) {
        d.UIDisplayFields = Make<UIDisplayFieldsData>();
        d.UIDisplayFields->DisplayName = textId;
    });
}

// The owner ties a building to the player, and through the player to the inventory whose capacity
// it changes. The slot keeps its default unless a test sets it.
Ref<BuildingInstanceData> AtLevel(int level) {
    return With<BuildingInstanceData>([&](auto& d) {
        d.Owner = RefTo("me");
        d.Level = level;
    });
}

// The timeline runs from a default first point to 100 completed at the given end, in milliseconds.
// With an end of 60,000 a quarter is done at 15,000, which puts the first point at 0.
Ref<BuildingUpgradeInProgressData> UpgradingUntil(int64_t end) {
    return With<BuildingUpgradeInProgressData>([&](auto& d) {
        d.ProgressState = Make<ProgressPointsStateData>();
        d.ProgressState->ProgressTimeline = {Make<ProgressTimelineData>(), With<ProgressTimelineData>([&](auto& point) {
                                                 point.UniverseTime = end;
                                                 point.CompletedValue = 100;
                                             })};
    });
}

class PlayerProcessorsTest : public ProcessorFixture {
protected:
    // Member initializers run before this body, so the note recorder is registered before a test
    // can start a processor. The texts are added last, once the localization service is there.
    PlayerProcessorsTest() {
        Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
        Services->Register<IProgressPointsService>(Make<ProgressPointsService>());
        Services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*Services));
        DefineVault();
        Define("ship", {
                           With<ItemDefinitionData>([](auto& d) {
                               d.ItemType = ItemType::Ship;
                               d.SizeInfo = Make<ItemSizeInfoData>();
                               d.SizeInfo->ItemCategory = "units";
                               // Each ship takes 3 of the "units" category: 5 in training hold 15,
                               // and a stack of 30 holds 90.
                               d.SizeInfo->ItemSize = 3;
                           }),
                           With<UnitDefinitionData>([](auto& d) {
                               // The fraction is dropped for each ship: 5 ships take 5 x 12 = 60
                               // seconds. With 12.9 kept they would take 64.5, and the training
                               // note would not come out at the 40 seconds that its test expects.
                               d.Unit = With<UnitData>([](auto& unit) { unit.BaseConstructionTime = 12.9f; });
                           }),
                           NamedBy("txt_frigates"),
                       });
        AddTexts(*Services, NoteTexts);
    }

    /// It holds 100 ore for each level.
    void DefineVault() {
        // The index in both tables is the level itself, so level 0 holds 0 ore, level 1 holds 100
        // and level 2 holds 200.
        const auto levels = Make<BuildingLevelTableData>();
        const auto capacities = Make<BuildingItemCapacityTableData>();
        for (int level = 0; level < 3; ++level) {
            levels->Levels.push_back(Make<BuildingLevelEntryData>());
            capacities->Levels.push_back(Make<BuildingItemCapacityEntryData>());
            capacities->Levels.back()->Capacities = {With<CapacityData>([&](auto& d) {
                d.ItemCategory = "ore_capacity";
                d.Amount = 100 * level;
            })};
        }
        Define("tables", {levels, capacities});
        Define("vault", {With<BuildingDefinitionData>([](auto& d) { d.LevelTable = d.ItemCapacity = "tables"; }),
                         NamedBy("txt_vault")});
    }

    const EntityId Inventory{"inv"};
    // Register gives back the recorder itself, so the tests can read here what the processors send
    // to the service.
    Ref<RecordingNotes> Notes = Services->Register<ILocalPushNotificationService>(Make<RecordingNotes>());
};

// One vault is watched by four processors at once. It goes through an upgrade under way, the end
// of that upgrade, and its destruction in the middle of a second one.
TEST_F(PlayerProcessorsTest, AnUpgradeRunsThroughTheListTheCapacityAndThePushNote) {
    Start<PlayerCapacityProcessor>();
    Start<PlayerBaseBuildingProcessor>();
    const auto construction = Start<LocalPlayerBuildingConstructionProcessor>();
    const auto vault = Push("b", {AtLevel(1)}, "vault");
    const auto progress = Start<BuildingUpgradeProgressDataProcessor>(EntityId("b"));

    // This push schedules the note with the clock still at 0, so 60,000 ms gives 60 seconds.
    // Moving on to 15,000 does not schedule it again, and the delay still reads 60.
    Push("b", {UpgradingUntil(60'000)});
    AdvanceTo(15'000);
    EXPECT_EQ(construction->BuildingsUnderConstruction(), EntityList{vault});
    // The identifier holds the building's id and its present level, 1, while the text names the
    // level to come, 2.
    EXPECT_EQ(Notes->Delays.GetOrDefault("upgrade_b_1"), 60);
    EXPECT_EQ(Notes->Groups.GetOrDefault("upgrade_b_1"), "BUILDING_UPGRADE");
    EXPECT_EQ(Notes->Bodies.GetOrDefault("upgrade_b_1"), "Vault has reached level 2.");
    EXPECT_EQ(Capacity->GetTotalCapacity(Inventory, "ore_capacity"), 100);
    EXPECT_FLOAT_EQ(progress->UpgradePercentage(), 0.25f);

    // An upgrade ends in two steps: its progress data goes and the new level arrives. After both,
    // the list must be empty and the pending note taken back.
    vault->RemoveData<BuildingUpgradeInProgressData>();
    Push("b", {AtLevel(2)});
    EXPECT_TRUE(construction->BuildingsUnderConstruction().empty());
    EXPECT_TRUE(Notes->Delays.IsEmpty());
    // The 200 of level 2 replaces the 100 of level 1; added on top, it would give 300. The count
    // of vaults likewise stays at 1 through the change of level.
    EXPECT_EQ(Capacity->GetTotalCapacity(Inventory, "ore_capacity"), 200);
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "vault"), 1);

    // The building is destroyed while still upgrading, so the list has to let it go without the
    // progress data being removed first.
    Push("b", {UpgradingUntil(90'000)});
    Destroy(vault);
    EXPECT_TRUE(construction->BuildingsUnderConstruction().empty());
    EXPECT_EQ(Capacity->GetTotalCapacity(Inventory, "ore_capacity"), 0);
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "buildings"), 0);
}

TEST_F(PlayerProcessorsTest, TrainingDeductsTheTimeSpentAndEndsWithItsState) {
    const auto training = Start<UnitTrainingBuildingUIProcessor>();
    // The clock is set before the yard arrives, so the batch is already 21,000 - 1,000 = 20,000 ms
    // old. Of its 60 seconds 40 are left, and that is the note's delay.
    Time->Millis = 21'000;
    const auto yard = Push("yard", {With<BuildingUnitTrainingStateData>([](auto& d) {
                               d.StartTime = 1000;
                               d.Stack = Make<UnitWithCountData>();
                               d.Stack->Unit = "ship";
                               d.Stack->Count = 5;
                           })});
    EXPECT_EQ(training->UnitCapacityInTraining(), 15);
    EXPECT_EQ(Notes->Delays.GetOrDefault("ship_constructionyard_1000"), 40);
    EXPECT_EQ(Notes->Bodies.GetOrDefault("ship_constructionyard_1000"), "5 Frigates are ready at the base.");

    Remove<BuildingUnitTrainingStateData>(yard);
    EXPECT_EQ(training->UnitCapacityInTraining(), 0);
    EXPECT_TRUE(training->TrainingBuildings().empty());
}

// Which yard trains next: the first idle one, the idle one of the lowest level at or above what a ship needs, and the
// highest level, the earliest on ties; and a batch that ends frees its capacity, told once.
TEST_F(PlayerProcessorsTest, TheYardsAnswerWhereToTrainAndAnEndedBatchFreesItsCapacityOnce) {
    const auto training = Start<UnitTrainingBuildingUIProcessor>();
    std::vector<int64_t> told;
    training->OnCapacityChanged.Add([&](int64_t total) { told.push_back(total); });
    // A yard without ships still carries training state, but with no stack in it, and that makes
    // it idle. Pushing the same id again with 0 ships ends its batch.
    const auto yard = [&](const char* id, int level, int64_t ships) {
        return Push(id, {AtLevel(level), With<BuildingUnitTrainingStateData>([&](auto& d) {
                             if (ships == 0) return;
                             d.Stack = Make<UnitWithCountData>();
                             d.Stack->Unit = "ship";
                             d.Stack->Count = ships;
                         })});
    };
    // The order of arrival matters. The yard "busy" comes first but is training, so "low" is the
    // first idle one. For a need of level 3, "low" at 2 falls short, and "middle" at 4 beats
    // "high" at 5 although "high" came earlier.
    const auto busy = yard("busy", 6, 10), low = yard("low", 2, 0);
    yard("high", 5, 0);
    const auto middle = yard("middle", 4, 0);
    yard("top", 6, 0);
    EXPECT_EQ(training->UnitCapacityInTraining(), 30);
    EXPECT_EQ(training->GetBuildingWithFreeSlot(), low);
    EXPECT_EQ(training->GetLowestLevelBuildingWithFreeSlot(3), middle);
    // No yard reaches level 7, so the answer is null and a caller has to expect that.
    EXPECT_EQ(training->GetLowestLevelBuildingWithFreeSlot(7), nullptr);
    EXPECT_EQ(training->GetHighestLevelBuilding(), busy) << "the earlier of the two at level 6";
    // The pushes above told their totals too, and these are dropped here. Ending the batch of 10
    // takes the total from 30 to 0, and what is told is the new total, not the difference.
    told.clear();
    yard("busy", 6, 0);
    EXPECT_EQ(told, std::vector<int64_t>{0});
}

// The repair screens hear of a repair yard as it comes, changes and is destroyed.
TEST_F(PlayerProcessorsTest, TheRepairScreensHearOfEachChangeOfARepairYard) {
    const auto repairs = Start<UnitRepairBuildingUIProcessor>();
    int heard = 0;
    repairs->OnRepairBuildingChanged.Add([&](const Ref<RuntimeEntity>&) { ++heard; });
    const auto dock = Push("dock", {Make<BuildingUnitRepairStateData>()});
    // How often the arrival is told is left open beyond once, so later counts start from here.
    // Each later step must add exactly one, even the push of a state equal to the one before.
    const int arrived = heard;
    EXPECT_GE(arrived, 1);
    Push("dock", {Make<BuildingUnitRepairStateData>()});
    EXPECT_EQ(heard, arrived + 1);
    Destroy(dock);
    EXPECT_EQ(heard, arrived + 2);
}

// A building can leave in two ways, by losing its research data or by being destroyed, and each
// must be told exactly once.
TEST_F(PlayerProcessorsTest, AResearchBuildingIsRemovedOnceHoweverItLeaves) {
    int removals = 0;
    Start<BuildingResearchProcessor>()->OnBuildingRemoved.Add([&](const auto&) { ++removals; });
    Remove<BuildingResearchUpdateData>(Push("first", {Make<BuildingResearchUpdateData>()}));
    EXPECT_EQ(removals, 1);
    const auto second = Push("second", {Make<BuildingResearchUpdateData>()});
    // The data is opened for change and the entity destroyed with no update of the store between
    // them, so a change and a removal meet. That must still give a single call, taking the total
    // from 1 to 2.
    second->Modify<BuildingResearchUpdateData>();
    Destroy(second);
    EXPECT_EQ(removals, 2);
}

// The research screens hear of a research building as it comes (its models first, then that it came) and as its
// research changes, not of its other data; and of the player's research state, the screens first, then the game.
TEST_F(PlayerProcessorsTest, TheResearchScreensHearOfResearchChangesOnly) {
    std::vector<std::string> heard;
    const auto buildings = Start<BuildingResearchProcessor>();
    buildings->OnResearchBuildingChanged.Add([&](const auto&) { heard.push_back("models"); });
    buildings->OnBuildingAdded.Add([&](const auto&) { heard.push_back("added"); });
    const auto players = Start<PlayerResearchStateProcessor>();
    players->OnResearchPlayerChanged.Add([&](const auto&) { heard.push_back("player"); });
    Services->EventDispatcher()->AddListener<PlayerResearchStateChanged>(
        [&](const PlayerResearchStateChanged&) { heard.push_back("event"); });

    const auto lab = Push("lab", {Make<BuildingResearchUpdateData>()});
    EXPECT_EQ(heard, (std::vector<std::string>{"models", "added", "models"})) << "all of a new entity is new";
    heard.clear();
    Push("lab", {AtLevel(2)});
    EXPECT_TRUE(heard.empty());
    Push("lab", {Make<BuildingResearchUpdateData>()});
    EXPECT_EQ(heard, std::vector<std::string>{"models"});

    heard.clear();
    // The calls for the player's first research state are dropped, since the push after it is the
    // one under test: a change to a state that is already there.
    Push("me", {Make<PlayerResearchStateData>()});
    heard.clear();
    Push("me", {Make<PlayerResearchStateData>()});
    EXPECT_EQ(heard, (std::vector<std::string>{"player", "event"}));
    heard.clear();
    Push("me", {With<PlayerInternalUpdateData>([](auto& d) { d.Inventory = RefTo("inv"); })});
    EXPECT_TRUE(heard.empty());
    Remove<PlayerResearchStateData>(Store()->GetEntity(EntityId("me")));
    EXPECT_EQ(heard, (std::vector<std::string>{"player", "event"})) << "a research state that goes is a change too";
    // The state was removed just above, so it is put back to give the player something to lose
    // when it is destroyed.
    Push("me", {Make<PlayerResearchStateData>()});
    heard.clear();
    Store()->QueueDestroy(EntityId("me"));
    Store()->Update();
    EXPECT_EQ(heard, (std::vector<std::string>{"player", "event", "player", "event"}))
        << "a player that goes is told as it leaves the processor and again as it is destroyed";
}

TEST_F(PlayerProcessorsTest, AStackReleasesWhatItWasCharged) {
    Start<ItemInventoryProcessor>();
    // The second push must give back the first charge before it takes its own: 30 ships use 90,
    // then 31 use 93. Without the release the sum would be 183.
    for (int count : {30, 31}) {
        Push("stack", {With<ItemStackData>([&](auto& d) {
                 d.InventoryId = RefTo("inv");
                 d.Count = count;
             })},
             "ship");
        EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "units"), 3 * count);
    }
    Remove<ItemStackData>(Store()->GetEntity(EntityId("stack")));
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "units"), 0);
}

// A resource's production is told again when its rate changes by more than a rounding, and when its stack goes; the
// rate of an item that is not a resource never is. The inventory screens are ticked every pass, items or none.
TEST_F(PlayerProcessorsTest, AResourcesRateIsToldWhenItChangesOrGoesAndTheScreensAreTickedEachFrame) {
    Define("ore", {With<ItemDefinitionData>([](auto& d) { d.ItemType = ItemType::Resource; })});
    const auto items = Start<ItemInventoryProcessor>();
    std::vector<String> told;
    items->OnItemGenerationRateChange.Add([&](const String& resource) { told.push_back(resource); });
    const auto rate = [&](const char* id, const char* item, float perSecond) {
        return Push(id, {With<ItemStackData>([&](auto& d) {
                        d.InventoryId = RefTo("inv");
                        d.GenerationRate = perSecond;
                    })},
                    item);
    };
    const auto ore = rate("ore-1", "ore", 0);
    EXPECT_TRUE(told.empty()) << "0 is where a rate starts";
    rate("ore-1", "ore", 0.5f);
    // Adding 0.0000004 does give a different float, but the difference counts as a rounding and is
    // not told. Of the three pushes of ore, only the one from 0 to 0.5 is.
    rate("ore-1", "ore", 0.5f + 4e-7f);
    const auto ships = rate("ships-1", "ship", 2);
    rate("ships-1", "ship", 3);
    EXPECT_EQ(told, std::vector<String>{"ore"});
    // Ore is told a second time because its stack goes. The ships are no resource, so neither
    // their change from 2 to 3 nor their going is told.
    Destroy(ore);
    Destroy(ships);
    EXPECT_EQ(told, (std::vector<String>{"ore", "ore"}));

    const auto meta = Start<MetaInfoDataProcessor>();
    int ticks = 0;
    meta->UpdateDelegate.Add([&] { ++ticks; });
    for (int pass = 0; pass < 3; ++pass) Store()->Update();
    EXPECT_EQ(ticks, 3);
}

// Leased items take their size of the inventory's capacity while they are lent, an item without a size none, and a
// lease that changes or ends gives back exactly what it took.
TEST_F(PlayerProcessorsTest, LeasedItemsTakeTheirSizeOfTheCapacityUntilTheLeaseEnds) {
    Start<LeasedItemProcessor>();
    Define("scrap", {With<ItemDefinitionData>([](auto& d) { d.ItemType = ItemType::Resource; })});
    // The first lease uses 4 x 3 = 12. The second must return those before it takes 5 x 3 = 15, or
    // 27 would be in use. The 50 scrap add nothing either time.
    for (int64_t ships : {4, 5}) {
        Push("lease", {With<LeasedItemStackData>([&](auto& d) {
                 d.InventoryId = RefTo("inv");
                 d.Items.Set("ship", ships);
                 d.Items.Set("scrap", 50);
             })});
        EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "units"), 3 * ships);
    }
    Destroy(Store()->GetEntity(EntityId("lease")));
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "units"), 0);
}

TEST_F(PlayerProcessorsTest, ASharedProcessorLivesWhileItIsHeld) {
    const auto shared = Make<SharedProcessorService>(*Services);
    const auto first = Make<Object>(), second = Make<Object>();
    const auto processor = shared->RegisterForProcessor<BuildingResearchProcessor>(first.Get());
    // The first holder registers a second time here, yet one call to unregister it is enough
    // below: a holder counts once, however often it has registered.
    for (const auto& holder : {first, second})
        EXPECT_EQ(shared->RegisterForProcessor<BuildingResearchProcessor>(holder.Get()), processor);
    shared->UnregisterForProcessor<BuildingResearchProcessor>(first.Get());
    // The second holder still has the processor, so it stays in the store. When the last holder
    // lets go, it is taken out.
    EXPECT_EQ(Store()->GetProcessor<BuildingResearchProcessor>(), processor);
    shared->UnregisterForProcessor<BuildingResearchProcessor>(second.Get());
    EXPECT_FALSE(Store()->GetProcessor<BuildingResearchProcessor>());
    EXPECT_FALSE(shared->RegisterForProcessor<PlayerProcessor>(first.Get()));
}

// A shared processor that was let go is made anew, and the new one is at once offered what the store holds.
TEST_F(PlayerProcessorsTest, ASharedProcessorLetGoIsMadeAnewAndFindsWhatTheStoreHolds) {
    const auto shared = Make<SharedProcessorService>(*Services);
    const auto holder = Make<Object>();
    // The operation is in the store before a processor asks for it, so both processors below can
    // find it only by being offered what is already there.
    Push("operation", {Make<OperationUpdateData>()});
    const auto first = shared->RegisterForProcessor<OperationCollectionProcessor>(holder.Get());
    EXPECT_EQ(first->GetAllCollectedEntities().size(), 1u);
    shared->UnregisterForProcessor<OperationCollectionProcessor>(holder.Get());
    EXPECT_TRUE(shared->ActiveProcessors().IsEmpty());

    const auto second = shared->RegisterForProcessor<OperationCollectionProcessor>(holder.Get());
    // The first processor is still held by this test, so its memory can't have been given to the
    // second, and the comparison really tells two objects apart.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetAllCollectedEntities().size(), 1u);
    // Disposing takes the processor out of the store even though its holder has not let it go.
    shared->Dispose();
    EXPECT_FALSE(Store()->GetProcessor<OperationCollectionProcessor>());
    EXPECT_FALSE(shared->RegisterForProcessor<OperationCollectionProcessor>(holder.Get())) << "no factory is left";
}

// A building without a capacity table still counts as a building; one whose owner has gone releases nothing; and the
// player's leaving drops every capacity record of their inventory.
TEST_F(PlayerProcessorsTest, BuildingsCountWithoutATableAndTheirPlayersLeavingDropsTheirRecords) {
    Define("hut", {Make<BuildingDefinitionData>()});
    Start<PlayerCapacityProcessor>();
    const auto hut = Push("hut-1", {AtLevel(1)}, "hut");
    // A change of level must not count the hut again: one hut and one vault make 2 buildings.
    Push("hut-1", {AtLevel(2)});
    Push("vault-1", {AtLevel(2)}, "vault");
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "buildings"), 2);
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "hut"), 1);
    Destroy(hut);
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "buildings"), 1);
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "hut"), 0);

    // A building of an owner whose entity is gone takes nothing back.
    Push("them", {With<PlayerInternalUpdateData>([](auto& d) { d.Inventory = RefTo("theirs"); })});
    const auto theirs = Push("vault-2", {With<BuildingInstanceData>([](auto& d) {
                                 d.Owner = RefTo("them");
                                 d.Level = 1;
                             })},
                             "vault");
    EXPECT_EQ(Capacity->GetTotalCapacity(EntityId("theirs"), "ore_capacity"), 100);
    // The owner goes first, so when the vault follows, its inventory can no longer be reached
    // through the owner. The vault's 100 of capacity and its count of 1 therefore stay on record.
    Destroy(Store()->GetEntity(EntityId("them")));
    Destroy(theirs);
    EXPECT_EQ(Capacity->GetTotalCapacity(EntityId("theirs"), "ore_capacity"), 100);
    EXPECT_EQ(Capacity->GetUsedCapacity(EntityId("theirs"), "buildings"), 1);

    // This processor drops a player's records as that player leaves, so it is started only after
    // "them" has gone and been checked. The vault-1 building of "me" still stands: its 200 goes
    // with the player, not with the building.
    Start<PlayerProcessor>();
    Destroy(Store()->GetEntity(EntityId("me")));
    EXPECT_EQ(Capacity->GetTotalCapacity(Inventory, "ore_capacity"), 0);
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "buildings"), 0);
}

/// Keeps the sound switches that it is set to.
class SwitchedAudio final : public QuietAudio {
public:
    // Overriding one overload hides the others of that name in the base class, so the using line
    // below brings them back into reach.
    void SetAkSwitch(BraskSwitchEvents switchEvent) override { Switches.push_back(switchEvent); }
    using QuietAudio::SetAkSwitch;

    std::vector<BraskSwitchEvents> Switches;
};

// The faction's sound follows the player's summary, by the exact name of the side; a summary that leaves leaves no
// side.
TEST_F(PlayerProcessorsTest, TheFactionsSoundFollowsThePlayersSummaryByTheSidesExactName) {
    const auto audio = Services->Register<IAudioService>(Make<SwitchedAudio>());
    Start<PlayerSummaryProcessor>();
    // Naming the pair type in the first entry lets the others be plain braces. The name
    // "Insurgency" selects the Commonwealth's switch, while "dominion" in small letters matches no
    // side.
    for (const auto& [faction, expected] : {std::pair("Insurgency", BraskSwitchEvents::PlayerCommonwealth),
                                            {"Dominion", BraskSwitchEvents::PlayerDominion},
                                            {"dominion", BraskSwitchEvents::PlayerUnknownFaction},
                                            {"", BraskSwitchEvents::PlayerUnknownFaction}}) {
        SCOPED_TRACE(faction);
        Push("me", {With<PlayerSummaryData>([&](auto& d) { d.Faction = faction; })});
        EXPECT_EQ(audio->Switches.back(), expected);
    }
    // The loop ended on an unknown side already. A known side is set first, so that the removal is
    // seen to change something.
    Push("me", {With<PlayerSummaryData>([&](auto& d) { d.Faction = "Dominion"; })});
    Remove<PlayerSummaryData>(Store()->GetEntity(EntityId("me")));
    EXPECT_EQ(audio->Switches.back(), BraskSwitchEvents::PlayerUnknownFaction);
}

// Each commander is listed under its owner while it is in the store, and a player's changed details are announced,
// once as they first come.
TEST_F(PlayerProcessorsTest, CommandersAreListedByOwnerAndChangedDetailsAreAnnounced) {
    const auto commanders = Services->Register<ICommanderService>(Make<CommanderService>());
    Start<PlayerCommandersProcessor>();
    const auto changes = Start<PlayerChangeProcessor>();
    std::vector<EntityId> changed;
    changes->OnPlayerChanged.Add([&](const EntityId& id) { changed.push_back(id); });
    const auto commander = [&](const char* id, const char* owner) {
        return Push(id, {Make<CommanderDefinitionData>(),
                         With<CommanderSummaryData>([&](auto& d) { d.Owner = RefTo(owner); })});
    };
    const auto first = commander("first", "me"), second = commander("second", "me");
    commander("theirs", "them");
    // Commanders come back in the order of their arrival, and "theirs" is left out because it
    // belongs to another player.
    EXPECT_EQ(commanders->GetCommanders(EntityId("me")), (EntityList{first, second}));
    Remove<CommanderSummaryData>(first);
    EXPECT_EQ(commanders->GetCommanders(EntityId("me")), EntityList{second});

    Push("them", {Make<PlayerDetailsChangeData>()});
    EXPECT_EQ(changed, std::vector{EntityId("them")});
    Push("them", {Make<PlayerDetailsChangeData>()});
    EXPECT_EQ(changed, (std::vector{EntityId("them"), EntityId("them")}));
}

// What the base's buildings tell the rest of the game: a building first seen, its level and then that it came; a level
// that stays, nothing; a move, the slot it left and the one it took; its leaving, its level and then that it went. Each
// change of the player's slot locks is told.
TEST_F(PlayerProcessorsTest, BuildingsTellTheirLevelsTheirComingAndGoingTheirMovesAndTheLocks) {
    std::vector<std::string> told;
    const auto events = Services->EventDispatcher();
    const auto id = [](const EntityEventBase& event) { return event.Entity->UniqueId().Id().Str(); };
    events->AddListener<BuildingLevelChangeEvent>([&](const auto& e) { told.push_back("level " + id(e)); });
    events->AddListener<BuildingAddedEvent>([&](const auto& e) { told.push_back("added " + id(e)); });
    events->AddListener<BuildingRemovedEvent>([&](const auto& e) { told.push_back("removed " + id(e)); });
    events->AddListener<BuildingLocksUpdatedEvent>([&](const auto& e) { told.push_back("locks " + id(e)); });
    events->AddListener<BuildingMovedEvent>([&](const BuildingMovedEvent& e) {
        told.push_back(fmt::format("moved {} {}>{}", id(e), e.OldSlot, e.NewSlot));
    });
    const auto at = [](int level, int slot) {
        auto data = AtLevel(level);
        data->SlotId = slot;
        return data;
    };
    Start<BuildingInfoDataProcessor>();
    Start<PlayerBaseBuildingProcessor>();
    Start<LocalPlayerBuildingSlotProcessor>();
    const auto vault = Push("b", {at(1, 3)}, "vault");
    // This push equals the first and tells nothing. The next one changes only the level and the
    // last only the slot, from 3 to 5, so each of those tells one event.
    Push("b", {at(1, 3)});
    Push("b", {at(2, 3)});
    Push("b", {at(2, 5)});
    EXPECT_EQ(told, (std::vector<std::string>{"level b", "added b", "level b", "moved b 3>5"}));
    EXPECT_TRUE(vault->Current<SelectableInstanceData>()->Selectable);
    told.clear();
    // The reference held here outlives the entity's place in the store, which lets the check below
    // see that the selectable data has been taken off.
    Destroy(vault);
    EXPECT_EQ(told, (std::vector<std::string>{"level b", "removed b"}));
    EXPECT_FALSE(vault->ContainsData<SelectableInstanceData>());

    // The server sends the locks on the player, as it does.
    const auto locks = [](int slot) {
        return With<BuildingSlotUpdateData>([&](auto& d) {
            d.LockStatus = {With<BuildingSlotLockStatusData>([&](auto& lock) { lock.SlotId = slot; })};
        });
    };
    Push("me", {locks(7)});
    told.clear();
    const auto unlocked = locks(8);
    Push("me", {unlocked});
    EXPECT_EQ(Store()->GetEntity(EntityId("me"))->Current<BuildingSlotUpdateData>()->LockStatus, unlocked->LockStatus);
    EXPECT_EQ(told, std::vector<std::string>{"locks me"});
}

// A building's push note follows its upgrade's whole seconds left: 1,999 ms is a note a second ahead, 999 ms none at
// all, though the earlier note is still taken back.
TEST_F(PlayerProcessorsTest, ABuildingsNoteGoesByTheWholeSecondsLeftOfItsUpgrade) {
    Start<PlayerBaseBuildingProcessor>();
    Push("b", {AtLevel(1)}, "vault");
    Push("b", {UpgradingUntil(1'999)});
    // The default of -1 tells a missing note apart from one with a delay of 0.
    EXPECT_EQ(Notes->Delays.GetOrDefault("upgrade_b_1", -1), 1);
    Push("b", {UpgradingUntil(999)});
    EXPECT_TRUE(Notes->Delays.IsEmpty());
}

// A building's note names it in the player's language: "build_<slot>" while it is built, and once it stands, for its
// upgrade, "upgrade_<id>_<level>", which also tells the level it reaches.
TEST_F(PlayerProcessorsTest, ABuildingsNotesNameItAndTheLevelItReaches) {
    Start<PlayerBaseBuildingProcessor>();
    const auto inSlot = [](int level) {
        const auto building = AtLevel(level);
        building->SlotId = 4;
        return building;
    };
    // Level 0 means that the building is still being built, so its note goes by the slot, 4, and
    // not by the building's id.
    const auto vault = Push("b", {inSlot(0)}, "vault");
    Push("b", {UpgradingUntil(30'000)});
    EXPECT_EQ(Notes->Delays.GetOrDefault("build_4"), 30);
    EXPECT_EQ(Notes->Bodies.GetOrDefault("build_4"), "Vault is built.");
    EXPECT_EQ(Notes->Groups.GetOrDefault("build_4"), "BUILDING_BUILT");

    // The first note has to be gone before the next upgrade schedules one under another
    // identifier. Nothing would overwrite it, and the check of the keys below would find "build_4"
    // left behind.
    vault->RemoveData<BuildingUpgradeInProgressData>();
    Push("b", {inSlot(1)});
    EXPECT_TRUE(Notes->Delays.IsEmpty()) << "built";
    Push("b", {UpgradingUntil(90'000)});
    EXPECT_EQ(Notes->Delays.Keys(), std::vector<String>{"upgrade_b_1"});
    EXPECT_EQ(Notes->Bodies.GetOrDefault("upgrade_b_1"), "Vault has reached level 2.");
}

// A building's new level retells the production of what it holds and makes: the resource of each "_capacity" category
// of its table in order, then what it generates. Its other categories, and a level that stays, tell nothing.
TEST_F(PlayerProcessorsTest, ANewLevelRetellsTheProductionOfWhatTheBuildingHoldsAndMakes) {
    // Three tables share one definition and are indexed by level. They have an entry for each of
    // the levels 0 to 2, so the levels 1 and 2 pushed below are both covered.
    const auto levels = Make<BuildingLevelTableData>();
    const auto capacities = Make<BuildingItemCapacityTableData>();
    const auto generators = Make<BuildingResourceGeneratorTableData>();
    for (int level = 0; level < 3; ++level) {
        levels->Levels.push_back(Make<BuildingLevelEntryData>());
        capacities->Levels.push_back(Make<BuildingItemCapacityEntryData>());
        // Cutting the ending off "ore_capacity" gives the resource "ore", while "slots" has no
        // such ending and names none.
        for (const char* category : {"ore_capacity", "slots"}) {
            capacities->Levels.back()->Capacities.push_back(With<CapacityData>([&](auto& d) {
                d.ItemCategory = category;
                d.Amount = 10 * level;
            }));
        }
        generators->Levels.push_back(With<BuildingResourceGeneratorEntryData>([](auto& d) { d.Resource = "gas"; }));
    }
    Define("refinery_tables", {levels, capacities, generators});
    Define("refinery", {With<BuildingDefinitionData>(
                           [](auto& d) { d.LevelTable = d.ItemCapacity = d.ResourceGenerator = "refinery_tables"; })});
    // The follower's news of production comes out through this processor's delegate. Writing it to
    // the same list as the follower's own calls shows the order between them.
    const auto items = Start<ItemInventoryProcessor>();
    std::vector<String> heard;
    items->OnItemGenerationRateChange.Add([&](const String& resource) { heard.push_back(resource); });
    Push("r", {AtLevel(1)}, "refinery");
    // The follower is made by hand and not with Start, so that the listeners are attached before
    // it first sees the building. Otherwise the calls of that first sight would be missed.
    const auto follower = Make<BuildingUpgradeProgressDataProcessor>(*Services, EntityId("r"));
    follower->LevelChanged.Add([&] { heard.push_back("level"); });
    follower->ProgressUpdate.Add([&] { heard.push_back("progress"); });
    follower->Initialize();
    Store()->AddProcessor(follower);
    Store()->Update();
    EXPECT_EQ(heard, (std::vector<String>{"level", "ore", "gas", "progress"}));

    heard.clear();
    Push("r", {AtLevel(1)});
    EXPECT_TRUE(heard.empty());
    Push("r", {AtLevel(2)});
    EXPECT_EQ(heard, (std::vector<String>{"level", "ore", "gas", "progress"}));
    // The listeners write to locals of this test, so the follower is taken out of the store before
    // those go.
    Store()->RemoveProcessor(follower);
}

// The screen that follows one building's upgrade hears its level at first sight and at each new level, and reads the
// end of each upgrade and none once it is over.
TEST_F(PlayerProcessorsTest, TheUpgradeFollowerHearsEachLevelAndReadsTheUpgradesEnd) {
    Push("b", {AtLevel(1)}, "vault");
    const auto follower = Make<BuildingUpgradeProgressDataProcessor>(*Services, EntityId("b"));
    int updates = 0, levels = 0;
    follower->ProgressUpdate.Add([&] { ++updates; });
    follower->LevelChanged.Add([&] { ++levels; });
    follower->Initialize();
    Store()->AddProcessor(follower);
    Store()->Update();
    EXPECT_EQ(std::pair(updates, levels), std::pair(1, 1));
    EXPECT_EQ(follower->UpgradePercentage(), 0) << "no upgrade runs";
    Push("b", {UpgradingUntil(60'000)});
    EXPECT_EQ(follower->UpgradeEndTime(), 60'000);
    // With the progress data gone the end time falls back to 0. The level count reaches 2 through
    // the new level alone: neither the start nor the end of the upgrade adds to it.
    Remove<BuildingUpgradeInProgressData>(Store()->GetEntity(EntityId("b")));
    Push("b", {AtLevel(2)});
    EXPECT_EQ(follower->UpgradeEndTime(), 0);
    EXPECT_EQ(levels, 2);
    Store()->RemoveProcessor(follower);
}

/// Keeps what it is told of the player's achievements.
class RecordingAchievements final : public IAchievementService {
public:
    void UnlockAchievement(const String& id) override { Unlocked.push_back(id); }
    void SetAchievementSteps(const String&, int) override {}
    void SetAchievementProgress(const String& id, float progress) override { Progress.emplace_back(id, progress); }
    void ReloadAchievements() override {}
    int GetAchievementCount() const override { return 0; }
    String GetAchievementId(int) const override { return {}; }
    String GetAchievementName(int) const override { return {}; }
    int GetAchievementType(int) const override { return 0; }
    int GetAchievementState(int) const override { return 0; }
    int GetAchievementCurrentSteps(int) const override { return 0; }
    int GetAchievementTotalSteps(int) const override { return 0; }

    std::vector<String> Unlocked;
    std::vector<std::pair<String, float>> Progress;
};

// The tasks under way report the progress of their achievements, each new value once, and the tasks completed unlock
// theirs once; a task without an achievement of the platform, or completed no times, reports nothing.
TEST_F(PlayerProcessorsTest, TasksReportTheirAchievementsProgressAndUnlockThemOnce) {
    const auto achievements = Services->Register<IAchievementService>(Make<RecordingAchievements>());
    Define("tsk_mine", {With<TaskDefinitionData>([](auto& d) {
               d.Achievements = {With<AchievementData>([](auto& a) { a.Id = "ach_miner"; })};
           })});
    Define("tsk_plain", {Make<TaskDefinitionData>()});
    // The jobs are pushed before the player's task list. It is the player's change that makes the
    // processor look, and by then the new progress has to be in the store.
    const auto progress = [&](float value) {
        Push("job-mine", {With<JobUpdateData>([&](auto& d) { d.Progress = value; })});
        Push("job-plain", {With<JobUpdateData>([&](auto& d) { d.Progress = value; })});
        Push("me", {With<PlayerTasksUpdateData>([](auto& d) {
                 for (const char* task : {"tsk_mine", "tsk_plain"}) {
                     d.InProgress.push_back(With<TaskJobInfoData>([&](auto& info) {
                         info.Task = task;
                         // Skipping the four characters of "tsk_" leaves "mine" or "plain", which
                         // gives the ids of the jobs pushed above.
                         info.JobId = RefTo(String("job-") + (task + 4));
                     }));
                 }
             })});
    };
    const auto completed = [&](std::vector<std::pair<String, int32_t>> counts) {
        Push("me", {With<PlayerEventHistoryData>([&](auto& d) {
                 auto contents = Make<PlayerHistoryEventContentsData>();
                 for (const auto& [task, count] : counts) contents->Entries.Add(task, count);
                 d.Events.Add(PlayerHistoryEvent::AchievementTaskCompleted, contents);
             })});
    };
    progress(0.25f);
    Start<PlayerAchievementProcessor>();
    EXPECT_TRUE(achievements->Progress.empty()) << "nothing before the player changes";
    // Two pushes of 0.25 and one of 0.5 give two reports. The plain task goes through the same
    // values and gives none.
    progress(0.25f);
    progress(0.25f);
    progress(0.5f);
    EXPECT_EQ(achievements->Progress,
              (std::vector<std::pair<String, float>>{{"ach_miner", 0.25f}, {"ach_miner", 0.5f}}));

    // Each entry lacks one half: tsk_mine has an achievement but a count of 0, and tsk_plain has a
    // count of 1 but no achievement.
    completed({{"tsk_mine", 0}, {"tsk_plain", 1}});
    EXPECT_TRUE(achievements->Unlocked.empty());
    completed({{"tsk_mine", 1}});
    completed({{"tsk_mine", 2}});
    EXPECT_EQ(achievements->Unlocked, std::vector<String>{"ach_miner"});
}

// The player's active special projects are subscribed as they turn active and until the player's list lets them go;
// each one's share is copied onto its project, and a new socket has every active one subscribed again.
TEST_F(PlayerProcessorsTest, ThePlayersActiveProjectsAreSubscribedAndTheirSharesCopied) {
    const auto views = Services->Register<IViewService>(Make<CountingViews>());
    const auto projects = [&](std::vector<std::tuple<const char*, bool, int64_t>> listed) {
        Push("me", {With<PlayerSpecialProjectUpdateData>([&](auto& d) {
                 for (const auto& [id, active, points] : listed) {
                     d.SpecialProjects.push_back(With<PlayerSpecialProjectData>([&](auto& p) {
                         p.SpecialProjectId = RefTo(id);
                         p.IsActive = active;
                         p.PointsEarned = points;
                     }));
                 }
             })});
    };
    // The list is in the store before the processor starts, so the subscription of sp-a has to
    // come from what is already there. The inactive sp-b is passed over.
    projects({{"sp-a", true, 0}, {"sp-b", false, 0}});
    const auto processor = Start<PlayerSpecialProjectsProcessor>();
    Start<SpecialProjectsProcessor>();
    // The recorded views write "+" for a subscription and "-" for its end, followed by the
    // project's id.
    EXPECT_EQ(views->SpecialProjects, std::vector<String>{"+sp-a"});

    const auto a = Push("sp-a", {Make<SpecialProjectSummaryData>()});
    // A project without a copied share gives -1, so that a share of 0 can be told from none at
    // all.
    const auto share = [](const Ref<RuntimeEntity>& project) {
        const auto runtime = project->Current<PlayerSpecialProjectRuntimeData>();
        return runtime ? runtime->PlayerPointsEarned : -1;
    };
    EXPECT_EQ(share(a), 0) << "as the project arrives";
    // Here sp-b turns active before its own entity exists and is subscribed all the same; its 5
    // points are copied once the project arrives. For sp-a, already subscribed, no second "+"
    // appears.
    projects({{"sp-a", true, 40}, {"sp-b", true, 5}});
    EXPECT_EQ(views->SpecialProjects, (std::vector<String>{"+sp-a", "+sp-b"}));
    EXPECT_EQ(share(a), 40);
    const auto b = Push("sp-b", {Make<SpecialProjectSummaryData>()});
    EXPECT_EQ(share(b), 5);
    projects({{"sp-b", false, 7}});
    EXPECT_EQ(views->SpecialProjects, (std::vector<String>{"+sp-a", "+sp-b", "-sp-a"}));
    EXPECT_EQ(share(b), 7) << "an inactive project that was subscribed stays so while it is listed";

    // This stands for a new socket: the processor forgets what it had subscribed, so the next list
    // subscribes sp-b afresh. Without it a project already subscribed would be passed over, as
    // sp-a was above.
    processor->ClearSpecialProjectSubscriptions();
    projects({{"sp-b", true, 7}});
    EXPECT_EQ(views->SpecialProjects.back(), "+sp-b");
    Destroy(Store()->GetEntity(EntityId("me")));
    EXPECT_EQ(views->SpecialProjects.back(), "-sp-b");
}

}  // namespace

}  // namespace Brask
