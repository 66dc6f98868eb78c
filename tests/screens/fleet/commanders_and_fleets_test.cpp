#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "components/definitions/constants.h"
#include "components/definitions/items.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/inventory.h"
#include "components/messages/players.h"
#include "components/messages/progress.h"
#include "components/messages/rallies.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/player_data.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "first_session/ftue_service.h"
#include "foundation/binding/models/consumable_model_collection.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/time_util.h"
#include "navigation/galaxy_map/galaxy_map_states.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/settings/brask_client_config.h"
#include "screens/alliance/rally_providers.h"
#include "screens/fleet/commander_and_fleets_data_provider.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/shared/fleet/commander_flagship_model.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_health_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/fleet/fleet_rush_utility.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/world/world_fixture.h"
#include "server_api/requests/active_requests.h"
#include "server_api/requests/fleet_requests_service.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "server_api/requests/i_rally_requests_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/player/commander_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/ui/screen_selections.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/player_requests_stand_in.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask {
namespace {

// The one moment at which the tests run: 100000 ms. Times in the records are read against it, so
// an arrival at 130000 is 30 s ahead and one at 50000 has passed. Changing the value would shift
// the expected prices, percentages and countdowns throughout the tests.
class StillClock final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return 100000; }
};

/// Answers the question of when the command points will have been generated, or fails it.
class CommandPointTimes final : public PlayerRequestsStandIn {
public:
    void GetTimeOfGeneratedResourceCount(const String& item, int64_t amount,
                                         AnswerCallback<NullableDateLongData> answer, RequestCallback error) override {
        // The question is written down before an answer is chosen, so `Asked` also holds those
        // that fail. A set `AnswerAt` wins over `AnswerWithoutTime`; with neither, the error
        // callback runs. All three run inside the call, so a test sees the popup as soon as the
        // action returns.
        Asked.emplace_back(item, amount);
        if (AnswerAt) {
            auto time = Make<NullableDateLongData>();
            time->MilliTime = *AnswerAt;
            answer(time);
        } else if (AnswerWithoutTime) {
            // A null answer is a successful reply with no time in it, which the popup test expects
            // to read as a wait of 0, unlike the failure below.
            answer(nullptr);
        } else {
            error(nullptr);
        }
    }
    // Milliseconds on the clock's scale, not a duration: 400000 means 300 s after the clock's
    // 100000.
    std::optional<int64_t> AnswerAt;
    bool AnswerWithoutTime = false;
    // The item and amount of each question in the order asked. Tests compare the last entry, or
    // the size before and after an action to show that nothing was asked.
    std::vector<std::pair<String, int64_t>> Asked;
};

/// Answers every rally request at once with the outcome set.
class AnsweringRallyRequests final : public IRallyRequestsService {
public:
    void CreateRally(const String& fleetId, const String& node, RallyType type,
                     AnswerCallback<RallyCreateResultData> answer) override {
        // Recorded as one line of text, such as "create f-1 node Alliance", so a test checks the
        // fleet, the node and the rally type in a single comparison.
        Requests.push_back(Format("create {0} {1} {2}", fleetId, node, type));
        auto result = Make<RallyCreateResultData>();
        result->Outcome = Outcome;
        // The rally id is filled in for refusals as well, so a caller has to go by `Outcome` and
        // not by the presence of an id.
        result->RallyId = RuntimeEntityRef(EntityId("rally-new"));
        answer(result);
    }
    void JoinRally(const String& rallyId, const String& fleetId, AnswerCallback<RallyJoinResultData> answer) override {
        Requests.push_back(Format("join {0} {1}", rallyId, fleetId));
        auto result = Make<RallyJoinResultData>();
        result->Outcome = Outcome;
        answer(result);
    }
    // The calls with empty bodies from here on never run their callbacks. A test that came to
    // depend on one of them would see neither an answer nor a failure.
    void JoinRallyWithNewFleet(const String&, const Ref<FleetCreateParamsData>&, AnswerCallback<RallyJoinResultData>,
                               RequestCallback) override {}
    void CreateRallyWithNewFleet(const String&, RallyType, const Ref<FleetCreateParamsData>&,
                                 AnswerCallback<RallyCreateResultData>, RequestCallback) override {}
    void CancelRally(const String&) override {}
    void LaunchRally(const String&) override {}
    void GetETAToPoi(const String&, const String&, int64_t, AnswerCallback<ETAToRallyResultData>) override {}
    void GetRallyFleetDetails(const Ref<GetFleetUnitStacksParamData>&, AnswerCallback<UnitStackListData>,
                              RequestCallback) override {}

    // Read when a request arrives, so a test sets it before raising the action; a later change
    // does not touch answers already given.
    RallyOperationOutcome Outcome = RallyOperationOutcome::Success;
    std::vector<String> Requests;
};

/// The commanders-and-fleets screen of a player whose commanders lead fleets in two sectors.
/// Answers every send and redirect at once with the outcome set.
class AnsweringFleetRequests final : public IFleetRequestsService {
public:
    // Leaves its answer uncalled and records nothing; the tests here drive sends, redirects and
    // recalls through this class.
    void CreateFleet(IServiceContext&, const EntityId&, const EntityId&, const Map<String, int64_t>&, bool,
                     AnswerCallback<FleetOperationsResultData>) override {}
    void SendFleet(IServiceContext&, const EntityId& fleet, const EntityId& node,
                   AnswerCallback<FleetOperationsResultData> answer) override {
        Answer(Format("send {0} {1}", fleet, node), answer);
    }
    void RedirectFleet(IServiceContext&, const EntityId& fleet, const EntityId& node,
                       AnswerCallback<FleetOperationsResultData> answer) override {
        Answer(Format("redirect {0} {1}", fleet, node), answer);
    }
    void AddRedirectFleetActiveRequest(IServiceContext&, const EntityId&) override {}
    void RecallFleet(IServiceContext&, const EntityId& fleet, Action answer, RequestCallback,
                     RequestCallback failed) override {
        // Unlike a send or a redirect, a recall is left open: both callbacks are kept so that the
        // test can look at the button while the request is in flight, then run one of them by
        // hand.
        Requests.push_back(Format("recall {0}", fleet));
        Recalls.push_back(std::move(answer));
        RecallFailures.push_back(std::move(failed));
    }
    void RushFleet(IServiceContext&, const EntityId&) override {}
    void DevRushFleet(IServiceContext&, const EntityId&) override {}

    // Shared by sends and redirects. It records the request first and then answers within the same
    // call, so by the time an action returns the slot has already handled the outcome.
    void Answer(String request, const AnswerCallback<FleetOperationsResultData>& answer) {
        Requests.push_back(std::move(request));
        auto result = Make<FleetOperationsResultData>();
        result->Outcome = Outcome;
        answer(result);
    }
    // Applies to sends and redirects alike and is read at the moment of the call. Recalls take no
    // outcome from it, as their callbacks carry none.
    FleetOperationsResultStatus Outcome = FleetOperationsResultStatus::Success;
    std::vector<String> Requests;
    /// The answers of the recalls sent, kept unanswered.
    std::vector<Action> Recalls;
    // Runs parallel to `Recalls`: the entry at an index belongs to the recall at the same index,
    // since both are pushed together.
    std::vector<RequestCallback> RecallFailures;
};

/// Keeps the system capacity errors it is handed.
class CapacityErrors final : public IErrorHandlerService {
public:
    void GenerateErrorTelemetry(const Ref<ErrorInfo>&) override {}
    void HandleError(ClientLoggerRequestData::LogLevelEnum, const Ref<ErrorInfo>&) override {}
    void Withdraw(const Ref<ErrorInfo>&) override {}
    bool BootflowRestart() override { return false; }
    // The cast keeps the entries typed, so tests can read `CapacityType` and `CapacityStatus`
    // directly. The other error calls are swallowed, which means an error that arrives by another
    // way leaves `Handled` empty.
    void HandleSystemCapacity(const Ref<ErrorInfo>& info) override { Handled.push_back(info.As<SystemCapacityInfo>()); }
    std::vector<Ref<SystemCapacityInfo>> Handled;
};

class CommandersAndFleets : public WorldModels {
protected:
    CommandersAndFleets() {
        m_services->Register<ITimeProvider>(Make<StillClock>());
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<IPlayerRequestService>(m_times);
        m_services->Register<IRallyRequestsService>(m_rallyRequests);
        m_services->Register<IUIDataProvidingService>(m_data);
        m_selection = m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
        m_activeSector = m_services->Register<IActiveSectorService>(Make<ActiveSectorService>(*m_services));
        m_services->Register<ICapacityService>(Make<CapacityService>());
        m_services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*m_services));
        m_services->Register<IEntityStoreService>(Make<EntityStoreService>());
        m_services->Register<ICommanderService>(Make<CommanderService>());
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
        // The settings object stays shared between this member and the constants template. A test
        // that sets a cost on `m_travel` later therefore changes what the screen reads through the
        // definition, with no update of an entity.
        m_travel = Make<FleetTravelSettingsData>();
        auto constants = Make<EntityTemplate>("shared_constants");
        constants->AddData<FleetTravelConstantsData>()->FleetTravelSettings = m_travel;
        m_database->AddDefinition("shared_constants", constants);
        // The sectors have to exist as entities because fleets are stationed in them and the node
        // names one of them.
        for (const char* sector : {"sector-a", "sector-b"}) AddEntity(sector, "", {});
        AddEntity("node", "", {NodeIn("sector-a")});
        // "me" is the id given to the local player service above. Tests later add the commander
        // list and the inventory to this same entity.
        AddEntity("me", "", {Make<PlayerSummaryData>()});
    }

    /// A commander, with the fleet of that id unless it is empty, stationed in the sector.
    Ref<CommanderSlotModel> Slot(const String& commander, const String& fleet = "", const String& sector = "sector-a",
                                 FleetActivity activity = FleetActivity::Idle) {
        // A summary is made even when no fleet is named, so a commander without a fleet differs
        // from one with a fleet in a missing `FleetId`, not in a missing record.
        auto summary = Make<CommanderSummaryData>();
        summary->Owner = RuntimeEntityRef(EntityId("me"));
        summary->CommanderProperties = Make<CommanderPropertiesData>();
        if (!fleet.IsNullOrEmpty()) {
            // The link is written on both sides: the commander's properties name the fleet, and
            // the fleet's summary names the commander. A test that moves a commander to another
            // fleet has to replace the commander's summary, as `leads` does further on.
            summary->CommanderProperties->FleetId = RuntimeEntityRef(EntityId(fleet));
            auto owner = Make<FleetSummaryData>();
            owner->Owner = RuntimeEntityRef(EntityId("me"));
            owner->Commander = RuntimeEntityRef(EntityId(commander));
            auto doing = Make<FleetActivitySummaryData>();
            doing->CurrentActivity = activity;
            // The station names a sector but no node. Tests that depend on the node where the
            // fleet stands replace this record or build fleets of their own.
            auto stationed = Make<FleetStationedData>();
            stationed->Sector = RuntimeEntityRef(EntityId(sector));
            AddEntity(fleet, "", {owner, doing, stationed});
        }
        // Added after its fleet, so the fleet that the summary names is already in the store when
        // the slot is built on the commander.
        AddEntity(commander, "", {summary});
        // The model takes the commander's id as its name. That is why a data key such as "c-1"
        // finds the slot once it has been added to a screen.
        auto slot = Make<CommanderSlotModel>(*m_services, commander, EntityId(commander));
        m_slots.push_back(slot);
        return slot;
    }
    // Sets the state on the fleet's health model directly, without ships or damage, so sorting can
    // be tested apart from how health is worked out. The slot needs a fleet model for this.
    static void SetHealth(const CommanderSlotModel& slot, HealthState state) {
        slot.GetFleetModel()->HealthModel()->SetFleetHealthState(state);
    }
    // Each call makes a new screen that reads the world as it is at that moment. Records and
    // settings which the screen should have from the start must therefore be in place before the
    // call.
    Ref<CommanderAndFleetsDataProvider> OpenScreen() {
        auto screen = Make<CommanderAndFleetsDataProvider>();
        screen->Initialize(*m_services);
        m_screens.push_back(screen);
        return screen;
    }
    ~CommandersAndFleets() override {
        // Screens are disposed of before the slots, because tests add these slots to a screen by
        // hand and the screen should not outlive the models it holds.
        for (const auto& screen : m_screens) screen->Dispose();
        for (const auto& slot : m_slots) slot->Dispose();
    }

    // These initialisers run before the constructor's body, which lets the body register the very
    // objects that the tests later inspect. The members without one are filled in the body.
    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<StandingNavigation> m_navigation = Make<StandingNavigation>(Make<PropertyBlock>());
    Ref<CommandPointTimes> m_times = Make<CommandPointTimes>();
    Ref<AnsweringRallyRequests> m_rallyRequests = Make<AnsweringRallyRequests>();
    Ref<UIDataProvidingService> m_data = Make<UIDataProvidingService>();
    Ref<EntitySelectionService> m_selection;
    Ref<ActiveSectorService> m_activeSector;
    Ref<FleetTravelSettingsData> m_travel;
    // Keeps the slots alive to the end of a test even when the test drops its own reference, and
    // lets the destructor dispose of each one.
    std::vector<Ref<CommanderSlotModel>> m_slots;
    std::vector<Ref<CommanderAndFleetsDataProvider>> m_screens;
};

// Compares pairs that differ in one rank at a time, from the strongest rule to the weakest: having
// a fleet, health, combat, the sector shown. The closing part sorts a real list to show that the
// screen uses the same order.
TEST_F(CommandersAndFleets, SlotsWithFleetsComeFirstThenTheWorstHealthThenCombatThenTheSectorShown) {
    const auto healthy = Slot("c-healthy", "f-healthy", "sector-b");
    const auto damaged = Slot("c-damaged", "f-damaged", "sector-b");
    const auto critical = Slot("c-critical", "f-critical", "sector-b");
    const auto fighting = Slot("c-fighting", "f-fighting", "sector-b", FleetActivity::Combat);
    const auto here = Slot("c-here", "f-here", "sector-a");
    const auto idle = Slot("c-idle");
    const auto alsoIdle = Slot("c-also-idle");
    // Fleets left untouched, "c-healthy" among them, keep the health state their models start
    // with, which the cases treat as the better one.
    SetHealth(*damaged, HealthState::Damaged);
    SetHealth(*critical, HealthState::Critical);
    // After these two calls "sector-a" is the sector shown and the galaxy map is closed, which the
    // last rule needs. The fleet of "c-here" is the one stationed there.
    m_activeSector->EnterSectorMap(EntityId("sector-a"));
    m_activeSector->LeaveGalaxyMap();

    const CommanderAndFleetsComparer comparer(*m_services);
    // The pairs are held as the base model type so that a null and a model that is no slot can be
    // passed as well. Some pairs appear in both directions, which shows that swapping the
    // arguments flips the sign.
    const struct {
        Ref<ModelBase> X, Y;
        int Expected;  // the sign
        const char* Why;
    } cases[] = {
        {healthy, idle, -1, "a fleet before none"},
        {idle, healthy, 1, "a fleet before none"},
        {idle, alsoIdle, 0, "two without fleets"},
        {damaged, healthy, -1, "the worse health first"},
        {critical, damaged, -1, "the worse health first"},
        {critical, fighting, -1, "health before combat"},
        {fighting, healthy, -1, "in combat first"},
        {here, healthy, -1, "the sector shown first"},
        {healthy, here, 1, "the sector shown first"},
        {healthy, nullptr, -1, "a missing model last"},
        {nullptr, healthy, 1, "a missing model last"},
        {Make<ModelBase>("NotASlot"), healthy, 1, "what is no slot last"},
    };
    for (const auto& c : cases) {
        const int sign = comparer.Compare(c.X, c.Y);
        // Reduces the result to its sign, since these cases ask for the direction and not the
        // size: a result of 5 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((sign > 0) - (sign < 0), c.Expected) << c.Why;
    }
    // The same comparer is used again, so it has to read the map state at each comparison and not
    // once when it is built.
    m_activeSector->EnterGalaxyMap();
    EXPECT_EQ(comparer.Compare(here, healthy), 0) << "on the galaxy map the sector shown does not count";
    EXPECT_EQ(comparer.Compare(damaged, healthy), -1) << "health still does";

    // The screen's sorted list follows the same order.
    auto commanders = Make<LocalPlayerCommandersData>();
    for (const auto& slot : {idle, healthy, fighting, critical})
        commanders->AllCommanders.push_back(slot->CommanderEntity());
    // Writes the record into the store; the `Update` that follows passes the change on. The screen
    // opens after both, with the list complete.
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {commanders});
    Entities()->Update();
    const auto screen = OpenScreen();
    std::vector<String> sorted;
    // The list holds proxies and not slots, so each item is followed to the model it refers to,
    // then to its commander and id.
    for (const auto& item : screen->SortedByStatus()->GetIndexedModels()) {
        sorted.push_back(item.As<ProxyModel>()
                             ->ReferencedModel()
                             .As<CommanderSlotModel>()
                             ->CommanderEntity()
                             ->UniqueId()
                             .ToString());
    }
    // The commanders went in as idle, healthy, fighting, critical, so this order cannot be the one
    // they arrived in.
    EXPECT_THAT(sorted, testing::ElementsAre("c-critical", "c-fighting", "c-healthy", "c-idle"));
}

// The screens list every commander by status and mark the deployed ones by their own flag; the screen still keeps the
// deployed ones apart, in the server's order, and a fleet names no action of its own.
TEST_F(CommandersAndFleets, TheDeployedListHoldsTheServersDeployedCommandersInItsOrderAndAFleetNamesNoAction) {
    // Two fleets are away and one commander has none, so the full list and the deployed list
    // differ in length as well as in order.
    const auto away = Slot("c-away", "f-away", "sector-b", FleetActivity::Mining);
    const auto fighting = Slot("c-fighting", "f-fighting", "sector-b", FleetActivity::Combat);
    const auto idle = Slot("c-idle");
    auto commanders = Make<LocalPlayerCommandersData>();
    for (const auto& slot : {idle, away, fighting}) commanders->AllCommanders.push_back(slot->CommanderEntity());
    // The deployed ones are listed as fighting, away, the reverse of their order in
    // `AllCommanders`. Deriving the list by filtering all commanders would give the wrong
    // sequence.
    for (const auto& slot : {fighting, away}) commanders->DeployedCommanders.push_back(slot->CommanderEntity());
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {commanders});
    Entities()->Update();
    const auto screen = OpenScreen();
    // Looks the list up anew at each call, through the nested models "PlayerCommanders" and
    // "Deployed", so the same lambda serves before and after the record changes.
    const auto deployed = [&] {
        std::vector<String> ids;
        const auto list =
            screen->TryGetModel<ModelBase>("PlayerCommanders")->TryGetModel<ListModelCollection>("Deployed");
        for (const auto& item : list->GetIndexedModels()) {
            ids.push_back(item.As<ProxyModel>()
                              ->ReferencedModel()
                              .As<CommanderSlotModel>()
                              ->CommanderEntity()
                              ->UniqueId()
                              .ToString());
        }
        return ids;
    };
    EXPECT_THAT(deployed(), testing::ElementsAre("c-fighting", "c-away"));

    // A recall leaves one deployed; the list follows the next record.
    commanders = Make<LocalPlayerCommandersData>();
    // A new record replaces the old one in full, so all commanders are listed again along with the
    // one that is still deployed.
    for (const auto& slot : {idle, away, fighting}) commanders->AllCommanders.push_back(slot->CommanderEntity());
    commanders->DeployedCommanders.push_back(away->CommanderEntity());
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {commanders});
    Entities()->Update();
    EXPECT_THAT(deployed(), testing::ElementsAre("c-away"));

    for (const auto& slot : {away, fighting}) {
        // The model must exist and hold an empty string; a fleet without an "Action" model at all
        // would not pass here.
        EXPECT_EQ(slot->GetFleetModel()->TryGetModel<PrimitiveModel>("Action")->AsString(), String(""));
    }
}

TEST_F(CommandersAndFleets, TheCommandPointPopupSaysWhenTheCostIsAffordableAndWhenTheCapIsReached) {
    // The body is set to both placeholders with a separator, so one string comparison checks the
    // time until the cost is met and the time until the cap.
    AddTexts(*m_services, {{"txt_message_commandpoints_not_enough_body", "{0} / {1}"}});
    auto cost = Make<ItemWithAmountData>();
    cost->Item = "command_points";
    cost->Amount = 2;
    auto other = Make<ItemWithAmountData>();
    other->Item = "credits";
    other->Amount = 500;
    // The cost in credits comes first on purpose: the screen has to pick the entry by its item and
    // not take the first one. Reading 500 in place of 2 would show in the amount asked for.
    m_travel->FleetSendActionCost = {other, cost};
    const auto screen = OpenScreen();
    // No rate, no cantina and no capacity: about one point in 360 s, and a cap of 6.
    EXPECT_FLOAT_EQ(screen->GetCommandPointPerSecondGenerationRate(), 0.002778f);
    EXPECT_EQ(screen->GetCommandPointCap(), 6);
    // About 359.97 s, kept in float because the expected values are cut to whole seconds and
    // another precision could move a result across a whole number.
    const float secondsPerPoint = 1 / 0.002778f;
    // Worked at 0.002778 points a second: 2 points take 719.9 s, shown as 719, and the cap of 6
    // takes 2159.8 s, shown as 2159. In the last case the next 300 s cover all but about 60 s of
    // one point's 359.97, so the cap is about 2099.9 s away, shown as 2099.
    const struct {
        std::optional<int64_t> At;
        bool WithoutTime;
        int UntilAffordable, UntilCap;
        const char* Why;
    } cases[] = {
        {std::nullopt, false, 719, 2159, "no answer: the cost at the rate"},
        {std::nullopt, true, 0, 2159, "an answer without a time: now"},
        // 300 s from now: 60 s of the next point have passed, which the time to the cap leaves out.
        {100000 + 300000, false, 300, static_cast<int>(std::floor(6 / 0.002778f - (secondsPerPoint - 300))),
         "the server's time"},
    };
    for (const auto& c : cases) {
        m_times->AnswerAt = c.At;
        m_times->AnswerWithoutTime = c.WithoutTime;
        // Emptied before the action, so the count of 1 below means that this case opened exactly
        // one popup.
        m_popups->Reset();
        m_registry->TriggerAction("UserTriedToSendWithNotEnoughPoints");
        ASSERT_EQ(m_popups->Open.Count(), 1) << c.Why;
        const auto& box = m_popups->Front();
        EXPECT_EQ(box.Title.Text, "txt_message_commandpoints_not_enough_title");
        EXPECT_EQ(box.Layer, UILayerId::LocalPopupLayer);
        EXPECT_EQ(box.Message.Text, TimeUtil::TimeString(c.UntilAffordable) + " / " + TimeUtil::TimeString(c.UntilCap))
            << c.Why;
        ASSERT_EQ(box.Options.size(), 1u);
    }
    // The player holds no points yet, so the amount asked about is the full cost of 2.
    EXPECT_EQ(m_times->Asked.back(), std::pair(String("command_points"), int64_t{2})) << "the points still needed";

    // A commander that may not launch for want of points says so, for the points that a launch costs.
    auto launch = Make<ItemWithAmountData>();
    launch->Item = "command_points";
    // A launch cost of 3 differs from the send cost of 2, so the amount asked about shows which of
    // the two settings was read.
    launch->Amount = 3;
    m_travel->FleetLaunchActionCost = {launch};
    const auto slot = Slot("c-1", "");
    // The commander was created after the screen opened and is in no commander list, so the slot
    // is added by hand; otherwise the key "c-1" would find nothing.
    screen->AddModel(slot);
    m_popups->Reset();
    screen->HandleDataAction(*UIDataKey::CreateDataKey("c-1"), "ShowReasonLaunchDisabledPopup");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_message_commandpoints_not_enough_title");
    EXPECT_EQ(m_times->Asked.back(), std::pair(String("command_points"), int64_t{3}));
    // One whose flagship is in repair says that first, and asks no time of the points.
    m_services->Register<IProgressPointsService>(Make<ProgressPointsService>());
    // The repair is a timeline from 0 at 10000 ms to 100 at 700000 ms. The clock's 100000 lies
    // between the two points, so the repair has begun and is not done.
    auto repair = Make<FlagshipRepairProgressData>();
    repair->Progress = Make<ProgressPointsStateData>();
    for (const auto& [time, done] : {std::pair{10'000, 0}, std::pair{700'000, 100}}) {
        auto point = Make<ProgressTimelineData>();
        point->UniverseTime = time;
        point->CompletedValue = done;
        repair->Progress->ProgressTimeline.push_back(point);
    }
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("c-1")), {Make<FlagshipSummaryData>(), repair});
    Entities()->Update();
    // Checked first, because without a repair under way the next popup would be the one about the
    // points, and the failure would be harder to read.
    ASSERT_TRUE(slot->GetCommanderModel()->FlagshipModel()->IsRepairing());
    // The number of questions so far. It has to stay the same, which shows that the repair reason
    // is chosen before the server is asked about points.
    const size_t asked = m_times->Asked.size();
    m_popups->Reset();
    screen->HandleDataAction(*UIDataKey::CreateDataKey("c-1"), "ShowReasonLaunchDisabledPopup");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_message_createfleet_repairing_title");
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_message_createfleet_repairing_body");
    EXPECT_EQ(m_popups->Front().Layer, UILayerId::LocalPopupLayer);
    EXPECT_EQ(m_times->Asked.size(), asked);

    // A recall and a redirect are refused for the points of their own orders.
    const auto points = [](int64_t amount) {
        auto item = Make<ItemWithAmountData>();
        item->Item = "command_points";
        item->Amount = amount;
        return std::vector{item};
    };
    // Different amounts for the two orders, so a popup that took its cost from the wrong order
    // would ask about the wrong number.
    m_travel->FleetRecallActionCost = points(4);
    m_travel->FleetRedirectActionCost = points(3);
    for (const auto& [action, needed] : {std::pair("UserTriedToRecallWithNotEnoughPoints", int64_t{4}),
                                         std::pair("UserTriedToRedirectWithNotEnoughPoints", int64_t{3})}) {
        m_popups->Reset();
        m_registry->TriggerAction(action);
        EXPECT_EQ(m_popups->Open.Count(), 1) << action;
        EXPECT_EQ(m_times->Asked.back(), std::pair(String("command_points"), needed)) << action;
    }

    // The points that the player's inventory holds bring their own rate, and its capacity the cap.
    auto internals = Make<PlayerInternalUpdateData>();
    // Points are found through the inventory that the player's record names, so the player gets
    // one first. Until here there was none, which is why the default rate and cap applied.
    internals->Inventory = RuntimeEntityRef(EntityId("inventory"));
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {internals});
    Entities()->Update();
    auto held = Make<ItemStackData>();
    held->InventoryId = RuntimeEntityRef(EntityId("inventory"));
    held->Count = 1;
    // With a held stack the rate comes from the stack, 0.05 in place of 0.002778, and the cap from
    // the capacity of 40 added below in place of 6. The screen opened earlier reads both at the
    // time of the call.
    held->GenerationRate = 0.05f;
    m_services->GetProvider<IInventoryService>()->AddItem(AddEntity("points-stack", "command_points", {held}));
    m_services->GetProvider<ICapacityService>()->AddCapacity(EntityId("inventory"), "command_points", 40);
    EXPECT_FLOAT_EQ(screen->GetCommandPointPerSecondGenerationRate(), 0.05f);
    EXPECT_EQ(screen->GetCommandPointCap(), 40);
}

// The rush's share of the time left and the closest a fleet may be to be rushed are shown in whole units, cut.
TEST_F(CommandersAndFleets, TheRushShowsItsShareOfTheTimeAndTheTooCloseRefusalItsWholeSeconds) {
    AddTexts(*m_services, {{"txt_message_boost_fleettooclose_body", "within {0}"}});
    // Both settings have fractions that rounding would push up: 0.759 gives 75 and not 76, and
    // 10.9 s gives 10 and not 11. They are set before the screen opens, since the percentage is
    // read from it straight away.
    m_travel->FleetRushTimeMultiplier = 0.759f;
    m_travel->MinTravelTimeLeftForRush = 10.9f;
    const auto screen = OpenScreen();
    EXPECT_EQ(screen->TryGetModel<IntModel>("RushFleetTimePercentage")->Get(), 75);

    m_popups->Reset();
    m_registry->TriggerAction("UserTriedToRushWhenClose");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_message_boost_fleettooclose_title");
    EXPECT_EQ(m_popups->Front().Message.Text, "within " + TimeUtil::TimeString(10));
}

// Sending to a node where a computer fleet stands costs what a priority target costs, in place of the send cost.
TEST_F(CommandersAndFleets, ASendToANodeWithAComputerFleetCostsWhatAPriorityTargetCosts) {
    // Builds a cost list with one entry. The send cost of 2 and the priority cost of 5 are told
    // apart by amount; a sum of the two would show as 7.
    const auto points = [](int64_t amount) {
        auto cost = Make<ItemWithAmountData>();
        cost->Item = "command_points";
        cost->Amount = amount;
        return std::vector{cost};
    };
    m_travel->FleetSendActionCost = points(2);
    m_travel->FleetSendToPriorityTargetActionCost = points(5);
    const auto slot = Slot("c-1", "f-1");
    // The target is marked by an aggregate kept under the faction "None"; the aggregate itself is
    // left with its defaults, so its presence under that name is what counts here.
    auto computer = Make<StationedFleetsAggregateData>();
    computer->StationedFleetsFactionAggregates.Set("None", Make<StationedFleetsFactionAggregateData>());
    AddEntity("target", "", {NodeIn("sector-a"), computer});
    // Read through the model at each call, with no refresh in between: choosing another node is
    // enough to change the cost.
    const auto cost = [&] { return slot->TryGetModel<LongModel>("SendFleetCost")->Get(); };
    m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId("node")));
    EXPECT_EQ(cost(), 2);
    m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId("target")));
    EXPECT_EQ(cost(), 5);
    // Going back to the plain node has to bring the lower price back, so the cost follows the
    // choice in both directions.
    m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId("node")));
    EXPECT_EQ(cost(), 2);
}

// Choosing a commander opens its details once; choosing another moves the choice there and leaves them open.
TEST_F(CommandersAndFleets, ChoosingAnotherCommanderMovesTheChoiceAndOpensTheDetailsOnlyOnce) {
    const auto first = Slot("c-1", "f-1");
    const auto second = Slot("c-2", "f-2");
    const auto screen = OpenScreen();
    // The screen opened with no commander list, so both slots are added by hand, and both have to
    // be on the same screen for a choice of one to clear the other.
    screen->AddModel(first);
    screen->AddModel(second);
    const auto selected = [](const Ref<CommanderSlotModel>& slot) {
        return slot->TryGetModel<BoolModel>("IsSelected")->AsBool();
    };
    screen->HandleDataAction(*UIDataKey::CreateDataKey("c-1"), "SelectCommander");
    EXPECT_TRUE(selected(first));
    screen->HandleDataAction(*UIDataKey::CreateDataKey("c-2"), "SelectCommander");
    EXPECT_FALSE(selected(first));
    EXPECT_TRUE(selected(second));
    // One entry after two choices: the first opened the details, the second moved the choice and
    // sent no request.
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_mainhud_commander_details"));
}

// Runs through the refusals twice, first when the action creates a rally and then when it joins
// one, and ends with two that succeed. The action raised is the same throughout; what changes is
// what the open screens publish.
TEST_F(CommandersAndFleets, ARefusedRallySaysWhyInTheWordsOfWhatWasAsked) {
    const auto slot = Slot("c-1", "f-1");
    const auto screen = OpenScreen();
    screen->AddModel(slot);
    const auto send = [&] { screen->HandleDataAction(*UIDataKey::CreateDataKey("c-1"), "SendFleetToRally"); };
    // The chosen node is the destination of a created rally, seen as "node" in the recorded
    // request. A join goes by the rally's id instead.
    m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId("node")));
    using O = RallyOperationOutcome;
    // Outcomes without a text of their own fall back to the general one, and the two sides differ
    // in which those are. `NotRallyLeader` and `FactionRallyConsumableError` have their own words
    // when creating and read as general when joining.
    const struct {
        O Outcome;
        const char* Created;
        const char* Joined;
    } cases[] = {
        {O::GeneralError, "txt_err_rally_create_with_new_fleet_general", "txt_err_rally_join_with_new_fleet_general"},
        {O::InvalidFleet, "txt_err_rally_create_with_new_fleet_invalid_fleet",
         "txt_err_rally_join_with_new_fleet_invalid_fleet"},
        {O::NotInAlliance, "txt_err_rally_create_with_new_fleet_no_alliance",
         "txt_err_rally_join_with_new_fleet_no_alliance"},
        {O::NotRallyLeader, "txt_err_rally_create_with_new_fleet_not_leader",
         "txt_err_rally_join_with_new_fleet_general"},
        {O::InvalidPhase, "txt_err_rally_create_with_new_fleet_invalid_phase",
         "txt_err_rally_join_with_new_fleet_invalid_phase"},
        {O::InvalidDestination, "txt_err_rally_create_with_new_fleet_general",
         "txt_err_rally_join_with_new_fleet_general"},
        {O::FactionRallyConsumableError, "txt_err_rally_create_with_new_fleet_no_consumable",
         "txt_err_rally_join_with_new_fleet_general"},
        {O::NotInFaction, "txt_err_rally_create_with_new_fleet_general", "txt_err_rally_join_with_new_fleet_general"},
        {O::ExceedsLimitPerFaction, "txt_err_rally_create_with_new_fleet_general",
         "txt_err_rally_join_with_new_fleet_general"},
        {O::ExceedsLimitPerSector, "txt_err_rally_create_with_new_fleet_general",
         "txt_err_rally_join_with_new_fleet_general"},
    };
    // Expects exactly one popup, checks what the refusals have in common, and hands back the
    // message for the caller to compare. With no popup it returns an empty string in place of
    // reading the front of an empty list, so the caller's comparison reports the case. It clears
    // the popups for the next round.
    const auto refusal = [&] {
        EXPECT_EQ(m_popups->Open.Count(), 1);
        if (m_popups->Open.IsEmpty()) return String();
        const auto& box = m_popups->Front();
        EXPECT_EQ(box.Title.Text, "txt_general_error_title");
        EXPECT_EQ(box.Layer, UILayerId::GlobalPopupLayer);
        const String text = box.Message.Text;
        m_popups->Reset();
        return text;
    };
    for (const auto& c : cases) {
        m_rallyRequests->Outcome = c.Outcome;
        send();
        EXPECT_EQ(refusal(), c.Created) << EnumName(c.Outcome);
    }
    // With the rally-join screen's "SelectedRally" published, the same action joins that rally.
    const auto joinScreen = Make<UIDataProviderBase>();
    // A bare provider stands in for the join screen: the action looks among the published models
    // for "SelectedRally", so the kind of screen that holds it does not matter.
    joinScreen->Add<StringModel>("SelectedRally", "rally-7");
    m_data->AddDataProvider(joinScreen);
    for (const auto& c : cases) {
        m_rallyRequests->Outcome = c.Outcome;
        send();
        EXPECT_EQ(refusal(), c.Joined) << EnumName(c.Outcome);
    }
    // The first request comes from the creating loop and the last from the joining loop, so the
    // two texts show both forms of the request with their ids.
    EXPECT_EQ(m_rallyRequests->Requests.front(), "create f-1 node Alliance");
    EXPECT_EQ(m_rallyRequests->Requests.back(), "join rally-7 f-1");
    EXPECT_TRUE(m_navigation->Requests.empty()) << "no refusal opens the rally's details";

    // Withdrawn before the success case, so the next send creates a rally again and does not join
    // "rally-7".
    m_data->RemoveDataProvider(joinScreen);
    m_rallyRequests->Outcome = O::Success;
    send();
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("view_rally_details"));
    EXPECT_EQ(m_popups->Open.Count(), 0);
    // A screen that asks for its faction's rally makes the rally the faction's.
    const auto factionScreen = Make<UIDataProviderBase>();
    factionScreen->Add<BoolModel>("IsFactionRally", true);
    m_data->AddDataProvider(factionScreen);
    send();
    // Differs from the first request in the rally type alone: "Faction" where it said "Alliance".
    EXPECT_EQ(m_rallyRequests->Requests.back(), "create f-1 node Faction");
    m_data->RemoveDataProvider(factionScreen);
}

/// Writes down what it would offer to get.
class GetMoreLog final : public IGetMoreService {
public:
    void ShowGetMoreItem(const String& item, int64_t cost) override {
        // Written as item and price, such as "crystals 30", so the price offered can be checked
        // along with the item.
        Offered.push_back(fmt::format("{} {}", item.View(), cost));
    }
    std::vector<std::string> Offered;
};

// A rush is asked of the server only when the rush items cover its price; otherwise the player is offered more.
TEST_F(CommandersAndFleets, ARushIsSentWhenTheRushItemsCoverItsPriceAndOtherwiseOffersToGetMore) {
    // Sent requests stay in `Sent` without an answer, which keeps the fleet's rush in flight and
    // its button spinning. The real request service sits on top, so the test sees the end point
    // that is built from the fleet's id.
    const auto http = m_services->Register<IHTTPRequestService>(Make<PendingRequests>());
    m_services->Register<IFleetRequestsService>(Make<FleetRequestsService>());
    const auto getMore = m_services->Register<IGetMoreService>(Make<GetMoreLog>());
    m_database->TryGetDefinition("shared_constants")->AddData<RushConstantsData>()->RushItem = "crystals";
    m_travel->FleetRushCostPerSecond = 1;
    const auto slot = Slot("c-1", "f-1");
    auto travel = Make<FleetTravelData>();
    auto arrival = Make<PositionKeyData>();
    arrival->Time = 100'000 + 30'000;  // 30 seconds from now, at 1 crystal a second.
    travel->PositionKeys = {arrival};
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("f-1")), {travel});
    auto internals = Make<PlayerInternalUpdateData>();
    // The rush items are counted in the inventory that the player's record names, so without this
    // link no count would ever cover the price.
    internals->Inventory = RuntimeEntityRef(EntityId("inventory"));
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {internals});
    Entities()->Update();
    const auto holding = [&](int64_t count) {
        // The stack is always named "crystals-stack", so an earlier one has to leave both the
        // inventory and the store before the new one is added. Destruction is only queued, and the
        // `Update` completes it; without that the id would still be taken.
        if (const auto held = Entities()->GetEntity(EntityId("crystals-stack"))) {
            m_services->GetProvider<IInventoryService>()->RemoveItem(held);
            Entities()->QueueDestroy(held);
            Entities()->Update();
        }
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId("inventory"));
        stack->Count = count;
        const auto item = AddEntity("crystals-stack", "crystals", {stack});
        m_services->GetProvider<IInventoryService>()->AddItem(item);
    };
    // Defined before `holding` first runs, since the stack's entity is made from the template
    // "crystals".
    m_database->AddDefinition("crystals", Make<EntityTemplate>("crystals"));
    const auto fleet = slot->GetFleetModel();

    // One short of the price of 30 s at 1 crystal a second.
    holding(29);
    FleetRushUtility::RushFleet(*m_services, *fleet);
    // The offer names the full price of 30 and not the single crystal that is missing.
    EXPECT_EQ(getMore->Offered, std::vector<std::string>{"crystals 30"});
    EXPECT_TRUE(http->Sent.empty());
    // Nothing was sent, so the button may not spin: no answer would come to release it.
    EXPECT_NE(fleet->TryGetOwnActionContext("Rush")->Context(), ActionContextValue::Spinning);

    // Exactly the price, which is enough: the limit itself counts as covered.
    holding(30);
    FleetRushUtility::RushFleet(*m_services, *fleet);
    ASSERT_EQ(http->Sent.size(), 1u);
    EXPECT_EQ(http->Sent[0].EndPoint, "/fleet/rush/f-1");
    EXPECT_EQ(fleet->TryGetOwnActionContext("Rush")->Context(), ActionContextValue::Spinning);
    // Still the one offer from the first try, so a rush that is paid for opens no offer.
    EXPECT_EQ(getMore->Offered.size(), 1u);
}

TEST_F(CommandersAndFleets, ATravellingFleetShowsItsProgressArrivalAndRushPriceUntilItIsTooCloseToRush) {
    // Sets the limit in seconds, while the records hold milliseconds: a fleet arriving at 110000
    // has 10 s left and sits on the limit.
    m_travel->MinTravelTimeLeftForRush = 10;
    m_travel->FleetRushCostPerSecond = 1;
    // With the clock at 100000, the trip from 40000 to 160000 has covered 60000 of 120000 ms, so
    // 0.5, and its 60 s left cost 60. From 90000 to 110000 leaves 10 s, which counts as too close
    // and costs 0. An arrival at 50000 stops at 1.0, although 100000 / 50000 would be 2. A start
    // at 140000 gives -40000 / 40000 = -1.0 and costs its 80 s.
    struct Case {
        int64_t Start;
        int64_t Arrival;
        float Percent;
        bool TooClose;
        int Price;
    };
    // The clock stands at 100000: half-way with 60 s to go, 10 s to go (the threshold itself), arrived, not started.
    for (const Case& c : {Case{40'000, 160'000, 0.5f, false, 60}, Case{90'000, 110'000, 0.5f, true, 0},
                          Case{0, 50'000, 1.0f, true, 0}, Case{140'000, 180'000, -1.0f, false, 80}}) {
        auto travel = Make<FleetTravelData>();
        for (const int64_t time : {c.Start, c.Arrival}) {
            auto key = Make<PositionKeyData>();
            key->Time = time;
            travel->PositionKeys.push_back(key);
        }
        auto summary = Make<FleetSummaryData>();
        summary->Owner = RuntimeEntityRef(EntityId("me"));
        // The arrival time names the fleet. The four arrivals differ, so no case meets an entity
        // left by another.
        const String id = Format("fleet-{0}", c.Arrival);
        AddEntity(id, "", {summary, travel});
        auto proxy = m_shared->GetEntityModelProxy<FleetModel>("Fleet", EntityId(id));
        auto& fleet = *proxy->TryCastReferencedModel<FleetModel>();
        EXPECT_TRUE(Flag(fleet, "IsTravelling")) << id;
        // Despite its name, the value is the moment of arrival on the clock's scale and not a
        // span: 160000 for a fleet with 60 s to go.
        EXPECT_EQ(fleet.TimeLeft(), c.Arrival) << id;
        EXPECT_FLOAT_EQ(fleet.TryGetModel<PrimitiveModel>("TravelPercent")->AsFloat(), c.Percent) << id;
        EXPECT_EQ(Flag(fleet, "IsTooCloseToRush"), c.TooClose) << id;
        EXPECT_EQ(fleet.TryGetModel<PrimitiveModel>("RushCost")->AsInt(), c.Price) << id;
        // The action and the flag go together: a fleet too close to its goal has an invalid Rush,
        // and one that has not started may be rushed already.
        EXPECT_EQ(fleet.TryGetOwnActionContext("Rush")->Context(),
                  c.TooClose ? ActionContextValue::Invalid : ActionContextValue::Valid)
            << id;
        EXPECT_EQ(fleet.Status(), String("txt_deployed")) << id;
    }

    // In the first session its own threshold takes the place of the other: 60 s to go is too close under 70.
    m_travel->FtueRushSeconds = 70;
    // Registered before the fleet's model is made, so the model finds it when it works out its
    // flags. The session is not started here; the service being present is enough for this limit.
    const auto ftue = m_services->Register<IFTUEService>(Make<FTUEService>(*m_services));
    auto travel = Make<FleetTravelData>();
    for (const int64_t time : {40'000, 160'000}) {
        auto key = Make<PositionKeyData>();
        key->Time = time;
        travel->PositionKeys.push_back(key);
    }
    auto summary = Make<FleetSummaryData>();
    summary->Owner = RuntimeEntityRef(EntityId("me"));
    AddEntity("fleet-ftue", "", {summary, travel});
    auto proxy = m_shared->GetEntityModelProxy<FleetModel>("Fleet", EntityId("fleet-ftue"));
    EXPECT_TRUE(Flag(*proxy->TryCastReferencedModel<FleetModel>(), "IsTooCloseToRush"));
    m_services->UnregisterServiceProvider<IFTUEService>(ftue);
}

/// The saved world of a first session under way, handed over as it is.
class SavedFirstSession final : public IFTUEAccountService {
public:
    // Returns the empty map member, because the interface wants a reference to something that
    // outlives the call.
    const Map<String, Ref<FTUEAccount>>& Accounts() const override { return m_accounts; }
    Ref<FTUEAccount> GetCurrentFTUEAccount() const override { return nullptr; }
    void ClearCurrentFTUEAccount() override {}
    void RemoveFTUEAccount(const String&) override {}
    Ref<FTUEAccount> CreateFTUEAccount(const String&) override { return nullptr; }
    void SaveFTUEAccountCacheToDisk() override {}
    void ClearFTUEAccountCache() override {}
    void SetupFTUEForAccount(const Ref<BraskAccount>&) override {}
    void SaveFTUEStateToDisk(const Ref<FTUEPlayerContent>&, const Ref<FTUEGalaxyContent>&) override {}
    void GetFTUEStateData(Ref<FTUEPlayerContent>& player, Ref<FTUEGalaxyContent>& galaxy) override {
        // Hands out the same two objects that the test holds, not copies. What a test sets on
        // `Player` before the session starts is what the session reads.
        player = Player;
        galaxy = Galaxy;
    }

    Ref<FTUEPlayerContent> Player = Make<FTUEPlayerContent>();
    Ref<FTUEGalaxyContent> Galaxy = Make<FTUEGalaxyContent>();

private:
    Map<String, Ref<FTUEAccount>> m_accounts;
};

// In the first session a travelling fleet's Rush is free while the session allows it: the rush is asked of the server
// and no store opens. Once free rushes are over, Rush opens the store as anywhere else.
TEST_F(CommandersAndFleets, AFirstSessionRushesAFleetForFreeWhileItAllowsIt) {
    // The application manager is one instance for the whole process and another test may have
    // created it, so it is created only when there is none yet.
    if (!ApplicationManager::Instance()) ApplicationManager::InitializeOnLoadBeforeScene();
    m_services->Register<IApplicationManager>(ApplicationManager::Instance());
    const auto http = m_services->Register<IHTTPRequestService>(Make<PendingRequests>());
    m_services->Register<IFleetRequestsService>(Make<FleetRequestsService>());
    const auto saved = m_services->Register<IFTUEAccountService>(Make<SavedFirstSession>());
    // Set before `StartFTUE`, as the session takes its state from the saved world.
    saved->Player->FreeFleetRushEnabled = true;
    m_database->TryGetDefinition("shared_constants")->AddData<ConstantsData>()->CombatSettings =
        Make<CombatSettingsData>();
    const auto ftue = m_services->Register<IFTUEService>(Make<FTUEService>(*m_services));
    ftue->StartFTUE(nullptr);
    // Without the allowance the rest would show the ordinary rush, so the test stops here if the
    // saved flag did not arrive.
    ASSERT_TRUE(ftue->AllowFreeFleetRush());

    const auto slot = Slot("c-1", "f-1");
    auto travel = Make<FleetTravelData>();
    auto arrival = Make<PositionKeyData>();
    // 600 s ahead, far enough that being too close to arrival cannot be what decides whether Rush
    // is offered.
    arrival->Time = 100'000 + 600'000;
    travel->PositionKeys = {arrival};
    // The travel record comes and the station goes in the same update, so the model never sees a
    // fleet that is both stationed and under way.
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("f-1")), {travel},
                                 {DataTypeMap<FleetStationedData>::TypeId()});
    Entities()->Update();
    const auto fleet = slot->GetFleetModel();
    ASSERT_TRUE(Flag(*fleet, "IsTravelling"));
    // Raised on the model as the button would do it, in contrast to the direct call of
    // `FleetRushUtility` in the test above. The player has no inventory here, so the request that
    // follows cannot have been paid for.
    EXPECT_TRUE(RaiseAction(fleet, "Rush"));
    ASSERT_EQ(http->Sent.size(), 1u);
    EXPECT_EQ(http->Sent[0].EndPoint, "/fleet/rush/f-1");
    EXPECT_TRUE(m_navigation->Requests.empty()) << "no store";

    // The flag was on, so the toggle turns it off while the session itself keeps running.
    ftue->ToggleFreeFleetRush();
    EXPECT_TRUE(RaiseAction(fleet, "Rush"));
    // Still the one request from the free rush: the second press led to the store instead.
    EXPECT_EQ(http->Sent.size(), 1u);
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_inventory"));
    // The session is ended before its service is taken out of the container, so it no longer runs
    // when the container lets go of it.
    ftue->StopFTUE();
    m_services->UnregisterServiceProvider<IFTUEService>(ftue);
}

// A travelling fleet can be gone to, but not while it is in hyperspace with the galaxy map open.
TEST_F(CommandersAndFleets, ATravellingFleetCanBeGoneToExceptInHyperspaceOnTheGalaxyMap) {
    auto travel = Make<FleetTravelData>();
    // The clock's 100000 falls between the two keys, so the fleet is on the leg that begins at
    // 40000, and that key carries the hyperspace mark.
    for (const auto& [time, hyperspace] : {std::pair{int64_t{40'000}, true}, std::pair{int64_t{160'000}, false}}) {
        auto key = Make<PositionKeyData>();
        key->Time = time;
        key->Hyperspace = hyperspace;
        travel->PositionKeys.push_back(key);
    }
    auto summary = Make<FleetSummaryData>();
    summary->Owner = RuntimeEntityRef(EntityId("me"));
    const auto fleetEntity = AddEntity("jumping", "", {summary, travel});
    const auto gotoContext = [&] {
        const auto proxy = m_shared->GetEntityModelProxy<FleetModel>("Fleet", EntityId("jumping"));
        // The same travel record is written again before the context is read, so that the model
        // works out its actions anew. A change of navigation alone touches no record of the fleet.
        Entities()->UpdateEntityData(*fleetEntity, {travel});
        Entities()->Update();
        return proxy->TryCastReferencedModel<FleetModel>()->TryGetOwnActionContext("Goto")->Context();
    };
    EXPECT_EQ(gotoContext(), ActionContextValue::Valid) << "on no map";
    // Hyperspace alone did not rule out going there, and neither does the map for other fleets; it
    // is the two together that make the action invalid. Clearing the states afterwards brings it
    // back.
    m_navigation->StandIn({Make<GalaxyMapActiveNavState>()});
    EXPECT_EQ(gotoContext(), ActionContextValue::Invalid);
    m_navigation->StandIn({});
    EXPECT_EQ(gotoContext(), ActionContextValue::Valid);
}

// Follows three fleets: one with a station, one with neither a station nor a trip, and one that
// belongs to a rally. The first two show when Goto and Rush are offered, the third what
// "ViewRallyDetails" does.
TEST_F(CommandersAndFleets, AStationedFleetCanBeGoneToButNotRushedAndAFleetWithNoPlaceCannotBeGoneTo) {
    auto stationed = Make<FleetStationedData>();
    stationed->Sector = RuntimeEntityRef(EntityId("sector-b"));
    stationed->Node = RuntimeEntityRef(EntityId("node"));
    AddEntity("docked", "", {Make<FleetSummaryData>(), stationed});
    // Has a summary and nothing else, so there is no node, sector or route that Goto could lead
    // to.
    AddEntity("lost", "", {Make<FleetSummaryData>()});
    auto docked = m_shared->GetEntityModelProxy<FleetModel>("Fleet", EntityId("docked"));
    auto lost = m_shared->GetEntityModelProxy<FleetModel>("Fleet", EntityId("lost"));
    auto& fleet = *docked->TryCastReferencedModel<FleetModel>();
    EXPECT_FALSE(Flag(fleet, "IsTravelling"));
    EXPECT_EQ(fleet.TryGetOwnActionContext("Goto")->Context(), ActionContextValue::Valid);
    EXPECT_EQ(fleet.TryGetOwnActionContext("Rush")->Context(), ActionContextValue::Invalid);
    EXPECT_EQ(lost->TryCastReferencedModel<FleetModel>()->TryGetOwnActionContext("Goto")->Context(),
              ActionContextValue::Invalid);

    // A fleet of a rally opens the rally's details; one of no rally opens nothing.
    EXPECT_TRUE(RaiseAction(docked->ReferencedModel(), "ViewRallyDetails"));
    EXPECT_TRUE(m_navigation->Requests.empty());
    auto gathering = Make<RallySummaryData>();
    // The phase is kept on the rally's entity, so that has to be in the store before the fleet
    // naming it is modelled. "InRally" and "InGatheringRally" are two flags, and the phase bears
    // on the second.
    gathering->Phase = RallyPhase::Gathering;
    AddEntity("rally-3", "", {gathering});
    auto rallying = Make<FleetSummaryData>();
    rallying->Rally = RuntimeEntityRef(EntityId("rally-3"));
    AddEntity("rallying", "", {rallying, stationed});
    auto joined = m_shared->GetEntityModelProxy<FleetModel>("Fleet", EntityId("rallying"));
    EXPECT_TRUE(Flag(*joined->ReferencedModel(), "InRally"));
    EXPECT_TRUE(Flag(*joined->ReferencedModel(), "InGatheringRally"));
    EXPECT_FALSE(Flag(fleet, "InRally"));
    EXPECT_TRUE(RaiseAction(joined->ReferencedModel(), "ViewRallyDetails"));
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("view_rally_details"));
    // The request carries only a name, so the rally to show travels beside it as a property on the
    // navigation's property block.
    EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("SelectedRally")->AsString(), "rally-3");
}

// An own fleet can be recalled while its owner holds the recall's command points, no recall is queued and no request
// for it is in flight; the button follows the points as they come and go, and spins while the recall is sent.
TEST_F(CommandersAndFleets, ARecallNeedsItsCommandPointsNoQueuedRecallAndNoRequestInFlight) {
    const auto fleets = m_services->Register<IFleetRequestsService>(Make<AnsweringFleetRequests>());
    auto internals = Make<PlayerInternalUpdateData>();
    internals->Inventory = RuntimeEntityRef(EntityId("inventory"));
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {internals});
    auto cost = Make<ItemWithAmountData>();
    cost->Item = "command_points";
    cost->Amount = 2;
    m_travel->FleetRecallActionCost = {cost};
    m_database->AddDefinition("command_points", Make<EntityTemplate>("command_points"));
    // Replaces the one stack of points with another count. The old stack is removed and its
    // destruction carried out by `Update` before the same id is used again.
    const auto holding = [&](int64_t count) {
        const auto inventory = m_services->GetProvider<IInventoryService>();
        if (const auto held = Entities()->GetEntity(EntityId("points-stack"))) {
            inventory->RemoveItem(held);
            Entities()->QueueDestroy(held);
            Entities()->Update();
        }
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId("inventory"));
        stack->Count = count;
        inventory->AddItem(AddEntity("points-stack", "command_points", {stack}));
    };
    // Exactly the cost of 2, so the first check also shows that the limit itself is enough.
    holding(2);
    const auto fleet = Slot("c-1", "f-1")->GetFleetModel();
    auto& entity = *Entities()->GetEntity(EntityId("f-1"));
    auto owned = Make<PlayerOwnershipData>();
    // The ownership record is what marks the fleet as the player's own. The owner set in `Slot` is
    // only a reference, and without this record the test would not reach the first valid state.
    owned->BelongsToLocalPlayer = true;
    Entities()->UpdateEntityData(entity, {owned});
    Entities()->Update();
    const auto retreat = [&] { return fleet->TryGetOwnActionContext("Retreat")->Context(); };
    ASSERT_EQ(retreat(), ActionContextValue::Valid);
    EXPECT_TRUE(Flag(*fleet, "CanAffordRecallFleet"));

    // The points alone, with no change of the fleet.
    holding(1);
    // One point is short of the cost of 2. The fleet's entity was not touched, so both the action
    // and the flag must be following the inventory.
    EXPECT_EQ(retreat(), ActionContextValue::Invalid);
    EXPECT_FALSE(Flag(*fleet, "CanAffordRecallFleet"));
    holding(2);
    EXPECT_EQ(retreat(), ActionContextValue::Valid);
    EXPECT_TRUE(Flag(*fleet, "CanAffordRecallFleet"));

    EXPECT_TRUE(RaiseAction(fleet, "Retreat"));
    EXPECT_THAT(fleets->Requests, testing::ElementsAre("recall f-1"));
    EXPECT_EQ(retreat(), ActionContextValue::Spinning);
    // The request's marker arrives before the answer, and keeps a second recall from being sent.
    Entities()->UpdateEntityData(entity, {Make<ActiveRequestsData>()});
    Entities()->Update();
    EXPECT_EQ(retreat(), ActionContextValue::Invalid);
    // Runs the success answer. The action remains invalid, because the request's marker is still
    // on the entity; the answer alone does not free the fleet.
    fleets->Recalls[0]();
    EXPECT_EQ(retreat(), ActionContextValue::Invalid);
    // Then the recall is queued: the fleet is on its way home and cannot be recalled again.
    auto recalled = Make<FleetActivitySummaryData>();
    // The queued order takes over as the marker is removed in the same update, so there is no
    // moment in which the fleet could be recalled twice.
    recalled->QueuedOrder = FleetOrder::Recalled;
    Entities()->UpdateEntityData(entity, {recalled}, {DataTypeMap<ActiveRequestsData>::TypeId()});
    Entities()->Update();
    EXPECT_EQ(retreat(), ActionContextValue::Invalid);
    EXPECT_EQ(fleet->Status(), "txt_returning_home");
    // A record without a queued order ends the recall. With no marker, no order and 2 points left,
    // all the conditions hold again.
    recalled = Make<FleetActivitySummaryData>();
    Entities()->UpdateEntityData(entity, {recalled});
    Entities()->Update();
    EXPECT_EQ(retreat(), ActionContextValue::Valid);

    // A recall whose request fails is offered again.
    EXPECT_TRUE(RaiseAction(fleet, "Retreat"));
    EXPECT_EQ(retreat(), ActionContextValue::Spinning);
    // The latest recall fails, and the button returns to valid within the callback, without an
    // entity update or a frame.
    fleets->RecallFailures.back()(nullptr);
    EXPECT_EQ(retreat(), ActionContextValue::Valid);
}

// While a fleet mines, each frame estimates what it holds against its cargo, and whether the cargo is full stays as it
// was; once it stops, its cargo record says what it holds and, at the next frame, whether that fills it.
TEST_F(CommandersAndFleets, EachFrameEstimatesAMinersCargoAndOnlyAFleetThatStoppedMiningIsFull) {
    if (!ApplicationManager::Instance()) ApplicationManager::InitializeOnLoadBeforeScene();
    m_services->Register<IApplicationManager>(ApplicationManager::Instance());
    auto mining = Make<MiningActivityDetailData>();
    // Mining ends at 200000 with 100 mined. The cargo record claims 200 of 200 at the same time,
    // so a model that read the record while mining would show 200 and a full hold.
    mining->EndTime = 200'000;
    mining->EndAmount = 100;
    auto cargo = Make<CargoData>();
    cargo->Capacity = 200;
    cargo->Current = 200;
    const auto entity = AddEntity("miner", "", {Make<FleetSummaryData>(), Make<FleetUnitStacksData>(), mining, cargo});
    // The proxy is kept for the length of the test, since `fleet` below is a plain reference to
    // the model that it refers to.
    const auto proxy = m_shared->GetEntityModelProxy<FleetModel>("Fleet", EntityId("miner"));
    auto& fleet = *proxy->TryCastReferencedModel<FleetModel>();
    const auto number = [&](std::string_view key) { return fleet.TryGetModel<PrimitiveModel>(key)->AsLong(); };
    EXPECT_TRUE(Flag(fleet, "IsMining"));
    EXPECT_EQ(number("TimeToFill"), 200'000);
    EXPECT_EQ(number("Capacity"), 200);
    StepFrames(2);  // The frame loop's own first frame, then the model's.
    // Half-way through its time at the clock's 100000: half of the 100 it will have mined.
    EXPECT_EQ(number("Resources"), 50);
    // The estimate of 50 against the capacity of 200 gives 0.25, although the record already says
    // 200.
    EXPECT_FLOAT_EQ(fleet.TryGetModel<FloatModel>("CapacityUsed")->Get(), 0.25f);
    EXPECT_FALSE(Flag(fleet, "IsCargoFull")) << "not while mining";

    // The empty list adds nothing; the second list names the record to remove, which is how mining
    // ends here.
    Entities()->UpdateEntityData(*entity, {}, {DataTypeMap<MiningActivityDetailData>::TypeId()});
    Entities()->Update();
    EXPECT_FALSE(Flag(fleet, "IsMining"));
    EXPECT_EQ(number("TimeToFill"), 0);
    // The amount switches to the record's 200 with the update itself, before another frame has
    // passed.
    EXPECT_EQ(number("Resources"), 200);
    // Fullness is judged in the frame step, so the flag needs one more frame after mining stops:
    // 200 held against a capacity of 200.
    StepFrames(1);
    EXPECT_TRUE(Flag(fleet, "IsCargoFull"));
}

// The details say that a fleet has no ship that mines when it stands at an asteroid and none of its ships mines: the
// fleet knows both, from the node it stands at and from its ships.
TEST_F(CommandersAndFleets, AFleetKnowsWhetherItStandsAtAnAsteroidAndWhetherAnyOfItsShipsMines) {
    // A gunship, and a ship that mines, rated by the combat's settings.
    m_database->TryGetDefinition("shared_constants")->AddData<ConstantsData>()->CombatSettings =
        Make<CombatSettingsData>();
    // The two ships differ in their mining rate alone: 0 for the one and 1.5 for the other. Any
    // template may mine, so the rate and not the name decides.
    for (const auto& [name, rate] : {std::pair{"ship_gun", 0.0f}, {"ship_drill", 1.5f}}) {
        auto ship = Make<EntityTemplate>(name);
        auto& unit = ship->AddData<UnitDefinitionData>()->Unit = Make<UnitData>();
        unit->ResourcesPerSecond = rate;
        unit->Hull = 10;
        // The ships get size information as well, so that the models have it when they work out
        // the fleets' figures.
        ship->AddData<ItemDefinitionData>()->SizeInfo = Make<ItemSizeInfoData>();
        m_database->AddDefinition(name, ship);
    }
    // The two flags come from different records: the asteroid from the template of the node, the
    // mining from the ships. The third case keeps them apart, with miners at a planet, and the
    // second shows that one mining ship among four is enough.
    const struct {
        const char* Why;
        const char* Node;
        std::vector<std::pair<const char*, int>> Ships;
        bool AtAnAsteroid, Mines;
    } cases[] = {
        {"gunships at an asteroid", "poi_asteroid_ferralloy", {{"ship_gun", 3}}, true, false},
        {"a miner among them", "poi_asteroid_ferralloy", {{"ship_gun", 3}, {"ship_drill", 1}}, true, true},
        {"miners at a planet", "pln_vesk", {{"ship_drill", 2}}, false, true},
    };
    int index = 0;
    for (const auto& each : cases) {
        const String id = fmt::format("fleet-{}", index++);
        auto stationed = Make<FleetStationedData>();
        stationed->NodeTemplate = each.Node;
        auto stacks = Make<FleetUnitStacksData>();
        for (const auto& [ship, count] : each.Ships) {
            auto stack = Make<UnitStackData>();
            stack->Type = ship;
            // Both counts are set, so the ships are present in full and none of them counts as
            // lost.
            stack->ActiveCount = stack->OriginalCount = count;
            stacks->Stacks.push_back(stack);
        }
        AddEntity(id, "", {Make<FleetSummaryData>(), stationed, stacks});
        const auto proxy = m_shared->GetEntityModelProxy<FleetModel>("Fleet", EntityId(id));
        auto& fleet = *proxy->TryCastReferencedModel<FleetModel>();
        EXPECT_EQ(Flag(fleet, "IsDeployedOnAsteroid"), each.AtAnAsteroid) << each.Why;
        EXPECT_EQ(Flag(fleet, "HasMiningUnits"), each.Mines) << each.Why;
    }
}

// Puts one question to the same slot for fleets in different states, and each time asks for a send
// and a redirect. The slot's own fleet plays no part, because the fleet is passed in.
TEST_F(CommandersAndFleets, AFleetIsSentOrRedirectedOnlyFromItsStationAwayFromItAndWithNoOrderPending) {
    const auto slot = Slot("commander", "fleet");
    // The two answers differ in one case: a fleet that is fighting with a move queued cannot be
    // sent, yet may be redirected. A pending request, a missing station, a destination where it
    // already stands, or a queued redirect or recall rules out both.
    struct Case {
        const char* Why;
        FleetActivity Activity;
        FleetOrder Order;
        bool Stationed, Pending;
        const char* Destination;
        bool Send, Redirect;
    };
    for (const Case& c : {
             Case{"idle at its station", FleetActivity::Idle, FleetOrder::None, true, false, "elsewhere", true, true},
             Case{"to its own station", FleetActivity::Idle, FleetOrder::None, true, false, "node", false, false},
             Case{"fighting", FleetActivity::Combat, FleetOrder::Move, true, false, "elsewhere", false, true},
             Case{"redirected", FleetActivity::Idle, FleetOrder::Redirected, true, false, "elsewhere", false, false},
             Case{"recalled", FleetActivity::Idle, FleetOrder::Recalled, true, false, "elsewhere", false, false},
             Case{"with a request pending", FleetActivity::Idle, FleetOrder::None, true, true, "elsewhere", false,
                  false},
             Case{"not stationed", FleetActivity::Moving, FleetOrder::Move, false, false, "elsewhere", false, false},
         }) {
        auto activity = Make<FleetActivitySummaryData>();
        activity->CurrentActivity = c.Activity;
        activity->QueuedOrder = c.Order;
        DataList data = {Make<FleetSummaryData>(), activity};
        // The station carries a node, which is what the destination is compared with; "node" is
        // refused and "elsewhere" accepted. Without this record there is no place to send from.
        if (c.Stationed) {
            auto stationed = Make<FleetStationedData>();
            stationed->Node = RuntimeEntityRef(EntityId("node"));
            data.push_back(stationed);
        }
        if (c.Pending) data.push_back(Make<ActiveRequestsData>());
        // The id is built from the reason, so each case has its own entity and the idle fleet can
        // be found again further down.
        const auto fleet = AddEntity(Format("fleet-{0}", c.Why), "", data);
        EXPECT_EQ(slot->CanSend(fleet, EntityId(c.Destination)), c.Send) << c.Why;
        EXPECT_EQ(slot->CanRedirect(fleet, EntityId(c.Destination)), c.Redirect) << c.Why;
    }
    // No fleet at all is answered with false and does not have to be ruled out by the caller.
    EXPECT_FALSE(slot->CanSend(nullptr, EntityId("elsewhere")));
    EXPECT_FALSE(slot->CanRedirect(nullptr, EntityId("elsewhere")));

    // The cases above ran with no cost set. Now each order costs 1 point and the player holds
    // none, so the same idle fleet that passed is refused.
    auto points = Make<ItemWithAmountData>();
    points->Item = "command_points";
    points->Amount = 1;
    m_travel->FleetSendActionCost = {points};
    m_travel->FleetRedirectActionCost = {points};
    const auto idle = Entities()->GetEntity(EntityId("fleet-idle at its station"));
    EXPECT_FALSE(slot->CanSend(idle, EntityId("elsewhere"))) << "without the points to send";
    EXPECT_FALSE(slot->CanRedirect(idle, EntityId("elsewhere"))) << "without the points to redirect";
}

// Opening or closing the panel that joins a rally makes the open screen read its redirect flags again on the next
// frame: a fleet sent for a rally may be redirected once the rally is chosen, and the screen takes in a redirect cost
// that came while the panel was open once the panel closes.
TEST_F(CommandersAndFleets, TheRallyJoinPanelOpeningOrClosingRefreshesTheRedirectFlagsOnTheNextFrame) {
    const auto own = Slot("c-1", "f-1");
    auto stationed = Make<FleetStationedData>();
    // Gives the fleet a node to stand at. The record from `Slot` names only a sector, and a
    // redirect needs a station.
    stationed->Node = RuntimeEntityRef(EntityId("node"));
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("f-1")), {stationed});
    auto commanders = Make<LocalPlayerCommandersData>();
    commanders->AllCommanders = {own->CommanderEntity()};
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {commanders});
    AddEntity("fr", "", {Make<RallySummaryData>()});
    Entities()->Update();
    // The fleet sending screens are open for a rally that is not chosen yet.
    auto sending = Make<UIDataProviderBase>();
    // "IsRally" without a "SelectedRally" is what blocks the redirect: the fleet is meant for a
    // rally, but it is not known which.
    sending->Add<BoolModel>("IsRally", true);
    m_data->AddDataProvider(sending);
    const auto screen = OpenScreen();
    // Published among the data providers as an open screen would be, so that the screen takes part
    // in the coming and going of the others.
    m_data->AddDataProvider(screen);
    // The slot that the screen made for its own list, not the one returned by `Slot`. The refresh
    // reaches the screen's slots, so this is the one to watch.
    const auto slot = screen->SortedByStatus()->Item(0).As<ProxyModel>()->TryCastReferencedModel<CommanderSlotModel>();
    ASSERT_TRUE(slot);
    // Brings the flag up to date by hand once, to have a known starting point before the panel
    // opens.
    slot->UpdateCanRedirectFleet();
    ASSERT_FALSE(Flag(*slot, "CanRedirectFleet"));

    auto join = Make<JoinRallyDataProvider>();
    // The rally is chosen before the panel is initialised and published, so it is known by the
    // time the screen reads its flags again.
    join->SelectedRally = "fr";
    join->Initialize(*m_services);
    m_data->AddDataProvider(join);
    EXPECT_FALSE(Flag(*slot, "CanRedirectFleet")) << "not before the next frame";
    // Runs the work queued for the main thread. The refresh waits for this step, as the check just
    // before it shows.
    MainThreadDispatcher::Update(0);
    EXPECT_TRUE(Flag(*slot, "CanRedirectFleet"));

    auto points = Make<ItemWithAmountData>();
    points->Item = "command_points";
    points->Amount = 3;
    // The cost rises from nothing to 3 points, which the player lacks. A change of settings sends
    // no signal, so the flag stays true until the closing panel causes the next refresh.
    m_travel->FleetRedirectActionCost = {points};
    m_data->RemoveDataProvider(join);
    join->Dispose();
    EXPECT_TRUE(Flag(*slot, "CanRedirectFleet")) << "not before the next frame";
    MainThreadDispatcher::Update(0);
    EXPECT_FALSE(Flag(*slot, "CanRedirectFleet")) << "without the points to redirect";
    // Both are withdrawn before the end. The fixture disposes of the screen later, and by then it
    // should no longer be published.
    m_data->RemoveDataProvider(screen);
    m_data->RemoveDataProvider(sending);
    sending->Dispose();
}

// A refresh reads again what the slot hears nothing of: the settings' launch cost, and the fleet that the commander's
// summary names before the store's frame has told the commander model.
TEST_F(CommandersAndFleets, ARefreshTakesInTheLaunchCostAndTheFleetTheCommanderNowLeads) {
    const auto slot = Slot("c-1", "fleet-1");
    AddEntity("fleet-2", "", {Make<FleetSummaryData>()});
    ASSERT_TRUE(Flag(*slot, "CanLaunchFleet"));
    auto launch = Make<ItemWithAmountData>();
    // The player has no points, so any launch cost is beyond reach. The launch is possible before
    // this only because it costs nothing.
    launch->Item = "command_points";
    launch->Amount = 3;
    m_travel->FleetLaunchActionCost = {launch};
    // Needed because the settings are a plain object that announces no change; without the call
    // the slot would keep the earlier answer.
    slot->RefreshFleetInfo();
    EXPECT_FALSE(Flag(*slot, "CanLaunchFleet"));
    // The two actions trade places: when the launch is ruled out, the button that gives the reason
    // becomes valid in its stead.
    EXPECT_EQ(slot->TryGetOwnActionContext("CreateFleet")->Context(), ActionContextValue::Invalid);
    EXPECT_EQ(slot->TryGetOwnActionContext("ShowReasonLaunchDisabledPopup")->Context(), ActionContextValue::Valid);

    auto summary = Make<CommanderSummaryData>();
    summary->Owner = RuntimeEntityRef(EntityId("me"));
    summary->CommanderProperties = Make<CommanderPropertiesData>();
    summary->CommanderProperties->FleetId = RuntimeEntityRef(EntityId("fleet-2"));
    // The record is changed but `Update` is left out on purpose, so the commander model has not
    // been told. The refresh has to read the fleet from the summary itself.
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("c-1")), {summary});
    slot->RefreshFleetInfo();
    EXPECT_EQ(slot->GetFleetModel()->EntityRef().EntityId(), EntityId("fleet-2"));
    // Delivers the change that is still waiting, after the refresh has already moved the slot to
    // the new fleet.
    Entities()->Update();
}

// Goes through the same steps for a stationed and for a travelling fleet. What differs is the
// template of the toast; in both cases it appears once, when the activity turns to combat.
TEST_F(CommandersAndFleets, AFleetThatStartsAFightQueuesTheToastOfWhereTheFightFoundIt) {
    for (const bool travelling : {false, true}) {
        const String fleetId = travelling ? "moving" : "resting";
        const auto slot = Slot(fleetId + "-commander", fleetId);
        const auto fleet = Entities()->GetEntity(EntityId(fleetId));
        if (travelling) {
            auto travel = Make<FleetTravelData>();
            travel->PositionKeys = {Make<PositionKeyData>()};
            // Trades the station for a travel record in one update. The single key with default
            // values is enough to count as travelling here.
            Entities()->UpdateEntityData(*fleet, {travel}, {DataTypeMap<FleetStationedData>::TypeId()});
            Entities()->Update();
        }
        // Making the fleet and setting it on its way must not have queued a toast, or the count of
        // 1 below would prove nothing.
        ASSERT_EQ(slot->ToastMessages()->QueuedModelCount(), 0) << fleetId;
        auto fighting = Make<FleetActivitySummaryData>();
        fighting->CurrentActivity = FleetActivity::Combat;
        Entities()->UpdateEntityData(*fleet, {fighting});
        Entities()->Update();
        ASSERT_EQ(slot->ToastMessages()->QueuedModelCount(), 1) << fleetId;
        // Taking the model also removes it from the queue, so the count starts from 0 for the
        // second part.
        EXPECT_EQ(Text(*slot->ToastMessages()->BeginConsumingNextModel(), "TemplateType"),
                  travelling ? String("CommandeEnemyEngaged") : String("CommanderUnderAttack"));
        // The same combat record is sent again. The slot has to compare with the activity it knew
        // before, since reacting to each update would queue a second toast.
        Entities()->UpdateEntityData(*fleet, {fighting});
        Entities()->Update();
        EXPECT_EQ(slot->ToastMessages()->QueuedModelCount(), 0) << "a fight that goes on is no news";
    }
}

// The trip to the chosen node counts whole minutes at the flagship's speed from the fleet's station: 90 s shows a
// minute, 59 s and no chosen node less than one.
TEST_F(CommandersAndFleets, TheTripToTheChosenNodeShowsItsWholeMinutes) {
    // The flagship is defined with a speed of 1, so a distance reads directly as seconds: 90 units
    // take 90 s.
    LoadPackage(*m_database, PackDefinitions(R"(
ItemDefinition:
  flagship_scout: {item_type: ship, size_info: {item_category: units, item_size: 1}, unit: {classes: [Starfighter], speed: 1}}
)"));
    auto constants = Make<EntityTemplate>("shared_constants");
    // The template bears the name that the constructor used, so it has to carry `m_travel` again
    // beside the combat settings.
    constants->AddData<FleetTravelConstantsData>()->FleetTravelSettings = m_travel;
    constants->AddData<ConstantsData>()->CombatSettings = Make<CombatSettingsData>();
    m_database->AddDefinition("shared_constants", constants);
    AddTexts(*m_services, {{"txt_sendfleet_time_less_than_minute", "under {0} min"}});
    const auto slot = Slot("c-1", "fleet-1");
    auto flagship = Make<FlagshipSummaryData>();
    flagship->UnitTemplate = "flagship_scout";
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("c-1")), {flagship});
    Entities()->Update();
    // The rest of the arithmetic rests on the speed being 1 after any bonuses, so the test stops
    // here if it is not.
    ASSERT_FLOAT_EQ(slot->GetCommanderModel()->FlagshipModel()->BuffedUnit()->StatsModel()->GetSpeed(), 1);
    const String minute = m_services->GetProvider<ITimeProvider>()->TimeString(60);
    // 90 s is one whole minute with the remaining 30 s dropped, and 59 s is no whole minute, so it
    // uses the text for less than one with 1 filled in.
    for (const auto& [distance, shown] : {std::pair{90.0f, minute}, std::pair{59.0f, String("under 1 min")}}) {
        auto position = Make<PositionData>();
        position->Position = Vector2(distance, 0);
        const auto node = AddEntity(Format("node-{0}", distance), "", {NodeIn("sector-a"), position});
        m_selection->SetSelectedEntity(node);
        EXPECT_EQ(Text(*slot, "Time"), shown) << distance;
    }
    // With no node there is no trip to measure. The text then reads like a very short one and does
    // not keep the time of the last node.
    m_selection->SetSelectedEntity(nullptr);
    EXPECT_EQ(Text(*slot, "Time"), "under 1 min");
}

// A slot given another commander follows that commander and its fleet, and no longer the first.
TEST_F(CommandersAndFleets, ASlotGivenAnotherCommanderFollowsItsFleet) {
    const auto slot = Slot("c-1", "fleet-1");
    Slot("c-2", "fleet-2");
    auto inRally = Make<FleetSummaryData>();
    // Only the reference is set; the rally has no entity of its own in this test. Naming a rally
    // is enough for the fleet to be shown as one of a rally.
    inRally->Rally = RuntimeEntityRef(EntityId("rally-1"));
    AddEntity("fleet-3", "", {inRally});
    // From here the slot has to stop listening to "c-1" and start listening to "c-2"; the two
    // calls of `leads` below test one half each.
    slot->SetCommander(Entities()->GetEntity(EntityId("c-2")));
    EXPECT_EQ(slot->CommanderEntity()->UniqueId(), EntityId("c-2"));
    EXPECT_EQ(slot->FleetRef().EntityId(), EntityId("fleet-2"));
    // Gives a commander another fleet by replacing its summary, and runs the update so that those
    // listening hear of it.
    const auto leads = [&](const char* commander, const char* fleet) {
        auto summary = Make<CommanderSummaryData>();
        summary->CommanderProperties = Make<CommanderPropertiesData>();
        summary->CommanderProperties->FleetId = RuntimeEntityRef(EntityId(fleet));
        Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId(commander)), {summary});
        Entities()->Update();
    };
    // Changes the commander the slot has left. If the old subscription were still alive, the slot
    // would now show "fleet-3".
    leads("c-1", "fleet-3");
    EXPECT_EQ(slot->FleetRef().EntityId(), EntityId("fleet-2")) << "the first commander is no longer heard";
    EXPECT_EQ(Text(*slot, "TemplateType"), "Fleet");
    leads("c-2", "fleet-3");
    EXPECT_EQ(slot->FleetRef().EntityId(), EntityId("fleet-3"));
    // The template is worked out again with the fleet: "fleet-3" names a rally, "fleet-2" did not.
    EXPECT_EQ(Text(*slot, "TemplateType"), "RallyFleet");
}

// A fleet that is attacked and falls near death in the same update queues both toasts, the fight's first; a fleet that
// stays near death is no news.
TEST_F(CommandersAndFleets, AFleetThatFallsNearDeathQueuesItsHealthToastAfterTheFightsAndOnlyOnce) {
    LoadPackage(*m_database, PackDefinitions(R"(
ItemDefinition:
  ship_scout: {item_type: ship, size_info: {item_category: units, item_size: 1}, unit: {classes: [Starfighter], hull: 40}}
)"));
    auto constants = Make<EntityTemplate>("shared_constants");
    constants->AddData<FleetTravelConstantsData>()->FleetTravelSettings = m_travel;
    constants->AddData<ConstantsData>()->CombatSettings = Make<CombatSettingsData>();
    // Set explicitly, so that the fleet's strength is not scaled by an unset factor.
    constants->Current<ConstantsData>()->CombatSettings->FleetStrengthScalar = 1;
    m_database->AddDefinition("shared_constants", constants);
    const auto slot = Slot("c-1", "fleet-1");
    const auto fleet = Entities()->GetEntity(EntityId("fleet-1"));
    // One ship whose health is given out of 100. The ship itself stays active in each record, so
    // the fleet changes in health and not in number.
    const auto ships = [](double health) {
        auto stacks = Make<FleetUnitStacksData>();
        auto stack = Make<UnitStackData>();
        stack->Type = "ship_scout";
        stack->ActiveCount = stack->OriginalCount = 1;
        stack->CurrentHealth = health;
        stack->MaxHealth = 100;
        stacks->Stacks = {stack};
        return stacks;
    };
    // Empties the queue and returns the template names in order, each followed by a space. Because
    // it drains, each call reports just what came since the last one.
    const auto queued = [&] {
        String names;
        while (slot->ToastMessages()->QueuedModelCount() > 0)
            names += Text(*slot->ToastMessages()->BeginConsumingNextModel(), "TemplateType") + " ";
        return names;
    };
    // Begins at full health, so the later fall to 10 is a change into the critical state and not
    // the first state seen.
    Entities()->UpdateEntityData(*fleet, {ships(100)});
    Entities()->Update();
    ASSERT_EQ(queued(), "");

    auto fighting = Make<FleetActivitySummaryData>();
    fighting->CurrentActivity = FleetActivity::Combat;
    // Both records go into one update, which makes the order of the toasts the slot's own choice:
    // the fight first, then the health.
    Entities()->UpdateEntityData(*fleet, {fighting, ships(10)});
    Entities()->Update();
    EXPECT_EQ(queued(), "CommanderUnderAttack CommandeHealthCritical ");
    // Health falls further, from 10 to 5, but the state stays critical, so no second toast may
    // come.
    Entities()->UpdateEntityData(*fleet, {ships(5)});
    Entities()->Update();
    EXPECT_EQ(queued(), "");
}

// Runs both orders through four outcomes. A success reports nothing; each of the others reaches
// the error handler with the kind of place that is full and how full it is.
TEST_F(CommandersAndFleets, ASendOrRedirectTheServerCannotTakeSaysHowFullTheNodeIs) {
    const auto fleets = m_services->Register<IFleetRequestsService>(Make<AnsweringFleetRequests>());
    const auto errors = m_services->Register<IErrorHandlerService>(Make<CapacityErrors>());
    const auto slot = Slot("c-1", "f-1");
    const auto screen = OpenScreen();
    screen->AddModel(slot);
    m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId("node")));
    using S = FleetOperationsResultStatus;
    for (const char* order : {"SendFleet", "Redirect"}) {
        for (const S outcome : {S::Success, S::UnknownError, S::SystemCapacityNearing, S::SystemCapacityReached}) {
            fleets->Outcome = outcome;
            // Cleared each round, so that one entry means one report for this order and outcome.
            errors->Handled.clear();
            screen->HandleDataAction(*UIDataKey::CreateDataKey("c-1"), order);
            EXPECT_EQ(slot->TryGetOwnActionContext(order)->Context(), ActionContextValue::Spinning) << order;
            if (outcome == S::Success) {
                EXPECT_TRUE(errors->Handled.empty()) << order;
                // Success has no capacity report to look at, and reading the first entry would go
                // past the end of an empty list.
                continue;
            }
            ASSERT_EQ(errors->Handled.size(), 1u) << order << " " << EnumName(outcome);
            // The place is a node in space for a send and a redirect alike, so the player is told
            // about the destination and not about some other limit.
            EXPECT_EQ(errors->Handled[0]->CapacityType, SystemCapacityType::SpaceNode);
            // An error that is not about capacity reads as no capacity status: a popup that lets the player go on.
            EXPECT_EQ(errors->Handled[0]->CapacityStatus, outcome == S::UnknownError ? SystemCapacityStatus::None
                                                          : outcome == S::SystemCapacityNearing
                                                              ? SystemCapacityStatus::SystemCapacityNearing
                                                              : SystemCapacityStatus::SystemCapacityReached);
        }
    }
    EXPECT_EQ(fleets->Requests.front(), String("send f-1 node"));
    EXPECT_EQ(fleets->Requests.back(), String("redirect f-1 node"));
}

// Where the server asks redirects to spend an item, a redirect uses one on the fleet, for the chosen node, and says why
// a refused use was refused; without the item it opens the store on the fleet's items.
TEST_F(CommandersAndFleets, ARedirectThatSpendsAnItemUsesOneOrOpensTheStoreOnTheFleetsItems) {
    auto config = Make<ClientConfigData>();
    // With the switch off, redirects spend an item. It is set before the slot and the screen are
    // made, so they start out with this rule.
    config->FeatureSwitches = {{"FleetRedirectsUseCommandPoints", false}};
    BraskClientConfig::Instance().SetConfigFromServer(config);
    const auto fleets = m_services->Register<IFleetRequestsService>(Make<AnsweringFleetRequests>());
    // Keeps each use with its item, target, parameters and failure callback and leaves it open, so
    // the test decides when a use fails.
    const auto uses = m_services->Register<IConsumableRequestsService>(Make<HeldConsumables>());
    auto internals = Make<PlayerInternalUpdateData>();
    internals->Inventory = RuntimeEntityRef(EntityId("inventory"));
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {internals});
    Entities()->Update();
    m_database->AddDefinition("con_fleet_redirect", Make<EntityTemplate>("con_fleet_redirect"));
    AddTexts(*m_services, {{"txt_btn_actionbuttons_redirect", "Redirect ({0})"}});
    const auto slot = Slot("c-1", "f-1");
    const auto screen = OpenScreen();
    screen->AddModel(slot);
    m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId("node")));
    // Having no item does not take the button away, since pressing it is what leads the player to
    // the store.
    EXPECT_TRUE(Flag(*slot, "CanRedirectFleet")) << "offered with no item held";

    screen->HandleDataAction(*UIDataKey::CreateDataKey("c-1"), "Redirect");
    EXPECT_TRUE(uses->Uses.empty()) << "no item";
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_inventory"));
    // The navigation request names the screen only; the category and the kind of target go along
    // as an object in the property block.
    const auto property = m_navigation->PropertyBlock()->GetProperty("StoreData");
    ASSERT_TRUE(property);
    const auto store = property->AsObject().AsObject<InventoryStoreData>();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Category, "category_fleets");
    EXPECT_EQ(store->SelectedEntityType, ConsumableTargetEntityType::Fleet);

    auto stack = Make<ItemStackData>();
    stack->InventoryId = RuntimeEntityRef(EntityId("inventory"));
    // One item, so the label and the count have to read 1, taken from the inventory as soon as the
    // stack is added.
    stack->Count = 1;
    m_services->GetProvider<IInventoryService>()->AddItem(AddEntity("redirect-stack", "con_fleet_redirect", {stack}));
    EXPECT_EQ(Text(*slot, "Redirect"), "Redirect (1)");
    EXPECT_EQ(Text(*slot, "RedirectCount"), "1");
    screen->HandleDataAction(*UIDataKey::CreateDataKey("c-1"), "Redirect");
    ASSERT_EQ(uses->Uses.size(), 1u);
    EXPECT_EQ(uses->Uses[0].Item, "con_fleet_redirect");
    EXPECT_EQ(uses->Uses[0].Target, "f-1");
    // The fleet request service stays untouched, because the redirect goes out as the use of an
    // item and not as an order paid in points.
    EXPECT_TRUE(fleets->Requests.empty()) << "no command points are spent";
    EXPECT_EQ(slot->TryGetOwnActionContext("Redirect")->Context(), ActionContextValue::Spinning);
    // The text passed to the failure becomes the body of the popup, beneath a fixed title.
    uses->Uses[0].Fail("txt_consumable_not_owned_body");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_consumable_cant_use_title");
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_consumable_not_owned_body");

    // While the rally-join screen has no rally chosen, the fleet cannot be redirected.
    const auto joinScreen = Make<UIDataProviderBase>();
    // Stands in for the join screen. "IsRally" alone blocks the redirect, and adding
    // "SelectedRally" to the same provider lifts the block.
    joinScreen->Add<BoolModel>("IsRally", true);
    m_data->AddDataProvider(joinScreen);
    // Called by hand, as the screen's own refresh is not what is tested here.
    slot->UpdateCanRedirectFleet();
    EXPECT_FALSE(Flag(*slot, "CanRedirectFleet"));
    joinScreen->Add<StringModel>("SelectedRally", "rally-7");
    slot->UpdateCanRedirectFleet();
    EXPECT_TRUE(Flag(*slot, "CanRedirectFleet"));
    // The item's use names the node, and the rally that the redirected fleet joins.
    const auto parameters = [&](size_t use) {
        // Copies the parameters into pairs so that they can be compared with a literal list; `at`
        // makes a missing use fail loudly in place of reading past the end.
        std::vector<std::pair<String, String>> named;
        for (const auto& [name, value] : uses->Uses.at(use).Parameters) named.emplace_back(name, value);
        return named;
    };
    using Named = std::vector<std::pair<String, String>>;
    // The first use was made before any rally was chosen, so it names the node and nothing more.
    // The second, below, has the rally's id as well.
    EXPECT_EQ(parameters(0), (Named{{"destinationNodeId", "node"}}));
    screen->HandleDataAction(*UIDataKey::CreateDataKey("c-1"), "Redirect");
    ASSERT_EQ(uses->Uses.size(), 2u);
    EXPECT_EQ(parameters(1), (Named{{"destinationNodeId", "node"}, {"rallyId", "rally-7"}}));
    m_data->RemoveDataProvider(joinScreen);
}

// A group needs two records, the summary and the displayed summary. With just the first it shows
// zeros, even for the arrival time that the summary already holds.
TEST_F(CommandersAndFleets, AFleetGroupCountsItsPlayersBesideTheFirstAndShowsNothingUntilBothSummariesArrive) {
    // The additional count leaves out the main player: 3 unique players give 3 - 1 = 2, and 0 give
    // -1, since the subtraction is not held at zero.
    struct Case {
        const char* Id;
        int UniquePlayers;
        bool Displayed;
        int Additional, Players, Fleets;
        int64_t Arrival;
    };
    for (const Case& c : {Case{"three", 3, true, 2, 3, 5, 90'000}, Case{"none", 0, true, -1, 0, 5, 90'000},
                          Case{"undisplayed", 3, false, 0, 0, 0, 0}}) {
        auto summary = Make<FleetGroupSummaryData>();
        summary->ArrivalTime = 90'000;
        DataList data = {summary};
        if (c.Displayed) {
            // Built from the plain summary, so the displayed record starts with the same arrival
            // time of 90000.
            auto displayed = Make<FleetGroupDisplayedSummaryData>(*summary);
            // The list stays empty when there are no players, which leads to the empty player
            // model further down.
            if (c.UniquePlayers > 0) displayed->MainPlayers = {RuntimeEntityRef(EntityId("me"))};
            displayed->UniquePlayers = c.UniquePlayers;
            displayed->FleetCount = 5;
            displayed->Strength = Make<FleetStrength>(FleetStrength::Strengths{{DamageType::Blaster, 40.0}});
            data.push_back(displayed);
        }
        AddEntity(c.Id, "", data);
        auto proxy = m_shared->GetEntityModelProxy<FleetGroupModel>("FleetGroup", EntityId(c.Id));
        auto& group = *proxy->TryCastReferencedModel<FleetGroupModel>();
        const auto number = [&](std::string_view key) { return group.TryGetModel<PrimitiveModel>(key)->AsInt(); };
        EXPECT_EQ(number("AdditionalPlayersCount"), c.Additional) << c.Id;
        EXPECT_EQ(number("PlayerCount"), c.Players) << c.Id;
        EXPECT_EQ(number("FleetCount"), c.Fleets) << c.Id;
        EXPECT_EQ(group.TryGetModel<PrimitiveModel>("ArrivalTime")->AsLong(), c.Arrival) << c.Id;
        // Without the displayed summary there is no main player and no strength to compare.
        if (!c.Displayed) continue;
        // The group's HUD names its first main player, or no one, and shows the group's strength.
        const auto first = c.UniquePlayers > 0 ? m_shared->GetPlayerModelProxy("Expected", EntityId("me"))
                                               : m_shared->GetEmptyPlayerModelProxy("Expected");
        // Compares the models themselves and not the proxies: two proxies for one player are
        // expected to refer to the same shared model.
        EXPECT_EQ(group.TryGetModel<ProxyModel>("MainPlayer")->ReferencedModel(), first->ReferencedModel()) << c.Id;
        // The data key has two parts and leads through "FleetStrength" to its total. With a single
        // damage type the total equals that type's 40.
        EXPECT_EQ(group.TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("FleetStrength.Total"))->AsLong(), 40)
            << c.Id;
    }
}

// A commander's details button opens that commander's details; raised on what is no commander, it opens nothing.
TEST_F(CommandersAndFleets, ViewDetailsOnACommanderStoresItAndOpensItsDetailsAndOnAnythingElseNothing) {
    const auto screen = OpenScreen();
    screen->AddModel(Slot("c-1", "f-1"));
    // The key ends at the slot, which holds a commander but is none itself, so the action finds
    // nothing to open.
    screen->HandleDataAction(*UIDataKey::CreateDataKey("c-1"), "ViewDetails");
    EXPECT_TRUE(m_navigation->Requests.empty()) << "a slot is no commander";
    // One step further down the same path is the commander model inside the slot, and there the
    // action works.
    screen->HandleDataAction(*UIDataKey::CreateDataKey("c-1.Commander"), "ViewDetails");
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_commander_details"));
    // The request does not say whose details to open. The commander's id is left in the entity
    // store under "Commander" for the details screen to pick up.
    EXPECT_EQ(m_services->GetProvider<IEntityStoreService>()->RetrieveEntity("Commander"), EntityId("c-1"));
}

// Tapping a fleet's or a fleet group's player opens its tooltip, which then shows what may be done to that player.
TEST_F(CommandersAndFleets, TooltipOpenOnAFleetOrAFleetGroupOpensItsPlayerTooltip) {
    // Both entities carry no data at all, so the models have an empty player. The tooltip has to
    // open for that one too.
    AddEntity("f-1", "", {});
    AddEntity("group", "", {});
    const auto fleet = m_shared->GetEntityModelProxy<FleetModel>("Fleet", EntityId("f-1"));
    const auto group = m_shared->GetEntityModelProxy<FleetGroupModel>("FleetGroup", EntityId("group"));
    // The two models are of different types and are handled through the base type, which shows
    // that both offer the action and the tooltip under the same names.
    for (const Ref<ModelBase>& model : {fleet->ReferencedModel(), group->ReferencedModel()}) {
        // Looks the value up again at each call, so it can be compared before and after the
        // action.
        const auto visible = [&] {
            return model->TryGetModel<ModelBase>("Tooltip")
                ->TryGetModel<PrimitiveModel>("SendResourcesVisible")
                ->AsBool();
        };
        // Hidden until the tooltip is opened, so the change to visible below comes from the action
        // and not from how the model starts.
        EXPECT_FALSE(visible()) << model->Name();
        EXPECT_TRUE(RaiseAction(model, "TooltipOpen")) << model->Name();
        EXPECT_TRUE(visible()) << model->Name() << ": no requirement keeps the gift from this player";
    }
}

}  // namespace
}  // namespace Brask
