/*
 * Opens the fleet, commander, skill and mod screens' data providers against an entity world built
 * in memory, and checks what they show, ask for and let go of. Most tests put entities and
 * definitions in place, Initialize a provider, fire actions through the registry or
 * HandleDataAction, then read its models, the popups and the navigation requests, and Dispose it.
 * Requests for the server end in test doubles that keep the callbacks, so a test decides when an
 * answer comes and whether it is a yes, a no or a failure. What a screen reads on opening, such as
 * the selected node, the stored commander or SelectedRally, has to be set before Initialize.
 */
#include <gmock/gmock.h>

#include "components/definitions/buildings.h"
#include "components/definitions/constants.h"
#include "components/definitions/items.h"
#include "components/definitions/research.h"
#include "components/definitions/tasks.h"
#include "components/messages/combat.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/inventory.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/rallies.h"
#include "components/messages/stationed_fleets.h"
#include "components/messages/unit_stacks.h"
#include "components/runtime/player_data.h"
#include "definitions/i_faction_config.h"
#include "foundation/time/i_time_provider.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/settings/brask_client_config.h"
#include "processors/player/item_processors.h"
#include "screens/fleet/commander_and_fleets_data_provider.h"
#include "screens/fleet/commander_screen_providers.h"
#include "screens/fleet/create_fleet_units_data_provider.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_hud_providers.h"
#include "screens/shared/fleet/skill_tree_model.h"
#include "screens/shared/fleet/unit_modification_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/tasks/tutorial_action_helpers.h"
#include "screens/world/world_fixture.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "server_api/requests/i_rally_requests_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/player/commander_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/ui/screen_selections.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/send_fleet_information_service.h"
#include "support/game/definition_packages.h"
#include "support/game/player_requests_stand_in.h"
#include "support/game/screen_holdings.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

// Time stands at 100000 ms, so the span from now to an arrival is exact: an arrival at 190000 is
// 90 seconds away. TimeString is inherited from ITimeProvider, and the tests call it to build the
// text they expect.
class StillClock final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return 100000; }
};

/// Keeps every fleet request unanswered.
class HeldFleetRequests final : public IFleetRequestsService {
public:
    // Creating, sending and redirecting share the one list Held, in the order the requests come,
    // so a test that reads Held[0] gets the first request of whichever of the three kinds. The ids
    // and ships asked for are dropped: these tests can tell that a request was made, not what it
    // carried.
    void CreateFleet(IServiceContext&, const EntityId&, const EntityId&, const Map<String, int64_t>&, bool,
                     AnswerCallback<FleetOperationsResultData> callback) override {
        Held.push_back(std::move(callback));
    }
    void SendFleet(IServiceContext&, const EntityId&, const EntityId&,
                   AnswerCallback<FleetOperationsResultData> callback) override {
        Held.push_back(std::move(callback));
    }
    void RedirectFleet(IServiceContext&, const EntityId&, const EntityId&,
                       AnswerCallback<FleetOperationsResultData> callback) override {
        Held.push_back(std::move(callback));
    }
    // Leaves no trace, so a test cannot see this call.
    void AddRedirectFleetActiveRequest(IServiceContext&, const EntityId&) override {}
    // Keeps the first callback alone. The two RequestCallbacks are dropped, so a test can complete
    // a recall but has no way to fail it.
    void RecallFleet(IServiceContext&, const EntityId&, Action callback, RequestCallback, RequestCallback) override {
        Recalls.push_back(std::move(callback));
    }
    // A rush takes no callback, so there is nothing to hold back; the same goes for the
    // developer's rush below.
    void RushFleet(IServiceContext&, const EntityId&) override {}
    void DevRushFleet(IServiceContext&, const EntityId&) override {}
    // Grows until a test clears it. A test that opens several screens in turn must empty it
    // between them, or Held[0] would still be the first screen's request.
    std::vector<AnswerCallback<FleetOperationsResultData>> Held;
    std::vector<Action> Recalls;
};

/// Keeps the rally made or joined with a new fleet, for the test to answer.
class HeldNewFleetRallies final : public IRallyRequestsService {
public:
    void CreateRally(const String&, const String&, RallyType, AnswerCallback<RallyCreateResultData>) override {}
    void JoinRally(const String&, const String&, AnswerCallback<RallyJoinResultData>) override {}
    // Leaves two closures behind: Answer makes a result with the outcome the test picks, Fail
    // takes the failure path. The fleet's parameters are ignored; Asked records the rally alone,
    // as in "join rally-1".
    void JoinRallyWithNewFleet(const String& rallyId, const Ref<FleetCreateParamsData>&,
                               AnswerCallback<RallyJoinResultData> answer, RequestCallback failed) override {
        Asked = "join " + rallyId;
        // The callback is captured by copy because the parameter is gone by the time the test
        // answers, after this method has returned.
        Answer = [answer](RallyOperationOutcome outcome) {
            auto result = Make<RallyJoinResultData>();
            result->Outcome = outcome;
            answer(result);
        };
        // The failure callback is handed null, so the screen has no detail of the error to go by
        // and must choose its text itself.
        Fail = [failed] { failed(nullptr); };
    }
    // Asked holds both the node and the kind of rally, for instance "create node Alliance", so a
    // test can tell an alliance's rally from a faction's. Answer and Fail work as for a join and
    // replace whatever an earlier request left in them.
    void CreateRallyWithNewFleet(const String& node, RallyType type, const Ref<FleetCreateParamsData>&,
                                 AnswerCallback<RallyCreateResultData> answer, RequestCallback failed) override {
        Asked = Format("create {0} {1}", node, type);
        Answer = [answer](RallyOperationOutcome outcome) {
            auto result = Make<RallyCreateResultData>();
            result->Outcome = outcome;
            // The id is filled in whatever the outcome, so a refusal carries "rally-new" as well.
            // A screen that opened the rally's details by the id alone, without looking at the
            // outcome, would fail the refusal cases.
            result->RallyId = RuntimeEntityRef(EntityId("rally-new"));
            answer(result);
        };
        Fail = [failed] { failed(nullptr); };
    }
    void CancelRally(const String&) override {}
    void LaunchRally(const String&) override {}
    // The one question about a rally's arrival that is recorded; the plain create and join above
    // leave no trace. The answer can be given in two ways: AnswerEta takes an arrival time in
    // milliseconds and builds the result, while Estimate is the screen's own callback and takes a
    // result the test has built.
    void GetETAToPoi(const String&, const String& destination, int64_t,
                     AnswerCallback<ETAToRallyResultData> answer) override {
        EtaAskedFor = destination;
        Asked = "eta " + destination;
        AnswerEta = [answer](int64_t arrival) {
            auto result = Make<ETAToRallyResultData>();
            result->ArrivalTime = arrival;
            answer(result);
        };
        // Must come after the closure above, which copies the callback; moved first, the closure
        // would capture an emptied one.
        Estimate = std::move(answer);
    }
    void GetRallyFleetDetails(const Ref<GetFleetUnitStacksParamData>&, AnswerCallback<UnitStackListData>,
                              RequestCallback) override {}

    // The latest request in words. Each recorded request overwrites it and nothing here clears it,
    // so it has to be read before the next request is made.
    String Asked;
    String EtaAskedFor;
    // Empty until an arrival has been asked for. Calling an empty std::function throws, so a test
    // should first assert that it is set.
    std::function<void(int64_t)> AnswerEta;
    // Set by the two requests made with a new fleet; a plain create or join leaves it and Fail
    // untouched.
    std::function<void(RallyOperationOutcome)> Answer;
    AnswerCallback<ETAToRallyResultData> Estimate;
    std::function<void()> Fail;
};

// Adds to the world fixture the services the fleet screens look up. Selection, capacity, entity
// storage and the local player run on their real services, while popups, navigation and fleet
// requests go to recorders. Services that a few tests need, such as views, rallies and the
// commander chosen for a new fleet, are registered by those tests themselves before they open a
// screen.
class FleetScreensLifecycle : public WorldModels {
protected:
    FleetScreensLifecycle() {
        m_services->Register<ITimeProvider>(Make<StillClock>());
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<IFleetRequestsService>(m_fleets);
        m_services->Register<IPlayerRequestService>(Make<PlayerRequestsStandIn>());
        m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
        m_services->Register<IActiveSectorService>(Make<ActiveSectorService>(*m_services));
        m_services->Register<ICapacityService>(Make<CapacityService>());
        m_services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*m_services));
        m_services->Register<IEntityStoreService>(Make<EntityStoreService>());
        m_services->Register<ICommanderService>(Make<CommanderService>());
        // Register hands back the service it was given, so the local player's id is set in the
        // same statement.
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
        // The local player's own entity, under the id set just above; the two must agree. Its
        // summary is blank, so it has no alliance and no faction until a test sends a fuller one.
        AddEntity("me", "", {Make<PlayerSummaryData>()});
    }

    // These members are built before the constructor's body runs, so they are ready when it
    // registers them. The tests keep using the same objects the screens find through the services.
    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    // Its property block carries values from one screen to the next. The tests read "StoreData"
    // and "SelectedRally" from it and also plant old values there to see them cleared.
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>(Make<PropertyBlock>());
    // Held by its concrete type, since the tests need Held and Recalls, which the interface lacks.
    Ref<HeldFleetRequests> m_fleets = Make<HeldFleetRequests>();
};

// Opens nine screens together, closes them, and then delivers what they might still be waiting
// for. A callback or action that outlived its screen would show as a navigation request or a
// popup.
TEST_F(FleetScreensLifecycle, EveryScreenLetsGoOfWhatItHeldAndLateAnswersFindItClosed) {
    // Taken before the first screen exists, so that whatever the screens add and leave behind
    // stands out in the comparison after they close.
    const auto holdings = ScreenHoldings::Take(*Entities(), *m_shared);

    // The providers are only built here. Nothing is looked up or subscribed through the services
    // before Initialize hands them over in the loop below.
    const std::vector<Ref<BraskUIDataProviderBase>> screens{
        Make<CommanderAndFleetsDataProvider>(), Make<SelectedFleetDataProvider>(),
        Make<SelectedOtherFleetDataProvider>(), Make<SelectedOtherFleetGroupDataProvider>(),
        Make<CommanderEntityStoreProvider>(),   Make<CommanderListDataProvider>(),
        Make<UnitModListDataProvider>(),        Make<PVEInspectionDataProvider>(),
        Make<PvESendFleetDataProvider>()};
    // A base whose cantina has not arrived yet: the commanders' screen still opens.
    for (const auto& screen : screens) screen->Initialize(*m_services);
    // Closing starts once the last screen has opened, so screens that watch the same entities and
    // actions overlap and are closed one after another while others are still open.
    for (const auto& screen : screens) screen->Dispose();

    holdings.ExpectLetGo(*Entities(), *m_shared);
    // Answers that arrive after closing. Either list may be empty, as the test does not require
    // that a screen asked for something; what counts is that running the kept callbacks changes
    // nothing.
    for (const auto& answer : m_fleets->Held) answer(Make<FleetOperationsResultData>());
    for (const auto& answer : m_fleets->Recalls) answer();
    // The registry outlives the screens, so these names can still be fired. A handler left
    // registered would run on a closed screen.
    for (const char* action : {"SendFleet", "Recruit", "Upgrade", "Reset", "SelectCommander", "Retreat", "Rush"}) {
        m_registry->TriggerAction(action);
    }
    // Covers the whole test: opening, closing, the late answers and the late actions together must
    // have moved nowhere and shown no popup.
    EXPECT_TRUE(m_navigation->Requests.empty());
    EXPECT_EQ(m_popups->Open.Count(), 0);
}

// Runs one screen for a player without an alliance and one for a member. Both must clear the rally
// chosen earlier on opening; the member's then goes on to CreateRally.
TEST_F(FleetScreensLifecycle, ATargetsInspectionOffersARallyOnlyToAPlayerInAnAllianceAndStartsANewOne) {
    for (const bool inAlliance : {false, true}) {
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        if (inAlliance) summary->Contents->AllianceId = "alliance";
        // The new summary has to be in place before the screen opens, since the offer is checked
        // right after Initialize with no further update.
        Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {summary});
        Entities()->Update();
        // An old choice planted on purpose: without it the check for an empty value below would
        // pass even if the screen cleared nothing.
        m_navigation->PropertyBlock()->SetProperty("SelectedRally", String("rally-old"));
        const auto inspection = Make<PVEInspectionDataProvider>();
        inspection->Initialize(*m_services);
        // CreateRally is registered in both passes, and it is the context's value that tells them
        // apart.
        EXPECT_EQ(m_registry->GetActionContext("CreateRally")->Context(),
                  inAlliance ? ActionContextValue::Valid : ActionContextValue::Invalid);
        EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("SelectedRally")->AsString(), String(""));
        if (inAlliance) {
            // Planted a second time because opening has just cleared it. This makes the last check
            // of the pass prove that CreateRally clears the choice too.
            m_navigation->PropertyBlock()->SetProperty("SelectedRally", String("rally-old"));
            const auto flag = [&](const char* name) { return inspection->TryGetNamedModel(name).As<BoolModel>(); };
            // Starts from the opposite of what is wanted, so that the action has to turn the
            // faction's flag off rather than merely leave it alone.
            flag("IsFactionRally")->SetValue(true);
            m_registry->TriggerAction("CreateRally");
            // The fleet screens that follow make up an alliance's rally, not a fleet that sets out alone.
            EXPECT_TRUE(flag("IsRally")->AsBool());
            EXPECT_FALSE(flag("IsFactionRally")->AsBool());
            // The pass without an alliance fires no action, so this single request comes from the
            // member's CreateRally.
            EXPECT_EQ(m_navigation->Requests, (std::vector<String>{"send_rally"}));
            EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("SelectedRally")->AsString(), String(""))
                << "a new rally, not the one chosen before";
        }
        // Closed within the pass, so that the next pass's screen is the only one answering to
        // CreateRally.
        inspection->Dispose();
    }
}

// One model is fed five updates in turn. The level follows every update that carries data, while
// the name changes only when the faction is found among the definitions.
TEST_F(FleetScreensLifecycle, APveFleetShowsItsFactionWhereTheDefinitionsHoldItAndItsLevelEither) {
    auto faction = Make<EntityTemplate>("npc_raiders");
    auto display = faction->AddData<UIDisplayData>();
    display->UIDisplayFields = Make<UIDisplayFieldsData>();
    // A text key, not the text itself; the model is expected to show its translation, which is why
    // the test translates the same key below.
    display->UIDisplayFields->DisplayName = "txt_raiders";
    m_database->AddDefinition("npc_raiders", faction);
    PVEFleetModel fleet(*m_services, "PVEFleet");
    // Lives on the stack and is changed between updates, so the model sees a change only when
    // UpdateData is called with it again.
    PVEFleetSpawnDetailsData spawn;
    spawn.NpcFactionTemplate = "npc_raiders";
    spawn.Level = 3;
    fleet.UpdateData(&spawn);
    // Fetched once and read after each update, so the test also requires that the model fills the
    // same display model in place instead of replacing it.
    const auto shown = fleet.TryGetNamedModel("DisplayData").As<UIDisplayDataModel>();
    const String raiders = m_services->GetProvider<ILocalizationService>()->Translate("txt_raiders");
    EXPECT_EQ(shown->DisplayName(), raiders);
    EXPECT_EQ(fleet.Level(), 3);
    // A name is given but no definition answers to it. The level goes from 3 to 7 while the
    // raiders' name stays.
    spawn.NpcFactionTemplate = "npc_unknown";
    spawn.Level = 7;
    fleet.UpdateData(&spawn);
    EXPECT_EQ(shown->DisplayName(), raiders) << "a faction the definitions lack changes nothing";
    EXPECT_EQ(fleet.Level(), 7);
    // An update without data leaves the model as it was: the level stays 7 rather than falling
    // back to 0.
    fleet.UpdateData(nullptr);
    EXPECT_EQ(fleet.Level(), 7);
    // No faction at all, unlike the unknown name above. It must not be looked up as if it were a
    // name, and the level still moves on to 8.
    spawn.NpcFactionTemplate = nullptr;
    spawn.Level = 8;
    fleet.UpdateData(&spawn);
    EXPECT_EQ(shown->DisplayName(), raiders) << "nor does a fleet without a faction";
    EXPECT_EQ(fleet.Level(), 8);
}

// No inventory is set up, so the player cannot hold the reset item and Reset takes the store's
// path. The test then looks at what the screen handed the store and at what it left behind on
// closing.
TEST_F(FleetScreensLifecycle, AResetWithoutTheResetItemOpensTheStoreOnItForTheCommanderAndLeavesTheScreen) {
    auto summary = Make<CommanderSummaryData>();
    summary->CommanderProperties = Make<CommanderPropertiesData>();
    const auto commander = AddEntity("commander", "", {summary});
    // The store service is how one screen hands a commander to the next. The id must be there
    // before Initialize, which is when the skills screen picks it up.
    m_services->GetProvider<IEntityStoreService>()->StoreEntity("Commander", EntityId("commander"));
    const auto skills = Make<CommanderEntityStoreProvider>();
    skills->Initialize(*m_services);
    m_registry->TriggerAction("Reset");
    EXPECT_EQ(m_popups->Open.Count(), 0) << "nothing to confirm";
    EXPECT_EQ(m_navigation->Requests, (std::vector<String>{"open_inventory"}));
    // The request "open_inventory" says only where to go; what the store should show travels
    // beside it as an object in the property block.
    const auto store =
        m_navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    // Stops here if the property held another type, since the checks below read through the
    // pointer.
    ASSERT_TRUE(store);
    EXPECT_EQ(store->ItemName, "con_commander_reset_skills");
    EXPECT_EQ(store->Category, "category_commander");
    // The commander's entity itself, so the item bought in the store can be spent on the commander
    // whose skills were being looked at.
    EXPECT_EQ(store->SelectedEntity, commander);
    EXPECT_EQ(store->SelectedEntityType, ConsumableTargetEntityType::Commander);
    skills->Dispose();
    // An id left under "Commander" would be picked up by the next screen that asks for one, so the
    // slot has to be empty once this screen is done.
    EXPECT_TRUE(m_services->GetProvider<IEntityStoreService>()->RetrieveEntity("Commander").IsEmpty())
        << "the screen takes the commander it was handed";
}

// A skill node's details open for a commander at the base, and Upgrade is offered below the node's top level only;
// while the switch says so, a deployed commander's skills do not open and the node shown stays as it was.
TEST_F(FleetScreensLifecycle, ASkillNodeOpensUnlessItsCommanderIsDeployedAndUpgradesOnlyBelowItsTop) {
    // The tree is made by hand and given to the node models directly, so the levels and
    // requirements are exactly those set here.
    auto tree = Make<SkillTreeDefinitionData>();
    auto node = Make<SkillNodeData>();
    // Two levels, so the node can stand at 0, 1 or 2, and 2 is its top. The entry at index 0 is
    // what level 1 grants.
    node->Levels = {Make<SkillNodeLevelData>(), Make<SkillNodeLevelData>()};
    node->Levels[0]->Buff = "buff_first";
    node->Levels[1]->Buff = "buff_second";
    tree->Nodes.Set("n1", node);
    auto summary = Make<CommanderSummaryData>();
    summary->CommanderProperties = Make<CommanderPropertiesData>();
    auto expertise = Make<CommanderExpertiseData>();
    // Enough points that cost is no obstacle in the first cases; a refusal there comes from the
    // node's level or its requirement.
    expertise->AvailableSkillPoints = 3;
    const auto commander = AddEntity("commander", "", {summary, expertise});
    m_services->GetProvider<IEntityStoreService>()->StoreEntity("Commander", EntityId("commander"));
    const auto skills = Make<CommanderEntityStoreProvider>();
    skills->Initialize(*m_services);
    skills->TryGetModel<TabGroupModel>("SelectedTab")->SetValue("tree_a");
    const auto shown = Make<SkillNodeModel>(*m_services, "Node", "n1", *tree);
    // Without instance data the node stands at level 0: learned nothing yet, with its first level
    // still to come.
    shown->UpdateFromInstanceData(nullptr);
    // The node shows the buff of its level and, beside it, the one that the next level brings.
    const auto buffs = [&] {
        std::vector<String> names;
        for (const char* key : {"Buff", "BuffUpgrade"}) {
            const auto& list = shown->TryGetModel<BuffSetModel>(key)->Buffs();
            // A dash stands for an empty set, so the two names can be compared as a pair even
            // where one side has no buff.
            names.push_back(list.empty() ? String("-") : list.front()->Buff);
        }
        return names;
    };
    // At level L the buff comes from Levels[L-1] and the upgrade from Levels[L]. Level 0 thus has
    // no buff and offers "buff_first"; level 1 has "buff_first" and offers "buff_second".
    EXPECT_THAT(buffs(), testing::ElementsAre("-", "buff_first"));
    shown->SetLevel(1);
    EXPECT_THAT(buffs(), testing::ElementsAre("buff_first", "buff_second"));
    // Fires the action as a tap on a node would, with a name and the model itself. The screen
    // shows the very model it receives, which is what the comparisons of references below rely on.
    const auto view = [&](const Ref<SkillNodeModel>& model) {
        m_registry->TriggerAction("ViewDetails", {Value(String("Tree")), Value::From(Ref<ModelBase>(model))});
    };
    // Looked up anew at each call, because the proxy points to another model once a different node
    // is viewed.
    const auto selected = [&] { return skills->TryGetModel<ProxyModel>("SelectedItem")->ReferencedModel(); };
    const auto upgrade = [&] { return m_registry->GetActionContext("Upgrade")->Context(); };
    view(shown);
    EXPECT_EQ(selected(), Ref<ModelBase>(shown));
    // Level 1 of 2, no requirement, and 3 points to spend: nothing stands in the way.
    EXPECT_EQ(upgrade(), ActionContextValue::Valid);
    // Now the level equals the number of levels. The node is viewed again afterwards so that the
    // screen judges it at its new level.
    shown->SetLevel(2);
    view(shown);
    EXPECT_EQ(upgrade(), ActionContextValue::Invalid) << "at its top level";
    // A node whose requirement is unmet is blocked, even with points to spend.
    auto required = Make<SkillNodeLevelKeyData>();
    required->NodeName = "n1";
    // Level 1 of the first node is required. That node's level was set on its model alone, and the
    // commander's data records no skill, so the requirement counts as unmet.
    required->Level = 1;
    auto locked = Make<SkillNodeData>();
    // One level to learn and none learned, so the node is below its top. With points at hand as
    // well, the requirement is the one reason left for refusing.
    locked->Levels = {Make<SkillNodeLevelData>()};
    locked->Requirements = {required};
    tree->Nodes.Set("n2", locked);
    const auto blocked = Make<SkillNodeModel>(*m_services, "Blocked", "n2", *tree);
    blocked->UpdateFromInstanceData(nullptr);
    view(blocked);
    // A blocked node's details still open; it is only the upgrade that is withheld.
    EXPECT_EQ(selected(), Ref<ModelBase>(blocked));
    EXPECT_EQ(upgrade(), ActionContextValue::Invalid) << "blocked, with 3 points to spend";
    // The commander's points, spent elsewhere, arrive: the node below its top can no longer be upgraded.
    shown->SetLevel(0);
    view(shown);
    // Must hold before the points are taken away, or the refusal after the update could have had
    // another cause.
    ASSERT_EQ(upgrade(), ActionContextValue::Valid);
    auto spent = Make<CommanderExpertiseData>();
    spent->AvailableSkillPoints = 0;
    // The update arrives while the node is on show and the test does not view it again, so the
    // screen has to react to the commander's data by itself.
    Entities()->UpdateEntityData(*commander, {spent});
    Entities()->Update();
    EXPECT_EQ(upgrade(), ActionContextValue::Invalid) << "no point to spend";

    auto config = Make<ClientConfigData>();
    config->FeatureSwitches.Set("BlockDeployedCommanderSkillUpgrades", true);
    // The configuration is one instance for the whole process, so the switch stays on for later
    // tests until it is set back at the end of this one.
    BraskClientConfig::Instance().SetConfigFromServer(config);
    auto deployed = Make<CommanderSummaryData>();
    deployed->CommanderProperties = Make<CommanderPropertiesData>();
    // Having a fleet is what makes the commander deployed; the fleet's entity is not needed, and
    // "f-1" is not added.
    deployed->CommanderProperties->FleetId = RuntimeEntityRef(EntityId("f-1"));
    Entities()->UpdateEntityData(*commander, {deployed});
    Entities()->Update();
    // Emptied so that the one popup counted below must come from the attempt to view a node.
    m_popups->Reset();
    // A second model of the same node "n1". Since it is another object, the comparison below shows
    // whether the screen kept the old model or took the new one, which the node's name could not
    // tell.
    const auto other = Make<SkillNodeModel>(*m_services, "Other", "n1", *tree);
    view(other);
    EXPECT_EQ(selected(), Ref<ModelBase>(shown)) << "the node shown stays";
    EXPECT_EQ(m_popups->Open.Count(), 1);
    // Puts a blank configuration back, which turns the switch off for whatever runs next in this
    // process.
    BraskClientConfig::Instance().SetConfigFromServer(Make<ClientConfigData>());
    skills->Dispose();
}

// With the reset item at hand, "Reset" asks first, naming the item; only the reset button spends it on the commander,
// and a use that the server refuses says why.
TEST_F(FleetScreensLifecycle, AResetWithTheItemAsksFirstAndARefusedUseSaysWhy) {
    // The body takes the amount as {0} and the item's name as {1}. The name is a text of its own,
    // found under a key formed from the item's name.
    AddTexts(*m_services,
             {{"txt_resetskills_body", "Use {0} x {1}?"}, {"txt_con_commander_reset_skills_name", "Retraining Order"}});
    const auto consumables = Make<HeldConsumables>();
    m_services->Register<IConsumableRequestsService>(consumables);
    // Fills the player's inventory from the item stacks among the entities. It is added before the
    // stack below comes in, so that it is there to see the stack arrive.
    const auto inventory = Make<ItemInventoryProcessor>(*m_services);
    inventory->Initialize();
    Entities()->AddProcessor(inventory);
    auto internal = Make<PlayerInternalUpdateData>();
    // Ties the player to the inventory "inv". A stack belongs to the player by naming that same
    // id, so the two ids must match.
    internal->Inventory = RuntimeEntityRef(EntityId("inv"));
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {internal});
    auto stack = Make<ItemStackData>();
    stack->InventoryId = RuntimeEntityRef(EntityId("inv"));
    stack->Count = 1;
    // The template's name is what makes this stack the reset item; the entity's own id, "stack",
    // plays no part in it.
    AddEntity("stack", "con_commander_reset_skills", {stack});
    auto summary = Make<CommanderSummaryData>();
    summary->CommanderProperties = Make<CommanderPropertiesData>();
    AddEntity("commander", "", {summary});
    m_services->GetProvider<IEntityStoreService>()->StoreEntity("Commander", EntityId("commander"));
    const auto skills = Make<CommanderEntityStoreProvider>();
    skills->Initialize(*m_services);

    // The same action as in the test without the item, now with one at hand: a question takes the
    // place of the trip to the store.
    m_registry->TriggerAction("Reset");
    EXPECT_TRUE(m_navigation->Requests.empty()) << "no store while the item is at hand";
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_resetskills_title");
    // The finished sentence, with 1 in place of {0} and the translated name in place of {1}; the
    // title beside it is still a key.
    EXPECT_EQ(m_popups->Front().Message.Text, "Use 1 x Retraining Order?");
    // Button 0 backs out. Nothing may have been sent to the server by then, so the list of uses is
    // still empty.
    m_popups->Press(0);
    EXPECT_TRUE(consumables->Uses.empty()) << "cancelled";

    // Asks afresh after the cancel, which shows that backing out does not use up the action.
    m_registry->TriggerAction("Reset");
    m_popups->Press(1);
    ASSERT_EQ(consumables->Uses.size(), 1u);
    EXPECT_EQ(consumables->Uses[0].Item, "con_commander_reset_skills");
    EXPECT_EQ(consumables->Uses[0].Target, "commander");
    // Plays the server's refusal, with the text key of the reason. The screen must pass this key
    // on to the player.
    consumables->Uses[0].Fail("txt_consumable_unknown_error_body");
    // One popup, not two: the question closed when its button was pressed, and what is open now is
    // the refusal.
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Layer, UILayerId::GlobalPopupLayer);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_consumable_cant_use_title");
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_consumable_unknown_error_body");
    // Title and message are both keys here, so both must be marked for translation, or the player
    // would read the raw keys.
    EXPECT_TRUE(m_popups->Front().Title.Localize && m_popups->Front().Message.Localize);

    // The experience boost opens the store on the commander's experience and buff items.
    m_registry->TriggerAction("BoostCommanderXP");
    // The list holds this single entry although Reset ran twice before, so neither the question,
    // the use nor the refusal moved to another screen.
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_inventory"));
    const auto store =
        m_navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Category, "category_commander");
    // No single item is picked for a boost; these names settle which groups of items the store
    // lists.
    EXPECT_EQ(store->Providers, (std::vector<String>{"commander_xp", "commander_buff"}));
    EXPECT_EQ(store->SelectedEntityType, ConsumableTargetEntityType::Commander);
    EXPECT_EQ(store->SelectedEntity, Entities()->GetEntity(EntityId("commander")));
    skills->Dispose();
}

// Where the new fleet goes settles which units its creation screen lists first.
TEST_F(FleetScreensLifecycle, TheFleetCreationScreenListsFirstTheUnitsThatSuitWhereTheFleetGoes) {
    // The shared constants are changed in place. SortForPoi gets the services and finds the same
    // constants there, so the rules set below are the ones it sorts by.
    const auto sorting = m_services->GetProvider<ISharedConstantsService>()->GetCreateFleetSorting();
    ASSERT_TRUE(sorting);
    // Each place puts another class first and the rest in one order.
    const auto leading = [](ShipClass lead) {
        Map<ShipClass, int32_t> order;
        // Counts the classes other than the leading one. With Miner leading, Miner gets 0,
        // Starfighter 1, Bomber 2, CapitalShip 3 and Cargo 4.
        int32_t value = 1;
        for (const auto shipClass :
             {ShipClass::Starfighter, ShipClass::Bomber, ShipClass::CapitalShip, ShipClass::Miner, ShipClass::Cargo})
            order.Set(shipClass, shipClass == lead ? 0 : value++);
        return order;
    };
    // Four rules with four different leading classes, so the first ship in a sorted list tells
    // which rule was used.
    sorting->SortingWhenNodeInCombat = Make<SortingNodeInCombatData>();
    sorting->SortingWhenNodeInCombat->Order = leading(ShipClass::Bomber);
    sorting->SortingWhenNodeIsAsteroid = Make<SortingNodeIsAsteroidData>();
    sorting->SortingWhenNodeIsAsteroid->Order = leading(ShipClass::Miner);
    sorting->SortingWhenNodeIsNonAsteroid = Make<SortingNodeIsNonAsteroidData>();
    sorting->SortingWhenNodeIsNonAsteroid->Order = leading(ShipClass::CapitalShip);
    sorting->SortingWhenRallyDetails = Make<SortingWhenRallyDetailsData>();
    sorting->SortingWhenRallyDetails->Order = leading(ShipClass::Cargo);
    const auto listed = [](std::vector<const char*> names) {
        // The sorting takes the screen's own list type, so plain names are wrapped into item
        // entries; their amounts are left unset, as they have no part in the order.
        CreateFleetUnitsDataProvider::Units list;
        for (const char* name : names) {
            auto entry = Make<ItemWithAmountData>();
            entry->Item = name;
            list.push_back(entry);
        }
        return list;
    };
    const auto sorted = [&](std::vector<const char*> names, const Ref<RuntimeEntity>& poi) {
        // A fresh list for each call, because SortForPoi rearranges the list it is given. The
        // shared inventory therefore starts every case in the same mixed order.
        auto list = listed(std::move(names));
        CreateFleetUnitsDataProvider::SortForPoi(list, poi, *m_services);
        std::vector<std::string> order;
        for (const auto& entry : list) order.push_back(entry->Item.Str());
        return order;
    };
    // Two fighters of one class keep the places they had, so the screen's two lists stay aligned.
    const std::vector<const char*> inventory{"ship_dominion_cargo",       "ship_insurgent_starfighter",
                                             "ship_dominion_miner",       "ship_dominion_bomber",
                                             "ship_dominion_starfighter", "ship_dominion_capitalship"};
    // The same template as the plain planet below, with a combat round added, so it can only be
    // the data that marks a node as in combat.
    const auto battle = AddEntity("battle", "pln_vesk", {Make<CombatRoundSummaryData>()});
    // Here it is the template that counts: the entity has no data at all and is still taken for an
    // asteroid.
    const auto rock = AddEntity("rock", "poi_asteroid_ferralloy", {});
    const auto planet = AddEntity("planet", "pln_vesk", {});
    struct Case {
        Ref<RuntimeEntity> Poi;
        std::vector<std::string> Order;
        const char* Where;
    };
    // In the battle the ranks are Bomber 0, Starfighter 1, CapitalShip 2, Miner 3, Cargo 4. Both
    // starfighters have rank 1, and the insurgent one comes first because it stood earlier in the
    // inventory. Without a node the rule for rally details applies, so Cargo leads.
    for (const auto& [poi, order, where] :
         std::vector<Case>{{battle,
                            {"ship_dominion_bomber", "ship_insurgent_starfighter", "ship_dominion_starfighter",
                             "ship_dominion_capitalship", "ship_dominion_miner", "ship_dominion_cargo"},
                            "a node in combat"},
                           {rock,
                            {"ship_dominion_miner", "ship_insurgent_starfighter", "ship_dominion_starfighter",
                             "ship_dominion_bomber", "ship_dominion_capitalship", "ship_dominion_cargo"},
                            "an asteroid"},
                           {planet,
                            {"ship_dominion_capitalship", "ship_insurgent_starfighter", "ship_dominion_starfighter",
                             "ship_dominion_bomber", "ship_dominion_miner", "ship_dominion_cargo"},
                            "any other node"},
                           {nullptr,
                            {"ship_dominion_cargo", "ship_insurgent_starfighter", "ship_dominion_starfighter",
                             "ship_dominion_bomber", "ship_dominion_capitalship", "ship_dominion_miner"},
                            "no node"}}) {
        EXPECT_EQ(sorted(inventory, poi), order) << where;
    }

    // What cannot be sorted names the item.
    auto classless = Make<EntityTemplate>("ship_classless");
    // A unit that exists but lists no class, so there is nothing to look up in the order.
    classless->AddData<UnitDefinitionData>()->Unit = Make<UnitData>();
    m_database->AddDefinition("ship_classless", classless);
    // Takes Cargo out of the rule that a plain planet uses. The cargo ship still has a class, but
    // that class no longer has a rank.
    sorting->SortingWhenNodeIsNonAsteroid->Order.Remove(ShipClass::Cargo);
    // The four ways a lookup can break off, in the order of its steps: no template for the item, a
    // template that is no unit, a unit without a class, and a class without a rank.
    for (const auto& [item, message] : std::vector<std::pair<const char*, std::string>>{
             {"ship_unknown", "Failed to find ship template for item ship_unknown"},
             {"pln_vesk", "Ship Item pln_vesk does not have UnitDefinitionData (not actually a unit?)"},
             {"ship_classless", "Ship item ship_classless has no classes in unit"},
             {"ship_dominion_cargo",
              "Could not find ShipClass with the name ship_dominion_cargo in the sorting method"}}) {
        try {
            // Each item is paired with a miner, which does have a rank here, so the error has to
            // come from the item under test. The planet is the node because its rule is the one
            // that lost Cargo.
            sorted({"ship_dominion_miner", item}, planet);
            ADD_FAILURE() << item << " was sorted";
        } catch (const KeyNotFoundError& error) {
            // The whole message is compared, as it has to name the item that broke the sorting.
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

// The calculation is a static function on a capacity table, so this test needs neither services
// nor entities.
TEST(CommanderPlaces, EachPlaceUnlocksAtTheFirstLevelThatGrantsItAndALowerLevelTakesNoneAway) {
    // Builds one building level per entry. A number is the places for commanders at that level;
    // nullopt makes a level whose capacities do not mention commanders.
    const auto table = [](std::vector<std::optional<int64_t>> places) {
        BuildingItemCapacityTableData capacities;
        for (const auto& amount : places) {
            auto level = Make<BuildingItemCapacityEntryData>();
            auto other = Make<CapacityData>();
            // A capacity of another category in every level, larger than the commanders' numbers.
            // If it were counted, nine places would open at the first level.
            other->ItemCategory = "units";
            other->Amount = 9;
            level->Capacities.push_back(other);
            if (amount) {
                auto commanders = Make<CapacityData>();
                commanders->ItemCategory = "commanders";
                commanders->Amount = *amount;
                level->Capacities.push_back(commanders);
            }
            capacities.Levels.push_back(level);
        }
        // The result has one entry per place, holding the index of the level that opens it,
        // counted from 0.
        return CommanderListDataProvider::CommanderUnlockLevels(capacities);
    };
    // Level 0 grants 1 place, level 2 raises it to 2 and level 4 to 4, which opens two places at
    // once. Levels 1 and 3 bring nothing new, hence 0, 2, 4, 4.
    EXPECT_EQ(table({1, 1, 2, 2, 4}), (std::vector<int>{0, 2, 4, 4}));
    // Two places open at level 0. Level 1 grants just 1, which changes nothing, and level 2 raises
    // the highest number so far from 2 to 3.
    EXPECT_EQ(table({2, 1, 3}), (std::vector<int>{0, 0, 2})) << "a level of fewer places takes none away";
    // Level 0 has no entry for commanders, so the first place opens at level 1. Level 2 has none
    // either, and the second place opens at level 3.
    EXPECT_EQ(table({std::nullopt, 1, std::nullopt, 2}), (std::vector<int>{1, 3})) << "a level without places";
    EXPECT_TRUE(table({}).empty());
}

// Follows a free place from the capacity table to the recruit it offers, then through picking an
// avatar, and finally reaches the same recruit by way of a tutorial step.
TEST_F(FleetScreensLifecycle, AFreePlaceOffersTheLastCommanderSelectionThatItsAcademyLevelReaches) {
    // The academy gains one place per level, so places 0 to 3 open at levels 0 to 3. The
    // selections ask for levels 1, 2, 2 and 5, which gives a place below the first, an exact
    // match, a tie, and one between two selections.
    LoadPackage(*m_database, PackDefinitions(R"(
CommanderDefinition: {offered: {}}
BuildingItemCapacityTable:
  academy_places:
    levels:
      - capacities: [{item_category: commanders, amount: 1}]
      - capacities: [{item_category: commanders, amount: 2}]
      - capacities: [{item_category: commanders, amount: 3}]
      - capacities: [{item_category: commanders, amount: 4}]
BuildingDefinition: {academy: {item_capacity: academy_places}}
FactionConfiguration:
  factionconfig_Insurgency:
    commander_selection:
      - {required_academy_level: 1, templates: [offered], names: [Early]}
      - {required_academy_level: 2, templates: [offered], names: [Middle]}
      - {required_academy_level: 2, templates: [offered], names: [Late]}
      - {required_academy_level: 5, templates: [offered], names: [Never]}
)"));
    const auto factions = m_services->GetProvider<IFactionConfigProviderService>();
    // The faction service is started over so that it reads the selections from the definitions
    // just loaded.
    factions->CleanUp();
    factions->Initialize();
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    // The player's faction leads to the configuration "factionconfig_Insurgency" above; with
    // another faction these selections would not be used.
    summary->Contents->Faction = "Insurgency";
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {summary});
    // The list belongs to the building selected when the screen opens, so the academy is selected
    // before Initialize.
    m_services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(AddEntity("academy", "academy", {}));

    const auto list = Make<CommanderListDataProvider>();
    list->Initialize(*m_services);
    const auto places = list->TryGetModel<ListModelCollection>("CommanderList");
    // As many places as the top level grants, 4, including those the academy has yet to open. The
    // test stops here otherwise, as it picks places by index.
    ASSERT_EQ(places->Count(), 4);
    // Selects a place and reports the name it put on the recruit. The name is blanked first, so a
    // place that offers nobody gives an empty name and not the one from the call before.
    const auto offered = [&](int place) {
        const auto prospect = list->TryGetModel<RecruitableCommanderModel>("Commander");
        prospect->SetCommanderName("");
        m_registry->TriggerAction("SelectCommander", {Value("Slot"), Value::From(places->Item(place))});
        return prospect->CommanderName();
    };
    // The level that opens a place is compared with the level each selection asks for. Place 0
    // opens at level 0 and the lowest selection asks for 1, so nobody is offered.
    EXPECT_EQ(offered(0), "") << "level 0 lies below the first selection";
    EXPECT_EQ(offered(1), "Early");
    EXPECT_EQ(offered(2), "Late") << "of two selections for one level, the later";
    // Of the selections for levels 1, 2, 2 and 5, the last that level 3 reaches is the second for
    // level 2; the one for 5 is still out of reach.
    EXPECT_EQ(offered(3), "Late") << "level 3 has not reached the next";

    // The avatar picker opens on its button and closes on the avatar picked, which the commander takes: with a name
    // and an avatar, it may be recruited.
    const auto picking = list->TryGetModel<BoolModel>("EditAvatar");
    const auto prospect = list->TryGetModel<RecruitableCommanderModel>("Commander");
    // The name is given up front, so the avatar is the one thing missing when Recruit is checked.
    prospect->SetCommanderName("Late");
    m_registry->TriggerAction("SelectAvatar", {});
    EXPECT_TRUE(picking->AsBool());
    EXPECT_EQ(m_registry->GetActionContext("Recruit")->Context(), ActionContextValue::Invalid) << "no avatar yet";
    // An avatar made by the test under the name of a list entry; the screen takes the avatar from
    // the model passed with the action.
    const auto avatar = Make<AvatarModel>(*m_services, "AvatarList[1]", "avatar_2");
    m_registry->TriggerAction("PickAvatar", {Value("AvatarList[1]"), Value::From(avatar)});
    EXPECT_FALSE(picking->AsBool());
    EXPECT_EQ(prospect->Avatar(), "avatar_2");
    EXPECT_EQ(m_registry->GetActionContext("Recruit")->Context(), ActionContextValue::Valid);
    avatar->Dispose();

    // A tutorial's "recruitCommander" goes to the recruit offered at the level it names, through the open list; with
    // no list open it does nothing, and a level that is no number is an error.
    const auto providers = m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    // Forgets earlier requests so that the tutorial's own are the ones checked from here on.
    m_navigation->Requests.clear();
    // The list is open, but has not yet been added to the data service, which is where the
    // tutorial looks for it. So nothing is found and nothing happens.
    TutorialActionHelpers::ResolveRecruitCommander(*m_services, {{"unlockLevel", "1"}});
    EXPECT_TRUE(m_navigation->Requests.empty());
    providers->AddDataProvider(list);
    auto trigger = Make<TaskFtueTriggerData>();
    trigger->Type = "recruitCommander";
    trigger->Parameters = {{"unlockLevel", "1"}};
    // Goes in by the trigger's type this time, which also checks that "recruitCommander" is led to
    // the right helper.
    TutorialActionHelpers::ResolveTrigger(*m_services, trigger);
    // The recruit was called "Late" until now. Level 1 leads to the place that opens there, and
    // that place offers "Early".
    EXPECT_EQ(prospect->CommanderName(), "Early");
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("advance"));
    // The list is still published, so the call gets as far as the level, and "one" cannot be read
    // as a number.
    EXPECT_THROW(TutorialActionHelpers::ResolveRecruitCommander(*m_services, {{"unlockLevel", "one"}}), ArgumentError);
    // Withdrawn before it is disposed, so that the data service does not go on offering a closed
    // list.
    providers->RemoveDataProvider(list);
    list->Dispose();
}

// Checks the comparison on its own, with no screen or commander: the rows are told directly
// whether they fit.
TEST_F(FleetScreensLifecycle, TheModPickerListsWhatMayBeFittedFirstThenByLevelHighestFirstThenByName) {
    // Two cannons share level 0 so that the name has to decide between them, and the one that
    // should come second is listed first.
    for (const auto& [name, level] : std::vector<std::pair<const char*, int>>{
             {"mod_b_cannon", 0}, {"mod_a_cannon", 0}, {"mod_lance", 2}, {"mod_plate", 4}}) {
        auto mod = Make<EntityTemplate>(name);
        auto modification = Make<UnitModificationData>();
        modification->Type = UnitModificationType::Armament;
        modification->Level = level;
        mod->AddData<ItemDefinitionData>()->UnitModification = modification;
        m_database->AddDefinition(name, mod);
    }
    const auto entry = [&](const char* mod, bool fits) {
        auto model = Make<UnitModListEntryModel>("", *m_services, mod);
        // Set by hand instead of being worked out from a commander's level, so the same mod can
        // appear both as fitting and as too high.
        model->SetCanBeEquipped(fits);
        return model;
    };
    // The highest mod, the plate of level 4, does not fit. It must still come after the cannons of
    // level 0 that do, which shows that fitting outweighs level.
    std::vector<Ref<ModelBase>> list{entry("mod_plate", false),    entry("mod_b_cannon", true),
                                     entry("mod_a_cannon", true),  entry("mod_lance", true),
                                     entry("mod_a_cannon", false), entry("mod_lance", false)};
    // Compare gives a negative number, zero or a positive one, while std::sort wants a yes or no,
    // hence the test for below zero.
    std::sort(list.begin(), list.end(),
              [](const auto& x, const auto& y) { return UnitModListDataProvider::Compare(x, y) < 0; });
    std::vector<std::string> order;
    for (const auto& model : list) {
        const auto& mod = *model.As<UnitModListEntryModel>();
        order.push_back(Format("{0}{1}", mod.GetUnitModificationModel()->GetDefinitionName(),
                               mod.CanBeEquipped() ? "" : " (too high)")
                            .Str());
    }
    // First those that fit: the lance of level 2, then the cannons of level 0 by name. Then the
    // others by level: plate 4, lance 2, cannon 0.
    EXPECT_EQ(order, (std::vector<std::string>{"mod_lance", "mod_a_cannon", "mod_b_cannon", "mod_plate (too high)",
                                               "mod_lance (too high)", "mod_a_cannon (too high)"}));
    // A row equals itself; std::sort relies on this, since an element must not come before itself.
    EXPECT_EQ(UnitModListDataProvider::Compare(list[1], list[1]), 0);
    // A row of another kind of model is an error and is not quietly given a place in the order.
    EXPECT_THROW(UnitModListDataProvider::Compare(list[0], Make<ModelBase>("row")), ArgumentError);
}

// The mod picker lists one row per mod held, each fitted only up to the commander's level, and a row for every mod
// that a commander's flagship wears, naming that commander.
TEST_F(FleetScreensLifecycle, TheModPickerListsEachModHeldAndEachWornFittingThoseOfTheCommandersLevel) {
    // Levels as the definitions hold them, one below the level shown: the cannon shows 1, the lance 2.
    for (const auto& [name, level] : std::vector<std::pair<const char*, int>>{{"mod_cannon", 0}, {"mod_lance", 1}}) {
        auto mod = Make<EntityTemplate>(name);
        auto modification = Make<UnitModificationData>();
        modification->Type = UnitModificationType::Armament;
        modification->Level = level;
        const auto item = mod->AddData<ItemDefinitionData>();
        // The item has to be marked as a mod as well as carry the mod's data, for the picker to
        // find it among the things held.
        item->ItemType = ItemType::UnitModification;
        item->UnitModification = modification;
        m_database->AddDefinition(name, mod);
    }
    // In place before the stacks are added, as it is what gathers them into the player's
    // inventory.
    const auto inventory = Make<ItemInventoryProcessor>(*m_services);
    inventory->Initialize();
    Entities()->AddProcessor(inventory);
    auto internal = Make<PlayerInternalUpdateData>();
    internal->Inventory = RuntimeEntityRef(EntityId("inv"));
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {internal});
    // Three cannons in a single stack: the picker shows a row for each, not one row with a count.
    for (const auto& [id, mod, count] :
         {std::tuple("cannons", "mod_cannon", 3), std::tuple("lances", "mod_lance", 1)}) {
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId("inv"));
        stack->Count = count;
        AddEntity(id, mod, {stack});
    }
    EntityList commanders;
    for (const char* id : {"c-1", "c-2"}) {
        auto flagship = Make<FlagshipSummaryData>();
        // Both slots of each flagship wear the lance. The picker is asked for Armament, and the
        // one row per commander expected below shows that the Hull slot adds none.
        for (const auto type : {UnitModificationType::Armament, UnitModificationType::Hull}) {
            auto slot = Make<ModSlotSummaryData>();
            slot->ModSlotType = type;
            slot->EquippedMod = "mod_lance";
            flagship->ModSlotSummaries.push_back(slot);
        }
        commanders.push_back(AddEntity(id, "", {flagship}));
    }
    // The local player's commanders are found through this list, so the two entities alone would
    // not be enough.
    auto held = Make<LocalPlayerCommandersData>();
    held->AllCommanders = commanders;
    Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {held});
    Entities()->Update();

    const auto picker = Make<UnitModListDataProvider>();
    picker->Initialize(*m_services);
    const auto rows = [&](int commanderLevel) {
        // Sets the kind of mod and the level and so refills the list; the same open picker serves
        // both levels.
        picker->SetModificationTypeAndCommanderLevel(UnitModificationType::Armament, commanderLevel);
        std::vector<std::string> shown;
        for (const auto& row : picker->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("ModList.Selected"))
                                   ->GetIndexedModels()) {
            auto& entry = *row.As<UnitModListEntryModel>();
            // Null for a mod that lies in the inventory, where no commander wears it. The name is
            // then left blank instead of being read through a null pointer.
            const auto wearer = entry.TryGetModel<ProxyModel>("Commander")->TryCastReferencedModel<CommanderModel>();
            shown.push_back(Format("{0}{1}{2}{3}", entry.GetUnitModificationModel()->GetDefinitionName(),
                                   entry.CanBeEquipped() ? " fits" : "",
                                   entry.TryGetModel<BoolModel>("ModIsEquipped")->AsBool() ? " worn by " : "",
                                   wearer ? wearer->EntityRef().EntityId().Id() : String(""))
                                .Str());
        }
        // Sorted by text, because this test is about which rows there are; their order on the
        // screen is checked on its own in the test before.
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    // Three cannons, one lance held and two worn make six rows. The definitions' levels are 0 for
    // the cannon and 1 for the lance, so a commander of level 0 can fit the cannons alone.
    EXPECT_EQ(rows(0), (std::vector<std::string>{"mod_cannon fits", "mod_cannon fits", "mod_cannon fits", "mod_lance",
                                                 "mod_lance worn by c-1", "mod_lance worn by c-2"}));
    // At level 1 the lance that is held fits too. The two that are worn are listed as before and
    // not marked as fitting, although their level is the same.
    EXPECT_EQ(rows(1), (std::vector<std::string>{"mod_cannon fits", "mod_cannon fits", "mod_cannon fits",
                                                 "mod_lance fits", "mod_lance worn by c-1", "mod_lance worn by c-2"}));
    picker->Dispose();
}

// A new fleet sets out with "return home afterwards" ticked only where it goes to mine or to fight a computer fleet of
// another side, and only in the sector that holds the fleet terminal: the base's, or the outpost's once there is one.
TEST_F(FleetScreensLifecycle, ANewFleetReturnsHomeByDefaultOnlyFromWorkInTheFleetTerminalsSector) {
    m_services->Register<IViewService>(Make<CountingViews>());
    m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    // The commander has no data, as the tick depends on where the fleet goes and not on who leads
    // it.
    m_services->Register<ISendFleetInformationService>(Make<SendFleetInformationService>())
        ->SetSelectedCommander(AddEntity("cmdr", "", {}));
    auto base = Make<PlayerBaseUpdateData>();
    // The base's node leads to the sector: "home" lies in "sec_home", so that sector has the fleet
    // terminal as long as there is no outpost.
    base->HomePOI = RuntimeEntityRef(EntityId("home"));
    Entities()->UpdateEntityData(EntityId("me"), nullptr, {base});
    AddEntity("home", "pln_vesk", {NodeIn("sec_home")});
    AddEntity("outpost", "pln_vesk", {NodeIn("sec_far")});
    // A computer fleet of the Insurgency stationed at a node. The spawn details are what make it a
    // computer fleet; a new object is made at each call.
    const auto enemy = [] {
        auto aggregate = Make<StationedFleetsFactionAggregateData>();
        aggregate->PveFleetSpawnDetails = Make<PVEFleetSpawnDetailsData>();
        auto stationed = Make<StationedFleetsAggregateData>();
        stationed->StationedFleetsFactionAggregates.Add("Insurgency", aggregate);
        return stationed;
    };
    const auto rockHome = AddEntity("rock_home", "poi_asteroid_ferralloy", {NodeIn("sec_home")});
    const auto rockFar = AddEntity("rock_far", "poi_asteroid_ferralloy", {NodeIn("sec_far")});
    // An asteroid without node data names no sector, so it must not be taken to lie in the
    // terminal's sector.
    const auto rockNowhere = AddEntity("rock_nowhere", "poi_asteroid_ferralloy", {});
    const auto targetHome = AddEntity("target_home", "pln_vesk", {NodeIn("sec_home"), enemy()});
    const auto planetHome = AddEntity("planet_home", "pln_vesk", {NodeIn("sec_home")});
    // Opens and closes a screen for one case. The node and the flag have to be set before
    // Initialize, as the tick is read straight after it.
    const auto returnTrip = [&](const Ref<RuntimeEntity>& node, bool fromTheCommanders) {
        m_services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(node);
        const auto screen = Make<CreateFleetUnitsDataProvider>();
        screen->IsCreatingFromCommandersMenu = fromTheCommanders;
        screen->Initialize(*m_services);
        const bool ticked = screen->TryGetModel<PrimitiveModel>("ReturnTrip")->AsBool();
        screen->Dispose();
        return ticked;
    };
    // The cases turn on one condition at a time: first the work at the node, then the sector, then
    // where the screen was opened from, and last the outpost, which moves the terminal from
    // "sec_home" to "sec_far".
    const struct {
        const char* Where;
        Ref<RuntimeEntity> Node;
        bool FromTheCommanders, Outpost, Ticked;
    } cases[] = {{"an asteroid of the base's sector", rockHome, false, false, true},
                 {"a computer fleet of the other side in the base's sector", targetHome, false, false, true},
                 {"a planet with nothing to mine or fight", planetHome, false, false, false},
                 {"an asteroid of another sector", rockFar, false, false, false},
                 {"an asteroid that names no sector", rockNowhere, false, false, false},
                 {"the asteroid, from the commanders list", rockHome, true, false, false},
                 {"the far asteroid, the outpost there", rockFar, false, true, true},
                 {"the base's asteroid, the outpost away", rockHome, false, true, false}};
    for (const auto& each : cases) {
        // Sent in every case, with or without an outpost, so that an outpost from an earlier case
        // does not carry over.
        auto remote = Make<RemoteDeploymentUpdateData>();
        if (each.Outpost) {
            remote->RemoteDeployment = Make<RemoteDeploymentData>();
            // The outpost's node lies in "sec_far". With it in place the far asteroid is ticked
            // and the one near the base no longer is.
            remote->RemoteDeployment->SpaceNode = RuntimeEntityRef(EntityId("outpost"));
        }
        Entities()->UpdateEntityData(EntityId("me"), nullptr, {remote});
        EXPECT_EQ(returnTrip(each.Node, each.FromTheCommanders), each.Ticked) << each.Where;
    }

    // A fleet that joins a rally is judged by where the rally goes, as the fleet that opened it there was, whatever
    // node lies selected behind the rally's screens.
    Entities()->UpdateEntityData(EntityId("me"), nullptr, {Make<RemoteDeploymentUpdateData>()});
    // Two rallies that differ in their destination alone: one goes to the computer fleet, the
    // other to the planet with no work. Both destinations lie in the base's sector, so the sector
    // does not decide.
    for (const auto& [id, destination] :
         {std::pair{"rally_target", "target_home"}, std::pair{"rally_planet", "planet_home"}}) {
        auto rally = Make<RallySummaryData>();
        rally->DestinationNodeId = RuntimeEntityRef(EntityId(destination));
        AddEntity(id, "", {rally});
    }
    // The last two cases pit the rally against the selected node, each time with the opposite
    // result, so following the wrong one of the two would fail both.
    const struct {
        const char* Where;
        Ref<RuntimeEntity> Node;
        const char* Rally;
        bool Ticked;
    } joins[] = {{"the rally on the computer fleet, nothing selected", nullptr, "rally_target", true},
                 {"the rally on the computer fleet, a plain planet selected", planetHome, "rally_target", true},
                 {"the rally on a plain planet, the computer fleet selected", targetHome, "rally_planet", false}};
    for (const auto& each : joins) {
        m_services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(each.Node);
        const auto screen = Make<CreateFleetUnitsDataProvider>();
        // Set before Initialize; from then on the screen takes the rally's destination as the
        // place the fleet goes to.
        screen->SelectedRally = each.Rally;
        screen->Initialize(*m_services);
        EXPECT_EQ(screen->TryGetModel<PrimitiveModel>("ReturnTrip")->AsBool(), each.Ticked) << each.Where;
        screen->Dispose();
    }
}

// A flagship that reaches the commander while the fleet creation screen is open counts in the fleet's figures at once,
// with no ship added or taken away to count them again.
TEST_F(FleetScreensLifecycle, TheFleetCreationScreenCountsANewFlagshipAsSoonAsItComes) {
    m_services->Register<IViewService>(Make<CountingViews>());
    m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    // Has no flagship when the screen opens, so the strength counted at first does not include
    // one.
    const auto commander = AddEntity("cmdr", "", {});
    m_services->Register<ISendFleetInformationService>(Make<SendFleetInformationService>())
        ->SetSelectedCommander(commander);
    const auto screen = Make<CreateFleetUnitsDataProvider>();
    screen->Initialize(*m_services);
    // Looks the model up and reads its text at each call, so a value counted again after the
    // update is what the test sees.
    const auto flagshipStrength = [&] {
        return screen->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("Fleet.FlagshipStrength.Total"))
            ->AsString();
    };
    auto flagship = Make<FlagshipSummaryData>();
    flagship->UnitTemplate = "ship_dominion_capitalship";
    // Reaches the commander through the entities, as news from the server would. No action on the
    // screen follows before the figure is checked. With the numbers below, 110 x 600 / (4/3) is
    // 49500, whose root is 222.49, shown as 222.
    Entities()->UpdateEntityData(*commander, {flagship});
    Entities()->Update();
    // The capital ship's heavy beam of 110 over its hull of 600 against its vulnerability of 4/3 on average:
    // the square root of 110 x 600 / (4/3).
    EXPECT_EQ(flagshipStrength(), "222");
    screen->Dispose();
}

// The commander's button on the fleet creation screen opens the details of the commander the fleet is made for.
TEST_F(FleetScreensLifecycle, TheFleetCreationScreensCommanderButtonOpensThatCommandersDetails) {
    m_services->Register<IViewService>(Make<CountingViews>());
    m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    auto summary = Make<CommanderSummaryData>();
    summary->Owner = RuntimeEntityRef(EntityId("me"));
    summary->CommanderProperties = Make<CommanderPropertiesData>();
    // A second commander, there to be left in the store by some other screen.
    AddEntity("cmdr_other", "", {Make<CommanderSummaryData>()});
    m_services->Register<ISendFleetInformationService>(Make<SendFleetInformationService>())
        ->SetSelectedCommander(AddEntity("cmdr", "", {summary}));
    const auto screen = Make<CreateFleetUnitsDataProvider>();
    screen->Initialize(*m_services);
    const auto stored = m_services->GetProvider<IEntityStoreService>();
    // Another commander's id is already stored. The button has to overwrite it, or the details
    // would open on the wrong one.
    stored->StoreEntity("Commander", EntityId("cmdr_other"));
    // The key names the part of the screen the action comes from and "ViewDetails" what was
    // pressed there, with no arguments: the screen must know its commander by itself.
    screen->HandleDataAction(UIDataKey::CreateDataKey("Commander").value(), "ViewDetails", {});
    EXPECT_EQ(stored->RetrieveEntity("Commander"), EntityId("cmdr"));
    // The request names the details screen alone; which commander it shows is settled by the id
    // stored just before.
    EXPECT_EQ(m_navigation->Requests, std::vector<String>{"open_commander_details"});
    screen->Dispose();
}

// A fleet made for a rally joins the rally it was opened on, or starts one at the chosen node: the server's yes opens
// the rally's details, and a no says why in the words of what was asked.
/// Keeps the system capacity errors it is handed.
class CapacityErrors final : public IErrorHandlerService {
public:
    // The other kinds of error are swallowed without a record, so a test that counts Handled sees
    // the capacity errors alone.
    void GenerateErrorTelemetry(const Ref<ErrorInfo>&) override {}
    void HandleError(ClientLoggerRequestData::LogLevelEnum, const Ref<ErrorInfo>&) override {}
    void Withdraw(const Ref<ErrorInfo>&) override {}
    bool BootflowRestart() override { return false; }
    // Converts to the capacity type on the way in, so that the tests can read the kind and the
    // status without casting.
    void HandleSystemCapacity(const Ref<ErrorInfo>& info) override { Handled.push_back(info.As<SystemCapacityInfo>()); }
    std::vector<Ref<SystemCapacityInfo>> Handled;
};

// A new fleet that the server refuses to send says how full the node is; one sent says nothing.
TEST_F(FleetScreensLifecycle, ANewFleetTheServerCannotSendSaysHowFullTheNodeIs) {
    // Register returns the object with its own type, so the test can read Handled from what it
    // registered.
    const auto errors = m_services->Register<IErrorHandlerService>(Make<CapacityErrors>());
    m_services->Register<IViewService>(Make<CountingViews>());
    m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    m_services->Register<ISendFleetInformationService>(Make<SendFleetInformationService>())
        ->SetSelectedCommander(AddEntity("cmdr", "", {}));
    m_services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(AddEntity("node", "pln_vesk", {}));
    using S = FleetOperationsResultStatus;
    // One sent fleet and two refusals: a node that is full, and an error that does not say why.
    for (const S outcome : {S::Success, S::SystemCapacityReached, S::UnknownError}) {
        SCOPED_TRACE(EnumName(outcome));
        // Both lists outlive the pass. Cleared here, they hold what this pass's screen asked and
        // reported and nothing older.
        errors->Handled.clear();
        m_fleets->Held.clear();
        const auto screen = Make<CreateFleetUnitsDataProvider>();
        screen->Initialize(*m_services);
        screen->HandleDataAction(*UIDataKey::CreateDataKey("AssignedUnits"), "SendFleet");
        ASSERT_EQ(m_fleets->Held.size(), 1u);
        auto result = Make<FleetOperationsResultData>();
        result->Outcome = outcome;
        // The answer comes while the screen is still open; closing it first would be the case of
        // the late answers tested at the top.
        m_fleets->Held[0](result);
        if (outcome == S::Success) {
            EXPECT_TRUE(errors->Handled.empty());
        } else {
            ASSERT_EQ(errors->Handled.size(), 1u);
            // Both refusals are reported as a matter of the node's capacity. The status tells them
            // apart: SystemCapacityReached for the full node, None where the server gave no such
            // reason.
            EXPECT_EQ(errors->Handled[0]->CapacityType, SystemCapacityType::SpaceNode);
            EXPECT_EQ(errors->Handled[0]->CapacityStatus, outcome == S::UnknownError
                                                              ? SystemCapacityStatus::None
                                                              : SystemCapacityStatus::SystemCapacityReached);
        }
        screen->Dispose();
    }
}

// Runs each outcome through a screen of its own, for joining and for starting a rally. The two
// have separate texts, and some outcomes that have their own words for one share the general text
// for the other.
TEST_F(FleetScreensLifecycle, ANewFleetsRallyOpensItsDetailsOrSaysWhyItWasRefused) {
    const auto rallies = Make<HeldNewFleetRallies>();
    m_services->Register<IRallyRequestsService>(rallies);
    m_services->Register<IViewService>(Make<CountingViews>());
    // Kept for the end of the test, where a provider with the faction's flag is published through
    // it.
    const auto published = m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    m_services->Register<ISendFleetInformationService>(Make<SendFleetInformationService>())
        ->SetSelectedCommander(AddEntity("cmdr", "", {}));
    using enum RallyOperationOutcome;
    // An outcome without words of its own falls to the general text, as NotRallyLeader does when
    // joining, whereas starting a rally has a text for it. A failed request has no outcome and
    // gets the general text in both.
    const struct {
        const char* Rally;                             // empty: a new rally
        std::optional<RallyOperationOutcome> Outcome;  // none: the request failed
        const char* Shown;                             // the rally whose details open, or the refusal's text
    } cases[] = {{"rally-1", Success, "rally-1"},
                 {"rally-1", InvalidFleet, "txt_err_rally_join_with_new_fleet_invalid_fleet"},
                 {"rally-1", NotInAlliance, "txt_err_rally_join_with_new_fleet_no_alliance"},
                 {"rally-1", InvalidPhase, "txt_err_rally_join_with_new_fleet_invalid_phase"},
                 {"rally-1", NotRallyLeader, "txt_err_rally_join_with_new_fleet_general"},
                 {"rally-1", std::nullopt, "txt_err_rally_join_with_new_fleet_general"},
                 {"", Success, "rally-new"},
                 {"", InvalidFleet, "txt_err_rally_create_with_new_fleet_invalid_fleet"},
                 {"", NotInAlliance, "txt_err_rally_create_with_new_fleet_no_alliance"},
                 {"", NotRallyLeader, "txt_err_rally_create_with_new_fleet_not_leader"},
                 {"", InvalidPhase, "txt_err_rally_create_with_new_fleet_invalid_phase"},
                 {"", FactionRallyConsumableError, "txt_err_rally_create_with_new_fleet_no_consumable"},
                 {"", GeneralError, "txt_err_rally_create_with_new_fleet_general"},
                 {"", std::nullopt, "txt_err_rally_create_with_new_fleet_general"}};
    const auto node = AddEntity("node", "pln_vesk", {});
    for (const auto& c : cases) {
        SCOPED_TRACE(Format("{0} {1}", c.Rally, c.Shown));
        m_popups->Reset();
        m_navigation->Requests.clear();
        // Removed so that a rally found here after a success was put there by this case and not by
        // an earlier one.
        m_navigation->PropertyBlock()->ClearProperty("SelectedRally");
        // The first character decides: an empty name starts with the closing zero, which counts as
        // false. A join gets no selected node, so it has to manage with the rally alone; a new
        // rally needs the node it is to start at.
        m_services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(*c.Rally ? nullptr : node);
        const auto screen = Make<CreateFleetUnitsDataProvider>();
        screen->SelectedRally = c.Rally;
        screen->Initialize(*m_services);
        screen->HandleDataAction(*UIDataKey::CreateDataKey("AssignedUnits"), "SendFleetToRally");
        // Shows which of the two requests was made. With no faction flag published, a new rally is
        // the alliance's.
        EXPECT_EQ(rallies->Asked, *c.Rally ? String("join rally-1") : String("create node Alliance"));
        // Runs the kept closure for the outcome, or the failure path where the case has none.
        c.Outcome ? rallies->Answer(*c.Outcome) : rallies->Fail();
        // An empty optional is not equal to Success, so a failed request goes with the refusals.
        if (c.Outcome == Success) {
            EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("view_rally_details"));
            // For a new rally this is the id from the server's result, "rally-new"; for a join it
            // is the id the screen was given.
            EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("SelectedRally")->AsString(), String(c.Shown));
            EXPECT_EQ(m_popups->Open.Count(), 0);
        } else {
            EXPECT_TRUE(m_navigation->Requests.empty());
            ASSERT_EQ(m_popups->Open.Count(), 1);
            EXPECT_EQ(m_popups->Front().Title.Text, "txt_general_error_title");
            EXPECT_EQ(m_popups->Front().Message.Text, c.Shown);
        }
        screen->Dispose();
    }
    // A screen that asks for its faction's rally makes the new rally the faction's.
    const auto faction = Make<UIDataProviderBase>();
    // The flag sits on a provider of its own, as it would on the screen that led here, and reaches
    // the new fleet's screen through the data service.
    faction->Add<BoolModel>("IsFactionRally", true);
    published->AddDataProvider(faction);
    const auto screen = Make<CreateFleetUnitsDataProvider>();
    // The last case above was a new rally, so "node" is still selected and is where this rally
    // starts.
    screen->Initialize(*m_services);
    screen->HandleDataAction(*UIDataKey::CreateDataKey("AssignedUnits"), "SendFleetToRally");
    EXPECT_EQ(rallies->Asked, "create node Faction");
    rallies->Answer(Success);
    screen->Dispose();
    // Taken out again before the test ends, so that the data service does not keep the provider.
    published->RemoveDataProvider(faction);
}

// A new fleet's arrival reads "not applicable" with nowhere to go, and the server's estimate for a rally whose
// destination the client does not hold.
TEST_F(FleetScreensLifecycle, ANewFleetsArrivalIsTheServersEstimateForARallyWhoseDestinationIsUnknown) {
    const auto rallies = Make<HeldNewFleetRallies>();
    m_services->Register<IRallyRequestsService>(rallies);
    m_services->Register<IViewService>(Make<CountingViews>());
    m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    m_services->Register<ISendFleetInformationService>(Make<SendFleetInformationService>())
        ->SetSelectedCommander(AddEntity("cmdr", "", {}));
    // Reads the time as text, whichever way the screen came by it: an estimate or the words for no
    // destination.
    const auto arrival = [](const Ref<CreateFleetUnitsDataProvider>& screen) {
        return screen->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("Fleet.Time"))->AsString();
    };
    // Neither a node is selected nor a rally given, so there is nowhere to measure to and nothing
    // to ask the server about.
    const auto nowhere = Make<CreateFleetUnitsDataProvider>();
    nowhere->Initialize(*m_services);
    EXPECT_EQ(arrival(nowhere), m_services->GetProvider<ILocalizationService>()->Translate("txt_not_applicable"));
    nowhere->Dispose();

    auto rally = Make<RallySummaryData>();
    // No entity named "far" is added. The screen knows the destination's id from the rally but has
    // no position for it, which is why it must ask.
    rally->DestinationNodeId = RuntimeEntityRef(EntityId("far"));
    AddEntity("rally-2", "", {rally});
    const auto screen = Make<CreateFleetUnitsDataProvider>();
    screen->SelectedRally = "rally-2";
    screen->Initialize(*m_services);
    // Asked on opening, without an action from the player, and for the rally's destination, not
    // for the rally.
    EXPECT_EQ(rallies->Asked, "eta far");
    auto estimate = Make<ETAToRallyResultData>();
    const auto time = m_services->GetProvider<ITimeProvider>();
    // An arrival is a point in time in milliseconds, so a minute and a half from now is now plus
    // 90000.
    estimate->ArrivalTime = time->NowMillis() + 90'000;
    rallies->Estimate(estimate);
    EXPECT_EQ(arrival(screen), time->TimeString(90));
    screen->Dispose();
}

// Joining a rally whose gathering place is beyond the map, the fleet screen asks the server for the arrival, and shows
// the time from now to it.
TEST_F(FleetScreensLifecycle, ANewFleetForARallyShowsTheTimeToTheArrivalThatTheServerGives) {
    const auto rallies = Make<HeldNewFleetRallies>();
    m_services->Register<IRallyRequestsService>(rallies);
    m_services->Register<IViewService>(Make<CountingViews>());
    m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    m_services->Register<ISendFleetInformationService>(Make<SendFleetInformationService>())
        ->SetSelectedCommander(AddEntity("cmdr", "", {}));
    auto rally = Make<RallySummaryData>();
    // The gathering place is known by id only, since its entity is not added to the world.
    rally->DestinationNodeId = RuntimeEntityRef(EntityId("gathering"));
    AddEntity("rally-1", "", {rally});
    m_services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
    const auto screen = Make<CreateFleetUnitsDataProvider>();
    screen->SelectedRally = "rally-1";
    screen->Initialize(*m_services);
    // Shows that the question was asked at all; calling AnswerEta while it is empty would throw.
    ASSERT_TRUE(rallies->AnswerEta);
    EXPECT_EQ(rallies->EtaAskedFor, "gathering");
    rallies->AnswerEta(100000 + 90000);  // the still clock's now, and a minute and a half
    const auto time = screen->TryGetModel<StringModel>(*UIDataKey::CreateDataKey("Fleet.Time"));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->AsString(), m_services->GetProvider<ITimeProvider>()->TimeString(90));
    // 190 seconds is the arrival itself, 190000 ms, read as if it were a length of time. This
    // check catches a screen that forgets to take away the clock's 100000.
    EXPECT_NE(time->AsString(), m_services->GetProvider<ITimeProvider>()->TimeString(190));
    screen->Dispose();
}

// A new fleet with ships aboard may be sent once the command points for a launch are held: gaining them offers Send,
// and losing them takes it back.
TEST_F(FleetScreensLifecycle, ANewFleetsSendFollowsTheCommandPointsHeld) {
    // A commander whose fleet holds 10.
    auto levels = Make<EntityTemplate>("levels");
    // A single level with room for 10. The commander's definition names this table below, and that
    // is how the screen finds the fleet's limit.
    levels->AddData<CommanderLevelTableData>()->Levels = {Make<CommanderLevelEntryData>()};
    levels->Current<CommanderLevelTableData>()->Levels[0]->FleetCapacity = 10;
    m_database->AddDefinition("levels", levels);
    auto commander = Make<EntityTemplate>("commander");
    commander->AddData<CommanderDefinitionData>()->LevelTable = "levels";
    m_database->AddDefinition("commander", commander);
    auto summary = Make<CommanderSummaryData>();
    summary->CommanderProperties = Make<CommanderPropertiesData>();
    m_services->Register<IViewService>(Make<CountingViews>());
    m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    m_services->Register<ISendFleetInformationService>(Make<SendFleetInformationService>())
        ->SetSelectedCommander(AddEntity("cmdr", "commander", {summary}));
    auto launch = Make<ItemWithAmountData>();
    // A launch costs 2 command points, which the screen shows as the cost and compares with the
    // points in the inventory.
    launch->Item = "command_points";
    launch->Amount = 2;
    auto travel = Make<FleetTravelSettingsData>();
    travel->FleetLaunchActionCost = {launch};
    m_database->TryGetDefinition("shared_constants")->AddData<FleetTravelConstantsData>()->FleetTravelSettings = travel;
    auto internals = Make<PlayerInternalUpdateData>();
    internals->Inventory = RuntimeEntityRef(EntityId("inventory"));
    // Names the player's inventory; the stacks made below carry the same id, which makes them the
    // player's.
    Entities()->UpdateEntityData(EntityId("me"), nullptr, {internals});
    Entities()->Update();
    const auto inventory = m_services->GetProvider<IInventoryService>();
    // Sets how many of an item the player holds. The old stack goes first in every case, so a
    // count of 0 simply stops there and leaves none.
    const auto hold = [&](const String& id, const String& item, int64_t count) {
        if (const auto held = Entities()->GetEntity(EntityId(id))) {
            // Taken out of the inventory while the entity still exists, and only then marked for
            // removal.
            inventory->RemoveItem(held);
            Entities()->QueueDestroy(held);
            // Carries the removal out, so the id is free again before a new stack may be added
            // under it.
            Entities()->Update();
        }
        if (count == 0) return;
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId("inventory"));
        stack->Count = count;
        inventory->AddItem(AddEntity(id, item, {stack}));
    };
    auto fighter = Make<EntityTemplate>("fighter");
    auto unit = Make<UnitData>();
    // A class, a cargo space of 5 and, below, a size of 4: the numbers that the counts of size and
    // cargo further down are made of.
    unit->Classes = {ShipClass::Starfighter};
    unit->CargoCapacity = 5;
    fighter->AddData<UnitDefinitionData>()->Unit = unit;
    fighter->AddData<ItemDefinitionData>()->SizeInfo = Make<ItemSizeInfoData>();
    fighter->Current<ItemDefinitionData>()->SizeInfo->ItemSize = 4;
    m_database->AddDefinition("fighter", fighter);
    m_database->AddDefinition("command_points", Make<EntityTemplate>("command_points"));
    // Three fighters are held but two fit, so the limit reached later is the fleet's size and not
    // the stock.
    hold("fighters", "fighter", 3);

    const auto screen = Make<CreateFleetUnitsDataProvider>();
    screen->Initialize(*m_services);
    EXPECT_EQ(screen->TryGetModel<LongModel>("SendFleetCost")->Get(), 2) << "a launch's points";
    // Read from the list of units itself rather than from the registry, so it is this screen's own
    // offer to send.
    const auto send = [&] {
        return screen->TryGetModel<ModelBase>("AssignedUnits")->TryGetOwnActionContext("SendFleet")->Context();
    };
    // Puts one fighter aboard first. A fleet without ships could not be sent either, and the
    // missing points would then not be the one reason for the refusal.
    ASSERT_TRUE(screen->HandleDataAction(*UIDataKey::CreateDataKey("AssignedUnits[0]"), "AddToFleet"));
    EXPECT_EQ(send(), ActionContextValue::Invalid) << "no points";
    // Gained while the screen is open, with no action on it: the offer has to follow the inventory
    // by itself.
    hold("points", "command_points", 2);
    EXPECT_EQ(send(), ActionContextValue::Valid);
    hold("points", "command_points", 0);
    EXPECT_EQ(send(), ActionContextValue::Invalid);

    // Fighters take 4 of the fleet's 10: two fit, and a third is no longer offered.
    const auto stack = screen->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey("AssignedUnits[0]"));
    const auto amounts = stack->TryGetModel<SoftBoundedNumberModel>("Amounts");
    // Asks whether one more fighter is offered, read from the stack's own actions.
    const auto add = [&] { return stack->TryGetOwnActionContext("AddToFleet")->Context(); };
    // One fighter takes 4, and a second makes 8, still within 10.
    EXPECT_EQ(add(), ActionContextValue::Valid);
    ASSERT_TRUE(screen->HandleDataAction(*UIDataKey::CreateDataKey("AssignedUnits[0]"), "AddToFleet"));
    EXPECT_EQ(amounts->AsLong(), 2);
    // Of three held, 10 / 4 leaves room for two whole fighters, so the upper bound is 2.
    EXPECT_EQ(amounts->SoftMax->AsLong(), 2);
    // A third would make 12 of 10.
    EXPECT_EQ(add(), ActionContextValue::Invalid);

    // A flagship of size 4 given to the commander while the screen is open takes the fleet to 12 of 10 at the next
    // count: over its size, it may not be sent though the points are held.
    hold("points", "command_points", 2);
    const auto overSize = [&] {
        return screen->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("Fleet.OverSizeLimit"))->AsBool();
    };
    // The starting point for the flagship's case: two fighters take 8 of 10 and the points are
    // back, so it is the flagship that changes the answer below.
    EXPECT_EQ(send(), ActionContextValue::Valid);
    EXPECT_FALSE(overSize());
    auto cruiser = Make<EntityTemplate>("cruiser");
    // Shares the fighter's unit data, so the cruiser has a cargo space of 5 too.
    cruiser->AddData<UnitDefinitionData>()->Unit = unit;
    cruiser->AddData<ItemDefinitionData>()->SizeInfo = Make<ItemSizeInfoData>();
    cruiser->Current<ItemDefinitionData>()->SizeInfo->ItemSize = 4;
    m_database->AddDefinition("cruiser", cruiser);
    auto flagship = Make<FlagshipSummaryData>();
    flagship->UnitTemplate = "cruiser";
    Entities()->UpdateEntityData(EntityId("cmdr"), nullptr, {flagship});
    Entities()->Update();
    // Sets the amount to the 2 it already has. The ships aboard stay the same, but the figures are
    // counted again and now include the flagship.
    ASSERT_TRUE(screen->HandleDataAction(*UIDataKey::CreateDataKey("AssignedUnits[0].Amounts"), "Set", {Value(2)}));
    // Two fighters of 4 and a flagship of 4 make 12.
    EXPECT_EQ(screen->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("Fleet.Size"))->AsInt(), 12);
    // Three ships with a cargo space of 5 each; the flagship carries as well as it takes up room.
    EXPECT_EQ(screen->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("Fleet.Cargo"))->AsInt(), 15)
        << "what the two fighters and the flagship carry";
    EXPECT_TRUE(overSize());
    // The 2 points are still held, so the refusal comes from the size alone.
    EXPECT_EQ(send(), ActionContextValue::Invalid);
    screen->Dispose();
}

// The trip to a chosen node counts whole minutes at the flagship's speed from the base: under a minute says so, and
// 119 s shows one minute.
TEST_F(FleetScreensLifecycle, ANewFleetsArrivalAtAChosenNodeCountsWholeMinutesFromTheBase) {
    LoadPackage(*m_database, PackDefinitions(R"(
ItemDefinition:
  flagship_scout: {item_type: ship, size_info: {item_category: units, item_size: 1}, unit: {classes: [Starfighter], speed: 1}}
)"));
    // The shared constants are given combat settings with nothing set in them, so their default
    // values apply.
    m_database->TryGetDefinition("shared_constants")->AddData<ConstantsData>()->CombatSettings =
        Make<CombatSettingsData>();
    AddTexts(*m_services, {{"txt_sendfleet_time_less_than_minute", "under {0} min"}});
    m_services->Register<IViewService>(Make<CountingViews>());
    m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    auto flagship = Make<FlagshipSummaryData>();
    // The flagship is the only ship, so its speed of 1 is the fleet's: a distance of 59 takes 59
    // seconds.
    flagship->UnitTemplate = "flagship_scout";
    m_services->Register<ISendFleetInformationService>(Make<SendFleetInformationService>())
        ->SetSelectedCommander(AddEntity("cmdr", "", {flagship}));
    auto base = Make<PlayerBaseUpdateData>();
    base->HomePOI = RuntimeEntityRef(EntityId("home"));
    Entities()->UpdateEntityData(EntityId("me"), nullptr, {base});
    // The base's node has a position left at its default, from which the trip is measured.
    AddEntity("home", "", {NodeIn("sec_home"), Make<PositionData>()});
    const String minute = m_services->GetProvider<ITimeProvider>()->TimeString(60);
    // 59 seconds hold no whole minute, so the text for less than one is shown, with 1 put into it.
    // 119 seconds hold one whole minute and are cut to 60, not rounded up to two.
    for (const auto& [distance, shown] : {std::pair{59.0f, String("under 1 min")}, std::pair{119.0f, minute}}) {
        auto position = Make<PositionData>();
        // Moves the node along one axis only, so the distance is the number itself.
        position->Position = Vector2(distance, 0);
        // The id includes the distance, so each pass adds a new node. It lies in the base's sector
        // and is selected before the screen opens, as the arrival is worked out on opening.
        m_services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(
            AddEntity(Format("node-{0}", distance), "", {NodeIn("sec_home"), position}));
        const auto screen = Make<CreateFleetUnitsDataProvider>();
        screen->Initialize(*m_services);
        EXPECT_EQ(screen->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("Fleet.Time"))->AsString(), shown)
            << distance;
        screen->Dispose();
    }
}

}  // namespace
}  // namespace Brask
