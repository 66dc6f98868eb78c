
#include "components/definitions/buildings.h"
#include "components/definitions/items.h"
#include "components/messages/inventory.h"
#include "components/messages/jobs.h"
#include "components/messages/player_base.h"
#include "components/messages/progress.h"
#include "components/messages/unit_stacks.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "processors/player/item_processors.h"
#include "processors/player/player_capacity_processor.h"
#include "processors/player_base/building_upgrade_progress_data_processor.h"
#include "processors/player_base/local_player_building_processors.h"
#include "processors/player_base/player_base_building_processor.h"
#include "processors/player_base/research_processors.h"
#include "processors/player_base/unit_building_processors.h"
#include "processors/processor_fixture.h"
#include "processors/shared_processor_service.h"
#include "processors/tasks/operations_processor.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/progress_points_service.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {

namespace {

/// Keeps the delay of each pending note.
class RecordingNotes final : public ILocalPushNotificationService {
public:
    void SetLocalPNsEnabled(bool) override {}
    void SetCurrentPlayer(const String&) override {}
    void SchedulePush(const String& identifier, const LocalPushNotification& pn) override {
        Delays.Set(identifier, pn.ScheduleInSeconds);
        Groups.Set(identifier, pn.Group);
    }
    void CancelPush(const String& identifier) override { Delays.Remove(identifier); }

    Map<String, int64_t> Delays;
    Map<String, String> Groups;
};

Ref<BuildingInstanceData> AtLevel(int level) {
    return With<BuildingInstanceData>([&](auto& d) {
        d.Owner = RefTo("me");
        d.Level = level;
    });
}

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
                               d.SizeInfo->ItemSize = 3;
                           }),
                           With<UnitDefinitionData>([](auto& d) {
                               d.Unit = With<UnitData>([](auto& unit) { unit.BaseConstructionTime = 12.9f; });
                           }),
                       });
    }

    /// It holds 100 ore for each level.
    void DefineVault() {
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
        Define("vault", {With<BuildingDefinitionData>([](auto& d) { d.LevelTable = d.ItemCapacity = "tables"; })});
    }

    const EntityId Inventory{"inv"};
    Ref<RecordingNotes> Notes = Services->Register<ILocalPushNotificationService>(Make<RecordingNotes>());
};

TEST_F(PlayerProcessorsTest, AnUpgradeRunsThroughTheListTheCapacityAndThePushNote) {
    Start<PlayerCapacityProcessor>();
    Start<PlayerBaseBuildingProcessor>();
    const auto construction = Start<LocalPlayerBuildingConstructionProcessor>();
    const auto vault = Push("b", {AtLevel(1)}, "vault");
    const auto progress = Start<BuildingUpgradeProgressDataProcessor>(EntityId("b"));

    Push("b", {UpgradingUntil(60'000)});
    AdvanceTo(15'000);
    EXPECT_EQ(construction->BuildingsUnderConstruction(), EntityList{vault});
    EXPECT_EQ(Notes->Delays.GetOrDefault("upgrade_b_1"), 60);
    EXPECT_EQ(Notes->Groups.GetOrDefault("upgrade_b_1"), "BUILDING_UPGRADE");
    EXPECT_EQ(Capacity->GetTotalCapacity(Inventory, "ore_capacity"), 100);
    EXPECT_FLOAT_EQ(progress->UpgradePercentage(), 0.25f);

    vault->RemoveData<BuildingUpgradeInProgressData>();
    Push("b", {AtLevel(2)});
    EXPECT_TRUE(construction->BuildingsUnderConstruction().empty());
    EXPECT_TRUE(Notes->Delays.IsEmpty());
    EXPECT_EQ(Capacity->GetTotalCapacity(Inventory, "ore_capacity"), 200);
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "vault"), 1);

    Push("b", {UpgradingUntil(90'000)});
    Destroy(vault);
    EXPECT_TRUE(construction->BuildingsUnderConstruction().empty());
    EXPECT_EQ(Capacity->GetTotalCapacity(Inventory, "ore_capacity"), 0);
    EXPECT_EQ(Capacity->GetUsedCapacity(Inventory, "buildings"), 0);
}

TEST_F(PlayerProcessorsTest, TrainingDeductsTheTimeSpentAndEndsWithItsState) {
    const auto training = Start<UnitTrainingBuildingUIProcessor>();
    Time->Millis = 21'000;
    const auto yard = Push("yard", {With<BuildingUnitTrainingStateData>([](auto& d) {
                               d.StartTime = 1000;
                               d.Stack = Make<UnitWithCountData>();
                               d.Stack->Unit = "ship";
                               d.Stack->Count = 5;
                           })});
    EXPECT_EQ(training->UnitCapacityInTraining(), 15);
    EXPECT_EQ(Notes->Delays.GetOrDefault("ship_constructionyard_1000"), 40);

    Remove<BuildingUnitTrainingStateData>(yard);
    EXPECT_EQ(training->UnitCapacityInTraining(), 0);
    EXPECT_TRUE(training->TrainingBuildings().empty());
}

TEST_F(PlayerProcessorsTest, AResearchBuildingIsRemovedOnceHoweverItLeaves) {
    int removals = 0;
    Start<BuildingResearchProcessor>()->OnBuildingRemoved.Add([&](const auto&) { ++removals; });
    Remove<BuildingResearchUpdateData>(Push("first", {Make<BuildingResearchUpdateData>()}));
    EXPECT_EQ(removals, 1);
    const auto second = Push("second", {Make<BuildingResearchUpdateData>()});
    second->Modify<BuildingResearchUpdateData>();
    Destroy(second);
    EXPECT_EQ(removals, 2);
}

TEST_F(PlayerProcessorsTest, AStackReleasesWhatItWasCharged) {
    Start<ItemInventoryProcessor>();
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

// Leased items take their size of the inventory's capacity while they are lent, an item without a size none, and a
// lease that changes or ends gives back exactly what it took.
TEST_F(PlayerProcessorsTest, LeasedItemsTakeTheirSizeOfTheCapacityUntilTheLeaseEnds) {
    Start<LeasedItemProcessor>();
    Define("scrap", {With<ItemDefinitionData>([](auto& d) { d.ItemType = ItemType::Resource; })});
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
    for (const auto& holder : {first, second})
        EXPECT_EQ(shared->RegisterForProcessor<BuildingResearchProcessor>(holder.Get()), processor);
    shared->UnregisterForProcessor<BuildingResearchProcessor>(first.Get());
    EXPECT_EQ(Store()->GetProcessor<BuildingResearchProcessor>(), processor);
    shared->UnregisterForProcessor<BuildingResearchProcessor>(second.Get());
    EXPECT_FALSE(Store()->GetProcessor<BuildingResearchProcessor>());
    EXPECT_FALSE(shared->RegisterForProcessor<PlayerProcessor>(first.Get()));
}

// A shared processor that was let go is made anew, and the new one is at once offered what the store holds.
TEST_F(PlayerProcessorsTest, ASharedProcessorLetGoIsMadeAnewAndFindsWhatTheStoreHolds) {
    const auto shared = Make<SharedProcessorService>(*Services);
    const auto holder = Make<Object>();
    Push("operation", {Make<OperationUpdateData>()});
    const auto first = shared->RegisterForProcessor<OperationCollectionProcessor>(holder.Get());
    EXPECT_EQ(first->GetAllCollectedEntities().size(), 1u);
    shared->UnregisterForProcessor<OperationCollectionProcessor>(holder.Get());
    EXPECT_TRUE(shared->ActiveProcessors().IsEmpty());

    const auto second = shared->RegisterForProcessor<OperationCollectionProcessor>(holder.Get());
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetAllCollectedEntities().size(), 1u);
    shared->Dispose();
    EXPECT_FALSE(Store()->GetProcessor<OperationCollectionProcessor>());
    EXPECT_FALSE(shared->RegisterForProcessor<OperationCollectionProcessor>(holder.Get())) << "no factory is left";
}

}  // namespace

}  // namespace Brask
