#include "components/definitions/factions.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/commanders.h"
#include "components/messages/unit_stacks.h"
#include "definitions/faction_config_provider_service.h"
#include "network/http/http_request_service.h"
#include "processors/player_base/unit_building_processors.h"
#include "processors/shared_processor_service.h"
#include "screens/base/base_fixture.h"
#include "screens/base/units/flagship_dock_data_provider.h"
#include "screens/base/units/unit_destroy_data_provider.h"
#include "screens/base/units/unit_repair_data_provider.h"
#include "screens/base/units/unit_training_build_ships_model.h"
#include "screens/base/units/unit_training_data_provider.h"
#include "screens/base/units/unit_training_queue_model.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/shared/fleet/unit_modification_model.h"
#include "screens/register_types.h"
#include "screens/shared/profile/shared_model_service.h"
#include "server_api/requests/i_building_request_service.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/entity_selection_service.h"
#include "states/stately/i_stately_tutorial_service.h"
#include "support/game/player_requests_stand_in.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

class RecordingBuildingRequests final : public IBuildingRequestService {
public:
    void CreateBuilding(const String&, int) override {}
    void DeleteBuilding(const EntityId&) override {}
    void UpgradeBuilding(const EntityId&, bool) override {}
    void RushUpgradeBuilding(const EntityId&) override {}
    void MoveBuilding(const EntityId&, int) override {}
    void TrainUnit(const EntityId& building, const String& unit, int count, bool instant) override {
        Trained.push_back(
            fmt::format("{} {} x{}{}", building.ToString().View(), unit.View(), count, instant ? " now" : ""));
    }
    void CancelTraining(const EntityId& building) override { Cancelled.push_back(building.ToString()); }
    void RushTraining(const EntityId&) override {}

    std::vector<std::string> Trained;
    std::vector<String> Cancelled;
};

/// Keeps the destroy requests, so that a test can answer them.
class RecordingDestroyRequests final : public PlayerRequestsStandIn {
public:
    void DestroyUnits(const String& unit, int count, AnswerCallback<DestroyUnitsResultData> callback,
                      RequestCallback errorCallback) override {
        Destroys.push_back({unit, count, std::move(callback), std::move(errorCallback)});
    }

    struct Destroy {
        String Unit;
        int Count;
        AnswerCallback<DestroyUnitsResultData> Answer;
        RequestCallback Fail;
    };
    std::vector<Destroy> Destroys;
};

/// A Dominion player with the fighter (60 credits, 1 crystal at once, size 1), the hauler (size 0) and the bomber
/// (size 5), a shipyard "yard_1" and 50 units of room. Training runs at 100 points a second.
/// Which screen graphs were asked to offer their tutorials again.
class RecordingTutorialChecks final : public IStatelyTutorialService {
public:
    void CheckStateForTutorial(std::string_view navspace) override { Checked.emplace_back(navspace); }
    std::vector<std::string> Checked;
};

class UnitScreens : public BaseScreensFixture {
protected:
    UnitScreens() {
        RegisterScreenTypes();
        Services->Register<IProgressPointsService>(Progress);
        Services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*Services));
        Services->Register<IVipService>(Make<VipService>(*Services));
        Services->Register<ISharedProcessorService>(Make<SharedProcessorService>(*Services));
        Services->Register<IUIActionRegistry>(Actions);
        Services->Register<IUIPopupService>(Popups);
        Services->Register<IBuildingRequestService>(Buildings);
        Services->Register<IPlayerRequestService>(Destroys);
        Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
        Services->Register<ISharedModelService>(Shared);
        Services->Register<IStatelyTutorialService>(Tutorials);
        Shared->Initialize();
        Define("shared_constants", {With<RushConstantsData>([](auto& d) {
                                        d.RushItem = "crystals";
                                        d.RushCostPerSecond = 1;
                                    }),
                                    With<ConstantsData>([](auto& d) {
                                        d.CombatSettings =
                                            With<CombatSettingsData>([](auto& c) { c.FleetStrengthScalar = 1; });
                                    })});
        Progress->UpdateProgressPointsRate(With<ProgressPointsRateStateData>([](auto& d) {
            d.ProgressType = ProgressType::UnitTraining;
            d.Timeline.push_back(With<ProgressPointsRateTimelineData>([](auto& t) { t.Rate = 100; }));
        }));
        DefineShip("fighter", 1, {Cost("credits", 60)});
        DefineShip("hauler", 0, {Cost("credits", 10)});
        DefineShip("bomber", 5, {Cost("credits", 100)});
        auto faction = With<FactionConfigurationData>([&](auto& d) {
            d.TrainableUnits = Make<TrainableUnitsDefinitionData>();
            for (const char* unit : {"fighter", "hauler", "bomber"}) {
                d.TrainableUnits->Units.push_back(With<TrainableUnitEntryData>([&](auto& u) {
                    u.Unit = unit;
                    u.InstantPurchaseCost = Cost("crystals", 1);
                }));
            }
        });
        Define("factionconfig_Dominion", {faction});
        auto factions = Make<FactionConfigProviderService>(*Services, Definitions);
        factions->Initialize();
        Services->Register<IFactionConfigProviderService>(factions);
        Push("me", {With<PlayerSummaryData>([](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
             })});
        DefineBuilding("yard", BuildingType::Shipyard, {Levels(3)});
        Yard = Shipyard("yard_1", 1);
        Capacity->AddCapacity(EntityId("inv"), "units", 50);
    }
    ~UnitScreens() override { Shared->Reset(); }

    void DefineShip(const String& name, int size, std::vector<Ref<ItemWithAmountData>> cost) {
        Define(name, {With<ItemDefinitionData>([&](auto& d) {
                          d.ItemType = ItemType::Ship;
                          d.SizeInfo = With<ItemSizeInfoData>([&](auto& s) {
                              s.ItemCategory = "units";
                              s.ItemSize = size;
                          });
                      }),
                      With<UnitDefinitionData>([&](auto& d) {
                          d.Unit = With<UnitData>([&](auto& u) {
                              u.BaseValue = cost;
                              u.BaseConstructionPoints = 1000;
                              u.Hull = 200;
                          });
                      })});
    }
    /// A shipyard with nothing in training, as the server pushes it.
    Ref<RuntimeEntity> Shipyard(const String& id, int slot) {
        Building(id, "yard", 1, slot);
        return Push(id, {Make<BuildingUnitTrainingStateData>()});
    }
    void Training(const String& building, const String& unit, int64_t left, int64_t total) {
        Push(building, {With<BuildingUnitTrainingStateData>([&](auto& d) {
                 d.Stack = With<UnitWithCountData>([&](auto& s) {
                     s.Unit = unit;
                     s.Count = left;
                 });
                 d.ProgressState = With<ProgressPointsStateData>([&](auto& p) {
                     p.ProgressTimeline.push_back(With<ProgressTimelineData>([&](auto& e) { e.CompletedValue = 0; }));
                     p.ProgressTimeline.push_back(With<ProgressTimelineData>([&](auto& e) {
                         e.UniverseTime = total * 10'000;
                         e.CompletedValue = total * 1000;
                     }));
                     p.ItemCompletionTimeLine.push_back(
                         With<ProgressTimelineData>([&](auto& e) { e.CompletedValue = 0; }));
                     p.ItemCompletionTimeLine.push_back(With<ProgressTimelineData>([&](auto& e) {
                         e.UniverseTime = total * 10'000;
                         e.CompletedValue = total;
                     }));
                 });
             })});
    }
    Ref<UnitTrainingModel> OpenTraining() {
        Start<UnitTrainingBuildingUIProcessor>();
        Provider = Make<UnitTrainingDataProvider>();
        Provider->Initialize(*Services);
        return Provider->Model();
    }
    static ActionContextValue ContextOf(ModelBase& model, std::string_view action) {
        return model.TryGetOwnActionContext(action)->Context();
    }
    static int64_t LongAt(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsLong();
    }

    Ref<ProgressPointsService> Progress = Make<ProgressPointsService>();
    Ref<UIActionRegistry> Actions = Make<UIActionRegistry>();
    Ref<RecordingPopups> Popups = Make<RecordingPopups>();
    Ref<RecordingBuildingRequests> Buildings = Make<RecordingBuildingRequests>();
    Ref<RecordingDestroyRequests> Destroys = Make<RecordingDestroyRequests>();
    Ref<SharedModelService> Shared = Make<SharedModelService>(nullptr, *Services);
    Ref<RecordingTutorialChecks> Tutorials = Make<RecordingTutorialChecks>();
    Ref<UnitTrainingDataProvider> Provider;
    Ref<RuntimeEntity> Yard;
};

TEST_F(UnitScreens, TheOrderLimitIsTheLargerOfWhatResourcesAndCrystalsBuyWithinTheFreeRoom) {
    Own("credits", 300);  // 5 fighters
    Own("crystals", 20);  // 20 fighters at once
    const auto training = OpenTraining();
    EXPECT_EQ(training->GetCurrentUnit(), "fighter") << "the side's first ship is chosen as the screen opens";
    EXPECT_EQ(UnitTrainingModel::GetInitialUnit(), "");
    const auto panel = training->BuildShips();
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 20);

    panel->UpdateCount(8);
    EXPECT_EQ(ContextOf(*panel, "Order"), ActionContextValue::Invalid) << "resources cover only 5";
    EXPECT_EQ(ContextOf(*panel, "Instant"), ActionContextValue::Valid);
    EXPECT_EQ(LongAt(*panel, "RushCost"), 8);

    // A resource change at a count of 8 keeps the premium limit at what the crystals buy one ship at a time.
    Own("credits", 360);
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 20);

    // A ship that takes no room can never be ordered, rather than dividing by its size. Each ship chosen has the
    // base's present screen offer its tutorials again.
    EXPECT_EQ(Tutorials->Checked, std::vector<std::string>{"base"});
    training->ShowBuildShipUI(
        training->TryGetModel<ListModelCollection>("UnitList")->Item(1).CastTo<TrainableUnitModel>());
    EXPECT_EQ(Tutorials->Checked, (std::vector<std::string>{"base", "base"}));
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 0);
    EXPECT_EQ(ContextOf(*panel, "Order"), ActionContextValue::Invalid);
    EXPECT_EQ(ContextOf(*panel, "Plus"), ActionContextValue::Invalid);
    Provider->Dispose();
}

TEST_F(UnitScreens, OrdersGoToAFreeShipyardAndTypedTextThatIsNoNumberIsIgnored) {
    Own("credits", 600);
    const auto training = OpenTraining();
    const auto panel = training->BuildShips();
    for (const auto& [text, expected] :
         std::vector<std::pair<const char*, int>>{{"4", 4}, {"x", 4}, {"3.5", 4}, {" 2 ", 2}}) {
        Provider->HandleDataAction(UIDataKey::CreateDataKey("UnitTraining.BuildShips").value(), "NumberEntered",
                                   {Value(String(text))});
        EXPECT_EQ(panel->CurrentCount(), expected) << text;
    }
    panel->OrderButton();
    ASSERT_EQ(Buildings->Trained.size(), 1u);
    EXPECT_EQ(Buildings->Trained[0], "yard_1 fighter x2");
    EXPECT_FALSE(training->TryGetModel<BoolModel>("ShowBuildShip")->AsBool());
    EXPECT_EQ(panel->CurrentCount(), 1);

    // The shipyard is busy now: nothing can be ordered until it is free again.
    Training("yard_1", "fighter", 2, 2);
    EXPECT_EQ(ContextOf(*panel, "Order"), ActionContextValue::Invalid);
    Provider->Dispose();
}

TEST_F(UnitScreens, AQueueShowsItsBatchAndAShipyardGainedLaterKeepsTheButtonsCurrent) {
    Own("credits", 600);
    const auto training = OpenTraining();
    const auto queues = training->TryGetModel<ListModelCollection>("BuildQueue");
    ASSERT_EQ(queues->Count(), 1);
    const auto queue = queues->Item(0).CastTo<UnitTrainingQueueModel>();
    Training("yard_1", "fighter", 7, 10);
    EXPECT_TRUE(queue->IsTrainingUnit());
    EXPECT_EQ(LongAt(*queue, "Count"), 10);
    EXPECT_EQ(LongAt(*queue, "ProgressCount"), 4);
    EXPECT_EQ(ContextOf(*training->BuildShips(), "Order"), ActionContextValue::Invalid);

    // A second shipyard: its queue arrives, and its training frees or takes the order buttons too.
    Shipyard("yard_2", 2);
    ASSERT_EQ(queues->Count(), 2);
    EXPECT_EQ(ContextOf(*training->BuildShips(), "Order"), ActionContextValue::Valid);
    Training("yard_2", "fighter", 1, 1);
    EXPECT_EQ(ContextOf(*training->BuildShips(), "Order"), ActionContextValue::Invalid);

    queue->OnCancelPressed();
    EXPECT_EQ(Buildings->Cancelled, std::vector<String>{"yard_1"});
    Destroy(Store()->GetEntity(EntityId("yard_2")));
    EXPECT_EQ(queues->Count(), 1);
    Provider->Dispose();
    EXPECT_EQ(Requirements->Watchers(), 0);
}

TEST_F(UnitScreens, ARefusedDestructionKeepsTheChoiceAndSaysWhy) {
    Own("bomber", 3);
    auto provider = Make<UnitDestroyDataProvider>();
    provider->Initialize(*Services);
    const auto destroy = provider->Model();
    const auto list = destroy->TryGetModel<ListModelCollection>("UnitList");
    ASSERT_EQ(list->Count(), 1);
    destroy->SetUnit(list->Item(0).CastTo<DestroyableUnitModel>());
    destroy->UpdateCount(3);
    EXPECT_EQ(LongAt(*destroy, "CapacityReleased"), 15);
    EXPECT_EQ(ContextOf(*destroy, "Plus"), ActionContextValue::Invalid);
    EXPECT_EQ(ContextOf(*destroy, "Minus"), ActionContextValue::Valid);

    destroy->DestroyButton();
    ASSERT_EQ(Popups->Open.Count(), 1);
    Popups->Press(0);
    ASSERT_EQ(Destroys->Destroys.size(), 1u);
    EXPECT_EQ(Destroys->Destroys[0].Count, 3);
    EXPECT_EQ(Actions->GetActionContext("DestroyUnits")->Context(), ActionContextValue::Blocked);

    Destroys->Destroys[0].Answer(With<DestroyUnitsResultData>([](auto& d) {
        d.DestroyResult = DestroyUnitsResultData::DestroyResultEnum::Failure;
        d.FailureReason = DestroyUnitsResultData::FailureReasonEnum::NotEnoughUnits;
    }));
    EXPECT_EQ(Actions->GetActionContext("DestroyUnits")->Context(), ActionContextValue::Valid);
    EXPECT_TRUE(destroy->TryGetModel<BoolModel>("ShowUnitDestroying")->AsBool()) << "a refusal is no success";
    EXPECT_EQ(Popups->Open.Count(), 1) << "the refusal is shown";
    Popups->Open.Clear();

    // A request that ends without an answer releases the action too.
    destroy->DestroyUnits();
    Destroys->Destroys[1].Fail(nullptr);
    EXPECT_EQ(Actions->GetActionContext("DestroyUnits")->Context(), ActionContextValue::Valid);

    destroy->DestroyUnits();
    Destroys->Destroys[2].Answer(With<DestroyUnitsResultData>(
        [](auto& d) { d.DestroyResult = DestroyUnitsResultData::DestroyResultEnum::Success; }));
    EXPECT_FALSE(destroy->TryGetModel<BoolModel>("ShowUnitDestroying")->AsBool());
    Own("bomber", 0);
    EXPECT_EQ(list->Count(), 0) << "the last ship of a kind takes its row with it";
    provider->Dispose();
}

// A scrapping row follows its stack in place, and a stack that the server removes takes its row with it.
TEST_F(UnitScreens, AScrappingRowCountsItsStackInPlaceAndLeavesWithTheStack) {
    Own("bomber", 5);
    Own("fighter", 2);
    auto provider = Make<UnitDestroyDataProvider>();
    provider->Initialize(*Services);
    const auto list = provider->Model()->TryGetModel<ListModelCollection>("UnitList");
    const auto row = [&](const char* unit) -> Ref<DestroyableUnitModel> {
        for (int i = 0; i < list->Count(); ++i) {
            const auto entry = list->Item(i).As<DestroyableUnitModel>();
            if (entry && entry->GetUnitTemplateName() == unit) return entry;
        }
        return nullptr;
    };
    const auto bombers = row("bomber");
    ASSERT_TRUE(bombers);
    ASSERT_TRUE(row("fighter"));
    Own("bomber", 3);
    EXPECT_EQ(row("bomber"), bombers) << "the same row, not a rebuilt list";
    EXPECT_EQ(bombers->TryGetModel<LongModel>("Count")->Get(), 3);

    Destroy(Store()->GetEntity(EntityId("stack_fighter")));
    EXPECT_FALSE(row("fighter")) << "a removed stack counts as none";
    EXPECT_EQ(list->Count(), 1);
    provider->Dispose();
}

TEST_F(UnitScreens, ARepairShowsTheShipsAndHullRepairedAndTheRoomTheyHold) {
    Own("bomber", 4);
    DefineBuilding("dock", BuildingType::ShipRepair, {Levels(3)});
    const auto pushRepair = [&](int64_t startTime) {
        Push(
            "dock_1", {With<BuildingUnitRepairStateData>([&](auto& d) {
                d.Stacks.push_back(With<RepairableItemStackListEntryData>([&](auto& e) {
                    e.SlotId = "0";
                    e.StartTime = startTime;
                    e.Stack = With<RepairableItemStackData>([](auto& s) {
                        s.ItemDefinitionName = "bomber";
                        s.NumUnits = 7;
                        s.HullToRepair = 1000;
                    });
                    e.ProgressState = With<ProgressPointsStateData>([](auto& p) {
                        p.ProgressTimeline.push_back(With<ProgressTimelineData>([](auto& t) { t.CompletedValue = 0; }));
                        p.ProgressTimeline.push_back(With<ProgressTimelineData>([](auto& t) {
                            t.UniverseTime = 100'000;
                            t.CompletedValue = 1000;
                        }));
                        p.ItemCompletionTimeLine.push_back(
                            With<ProgressTimelineData>([](auto& t) { t.CompletedValue = 0; }));
                        p.ItemCompletionTimeLine.push_back(With<ProgressTimelineData>([](auto& t) {
                            t.UniverseTime = 100'000;
                            t.CompletedValue = 10;
                        }));
                    });
                }));
            })},
            "dock");
    };
    pushRepair(0);
    Start<UnitRepairBuildingUIProcessor>();
    AdvanceTo(50'000);
    auto provider = Make<UnitRepairDataProvider>();
    provider->Initialize(*Services);
    UIDataProviderDispatcher::Update();
    const auto repairing = provider->TryGetModel<ModelBase>("UnitRepairing");
    const auto units = repairing->TryGetModel<ListModelCollection>("Units");
    ASSERT_EQ(units->Count(), 1);
    const auto entry = units->Item(0);
    EXPECT_EQ(entry->TryGetModel<StringModel>("AmountUnitRepairedFormatted")->AsString(), "7 / 10");
    EXPECT_EQ(entry->TryGetModel<StringModel>("AmountUnitRepairedCurrent")->AsString(), "7");
    EXPECT_EQ(entry->TryGetModel<StringModel>("AmountHullRepairedTotal")->AsString(), "500 / 1000");
    const String currentUnit = entry->TryGetModel<StringModel>("AmountHullRepairedCurrentUnit")->AsString();
    EXPECT_TRUE(currentUnit.Contains(" / ")) << currentUnit;
    EXPECT_EQ(entry->TryGetModel<StringModel>("AmountHulltRepairedFormatted")->AsString(),
              currentUnit + " (500 / 1000)");
    EXPECT_TRUE(repairing->TryGetModel<BoolModel>("ShowRepairingUnits")->AsBool());
    const auto capacity = repairing->TryGetModel<ModelBase>("Capacity");
    EXPECT_EQ(capacity->TryGetModel<StringModel>("Used")->AsString(), "55")
        << "20 held by the four in the hangar, 35 under repair";
    EXPECT_EQ(capacity->TryGetModel<StringModel>("CurrentlyRepairing")->AsString(), "35");
    EXPECT_EQ(capacity->TryGetModel<BoundedNumberModel>("PercentUsed")->AsLong(), 20);
    EXPECT_EQ(repairing->TryGetModel<StringModel>("TimeLeftTotalAll")->AsString(),
              Services->GetProvider<ITimeProvider>()->TimeString(50));

    // A clock a little behind the server's start of the repair shows nothing repaired yet, rather than less.
    pushRepair(60'000);
    UIDataProviderDispatcher::Update();
    const auto late = units->Item(0);
    EXPECT_EQ(late->TryGetModel<StringModel>("AmountHullRepairedTotal")->AsString(), "0 / 1000");
    EXPECT_FALSE(late->TryGetModel<StringModel>("AmountHullRepairedCurrentUnit")->AsString().StartsWith("-"));
    provider->Dispose();
}

TEST_F(UnitScreens, EachScreenGivesBackWhatItBorrowedWhenItClosesWithARequestOutstanding) {
    Own("credits", 600);
    Own("bomber", 2);
    Start<UnitRepairBuildingUIProcessor>();
    const size_t processors = Store()->Processors().size();
    const auto openAndClose = [&](Ref<BraskUIDataProviderBase> provider, const std::function<void()>& act) {
        provider->Initialize(*Services);
        act();
        provider->Dispose();
        EXPECT_EQ(Store()->Processors().size(), processors) << "the borrowed processor goes back";
        EXPECT_EQ(Requirements->Watchers(), 0);
        // What the closed screen listened to changes: nothing of it may answer.
        Own("credits", 540);
        Own("bomber", 1);
        Training("yard_1", "fighter", 1, 1);
        UIDataProviderDispatcher::Update();
    };
    openAndClose(Make<UnitTrainingDataProvider>(), [] {});
    auto destroy = Make<UnitDestroyDataProvider>();
    openAndClose(destroy, [&] {
        const auto model = destroy->Model();
        model->SetUnit(model->TryGetModel<ListModelCollection>("UnitList")->Item(0).CastTo<DestroyableUnitModel>());
        model->DestroyUnits();
    });
    // The answer reaches the closed screen, which only lets go of the action.
    Destroys->Destroys.back().Answer(With<DestroyUnitsResultData>(
        [](auto& d) { d.DestroyResult = DestroyUnitsResultData::DestroyResultEnum::Success; }));
    EXPECT_EQ(Actions->GetActionContext("DestroyUnits")->Context(), ActionContextValue::Valid);
    Destroys->Destroys.clear();
    openAndClose(Make<UnitRepairDataProvider>(), [] {});
}

TEST_F(UnitScreens, TheFlagshipDockNamesEachRefusalAndDoesNothingWithoutAChosenFlagship) {
    using Equip = ModEquipResultData::EquipFailureReasonEnum;
    using Unequip = ModUnequipResultData::UnequipFailureReasonEnum;
    for (const auto& [reason, text] :
         std::vector<std::pair<Equip, const char*>>{{Equip::ModNotEquipped, "txt_err_equip_mod_not_equipped"},
                                                    {Equip::ModNotOwned, "txt_err_equip_mod_not_owned"},
                                                    {Equip::FlagshipIsDeployed, "txt_err_equip_mod_flagship_deployed"},
                                                    {Equip::NoAvailableSlot, "txt_err_equip_mod_no_slot"},
                                                    {Equip::Other, "txt_err_equip_mod_generic"},
                                                    {Equip::CommanderLevelTooLow, "txt_err_equip_mod_level_too_low"},
                                                    {static_cast<Equip>(9), "txt_err_equip_mod_generic"}}) {
        EXPECT_EQ(FlagshipDockDataProvider::getErrorMessageForEquipFailureReason(reason), text);
    }
    for (const auto& [reason, text] : std::vector<std::pair<Unequip, const char*>>{
             {Unequip::ModNotEquipped, "txt_err_unequip_mod_not_equipped"},
             {Unequip::FlagshipIsDeployed, "txt_err_unequip_mod_flagship_deployed"},
             {static_cast<Unequip>(7), "txt_err_unequip_mod_generic"}}) {
        EXPECT_EQ(FlagshipDockDataProvider::getErrorMessageForUnequipFailureReason(reason), text);
    }
    auto dock = Make<FlagshipDockDataProvider>();
    dock->Initialize(*Services);
    EXPECT_EQ(dock->TryGetModel<IntModel>("BuildingLevel")->Get(), -1) << "the base has no flagship platform";
    for (const char* action : {"SelectFlagship", "ShowSlotUnlocks", "RushConsumable", "FindUpgrade"}) {
        Actions->TriggerAction(action, {});
    }
    EXPECT_TRUE(Navigation->Requests.empty());
    Actions->TriggerAction("EquipUpgrade", {});
    EXPECT_EQ(Navigation->Requests, std::vector<String>{"back"}) << "nothing to equip: the mod screen closes";
    dock->Dispose();
    Actions->TriggerAction("EquipUpgrade", {});
    EXPECT_EQ(Navigation->Requests.size(), 1u);
}

// The dock fits and takes off mods on the chosen flagship: a refusal names its reason in a message box, and either
// way the mod screen closes.
TEST_F(UnitScreens, TheFlagshipDockSaysWhyAFitIsRefusedAndClosesTheModScreenEitherWay) {
    const auto http = Services->Register<IHTTPRequestService>(Make<PendingRequests>());
    Services->Register<IHttpRequestSerializer>(Make<JsonHttpRequestSerializer>());
    Services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*Services));
    Push("cmdr_1", {With<CommanderSummaryData>([](auto& d) {
             d.Owner = RefTo("me");
             d.CommanderProperties = Make<CommanderPropertiesData>();
         })});
    const auto slot = Make<CommanderSlotModel>(*Services, "Slot", EntityId("cmdr_1"));
    const auto mod = Make<UnitModificationModel>(*Services, "Mod", "mod_cannon");
    auto dock = Make<FlagshipDockDataProvider>();
    dock->Initialize(*Services);
    Actions->TriggerAction("SelectFlagship", {Value("Slot"), Value::From(Ref<ModelBase>(slot))});
    EXPECT_EQ(Navigation->Requests, std::vector<String>{"open_flagship_event"});
    // Without the mod list to fill, a search only chooses the mod.
    Services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    Actions->TriggerAction("FindUpgrade", {Value("Mod"), Value::From(Ref<ModelBase>(mod))});
    EXPECT_EQ(dock->TryGetModel<ModelBase>("FlagshipDockDetails")->TryGetModel<ProxyModel>("SelectedUpgrade")->ReferencedModel(),
              mod);
    EXPECT_EQ(Navigation->Requests.size(), 1u);

    Actions->TriggerAction("EquipUpgrade", {Value("Mod"), Value::From(Ref<ModelBase>(mod))});
    ASSERT_EQ(http->Sent.size(), 1u);
    EXPECT_TRUE(http->Sent[0].EndPoint.Contains("/player/commander/cmdr_1/mods/mod_cannon/equip")) << http->Sent[0].EndPoint;
    http->Answer(200, R"({"EquipResult": "Failure", "EquipFailureReason": "CommanderLevelTooLow"})");
    ASSERT_EQ(Popups->Open.Count(), 1);
    EXPECT_EQ(Popups->Front().Title.Text, "txt_general_error_title");
    EXPECT_EQ(Popups->Front().Message.Text, "txt_err_equip_mod_level_too_low");
    EXPECT_EQ(Navigation->Requests.back(), "back");
    Popups->Open.Clear();

    Actions->TriggerAction("UnequipUpgrade", {Value("Mod"), Value::From(Ref<ModelBase>(mod))});
    ASSERT_EQ(http->Sent.size(), 1u);
    EXPECT_TRUE(http->Sent[0].EndPoint.Contains("/unequip")) << http->Sent[0].EndPoint;
    http->Answer(200, R"({"UnequipResult": "Success"})");
    EXPECT_EQ(Popups->Open.Count(), 0) << "a success says nothing";
    EXPECT_EQ(Navigation->Requests.size(), 3u);
    EXPECT_EQ(Navigation->Requests.back(), "back");
    dock->Dispose();
    mod->Dispose();
    slot->Dispose();
}

}  // namespace
}  // namespace Brask
