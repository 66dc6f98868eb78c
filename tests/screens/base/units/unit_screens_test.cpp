/*
 * Tests the screens for training, scrapping and repairing ships, the flagship dock, and the timer
 * sources of shipyards and repair bays. A test changes the game state with Own, Push or Training,
 * then reads the screen's models by key and the state of its buttons. Presses go in through
 * HandleDataAction, TriggerAction or the model's own methods; questions land in the recorded
 * popups, and orders end in recorders that send nothing. The server's reaction must therefore be
 * pushed by the test itself. Services that a test replaces are registered before the screen opens.
 */
#include "components/definitions/factions.h"
#include "components/messages/commanders.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/unit_stacks.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/binding/action_context.h"
#include "foundation/entity/entity_template.h"
#include "foundation/property_block.h"
#include "network/http/http_request_service.h"
#include "processors/player_base/unit_building_processors.h"
#include "processors/shared_processor_service.h"
#include "screens/base/base_fixture.h"
#include "screens/base/timers/unit_timers.h"
#include "screens/base/units/flagship_dock_data_provider.h"
#include "screens/base/units/unit_destroy_data_provider.h"
#include "screens/base/units/unit_repair_data_provider.h"
#include "screens/base/units/unit_training_build_ships_model.h"
#include "screens/base/units/unit_training_data_provider.h"
#include "screens/base/units/unit_training_queue_model.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/register_types.h"
#include "screens/shared/fleet/unit_modification_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "server_api/requests/i_building_request_service.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/preferences/dummy_user_preference_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/entity_selection_service.h"
#include "states/stately/i_stately_tutorial_service.h"
#include "support/game/player_requests_stand_in.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

// Keeps training orders, cancellations and rushes for the tests to compare, and ignores the other
// building requests. It changes no game state, so a yard stays free after an order until a test
// pushes its training.
class RecordingBuildingRequests final : public IBuildingRequestService {
public:
    void CreateBuilding(const String&, int) override {}
    void DeleteBuilding(const EntityId&) override {}
    void UpgradeBuilding(const EntityId&, bool) override {}
    void RushUpgradeBuilding(const EntityId&) override {}
    void MoveBuilding(const EntityId&, int) override {}
    // Writes the whole order as one text: two fighters at once in the second yard become "yard_2
    // fighter x2 now", and the same order without the rush has no " now".
    void TrainUnit(const EntityId& building, const String& unit, int count, bool instant) override {
        Trained.push_back(
            fmt::format("{} {} x{}{}", building.ToString().View(), unit.View(), count, instant ? " now" : ""));
    }
    void CancelTraining(const EntityId& building) override { Cancelled.push_back(building.ToString()); }
    void RushTraining(const EntityId& building) override { Rushed.push_back(building.ToString()); }

    std::vector<std::string> Trained;
    std::vector<String> Cancelled;
    std::vector<String> Rushed;
};

/// The device's notices that were taken back, and the offers of more crystals.
class NoticesAndOffers final : public ILocalPushNotificationService, public IGetMoreService {
public:
    void SetLocalPNsEnabled(bool) override {}
    void SetCurrentPlayer(const String&) override {}
    void SchedulePush(const String&, const LocalPushNotification&) override {}
    void CancelPush(const String& identifier) override { Cancelled.push_back(identifier); }
    // The amount kept is the full price and not what is missing: with 10 crystals in hand and a
    // price of 30 the offer reads "crystals 30".
    void ShowGetMoreItem(const String& item, int64_t cost) override {
        Offers.push_back(fmt::format("{} {}", item, cost));
    }

    std::vector<String> Cancelled;
    std::vector<std::string> Offers;
};

/// Keeps the destroy requests, so that a test can answer them.
class RecordingDestroyRequests final : public PlayerRequestsStandIn {
public:
    void DestroyUnits(const String& unit, int count, AnswerCallback<DestroyUnitsResultData> callback,
                      RequestCallback errorCallback) override {
        // The callbacks are moved into the record and outlive this call, so a test can answer long
        // after the request was made, even when the screen has closed.
        Destroys.push_back({unit, count, std::move(callback), std::move(errorCallback)});
    }

    // One request with both of its endings. Answer takes the server's result, which may be null;
    // Fail ends the request without one. Until one of them runs, the screen's "DestroyUnits"
    // action stays blocked.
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

// Sets up the services and definitions that the unit screens read, with helpers to open the
// training screen and to push the state of shipyards. The timer tests further down build on the
// same fixture.
class UnitScreens : public BaseScreensFixture {
protected:
    // The services come first, then the definitions and the player, and last the shipyard and the
    // room, so that each step finds what it refers to.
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
        // Paired with the Reset in the destructor, which undoes it once a test is over.
        Shared->Initialize();
        Define("shared_constants", {With<RushConstantsData>([](auto& d) {
                                        d.RushItem = "crystals";
                                        // At one crystal a second, the rush price of a training
                                        // equals the seconds it has left: three fighters at ten
                                        // seconds each cost 30.
                                        d.RushCostPerSecond = 1;
                                    }),
                                    With<ConstantsData>([](auto& d) {
                                        d.CombatSettings =
                                            With<CombatSettingsData>([](auto& c) { c.FleetStrengthScalar = 1; });
                                    })});
        Progress->UpdateProgressPointsRate(With<ProgressPointsRateStateData>([](auto& d) {
            d.ProgressType = ProgressType::UnitTraining;
            // With 1000 construction points a ship, as DefineShip sets them, this rate makes ten
            // seconds a ship, the pace that Training also writes into its timelines.
            d.Timeline.push_back(With<ProgressPointsRateTimelineData>([](auto& t) { t.Rate = 100; }));
        }));
        DefineShip("fighter", 1, {Cost("credits", 60)});
        DefineShip("hauler", 0, {Cost("credits", 10)});
        DefineShip("bomber", 5, {Cost("credits", 100)});
        auto faction = With<FactionConfigurationData>([&](auto& d) {
            d.TrainableUnits = Make<TrainableUnitsDefinitionData>();
            // This order is the order of the rows in the training screen's "UnitList", and tests
            // pick rows by number: the fighter at 0 is chosen at opening, the hauler is at 1 and
            // the bomber at 2. A new ship belongs at the end.
            for (const char* unit : {"fighter", "hauler", "bomber"}) {
                d.TrainableUnits->Units.push_back(With<TrainableUnitEntryData>([&](auto& u) {
                    u.Unit = unit;
                    // The price at once is one crystal a ship for all three, so the crystals owned
                    // equal the ships they can buy.
                    u.InstantPurchaseCost = Cost("crystals", 1);
                    // One ship with a requirement is enough to test the lock, and it is also the
                    // one that leaves a watcher behind if a screen fails to clean up.
                    if (String(unit) == "bomber") u.Requirements = {"req_bomber"};
                }));
            }
        });
        // The player's faction name below is the last part of this definition's name. The
        // definition is in place before the faction service is initialised.
        Define("factionconfig_Dominion", {faction});
        auto factions = Make<FactionConfigProviderService>(*Services, Definitions);
        factions->Initialize();
        Services->Register<IFactionConfigProviderService>(factions);
        Push("me", {With<PlayerSummaryData>([](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
             })});
        DefineBuilding("yard", BuildingType::Shipyard, {Levels(3)});
        // Kept so that a test can check that the store opens on this very entity.
        Yard = Shipyard("yard_1", 1);
        Capacity->AddCapacity(EntityId("inv"), "units", 50);
    }
    ~UnitScreens() override { Shared->Reset(); }

    // Defines a ship in three parts: the item with its size in the "units" category, the unit with
    // its cost, points and hull, and the display name, which is the text key "txt_" and the ship's
    // name. A test that defines the name again with the first part alone has a ship without a unit
    // definition.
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
                      }),
                      With<UIDisplayData>([&](auto& d) {
                          d.UIDisplayFields =
                              With<UIDisplayFieldsData>([&](auto& f) { f.DisplayName = "txt_" + name; });
                      })});
    }
    /// A shipyard with nothing in training, as the server pushes it.
    Ref<RuntimeEntity> Shipyard(const String& id, int slot) {
        // The building entity is made first, at level 1 in the given slot, and the push then gives
        // it a training state without a stack. Pushing such an empty state again is also how tests
        // end a training.
        Building(id, "yard", 1, slot);
        return Push(id, {Make<BuildingUnitTrainingStateData>()});
    }
    /// `left` of `total` ships to go, ten seconds each from the start of the clock.
    void Training(const String& building, const String& unit, int64_t left, int64_t total, int64_t startTime = 0) {
        // The data gives both the ships left and the size of the batch. For 7 of 10 the stack
        // holds 7, and the timelines end at 100,000 milliseconds with 10,000 points and 10 ships.
        Push(building, {With<BuildingUnitTrainingStateData>([&](auto& d) {
                 d.StartTime = startTime;
                 d.Stack = With<UnitWithCountData>([&](auto& s) {
                     s.Unit = unit;
                     s.Count = left;
                 });
                 d.ProgressState = With<ProgressPointsStateData>([&](auto& p) {
                     p.ProgressTimeline.push_back(With<ProgressTimelineData>([&](auto& e) { e.CompletedValue = 0; }));
                     p.ProgressTimeline.push_back(With<ProgressTimelineData>([&](auto& e) {
                         // The end is counted from 0 whatever the start time is. The start time
                         // serves the tests to tell one training from the next, as it becomes part
                         // of the notice's identifier.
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
        // The processor runs before the screen opens, as in the repair tests. The provider is kept
        // in the fixture, so that a test can send it actions and dispose it while it works with
        // the returned model.
        Start<UnitTrainingBuildingUIProcessor>();
        Provider = Make<UnitTrainingDataProvider>();
        Provider->Initialize(*Services);
        return Provider->Model();
    }
    static ActionContextValue ContextOf(ModelBase& model, std::string_view action) {
        // Reads the context that the model holds itself, not one of the shared registry. The model
        // must have the action, as the result is used without a check.
        return model.TryGetOwnActionContext(action)->Context();
    }
    static int64_t LongAt(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsLong();
    }
    /// Texts that name what sets the order limit, and the count of ships that the resources pay for.
    void UseLimitTexts() {
        using M = UnitTrainingBuildShipsModel;
        // Takes the place of the localization service that the constructor registered, so it is
        // called before the screen opens. The texts are short and distinct, and {0} shows the
        // count passed along, which lets a test tell the reasons apart.
        const auto texts = Make<BraskLocalizationManager>(*Services);
        texts->LocalizedTextTable().AddTable({{M::LIMIT_RESOURCES, "resources"},
                                              {M::LIMIT_CRYSTALS, "resources {0}, crystals the rest"},
                                              {M::LIMIT_HANGAR, "hangar"},
                                              {M::LIMIT_HANGAR_AND_CRYSTALS, "hangar, resources {0}"},
                                              {M::LIMIT_NO_ROOM, "no room"},
                                              {M::LIMIT_NOT_AFFORDABLE, "too dear"}});
        Services->Register<ILocalizationService>(texts);
    }
    static std::string LimitOf(ModelBase& panel) {
        return panel.TryGetModel<PrimitiveModel>("NumTrainableReason")->AsString().Str();
    }

    Ref<ProgressPointsService> Progress = Make<ProgressPointsService>();
    Ref<UIActionRegistry> Actions = Make<UIActionRegistry>();
    Ref<RecordingPopups> Popups = Make<RecordingPopups>();
    Ref<RecordingBuildingRequests> Buildings = Make<RecordingBuildingRequests>();
    Ref<RecordingDestroyRequests> Destroys = Make<RecordingDestroyRequests>();
    // Built from the services of the base fixture, which exist before the members of this class
    // are made.
    Ref<SharedModelService> Shared = Make<SharedModelService>(nullptr, *Services);
    Ref<RecordingTutorialChecks> Tutorials = Make<RecordingTutorialChecks>();
    // Empty until OpenTraining is called.
    Ref<UnitTrainingDataProvider> Provider;
    Ref<RuntimeEntity> Yard;
};

// The guidance asks whether the open training screen has a warship chosen: a defined ship none of whose classes is
// cargo. No screen, or a ship without a definition, is none.
TEST_F(UnitScreens, AWarshipIsChosenOnlyForADefinedShipWithoutACargoClass) {
    // The question is answered through this service, so it is registered first and asked once
    // while it holds no screen.
    const auto providers = Services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    EXPECT_FALSE(UnitTrainingDataProvider::IsNonCargoShipSelected(*Services)) << "no screen open";
    const auto training = OpenTraining();
    // Making and initialising the provider does not list it here; the static check finds the
    // screen once it has been added.
    providers->AddDataProvider(Provider);
    ASSERT_EQ(training->GetCurrentUnit(), "fighter");
    // This is the definition's own unit data, so setting its classes in the loop changes what the
    // next check reads without defining the ship again.
    const auto unit = Definitions->FindData<UnitDefinitionData>("fighter")->Unit;
    // A ship with no class at all counts as a warship, and one Cargo among several classes is
    // enough to rule it out.
    const struct {
        std::vector<ShipClass> Classes;
        bool Warship;
    } cases[] = {{{}, true},
                 {{ShipClass::Starfighter}, true},
                 {{ShipClass::Starfighter, ShipClass::Cargo}, false},
                 {{ShipClass::Cargo}, false}};
    for (const auto& each : cases) {
        unit->Classes = each.Classes;
        EXPECT_EQ(UnitTrainingDataProvider::IsNonCargoShipSelected(*Services), each.Warship) << each.Classes.size();
    }
    // Leaves the fighter an item without unit data while it is still the chosen ship.
    Define("fighter", {With<ItemDefinitionData>([](auto& d) { d.ItemType = ItemType::Ship; })});
    EXPECT_FALSE(UnitTrainingDataProvider::IsNonCargoShipSelected(*Services)) << "no definition of the ship";
}

TEST_F(UnitScreens, TheOrderLimitIsTheLargerOfWhatResourcesAndCrystalsBuyWithinTheFreeRoom) {
    UseLimitTexts();
    Own("credits", 300);  // 5 fighters
    Own("crystals", 20);  // 20 fighters at once
    const auto training = OpenTraining();
    EXPECT_EQ(training->GetCurrentUnit(), "fighter") << "the side's first ship is chosen as the screen opens";
    EXPECT_EQ(UnitTrainingModel::GetInitialUnit(), "");
    const auto panel = training->BuildShips();
    // 300 credits at 60 build 5 and 20 crystals at 1 build 20; the larger number counts and is
    // below the 50 ships of size 1 that fit.
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 20);
    EXPECT_EQ(LimitOf(*panel), "resources 5, crystals the rest") << "the panel says why Order stops short of it";

    // Eight fighters cost 480 credits, more than the 300 owned, but 8 of the 20 crystals. So the
    // two buttons part ways at this count.
    panel->UpdateCount(8);
    EXPECT_EQ(ContextOf(*panel, "Order"), ActionContextValue::Invalid) << "resources cover only 5";
    EXPECT_EQ(ContextOf(*panel, "Instant"), ActionContextValue::Valid);
    EXPECT_EQ(LongAt(*panel, "RushCost"), 8);
    // The panel's steppers move the count one ship at a time.
    const auto buildShips = UIDataKey::CreateDataKey("UnitTraining.BuildShips").value();
    EXPECT_TRUE(Provider->HandleDataAction(buildShips, "Minus"));
    EXPECT_EQ(LongAt(*panel, "RushCost"), 7);
    EXPECT_TRUE(Provider->HandleDataAction(buildShips, "Plus"));
    EXPECT_EQ(LongAt(*panel, "RushCost"), 8);

    // A resource change at a count of 8 keeps the premium limit at what the crystals buy one ship at a time.
    Own("credits", 360);
    // 360 credits pay for 6, still fewer than 20, so the number stays and the reason alone
    // changes. Dividing the crystals by the price of the whole count would give 2 here.
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 20);
    EXPECT_EQ(LimitOf(*panel), "resources 6, crystals the rest");
    // Resources beyond the crystals set the limit themselves; with neither, nothing can be ordered.
    Own("credits", 1500);
    // 1500 credits at 60 build 25, which is more than the 20 of the crystals.
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 25);
    EXPECT_EQ(LimitOf(*panel), "resources");
    // The crystals go first, as the limit is worked out again when the cost's resource changes.
    // The other way round, the old 20 crystals would still be counted when the credits run out.
    Own("crystals", 0);
    Own("credits", 0);
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 0);
    EXPECT_EQ(LimitOf(*panel), "too dear");
    Own("crystals", 20);  // the crystals count at the next change of a cost
    Own("credits", 360);

    // A ship that takes no room can never be ordered, rather than dividing by its size. Each ship chosen has the
    // base's present screen offer its tutorials again.
    EXPECT_EQ(Tutorials->Checked, std::vector<std::string>{"base"});
    // The second row is the hauler of size 0. How many fit would be 50 / 0, so this case needs its
    // own path to a limit of 0.
    training->ShowBuildShipUI(
        training->TryGetModel<ListModelCollection>("UnitList")->Item(1).CastTo<TrainableUnitModel>());
    EXPECT_EQ(Tutorials->Checked, (std::vector<std::string>{"base", "base"}));
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 0);
    EXPECT_EQ(LimitOf(*panel), "no room");
    EXPECT_EQ(ContextOf(*panel, "Order"), ActionContextValue::Invalid);
    EXPECT_EQ(ContextOf(*panel, "Plus"), ActionContextValue::Invalid);
    // The panel's "Cancel" closes it without ordering.
    ASSERT_TRUE(training->TryGetModel<BoolModel>("ShowBuildShip")->AsBool());
    // The panel is still open on the hauler, although neither Order nor Plus is possible for it.
    EXPECT_TRUE(Provider->HandleDataAction(UIDataKey::CreateDataKey("UnitTraining.BuildShips").value(), "Cancel"));
    EXPECT_FALSE(training->TryGetModel<BoolModel>("ShowBuildShip")->AsBool());
    EXPECT_TRUE(Buildings->Trained.empty());
    Provider->Dispose();
}

TEST_F(UnitScreens, ShipsInTrainingTakeTheirRoomAtTheNextCostChangeAndAShortPurseIsOfferedCrystalsBeforeAsking) {
    const auto log = Make<NoticesAndOffers>();
    // One object stands for both services. They are registered before the screen opens.
    Services->Register<ILocalPushNotificationService>(log);
    Services->Register<IGetMoreService>(log);
    Services->Register<IUserPreferenceService>(Make<DummyUserPreferenceService>());
    UseLimitTexts();
    // At 60 credits a fighter the purse would pay for 100, so the 50 units of room are the tighter
    // limit.
    Own("credits", 6000);  // 100 fighters, in 50 units of room
    // A second yard stays free while the first one trains, so an order is still possible later in
    // the test.
    Shipyard("yard_2", 2);
    const auto training = OpenTraining();
    const auto panel = training->BuildShips();
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 50);
    EXPECT_EQ(LimitOf(*panel), "hangar");
    // What "Hangar space", "Taken by your ships" and "In training" show, with the hangar's whole room.
    const auto capacity = training->TryGetModel<ModelBase>("Capacity");
    ASSERT_TRUE(capacity);
    // Lists the whole room, the room taken by ships owned, by ships in training, and what is left,
    // in that order. The last is the first less the other two.
    const auto hangar = [&] {
        return std::vector<int64_t>{LongAt(*capacity, "Total"), LongAt(*capacity, "Used"),
                                    LongAt(*capacity, "CurrentlyTraining"), LongAt(*capacity, "Remaining")};
    };
    EXPECT_EQ(hangar(), (std::vector<int64_t>{50, 0, 0, 50}));
    // Seven fighters still to come in the first yard hold seven units; the limit follows at the next change of a cost.
    Training("yard_1", "fighter", 7, 10);
    EXPECT_EQ(hangar(), (std::vector<int64_t>{50, 0, 7, 43}));
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 50) << "a change of room alone";
    // Still enough for 99 fighters. The change is there to have the limit worked out again, which
    // now finds 50 - 7 = 43 units of room.
    Own("credits", 5940);
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 43);
    EXPECT_EQ(LimitOf(*panel), "hangar");
    // The room left, filled in part with what the resources pay for and the rest only at once.
    Own("crystals", 100);
    Own("credits", 1200);
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 43);
    EXPECT_EQ(LimitOf(*panel), "hangar, resources 20");
    // Takes the purse back to resources alone, again with the crystals first so that the credit
    // change counts them as gone.
    Own("crystals", 0);
    Own("credits", 5940);

    const auto key = UIDataKey::CreateDataKey("UnitTraining.BuildShips").value();
    // Two fighters cost two crystals at once. With one in hand the offer must come instead of the
    // question, not after it.
    panel->UpdateCount(2);
    Own("crystals", 1);
    EXPECT_TRUE(Provider->HandleDataAction(key, "Instant"));
    EXPECT_EQ(log->Offers, std::vector<std::string>{"crystals 2"});
    EXPECT_EQ(Popups->Open.Count(), 0);
    EXPECT_TRUE(Buildings->Trained.empty());
    Own("crystals", 5);
    EXPECT_TRUE(Provider->HandleDataAction(key, "Instant"));
    ASSERT_EQ(Popups->Open.Count(), 1);
    EXPECT_TRUE(Buildings->Trained.empty()) << "not before the player agrees";
    // The first button agrees. The order then goes to the second yard, as the first is still
    // training, and the panel closes with its count set back to 1.
    Popups->Press(0);
    EXPECT_EQ(Buildings->Trained, std::vector<std::string>{"yard_2 fighter x2 now"});
    EXPECT_FALSE(training->TryGetModel<BoolModel>("ShowBuildShip")->AsBool());
    EXPECT_EQ(panel->CurrentCount(), 1);

    // No ship: nothing to count, cost or order.
    panel->SetUnit("");
    EXPECT_EQ(LongAt(*panel, "NumTrainable"), 0);
    EXPECT_EQ(panel->CurrentCount(), 0);
    EXPECT_EQ(panel->TryGetModel<ListModelCollection>("Cost")->Count(), 0);
    EXPECT_EQ(LongAt(*panel, "RushCost"), 0);

    // Ships owned take their room, and the yard's room comes back once its stack is gone.
    Capacity->ConsumeCapacity(EntityId("inv"), "units", 5);
    EXPECT_EQ(hangar(), (std::vector<int64_t>{50, 5, 7, 38}));
    // The state stays on the yard but has no stack, which must count as no ships in training.
    Push("yard_1", {With<BuildingUnitTrainingStateData>([](auto&) {})});
    EXPECT_EQ(hangar(), (std::vector<int64_t>{50, 5, 0, 45}));
    Provider->Dispose();
}

// A ship's lock follows its requirements as they change: on its row, and on the screen with its reason while it is
// the chosen ship.
TEST_F(UnitScreens, AShipsLockFollowsItsRequirementsOnItsRowAndOnTheScreenWhileChosen) {
    // The lock text takes the requirement's own display text for {0}, so both are given here to
    // check the joined sentence.
    const auto texts = Make<BraskLocalizationManager>(*Services);
    texts->LocalizedTextTable().AddTable(
        {{TrainableUnitModel::LOCKED_BY, "Locked by {0}"}, {"txt_req_bomber", "a level 5 shipyard"}});
    Services->Register<ILocalizationService>(texts);
    // Names the requirement that the fixture puts on the bomber.
    Requirements->Display.Set("req_bomber", With<UIDisplayData>([](auto& d) {
                                  d.UIDisplayFields =
                                      With<UIDisplayFieldsData>([](auto& f) { f.DisplayName = "txt_req_bomber"; });
                              }));
    const auto training = OpenTraining();
    const auto bomber = training->TryGetModel<ListModelCollection>("UnitList")->Item(2).CastTo<TrainableUnitModel>();
    ASSERT_EQ(bomber->GetUnitTemplateName(), "bomber");
    // Chosen although it is locked: the screen shows the ship and gives the reason instead of
    // refusing the choice.
    training->ShowBuildShipUI(bomber);
    const auto locked = [](ModelBase& model) { return model.TryGetModel<PrimitiveModel>("ShipLocked")->AsBool(); };
    const auto reason = [&] { return training->TryGetModel<PrimitiveModel>("LockReason")->AsString(); };
    EXPECT_TRUE(locked(*bomber));
    EXPECT_TRUE(locked(*training));
    EXPECT_EQ(reason(), "Locked by a level 5 shipyard");
    // Goes both ways, since a lock that opens but does not close again would pass a test of the
    // first step alone.
    for (const bool met : {true, false}) {
        // The change of status is the sole trigger; no frame is stepped and no ship chosen again
        // before the checks.
        Requirements->SetStatus("req_bomber", met);
        EXPECT_EQ(locked(*bomber), !met) << met;
        EXPECT_EQ(locked(*training), !met) << met;
        EXPECT_EQ(reason(), met ? "" : "Locked by a level 5 shipyard") << met;
    }
    Provider->Dispose();
}

TEST_F(UnitScreens, OrdersGoToAFreeShipyardAndTypedTextThatIsNoNumberIsIgnored) {
    Own("credits", 600);
    const auto training = OpenTraining();
    const auto panel = training->BuildShips();
    // The rows build on each other: "x" and "3.5" must leave the 4 from the first row in place,
    // and " 2 " shows that spaces around a number do not matter.
    for (const auto& [text, expected] :
         std::vector<std::pair<const char*, int>>{{"4", 4}, {"x", 4}, {"3.5", 4}, {" 2 ", 2}}) {
        Provider->HandleDataAction(UIDataKey::CreateDataKey("UnitTraining.BuildShips").value(), "NumberEntered",
                                   {Value(String(text))});
        EXPECT_EQ(panel->CurrentCount(), expected) << text;
    }
    // An order paid with resources goes out without a question, unlike a purchase at once. Two
    // fighters cost 120 of the 600 credits.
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
    // The row is held from before the training starts, so the checks below show that it updates in
    // place.
    const auto queue = queues->Item(0).CastTo<UnitTrainingQueueModel>();
    Training("yard_1", "fighter", 7, 10);
    EXPECT_TRUE(queue->IsTrainingUnit());
    EXPECT_EQ(LongAt(*queue, "Count"), 10);
    // With 7 of 10 to go, three are finished and the fourth is being built, so the progress shows
    // 10 - 7 + 1 = 4.
    EXPECT_EQ(LongAt(*queue, "ProgressCount"), 4);
    EXPECT_EQ(ContextOf(*training->BuildShips(), "Order"), ActionContextValue::Invalid);

    // A second shipyard: its queue arrives, and its training frees or takes the order buttons too.
    Shipyard("yard_2", 2);
    ASSERT_EQ(queues->Count(), 2);
    EXPECT_EQ(ContextOf(*training->BuildShips(), "Order"), ActionContextValue::Valid);
    Training("yard_2", "fighter", 1, 1);
    EXPECT_EQ(ContextOf(*training->BuildShips(), "Order"), ActionContextValue::Invalid);

    // Both yards are training now; the cancellation must name the yard of this queue.
    queue->OnCancelPressed();
    EXPECT_EQ(Buildings->Cancelled, std::vector<String>{"yard_1"});
    Destroy(Store()->GetEntity(EntityId("yard_2")));
    EXPECT_EQ(queues->Count(), 1);
    Provider->Dispose();
    // The bomber's row watches its requirement. A watcher left here would mean that the closed
    // screen still listens.
    EXPECT_EQ(Requirements->Watchers(), 0);
}

TEST_F(UnitScreens, AQueuesRushAndCancelTakeBackTheTrainingsNoticeAndAShortPurseIsOfferedMore) {
    const auto log = Make<NoticesAndOffers>();
    Services->Register<ILocalPushNotificationService>(log);
    Services->Register<IGetMoreService>(log);
    Services->Register<IUserPreferenceService>(Make<DummyUserPreferenceService>());
    // The store's data travels in the navigation's property block, so the recorder is given one
    // that the test can read back.
    Navigation = Services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
    OpenTraining();
    // The number in brackets picks a queue by its place in the list, here the one of the first
    // yard.
    const auto key = UIDataKey::CreateDataKey("UnitTraining.BuildQueue[0]").value();
    const auto queue = Provider->TryGetModel<UnitTrainingQueueModel>(key);
    ASSERT_TRUE(queue);

    // An idle shipyard's time boosts still open the store on it.
    EXPECT_TRUE(Provider->HandleDataAction(key, "RushConsumable"));
    EXPECT_EQ(Navigation->Requests.back(), "open_inventory");
    const auto store = Navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SelectedEntity, Yard);
    EXPECT_EQ(store->Category, "category_time");

    // Three fighters, thirty seconds at a crystal a second.
    Training("yard_1", "fighter", 3, 3, 77);
    EXPECT_EQ(queue->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(), "txt_fighter");
    EXPECT_EQ(LongAt(*queue, "RushCost"), 30);
    // Ten crystals are short of 30, so the price is offered in the store and no question is
    // opened.
    Own("crystals", 10);
    EXPECT_TRUE(Provider->HandleDataAction(key, "Rush"));
    EXPECT_EQ(log->Offers, std::vector<std::string>{"crystals 30"});
    EXPECT_EQ(Popups->Open.Count(), 0);

    Own("crystals", 100);
    Provider->HandleDataAction(key, "Rush");
    ASSERT_EQ(Popups->Open.Count(), 1);
    // Agreeing sends the rush. The button then spins, because the training goes on until the
    // server says otherwise.
    Popups->Press(0);
    EXPECT_EQ(Buildings->Rushed, std::vector<String>{"yard_1"});
    EXPECT_EQ(ContextOf(*queue, "Rush"), ActionContextValue::Spinning);
    EXPECT_TRUE(Provider->HandleDataAction(key, "Cancel"));
    EXPECT_EQ(Buildings->Cancelled, std::vector<String>{"yard_1"});
    // Once for the rush and once for the cancellation. The identifier is joined from
    // "ship_construction", the yard's id and the start time, so both take back the notice of the
    // same training.
    EXPECT_EQ(log->Cancelled, (std::vector<String>{"ship_constructionyard_1_77", "ship_constructionyard_1_77"}));

    // Another ship in the same yard shows its own name; once its time has passed, finishing it costs nothing.
    Training("yard_1", "bomber", 1, 1, 78);
    EXPECT_EQ(queue->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(), "txt_bomber");
    EXPECT_EQ(ContextOf(*queue, "Rush"), ActionContextValue::Valid);
    // One ship takes until 10,000, so at 15,000 its time is over. The same state is pushed again
    // to have the price worked out at the new time, which must stop at 0 and not go below.
    AdvanceTo(15'000);
    Training("yard_1", "bomber", 1, 1, 78);
    EXPECT_EQ(LongAt(*queue, "RushCost"), 0);

    // A question left open goes by itself once the training is over, and sends nothing.
    Training("yard_1", "fighter", 3, 3, 79);
    EXPECT_TRUE(Provider->HandleDataAction(key, "Rush"));
    ASSERT_EQ(Popups->Open.Count(), 1);
    AdvanceTo(30'000);
    // The frames let the open question see that its training is over. The one entry in Rushed is
    // from the rush agreed to earlier.
    StepFrames(2);
    EXPECT_TRUE(Popups->Open.IsEmpty());
    EXPECT_EQ(Buildings->Rushed, std::vector<String>{"yard_1"});
    Provider->Dispose();
}

TEST_F(UnitScreens, ARefusedDestructionKeepsTheChoiceAndSaysWhy) {
    Own("bomber", 3);
    auto provider = Make<UnitDestroyDataProvider>();
    provider->Initialize(*Services);
    const auto destroy = provider->Model();
    const auto list = destroy->TryGetModel<ListModelCollection>("UnitList");
    // Only the bomber is owned, so the list has no rows for the other ships of the faction.
    ASSERT_EQ(list->Count(), 1);
    destroy->SetUnit(list->Item(0).CastTo<DestroyableUnitModel>());
    // Three is the whole stack: three bombers of size 5 free 15 units, no more can be added, and
    // fewer still can.
    destroy->UpdateCount(3);
    EXPECT_EQ(LongAt(*destroy, "CapacityReleased"), 15);
    EXPECT_EQ(ContextOf(*destroy, "Plus"), ActionContextValue::Invalid);
    EXPECT_EQ(ContextOf(*destroy, "Minus"), ActionContextValue::Valid);

    // The button asks first and the request follows when the player agrees. DestroyUnits, used
    // further down, sends it straight away.
    destroy->DestroyButton();
    ASSERT_EQ(Popups->Open.Count(), 1);
    Popups->Press(0);
    ASSERT_EQ(Destroys->Destroys.size(), 1u);
    EXPECT_EQ(Destroys->Destroys[0].Count, 3);
    // Blocked while the request is under way, so a second one cannot be started from the button.
    EXPECT_EQ(Actions->GetActionContext("DestroyUnits")->Context(), ActionContextValue::Blocked);

    // Each refusal says why: too few ships by its own words, any other reason or an empty answer by the general ones.
    using Reason = DestroyUnitsResultData::FailureReasonEnum;
    const struct {
        bool answered;
        Reason reason;
        const char* words;
    } refusals[] = {{true, Reason::NotEnoughUnits, "txt_destroyunit_failed_not_enough"},
                    {true, Reason::RequestValueTooLow, "txt_destroyunit_failed"},
                    {false, Reason::NotEnoughUnits, "txt_destroyunit_failed"}};
    // The first case answers the request already sent above; the later ones have to send a new
    // one. In the third the answer itself is null, so its reason is not passed on and the general
    // words must be used.
    for (const auto& refusal : refusals) {
        if (&refusal != &refusals[0]) destroy->DestroyUnits();
        Destroys->Destroys.back().Answer(refusal.answered ? With<DestroyUnitsResultData>([&](auto& d) {
            d.DestroyResult = DestroyUnitsResultData::DestroyResultEnum::Failure;
            d.FailureReason = refusal.reason;
        })
                                                          : nullptr);
        EXPECT_EQ(Actions->GetActionContext("DestroyUnits")->Context(), ActionContextValue::Valid) << refusal.words;
        // The choice stays on screen after a refusal, which is what allows the next request
        // without choosing again.
        EXPECT_TRUE(destroy->TryGetModel<BoolModel>("ShowUnitDestroying")->AsBool()) << "a refusal is no success";
        ASSERT_EQ(Popups->Open.Count(), 1) << "the refusal is shown";
        EXPECT_EQ(Popups->Front().Message.Text, refusal.words);
        // Emptied so that the count of 1 in the next round means a new message.
        Popups->Open.Clear();
    }

    // A request that ends without an answer releases the action too.
    destroy->DestroyUnits();
    // Ends the request through its error callback with nothing to report. If this path did not
    // release the action, scrapping would stay blocked.
    Destroys->Destroys.back().Fail(nullptr);
    EXPECT_EQ(Actions->GetActionContext("DestroyUnits")->Context(), ActionContextValue::Valid);

    destroy->DestroyUnits();
    Destroys->Destroys.back().Answer(With<DestroyUnitsResultData>(
        [](auto& d) { d.DestroyResult = DestroyUnitsResultData::DestroyResultEnum::Success; }));
    EXPECT_FALSE(destroy->TryGetModel<BoolModel>("ShowUnitDestroying")->AsBool());
    // The recorder takes no ships away, so the test lowers the stock as the server would after a
    // success.
    Own("bomber", 0);
    EXPECT_EQ(list->Count(), 0) << "the last ship of a kind takes its row with it";
    provider->Dispose();
}

TEST_F(UnitScreens, TheChosenShipKeepsItsCountWhenChosenAgainAndTheQuestionNamesTheCountAndTheShip) {
    const auto texts = Make<BraskLocalizationManager>(*Services);
    texts->LocalizedTextTable().AddTable(
        {{"txt_destroyunit_confirm_body", "Scrap {0} of {1}?"}, {"txt_fighter", "Fighter"}});
    Services->Register<ILocalizationService>(texts);
    Own("bomber", 3);
    Own("fighter", 1);
    auto provider = Make<UnitDestroyDataProvider>();
    provider->Initialize(*Services);
    const auto destroy = provider->Model();
    const auto list = destroy->TryGetModel<ListModelCollection>("UnitList");
    ASSERT_EQ(list->Count(), 2);
    // Looks the row up by ship, since the tests do not rely on the order of the list. An unknown
    // ship gives an empty reference.
    const auto entry = [&](const char* ship) {
        for (int i = 0; i < list->Count(); ++i) {
            const auto row = list->Item(i).CastTo<DestroyableUnitModel>();
            if (row->GetUnitTemplateName() == ship) return row;
        }
        return Ref<DestroyableUnitModel>();
    };
    const auto key = UIDataKey::CreateDataKey("UnitDestroy").value();
    const auto count = [&] { return destroy->CurrentCount(); };
    // A newly chosen ship starts with a count of 1, so one Plus makes it 2.
    destroy->SetUnit(entry("bomber"));
    EXPECT_TRUE(provider->HandleDataAction(key, "Plus"));
    EXPECT_EQ(count(), 2);
    // Choosing the same row again must not start over at 1.
    destroy->SetUnit(entry("bomber"));
    EXPECT_EQ(count(), 2) << "the ship already chosen";
    EXPECT_TRUE(provider->HandleDataAction(key, "Minus"));
    // One is the lowest count for a chosen ship, so Minus closes there, while two more bombers
    // leave Plus open.
    EXPECT_EQ(ContextOf(*destroy, "Minus"), ActionContextValue::Invalid);
    EXPECT_EQ(ContextOf(*destroy, "Plus"), ActionContextValue::Valid);
    // A typed count is taken within the ship's count, and frees the room of that many; text that is no whole number
    // leaves the count as it is.
    for (const auto& [text, expected] :
         std::vector<std::pair<const char*, int>>{{"3", 3}, {"x", 3}, {" ", 3}, {"9", 3}, {"0", 1}, {"2", 2}}) {
        EXPECT_TRUE(provider->HandleDataAction(key, "NumberEntered", {Value(String(text))}));
        EXPECT_EQ(count(), expected) << text;
        EXPECT_EQ(LongAt(*destroy, "CapacityReleased"), 5 * expected) << "the room of the ships kept to, " << text;
    }
    // Leaves the bomber's count at its lowest value before another ship is chosen.
    EXPECT_TRUE(provider->HandleDataAction(key, "NumberEntered", {Value(String("1"))}));

    // The one fighter can be neither more nor fewer.
    destroy->SetUnit(entry("fighter"));
    EXPECT_EQ(ContextOf(*destroy, "Plus"), ActionContextValue::Invalid);
    EXPECT_EQ(ContextOf(*destroy, "Minus"), ActionContextValue::Invalid);
    // Through the screen this action asks first, although the model's method of the same name
    // sends at once. The question's {0} is the count and {1} the ship's shown name.
    EXPECT_TRUE(provider->HandleDataAction(key, "DestroyUnits"));
    ASSERT_EQ(Popups->Open.Count(), 1);
    EXPECT_EQ(Popups->Front().Message.Text, "Scrap 1 of Fighter?");
    Popups->Press(0);
    ASSERT_EQ(Destroys->Destroys.size(), 1u);
    EXPECT_EQ(Destroys->Destroys[0].Unit, "fighter");
    Destroys->Destroys[0].Answer(With<DestroyUnitsResultData>(
        [](auto& d) { d.DestroyResult = DestroyUnitsResultData::DestroyResultEnum::Success; }));
    EXPECT_FALSE(destroy->TryGetModel<BoolModel>("ShowUnitDestroying")->AsBool());

    // After a destruction the same ship can be chosen again.
    destroy->SetUnit(entry("fighter"));
    EXPECT_TRUE(destroy->TryGetModel<BoolModel>("ShowUnitDestroying")->AsBool());
    provider->Dispose();
}

// A scrapping row follows its stack in place, and a stack that the server removes takes its row with it.
TEST_F(UnitScreens, AScrappingRowCountsItsStackInPlaceAndLeavesWithTheStack) {
    Own("bomber", 5);
    Own("fighter", 2);
    auto provider = Make<UnitDestroyDataProvider>();
    provider->Initialize(*Services);
    const auto list = provider->Model()->TryGetModel<ListModelCollection>("UnitList");
    // Gives null when no row shows the unit, so the same lookup can prove that a row exists and
    // later that it is gone.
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
    // Compared by identity below: a screen that rebuilt its list here would lose the row that the
    // player has chosen.
    Own("bomber", 3);
    EXPECT_EQ(row("bomber"), bombers) << "the same row, not a rebuilt list";
    EXPECT_EQ(bombers->TryGetModel<LongModel>("Count")->Get(), 3);

    // Removes the stack's entity altogether, which is a different event from a stack whose count
    // falls to 0.
    Destroy(Store()->GetEntity(EntityId("stack_fighter")));
    EXPECT_FALSE(row("fighter")) << "a removed stack counts as none";
    EXPECT_EQ(list->Count(), 1);
    provider->Dispose();
}

TEST_F(UnitScreens, ARepairShowsTheShipsAndHullRepairedAndTheRoomTheyHold) {
    // These four stay in the hangar and take 4 x 5 = 20 units beside the ships in the dock.
    Own("bomber", 4);
    DefineBuilding("dock", BuildingType::ShipRepair, {Levels(3)});
    // Pushes the same slot with another start time. Seven of ten bombers are left to repair, and
    // the timeline runs from 0 to 1000 hull by 100,000 milliseconds.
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
    // The clock stands half way through the repair before the screen opens, so the first filling
    // already has progress to show: 500 of 1000.
    AdvanceTo(50'000);
    auto provider = Make<UnitRepairDataProvider>();
    provider->Initialize(*Services);
    // The figures depend on the clock, so the dispatcher is run before they are read.
    UIDataProviderDispatcher::Update();
    const auto repairing = provider->TryGetModel<ModelBase>("UnitRepairing");
    const auto units = repairing->TryGetModel<ListModelCollection>("Units");
    ASSERT_EQ(units->Count(), 1);
    const auto entry = units->Item(0);
    // The 7 comes from the ships in the stack and the 10 from the end of the item timeline.
    EXPECT_EQ(entry->TryGetModel<StringModel>("AmountUnitRepairedFormatted")->AsString(), "7 / 10");
    EXPECT_EQ(entry->TryGetModel<StringModel>("AmountUnitRepairedCurrent")->AsString(), "7");
    EXPECT_EQ(entry->TryGetModel<StringModel>("AmountHullRepairedTotal")->AsString(), "500 / 1000");
    const String currentUnit = entry->TryGetModel<StringModel>("AmountHullRepairedCurrentUnit")->AsString();
    // Only the form of this text is checked here, and its value is reused below to check how the
    // combined text is put together.
    EXPECT_TRUE(currentUnit.Contains(" / ")) << currentUnit;
    EXPECT_EQ(entry->TryGetModel<StringModel>("AmountHulltRepairedFormatted")->AsString(),
              currentUnit + " (500 / 1000)");
    EXPECT_TRUE(repairing->TryGetModel<BoolModel>("ShowRepairingUnits")->AsBool());
    const auto capacity = repairing->TryGetModel<ModelBase>("Capacity");
    // 4 x 5 for the ships owned and 7 x 5 for those in the dock.
    EXPECT_EQ(capacity->TryGetModel<StringModel>("Used")->AsString(), "55")
        << "20 held by the four in the hangar, 35 under repair";
    EXPECT_EQ(capacity->TryGetModel<StringModel>("CurrentlyRepairing")->AsString(), "35");
    EXPECT_EQ(capacity->TryGetModel<BoundedNumberModel>("PercentUsed")->AsLong(), 20);
    // Of the 100 seconds 50 are left, shown in the time provider's own format so that the test
    // does not depend on it.
    EXPECT_EQ(repairing->TryGetModel<StringModel>("TimeLeftTotalAll")->AsString(),
              Services->GetProvider<ITimeProvider>()->TimeString(50));
    // The ship in work is estimated over the whole repair here: half way at 50 s, 55 at 55 s.
    EXPECT_EQ(entry->TryGetModel<StringModel>("Percent")->AsString(), "50");
    // Ten per cent of the repair takes 10 seconds, so five more seconds move the estimate by 5.
    AdvanceTo(55'000);
    UIDataProviderDispatcher::Update();
    EXPECT_EQ(entry->TryGetModel<StringModel>("Percent")->AsString(), "55");

    // A clock a little behind the server's start of the repair shows nothing repaired yet, rather than less.
    pushRepair(60'000);
    UIDataProviderDispatcher::Update();
    // Read from the list again, since the push may have replaced the row.
    const auto late = units->Item(0);
    EXPECT_EQ(late->TryGetModel<StringModel>("AmountHullRepairedTotal")->AsString(), "0 / 1000");
    EXPECT_FALSE(late->TryGetModel<StringModel>("AmountHullRepairedCurrentUnit")->AsString().StartsWith("-"));

    // Cleared, the room shows no numbers and empty bars.
    capacity.CastTo<UnitRepairCapacityModel>()->Clear();
    for (const char* text : {"Total", "Used", "Remaining", "CurrentlyRepairing"}) {
        EXPECT_EQ(capacity->TryGetModel<StringModel>(text)->AsString(), "") << text;
    }
    for (const char* bar : {"PercentUsed", "PercentRemaining", "PercentCurrentlyRepairing"}) {
        EXPECT_EQ(capacity->TryGetModel<BoundedNumberModel>(bar)->AsLong(), 0) << bar;
    }
    provider->Dispose();
}

TEST_F(UnitScreens, TheRepairListFollowsItsSlotsAndItsBonusIsTheBestOfTheBuildingsLevels) {
    const auto texts = Make<BraskLocalizationManager>(*Services);
    texts->LocalizedTextTable().AddTable({{"txt_bomber", "Bomber"}});
    Services->Register<ILocalizationService>(texts);
    Own("bomber", 1);
    Start<UnitRepairBuildingUIProcessor>();
    auto provider = Make<UnitRepairDataProvider>();
    provider->Initialize(*Services);
    // The first filling has no repair building at all, which must give an empty list, a bonus of 0
    // and a time of 0 instead of failing.
    UIDataProviderDispatcher::Update();
    const auto repairing = provider->TryGetModel<ModelBase>("UnitRepairing");
    const auto units = repairing->TryGetModel<ListModelCollection>("Units");
    const auto shown = [&] { return repairing->TryGetModel<BoolModel>("ShowRepairingUnits")->AsBool(); };
    const auto bonus = [&] { return repairing->TryGetModel<FloatModel>("BuildingBonus")->Get(); };
    EXPECT_EQ(units->Count(), 0);
    EXPECT_FALSE(shown());
    EXPECT_FLOAT_EQ(bonus(), 0.0f) << "no building repairs";
    EXPECT_EQ(repairing->TryGetModel<StringModel>("TimeLeftTotalAll")->AsString(),
              Services->GetProvider<ITimeProvider>()->TimeString(0));

    DefineBuilding(
        "dock", BuildingType::ShipRepair, {With<BuildingUnitRepairTableData>([](auto& d) {
            // A building's level picks its entry counted from 0: the dock at level 1 has 0.1 and
            // the one at level 2 has 0.25. The better one is shown as a percentage, 25.
            for (float each : {0.0f, 0.1f, 0.25f}) {
                d.Levels.push_back(With<BuildingUnitRepairEntryData>([&](auto& e) { e.RepairTimeBonus = each; }));
            }
        })});
    Building("dock_2", "dock", 1, 3);
    Building("dock_1", "dock", 2, 2);
    // Pushes one slot with the given number of ships. The hull is 200 for each, the same as in the
    // ship's definition.
    const auto slot = [&](int64_t ships) {
        Push("dock_1", {With<BuildingUnitRepairStateData>([&](auto& d) {
                 d.Stacks.push_back(With<RepairableItemStackListEntryData>([&](auto& e) {
                     e.SlotId = "0";
                     e.Stack = With<RepairableItemStackData>([&](auto& s) {
                         s.ItemDefinitionName = "bomber";
                         s.NumUnits = ships;
                         s.HullToRepair = 200 * ships;
                     });
                     e.ProgressState = With<ProgressPointsStateData>([](auto& p) {
                         p.ProgressTimeline.push_back(With<ProgressTimelineData>([](auto& t) {
                             t.UniverseTime = 20'000;
                             t.CompletedValue = 2;
                         }));
                     });
                 }));
             })});
    };
    // A slot whose ships are all repaired keeps its row but shows nothing under repair.
    slot(0);
    UIDataProviderDispatcher::Update();
    EXPECT_FLOAT_EQ(bonus(), 25.0f) << "the better of the two docks' levels";
    ASSERT_EQ(units->Count(), 1);
    EXPECT_FALSE(shown());
    slot(2);
    UIDataProviderDispatcher::Update();
    EXPECT_TRUE(shown());

    // The store's row of that slot names the ship, and clears itself and says so once the slot is empty.
    const auto row = Make<UnitRepairModelListEntry>(*Services, "Unit", Store()->GetEntity(EntityId("dock_1")), "0");
    int completed = 0;
    row->RepairComplete.Add([&] { ++completed; });
    EXPECT_EQ(row->TryGetModel<StringModel>("Name")->AsString(), "Bomber");
    EXPECT_TRUE(row->IsRepairInProgress());
    // A state without any stacks takes the slot away. The row hears of it from the push alone, and
    // must report the end once, not again for clearing itself.
    Push("dock_1", {Make<BuildingUnitRepairStateData>()});
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(row->IsRepairInProgress());
    EXPECT_EQ(row->TryGetModel<StringModel>("Name")->AsString(), "");
    EXPECT_EQ(units->Count(), 0) << "the list is laid again without the slot";
    // The list does not own this row, so the test disposes it.
    row->Dispose();
    provider->Dispose();
}

TEST_F(UnitScreens, EachScreenGivesBackWhatItBorrowedWhenItClosesWithARequestOutstanding) {
    Own("credits", 600);
    Own("bomber", 2);
    Start<UnitRepairBuildingUIProcessor>();
    // Counted after the repair processor has started, so the number covers what runs without any
    // screen open.
    const size_t processors = Store()->Processors().size();
    // Opens a screen, lets the caller act on it and closes it, then compares what is left with the
    // state before. It can be used for any of the screens, as it needs only their common base.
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
    // Held outside the helper, so that the action can reach its model.
    auto destroy = Make<UnitDestroyDataProvider>();
    openAndClose(destroy, [&] {
        const auto model = destroy->Model();
        model->SetUnit(model->TryGetModel<ListModelCollection>("UnitList")->Item(0).CastTo<DestroyableUnitModel>());
        // Sends the request without a question and leaves it unanswered while the screen closes.
        model->DestroyUnits();
    });
    // The answer reaches the closed screen, which only lets go of the action.
    Destroys->Destroys.back().Answer(With<DestroyUnitsResultData>(
        [](auto& d) { d.DestroyResult = DestroyUnitsResultData::DestroyResultEnum::Success; }));
    // The action belongs to the shared registry and not to the screen. If the late answer did not
    // release it, scrapping would stay blocked the next time the screen opens.
    EXPECT_EQ(Actions->GetActionContext("DestroyUnits")->Context(), ActionContextValue::Valid);
    // Drops the kept callbacks together with whatever they refer to.
    Destroys->Destroys.clear();
    openAndClose(Make<UnitRepairDataProvider>(), [] {});
}

TEST_F(UnitScreens, TheFlagshipDockNamesEachRefusalAndDoesNothingWithoutAChosenFlagship) {
    using Equip = ModEquipResultData::EquipFailureReasonEnum;
    using Unequip = ModUnequipResultData::UnequipFailureReasonEnum;
    // The reason Other and the number 9, which has no row of its own, share the general text, so a
    // reason added by the server still gives the player a message.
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
    // The same rule for taking a mod off: an unlisted number gets the general text of this action,
    // not that of the fitting.
    for (const auto& [reason, text] : std::vector<std::pair<Unequip, const char*>>{
             {Unequip::ModNotEquipped, "txt_err_unequip_mod_not_equipped"},
             {Unequip::FlagshipIsDeployed, "txt_err_unequip_mod_flagship_deployed"},
             {static_cast<Unequip>(7), "txt_err_unequip_mod_generic"}}) {
        EXPECT_EQ(FlagshipDockDataProvider::getErrorMessageForUnequipFailureReason(reason), text);
    }
    auto dock = Make<FlagshipDockDataProvider>();
    dock->Initialize(*Services);
    // A level of -1 tells a missing platform apart from one at level 0.
    EXPECT_EQ(dock->TryGetModel<IntModel>("BuildingLevel")->Get(), -1) << "the base has no flagship platform";
    // The actions come without arguments and before any flagship was chosen. They must end without
    // opening a screen or failing on the missing model.
    for (const char* action : {"SelectFlagship", "ShowSlotUnlocks", "RushConsumable", "FindUpgrade"}) {
        Actions->TriggerAction(action, {});
    }
    EXPECT_TRUE(Navigation->Requests.empty());
    // Unlike the four above, this one does navigate: the mod screen has no purpose without a mod,
    // so it goes back.
    Actions->TriggerAction("EquipUpgrade", {});
    EXPECT_EQ(Navigation->Requests, std::vector<String>{"back"}) << "nothing to equip: the mod screen closes";
    dock->Dispose();
    // The closed dock must have taken its handlers out of the shared registry, or a second "back"
    // would appear.
    Actions->TriggerAction("EquipUpgrade", {});
    EXPECT_EQ(Navigation->Requests.size(), 1u);
}

// The dock fits and takes off mods on the chosen flagship: a refusal names its reason in a message box, and either
// way the mod screen closes. A place without a commander is no flagship to choose.
TEST_F(UnitScreens, TheFlagshipDockSaysWhyAFitIsRefusedAndClosesTheModScreenEitherWay) {
    // Holds requests until the test answers them. With the serializer beside it, the dock's real
    // requests can be checked down to their address and JSON answer.
    const auto http = Services->Register<IHTTPRequestService>(Make<PendingRequests>());
    Services->Register<IHttpRequestSerializer>(Make<JsonHttpRequestSerializer>());
    Services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*Services));
    // A commander that belongs to the player, so that the slot made from its id has a flagship to
    // choose.
    Push("cmdr_1", {With<CommanderSummaryData>([](auto& d) {
             d.Owner = RefTo("me");
             d.CommanderProperties = Make<CommanderPropertiesData>();
         })});
    const auto slot = Make<CommanderSlotModel>(*Services, "Slot", EntityId("cmdr_1"));
    const auto mod = Make<UnitModificationModel>(*Services, "Mod", "mod_cannon");
    auto dock = Make<FlagshipDockDataProvider>();
    dock->Initialize(*Services);
    // A list's action passes two values, the name of the entry and its model. The dock takes the
    // chosen commander from the model.
    Actions->TriggerAction("SelectFlagship", {Value("Slot"), Value::From(Ref<ModelBase>(slot))});
    EXPECT_EQ(Navigation->Requests, std::vector<String>{"open_flagship_event"});
    // A place with no commander in it has no flagship to show: the flagship chosen stays.
    const auto vacant = Make<CommanderSlotModel>(*Services, "Vacant", EntityId("cmdr_none"));
    Actions->TriggerAction("SelectFlagship", {Value("Vacant"), Value::From(Ref<ModelBase>(vacant))});
    EXPECT_EQ(Navigation->Requests.size(), 1u);
    EXPECT_EQ(dock->TryGetModel<ModelBase>("FlagshipDockDetails")
                  ->TryGetModel<ProxyModel>("SelectedCommander")
                  ->ReferencedModel(),
              slot);
    // Without the mod list to fill, a search only chooses the mod.
    Services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    Actions->TriggerAction("FindUpgrade", {Value("Mod"), Value::From(Ref<ModelBase>(mod))});
    EXPECT_EQ(dock->TryGetModel<ModelBase>("FlagshipDockDetails")
                  ->TryGetModel<ProxyModel>("SelectedUpgrade")
                  ->ReferencedModel(),
              mod);
    EXPECT_EQ(Navigation->Requests.size(), 1u);

    // The address is put together from the commander chosen earlier and the mod passed here.
    Actions->TriggerAction("EquipUpgrade", {Value("Mod"), Value::From(Ref<ModelBase>(mod))});
    ASSERT_EQ(http->Sent.size(), 1u);
    EXPECT_TRUE(http->Sent[0].EndPoint.Contains("/player/commander/cmdr_1/mods/mod_cannon/equip"))
        << http->Sent[0].EndPoint;
    // The request itself succeeds with status 200; the refusal is in the body, so it has to be
    // read from the result and not from the status.
    http->Answer(200, R"({"EquipResult": "Failure", "EquipFailureReason": "CommanderLevelTooLow"})");
    ASSERT_EQ(Popups->Open.Count(), 1);
    EXPECT_EQ(Popups->Front().Title.Text, "txt_general_error_title");
    EXPECT_EQ(Popups->Front().Message.Text, "txt_err_equip_mod_level_too_low");
    // The screen goes back after the refusal too, with the message box open over it.
    EXPECT_EQ(Navigation->Requests.back(), "back");
    Popups->Open.Clear();

    Actions->TriggerAction("UnequipUpgrade", {Value("Mod"), Value::From(Ref<ModelBase>(mod))});
    // One request again and not two, since the answered one is no longer held.
    ASSERT_EQ(http->Sent.size(), 1u);
    EXPECT_TRUE(http->Sent[0].EndPoint.Contains("/player/commander/cmdr_1/mods/mod_cannon/unequip"))
        << http->Sent[0].EndPoint;
    http->Answer(200, R"({"UnequipResult": "Failure", "UnequipFailureReason": "FlagshipIsDeployed"})");
    ASSERT_EQ(Popups->Open.Count(), 1);
    EXPECT_EQ(Popups->Front().Title.Text, "txt_general_error_title");
    EXPECT_EQ(Popups->Front().Message.Text, "txt_err_unequip_mod_flagship_deployed");
    // The three are the flagship's screen at the choice and one "back" for each of the two
    // refusals.
    EXPECT_EQ(Navigation->Requests.size(), 3u);
    EXPECT_EQ(Navigation->Requests.back(), "back");
    Popups->Open.Clear();

    Actions->TriggerAction("UnequipUpgrade", {Value("Mod"), Value::From(Ref<ModelBase>(mod))});
    ASSERT_EQ(http->Sent.size(), 1u);
    http->Answer(200, R"({"UnequipResult": "Success"})");
    EXPECT_EQ(Popups->Open.Count(), 0) << "a success says nothing";
    EXPECT_EQ(Navigation->Requests.size(), 4u);
    EXPECT_EQ(Navigation->Requests.back(), "back");
    // The dock goes first, as it still refers to the slot and the mod that are disposed after it.
    dock->Dispose();
    mod->Dispose();
    vacant->Dispose();
    slot->Dispose();
}

}  // namespace
}  // namespace Brask

namespace Brask {
namespace {

/// The queues of the HUD's list that the shipyards and repair bays offer.
class UnitTimers : public UnitScreens {
protected:
    UnitTimers() {
        // Records the links that an entry's Goto follows. It is registered before a test makes a
        // source.
        Services->Register<INavigationFlowService>(Flows);
        // These texts turn a description such as "Building Fighter" into something a test can
        // compare in full; {0} is the ship's shown name.
        AddTexts(*Services, {{"txt_unittraining_queue_construction_name", "Building {0}"},
                             {"txt_unitrepair_queue_repairing_name", "Repairing {0}"},
                             {"txt_fighter", "Fighter"},
                             {"txt_bomber", "Bomber"}});
        for (const char* ship : {"fighter", "bomber"}) {
            Definitions->TryGetDefinition(ship).CastTo<EntityTemplate>()->AddData(With<UIDisplayData>([&](auto& d) {
                d.UIDisplayFields = With<UIDisplayFieldsData>([&](auto& f) { f.DisplayName = String("txt_") + ship; });
            }));
        }
    }

    // Listens to a source and hands the same one back, so it can be wrapped around its creation.
    // The source has filled itself by then, so Changes holds later events alone.
    template <class Source>
    Ref<Source> Watch(const Ref<Source>& source) {
        source->TimersChanged.Add([this](const ModelList& added, const ModelList& removed) {
            Changes.push_back({CountOf(added), CountOf(removed)});
        });
        return source;
    }
    // The entry must be a timer and must outlive the returned reference.
    static const IGeneralTimerModel& Timer(const Ref<ModelBase>& entry) { return *entry->Cast<IGeneralTimerModel>(); }
    static String Text(const Ref<ModelBase>& entry, std::string_view key) {
        return entry->TryGetModel<PrimitiveModel>(key)->AsString();
    }
    /// A repair stack of the ships in the slot; no ship at all when `units` is negative.
    static Ref<RepairableItemStackListEntryData> Repairing(const char* slot, const char* ship, int64_t units,
                                                           int64_t end) {
        return With<RepairableItemStackListEntryData>([&](auto& e) {
            e.SlotId = slot;
            // Tells two empty cases apart: 0 gives a stack without ships, a negative number gives
            // a slot with no stack at all.
            if (units >= 0) {
                e.Stack = With<RepairableItemStackData>([&](auto& s) {
                    s.ItemDefinitionName = ship;
                    s.NumUnits = units;
                });
            }
            e.ProgressState = With<ProgressPointsStateData>([&](auto& p) {
                p.ProgressTimeline.push_back(With<ProgressTimelineData>([](auto& t) { t.CompletedValue = 0; }));
                p.ProgressTimeline.push_back(With<ProgressTimelineData>([&](auto& t) {
                    // The last point of the timeline is what the queue reports as its end.
                    t.UniverseTime = end;
                    t.CompletedValue = 1000;
                }));
            });
        });
    }
    // Pushing the same id again replaces the bay's list of stacks, so stacks that are left out are
    // gone.
    Ref<RuntimeEntity> Dock(const char* id, std::vector<Ref<RepairableItemStackListEntryData>> stacks) {
        return Push(id, {With<BuildingUnitRepairStateData>([&](auto& d) { d.Stacks = std::move(stacks); })}, "dock");
    }

    Ref<RecordingLinks> Flows = Make<RecordingLinks>();
    // Pairs of entries added and removed, in the order of the events.
    std::vector<std::pair<int, int>> Changes;
};

// Every shipyard has its construction queue, busy with the ship it builds while it trains and free otherwise; a
// shipyard gained or lost comes or goes in one change, and the queue's Goto leads to the shipyards' training.
TEST_F(UnitTimers, EachShipyardHasAConstructionQueueThatIsBusyWhileItTrains) {
    // The yard is already training when the source is made, so the first filling has to find it
    // busy. Two ships at ten seconds each end at 20,000.
    Training("yard_1", "fighter", 2, 2);
    const size_t processors = Store()->Processors().size();
    const auto source = Watch(Make<ShipConstructionGeneralTimerSource>(*Services));
    ASSERT_EQ(source->CurrentModels().size(), 1u);
    const auto busy = source->CurrentModels()[0];
    EXPECT_EQ(Text(busy, "TemplateType"), "ShipConstruction");
    EXPECT_FALSE(Timer(busy).IsIdle());
    EXPECT_EQ(Timer(busy).TimerCategory(), GeneralTimerCategory::UnitConstruction);
    EXPECT_EQ(Timer(busy).ExpiryTimestamp(), 20'000) << "the end of the whole batch";
    EXPECT_EQ(Text(busy, "Description"), "Building Fighter");
    EXPECT_TRUE(busy->TryGetModel<PrimitiveModel>("InProgress")->AsBool());
    EXPECT_TRUE(RaiseAction(busy, "Goto"));
    EXPECT_THAT(Flows->Links, testing::ElementsAre("goto://base/DefaultBase/SelectedBuilding/buildingType=Shipyard/"
                                                   "TrainUnits"));

    // A free yard adds its own queue and leaves the busy one alone, hence one added and none
    // removed.
    const auto second = Shipyard("yard_2", 2);
    EXPECT_THAT(Changes, testing::ElementsAre(std::pair(1, 0)));
    ASSERT_EQ(source->CurrentModels().size(), 2u);
    const auto free = source->CurrentModels()[1];
    EXPECT_TRUE(Timer(free).IsIdle());
    EXPECT_EQ(Text(free, "Description"), "");

    // The last ship comes out: the queue stays, free, with nothing to say.
    Push("yard_1", {Make<BuildingUnitTrainingStateData>()});
    EXPECT_TRUE(Timer(busy).IsIdle());
    EXPECT_EQ(Text(busy, "Description"), "");
    EXPECT_EQ(source->CurrentModels().size(), 2u);

    // Takes the yard itself away, and with it the queue, which the source disposes.
    Destroy(second);
    EXPECT_THAT(Changes, testing::ElementsAre(std::pair(1, 0), std::pair(0, 1)));
    EXPECT_EQ(source->CurrentModels().size(), 1u);
    EXPECT_TRUE(free->IsDisposed());
    source->Dispose();
    for (const auto& entry : source->CurrentModels()) entry->Dispose();
    // One frame passes before the count, so that a processor handed back late is included.
    StepFrames(1);
    EXPECT_EQ(Store()->Processors().size(), processors);
}

// The repair queues are the stacks that have ships left to repair, matched by place: fewer stacks take the first
// entries and drop the last. Each says what it repairs, takes no Goto and opens the store on its own slot.
TEST_F(UnitTimers, EachStackUnderRepairIsAQueueAndFewerStacksDropTheLastQueues) {
    DefineBuilding("dock", BuildingType::ShipRepair, {Levels(3)});
    // Of the three stacks in this bay just the bombers have ships left; the others show the count
    // of 0 and the missing stack. With the other bay's fighters that makes two queues, in the
    // order of the bays.
    const auto first = Dock("dock_1", {Repairing("0", "bomber", 7, 30'000), Repairing("1", "fighter", 0, 10'000),
                                       Repairing("2", "fighter", -1, 10'000)});
    Dock("dock_2", {Repairing("0", "fighter", 3, 50'000)});
    const auto source = Watch(Make<ShipRepairGeneralTimerSource>(*Services));
    ASSERT_EQ(source->CurrentModels().size(), 2u) << "a stack with no ships left, or none at all, has no queue";
    const auto bombers = source->CurrentModels()[0], fighters = source->CurrentModels()[1];
    EXPECT_EQ(Text(bombers, "TemplateType"), "ShipRepair");
    EXPECT_EQ(Text(bombers, "Description"), "Repairing Bomber");
    EXPECT_EQ(Timer(bombers).ExpiryTimestamp(), 30'000);
    EXPECT_EQ(Timer(bombers).TimerCategory(), GeneralTimerCategory::UnitRepair);
    EXPECT_FALSE(Timer(bombers).IsIdle());
    // Rushing with crystals is closed for a repair queue; time boosts from the store are the way,
    // as the next presses show.
    EXPECT_EQ(bombers->TryGetOwnActionContext("Rush")->Context(), ActionContextValue::Invalid);
    EXPECT_TRUE(Changes.empty()) << "the first filling is read, not told";

    // False means that no handler took the action.
    EXPECT_FALSE(RaiseAction(bombers, "Goto"));
    EXPECT_TRUE(RaiseAction(bombers, "RushConsumable"));
    EXPECT_EQ(Navigation->Requests.back(), "open_inventory");
    const auto store = StoreData();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SelectedEntity, first);
    EXPECT_EQ(store->SelectedEntityType, ConsumableTargetEntityType::Building);
    EXPECT_EQ(store->DisplayContext, "ship_repair_rush");
    EXPECT_EQ(store->Category, "category_time");
    // The provider's name and the slot tell the store what a boost will act on, as a bay can
    // repair several stacks at once.
    EXPECT_THAT(store->Providers, testing::ElementsAre("ship_repair_rush"));
    // The "?" would appear if the slot were missing from the parameters.
    EXPECT_EQ(store->Parameters.GetOrDefault("repairSlotId", "?"), "0");

    // The bombers are repaired: the first queue takes the other bay's fighters, and the second goes.
    Dock("dock_1", {Repairing("0", "bomber", 0, 30'000)});
    EXPECT_THAT(Changes, testing::ElementsAre(std::pair(0, 1)));
    ASSERT_EQ(source->CurrentModels().size(), 1u);
    // The entry that showed the bombers is kept and given new contents. Code that holds a repair
    // queue must therefore read it again after a change and not assume the same ship.
    EXPECT_EQ(source->CurrentModels()[0], bombers);
    EXPECT_EQ(Text(bombers, "Description"), "Repairing Fighter");
    EXPECT_EQ(Timer(bombers).ExpiryTimestamp(), 50'000);
    EXPECT_TRUE(fighters->IsDisposed());
    // The source is disposed first and then the entry it still lists, while the dropped one was
    // disposed when it left.
    source->Dispose();
    for (const auto& entry : source->CurrentModels()) entry->Dispose();
}

}  // namespace
}  // namespace Brask
