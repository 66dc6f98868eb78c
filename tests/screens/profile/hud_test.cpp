#include <gmock/gmock.h>

#include "components/definitions/presentation.h"
#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "contracts/navigation/i_navigation_service.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/profile/game_mode_data_provider.h"
#include "screens/register_types.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/world/sector_model.h"
#include "services/game/platform/url_manager_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/transitions/i_camera_wipe_service.h"
#include "services/game/ui/hud_element_config_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "support/log_capture.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {

namespace {

// The screens that the navigation utilities look for, by class name: their own, so as not to stand for the real
// states of those names.
class PlayerBaseNavState final : public HierarchicalNavigationState {
public:
    // Adds nothing to the base's fields, since a state here is told apart by its type alone.
    static void Describe(Fields<PlayerBaseNavState>& fields) { fields.Base<HierarchicalNavigationState>(); }
};
class GalaxyMapActiveNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<GalaxyMapActiveNavState>& fields) { fields.Base<HierarchicalNavigationState>(); }
};
class SectorMapRootNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<SectorMapRootNavState>& fields) { fields.Base<HierarchicalNavigationState>(); }
};
class TrainUnitsNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<TrainUnitsNavState>& fields) { fields.Base<HierarchicalNavigationState>(); }
};
// The class body ends without a semicolon, so each use has to supply one.
#define BRASK_STAND_IN_STATE(Name)                          \
    class Name final : public HierarchicalNavigationState { \
    public:                                                 \
        static void Describe(Fields<Name>& fields) {        \
            fields.Base<HierarchicalNavigationState>();     \
        }                                                   \
    }
BRASK_STAND_IN_STATE(SectorOverviewActiveNavState);
BRASK_STAND_IN_STATE(SectorMapActiveFleetInspectionNavState);
BRASK_STAND_IN_STATE(SectorMapActiveSpaceNodeInspectionNavState);
BRASK_STAND_IN_STATE(ActivityViewNavState);
BRASK_STAND_IN_STATE(DestroyUnitsNavState);
#undef BRASK_STAND_IN_STATE

using testing::ElementsAre;
using testing::IsEmpty;

/// Keeps the requests, accepts them unless told not to, and is wherever the test puts it.
class StagedNavigation final : public RecordingNavigation {
public:
    // Starts with an empty property block of its own, from which the tests read back the
    // parameters of a sector request.
    StagedNavigation() : RecordingNavigation(Make<Brask::PropertyBlock>()) {}

    /// Shows that screen, or a screen within screens from the outermost in, and tells the graphs' listeners, as the
    /// "base" graph does when it arrives.
    template <class... States>
    void Arrive() {
        // Replaces the whole stack, so an arrival never adds to the screens shown before. A braced
        // list is evaluated from left to right, which puts the first type given, the outermost
        // screen, at the front.
        m_stack = {Make<States>()...};
        // Raised only once the stack is in place, so that a listener that looks at the stack finds
        // the new screens there.
        NavspaceStateChanged.Raise("base", nullptr, nullptr);
    }
    void Leave() {
        m_stack.clear();
        NavspaceStateChanged.Raise("base", nullptr, nullptr);
    }
};

/// Keeps the loading-screen requests and their callbacks; `Cover` plays the wipe in.
class CoveringTransitions final : public ITransitionCoordinatorService {
public:
    // The request counts as open at once, but its callback is only kept, so whatever waits for the
    // screen to be covered does not run before Cover.
    void RegisterLoadingScreenRequest(TransitionId id, Action callback) override {
        Open.Add(id);
        m_waiting.emplace_back(std::move(callback));
    }
    // Closes the request but leaves its callback waiting, so a later Cover still calls it. The
    // disposal test depends on this.
    void UnregisterLoadingScreenRequest(TransitionId id) override { Open.Remove(id); }
    void Reset(bool) override { Open.Clear(); }
    bool IsLoadingScreenActive() const override { return !Open.IsEmpty(); }
    bool IsAnyLoadingScreenActive() const override { return !Open.IsEmpty(); }
    bool IsGameSceneInvisible() const override { return !Open.IsEmpty(); }
    std::vector<TransitionId> OpenRequests() const override { return Open.ToVector(); }

    void Cover() {
        // The list is swapped for an empty one before the walk, so each callback runs once, and
        // one that registers a further request adds to the new list instead of the one being
        // walked. That further request waits for the next Cover.
        for (const auto& callback : std::exchange(m_waiting, {})) {
            if (callback) callback();
        }
    }

    // Read directly by the tests; the three activity queries all answer whether it holds anything.
    Set<TransitionId> Open;

private:
    std::vector<Action> m_waiting;
};

// Accepts every style and keeps the names in the order they were set. The play calls answer false
// and drop their callbacks, so CoveringTransitions alone decides when the screen counts as
// covered.
class RecordingWipes final : public ICameraWipeService {
public:
    bool IsWipePlaying() const override { return false; }
    bool SetStyle(const String& style) override {
        Styles.push_back(style);
        return true;
    }
    bool PlayIn(Action) override { return false; }
    bool PlayOut(Action) override { return false; }
    void Hide() override {}

    std::vector<String> Styles;
};

/// Met unless named in `Unmet`.
class ListedRequirements final : public IRequirementsService {
public:
    // An empty list is met, since none_of over nothing is true. With "galaxy_ok" in Unmet, the
    // list {"galaxy_ok"} fails and {"sector_ok"} passes.
    bool EvaluateRequirements(const std::vector<String>& names) const override {
        return std::ranges::none_of(names, [&](const String& name) { return Unmet.Contains(name); });
    }
    bool EvaluateRequirement(const String& name) const override { return !Unmet.Contains(name); }
    // Processing does no more than evaluate, so asking never changes the outcome of a later
    // question.
    bool ProcessRequirement(const String& name) override { return EvaluateRequirement(name); }
    bool ProcessRequirements(const std::vector<String>& names) override { return EvaluateRequirements(names); }
    void RemoveProcessRequirement(const String&) override {}
    void RemoveProcessRequirements(const std::vector<String>&) override {}
    String GetGotoLink(const String&) const override { return {}; }
    void RequestGotoLink(const String&, LinkCallback, Action) override {}
    int Distance(const String&) const override { return 0; }
    int Distance(const std::vector<String>&) const override { return 0; }
    Ref<PlayerRequirementDefinitionData> GetPlayerRequirementDefinitionData(const String&) const override {
        return nullptr;
    }
    Ref<UIDisplayData> GetRequirementDisplayData(const String&) const override { return nullptr; }
    Ref<UIDisplayData> GetRequirementRuleDisplayData(const String&) const override { return nullptr; }

    // The tests change this set directly and nobody is told of it, so a HUD that is already open
    // takes notice only at the next Frame.
    Set<String> Unmet;
};

/// Each mode button is enabled by a requirement of its own name; the other elements have none.
class NamedHudConfig final : public IHudElementConfigService {
public:
    void Initialize(IServiceContext&) override {}
    Requirements GalaxyButtonRequirements() override { return Enabled("galaxy_ok"); }
    Requirements SectorButtonRequirements() override { return Enabled("sector_ok"); }
    Requirements BaseButtonRequirements() override { return Enabled("base_ok"); }
    // A null record stands for an element without requirements; the tests expect such an element,
    // the chat, to be enabled.
    Requirements ChatElementRequirements() override { return nullptr; }
    // The one record here that fills the visible list instead of the enabled one. It lets a test
    // change visibility without touching whether a button is enabled.
    Requirements PostFTUEElementRequirements() override {
        auto record = Make<HudElementRequirementsData>();
        record->VisibleRequirements = {"post_ftue"};
        return record;
    }
    Requirements ResourcesRequirements() override { return nullptr; }
    Requirements CommanderRequirements() override { return nullptr; }
    Requirements CloseActivityViewRequirements() override { return Enabled("activity_ok"); }
    Requirements PostVideoElementRequirements() override { return nullptr; }

private:
    // Makes a new record for each call, so no two elements share one, and fills only the enabled
    // list.
    static Requirements Enabled(String name) {
        auto record = Make<HudElementRequirementsData>();
        record->EnabledRequirements = {std::move(name)};
        return record;
    }
};

// ValidContexts reports in this order and ElementsAre compares by position, so the lists that the
// tests expect have to follow it.
constexpr const char* KeptContexts[] = {"EnterBase",    "EnterGalaxy",   "EnterHomeSector",       "OpenAlliances",
                                        "OpenMoreMenu", "OpenInventory", "OpenSupportAndFeedback"};

class Hud : public EngineFixture {
protected:
    Hud() {
        RegisterScreenTypes();
        m_services->Register<IDefinitionDatabase>(m_database);
        m_services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_database));
        m_services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(m_database)));
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<ITransitionCoordinatorService>(m_transitions);
        m_services->Register<ICameraWipeService>(m_wipes);
        m_services->Register<IRequirementsService>(m_requirements);
        m_services->Register<IHudElementConfigService>(Make<NamedHudConfig>());
        m_services->Register<IUIPopupService>(m_popups);
        // The sector models that the HUD shows translate their names.
        m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
        // Register hands the service back, which lets the player be set in the same statement. The
        // id has to be the one under which PlaceHomeBase creates the player's entity, or no home
        // sector would be found.
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(m_me);
        m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
        m_active = m_services->Register<IActiveSectorService>(Make<ActiveSectorService>(*m_services));
        // The sectors' governor rows start from the empty player, which reads the faction configurations.
        m_services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*m_services, m_database))
            ->Initialize();
        m_services->Register<ISharedModelService>(m_shared);
        // Comes after the registrations above, because the shared service was built on this
        // context while the context was still empty.
        m_shared->Initialize();
        PlaceHomeBase();
    }
    // A test may have disposed the HUD itself, hence the check. The HUD goes before the shared
    // models are reset, and this body runs before the members are destroyed, so the services are
    // still there for it.
    ~Hud() override {
        if (m_hud && !m_hud->IsDisposed()) m_hud->Dispose();
        m_shared->Reset();
    }

    /// The player's base lies on a node of the sector "home".
    void PlaceHomeBase() {
        // The home sector is reached over two links: the player's HomePOI names "home_node", and
        // that node's Sector names "home". If either were missing, nothing would tie the player to
        // a home sector.
        const auto entities = m_services->EntityManager();
        auto node = Make<SpaceNodeSummaryData>();
        node->Sector = RuntimeEntityRef(m_home);
        entities->CreateEntity(EntityId("home_node"), nullptr, {node});
        auto base = Make<PlayerBaseUpdateData>();
        base->HomePOI = RuntimeEntityRef(EntityId("home_node"));
        entities->CreateEntity(m_me, nullptr, {base, Make<PlayerSummaryData>()});
        entities->Update();
    }

    // Keeps the provider in m_hud for the helpers and the destructor. It is meant for one call in
    // a test, as a second would replace the pointer without disposing the first provider.
    Ref<GameModeDataProvider> Open() {
        m_hud = Make<GameModeDataProvider>();
        m_hud->Initialize(*m_services);
        return m_hud;
    }
    // Goes to the registry and not to the provider, so an action has an effect only while the HUD
    // is registered for it.
    void Trigger(std::string_view action, const Values& params = {}) { m_registry->TriggerAction(action, params); }
    /// Runs what the wipe releases, and arrives where the accepted request led.
    template <class State>
    void CoverAndArrive() {
        // The cover has to come first: it lets the request out, and the arrival is what ends the
        // transition.
        m_transitions->Cover();
        m_navigation->Arrive<State>();
    }
    // Stands for one frame. The HUD looks at the requirements again on this event, so a test that
    // changes Unmet calls it before checking.
    void Frame() { UIDataProviderDispatcher::UpdateEvent().Raise(); }
    // Any other context value counts as not valid, Spinning included.
    bool IsValid(std::string_view action) {
        return m_registry->GetActionContext(action)->Context() == ActionContextValue::Valid;
    }
    std::vector<String> ValidContexts() {
        std::vector<String> valid;
        for (const char* name : KeptContexts) {
            if (IsValid(name)) valid.push_back(name);
        }
        return valid;
    }
    // Reads the model that the HUD publishes, so Open has to come before it.
    bool InTransition() { return m_hud->TryGetModel<BoolModel>("IsModeTransitionInProgress")->AsBool(); }
    // Follows the proxy to the model it refers to at the moment. If that is no entity model, the
    // answer is the empty id, so a comparison with a real sector fails instead of the test
    // crashing.
    EntityId ActiveSectorShown() {
        const auto model = m_hud->TryGetModel<ProxyModel>("ActiveSector")->ReferencedModel().As<EntityModel>();
        return model ? model->EntityRef().EntityId() : EntityId::Empty;
    }
    /// Puts the player on the home sector's map.
    void EnterSectorMap(const EntityId& sector) {
        // Takes any sector, not just the home one. The active sector is set before the arrival is
        // announced, because the HUD, when it hears of the arrival, tells the home sector from
        // another by it.
        m_active->EnterSectorMap(sector);
        m_navigation->Arrive<SectorMapRootNavState>();
    }

    const EntityId m_me{"me"};
    const EntityId m_home{"home"};
    // Has to stay above m_shared, whose initializer already uses the context: members are
    // initialized in the order of their declaration.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<StagedNavigation> m_navigation = Make<StagedNavigation>();
    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    Ref<CoveringTransitions> m_transitions = Make<CoveringTransitions>();
    Ref<RecordingWipes> m_wipes = Make<RecordingWipes>();
    Ref<ListedRequirements> m_requirements = Make<ListedRequirements>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<SharedModelService> m_shared = Make<SharedModelService>(nullptr, *m_services);
    Ref<IActiveSectorService> m_active;
    // Null until Open is called, which the destructor allows for.
    Ref<GameModeDataProvider> m_hud;
    LogCapture m_log;
};

// Neither opening the HUD nor a frame makes an action valid; the first arrival does. EnterBase is
// then missing from the list because the player is in the base already.
TEST_F(Hud, TheKeptContextsStayInvalidUntilTheBaseGraphArrives) {
    Open();
    EXPECT_THAT(ValidContexts(), IsEmpty());
    Frame();
    EXPECT_THAT(ValidContexts(), IsEmpty());

    m_navigation->Arrive<PlayerBaseNavState>();
    EXPECT_EQ(m_hud->CurrentHudButtonState(), HudButtonState::InBase);
    EXPECT_THAT(ValidContexts(), ElementsAre("EnterGalaxy", "EnterHomeSector", "OpenAlliances", "OpenMoreMenu",
                                             "OpenInventory", "OpenSupportAndFeedback"));
}

// Walks one full round, checking at each stop that the action leading to the current place is the
// invalid one. The wipe style depends on both ends of a move, so the three moves leave three
// different names.
TEST_F(Hud, FromTheBaseToTheGalaxyToTheHomeSectorAndBack) {
    Open();
    m_navigation->Arrive<PlayerBaseNavState>();

    Trigger("EnterGalaxy");
    EXPECT_THAT(m_navigation->Requests, IsEmpty()) << "the request waits for the wipe";
    EXPECT_TRUE(m_transitions->Open.Contains(TransitionId::RETURN_TO_GALAXY));
    m_transitions->Cover();
    EXPECT_THAT(m_navigation->Requests, ElementsAre("enter_galaxy_map"));
    EXPECT_TRUE(InTransition());
    EXPECT_THAT(ValidContexts(), IsEmpty()) << "nothing is pressed twice while the view changes";
    m_navigation->Arrive<GalaxyMapActiveNavState>();
    EXPECT_FALSE(InTransition());
    EXPECT_EQ(m_hud->CurrentHudButtonState(), HudButtonState::InGalaxy);
    EXPECT_FALSE(IsValid("EnterGalaxy"));
    EXPECT_TRUE(IsValid("EnterBase"));

    Trigger("EnterHomeSector");
    m_transitions->Cover();
    EXPECT_EQ(m_navigation->Requests.back(), "enter_sector");
    const auto& properties = *m_navigation->PropertyBlock();
    EXPECT_EQ(properties.GetProperty("Sector")->AsString(), "home");
    // The property is there but empty, since it is dereferenced here: entering a sector from its
    // button selects nothing in it.
    EXPECT_EQ(properties.GetProperty("SectorSelectedEntity")->AsString(), "");
    // Checked before EnterSectorMap, which sets the active sector itself and would let this pass
    // whatever the HUD had done.
    EXPECT_EQ(ActiveSectorShown(), m_home);
    EnterSectorMap(m_home);
    EXPECT_EQ(m_hud->CurrentHudButtonState(), HudButtonState::InFleetTerminalSector);
    EXPECT_FALSE(IsValid("EnterHomeSector"));
    EXPECT_TRUE(IsValid("EnterBase") && IsValid("EnterGalaxy"));

    Trigger("EnterBase");
    m_transitions->Cover();
    EXPECT_EQ(m_navigation->Requests.back(), "enter_base");
    EXPECT_THAT(m_wipes->Styles, ElementsAre("BaseToGalaxyMap", "GalaxyMapToSector", "SectorToBase"));
    m_navigation->Arrive<PlayerBaseNavState>();
    EXPECT_EQ(ActiveSectorShown(), m_home) << "the active sector stays the last one entered, also over the base";
}

// Tries each of the three places with its own action. Cover is called at the end on purpose: it
// would release any callback still held, so an empty list of requests shows that none had been
// registered.
TEST_F(Hud, ARequestForWhereThePlayerIsAlreadyDoesNothing) {
    Open();
    m_navigation->Arrive<PlayerBaseNavState>();
    Trigger("EnterBase");
    m_navigation->Arrive<GalaxyMapActiveNavState>();
    Trigger("EnterGalaxy");
    EnterSectorMap(m_home);
    Trigger("EnterHomeSector");
    EXPECT_THAT(m_wipes->Styles, IsEmpty());
    EXPECT_TRUE(m_transitions->Open.IsEmpty());
    m_transitions->Cover();
    EXPECT_THAT(m_navigation->Requests, IsEmpty());
}

// The refusal comes only once the cover has let the request out, when the loading screen is
// already up. No arrival will follow, so the HUD has to take the screen down itself and make the
// action valid again.
TEST_F(Hud, ARefusedRequestTakesItsLoadingScreenDownAndChangesNothing) {
    Open();
    m_navigation->Arrive<PlayerBaseNavState>();
    m_navigation->Accept = false;
    // Both actions run in the same HUD, so the second also shows that the first refusal left it in
    // working order.
    for (const char* action : {"EnterGalaxy", "EnterHomeSector"}) {
        Trigger(action);
        m_transitions->Cover();
        EXPECT_TRUE(m_transitions->Open.IsEmpty()) << action;
        EXPECT_EQ(m_hud->CurrentHudButtonState(), HudButtonState::InBase) << action;
        EXPECT_FALSE(InTransition()) << action;
        EXPECT_TRUE(IsValid(action));
    }
}

TEST_F(Hud, EnterSectorTakesARefOrAnIdAndFallsBackToTheHomeSector) {
    struct Case {
        Value Parameter;
        const char* Sector;
    };
    // A ref and an id each name their sector. The plain text "far" is not taken for an id and an
    // empty value names nothing, so both end in "home".
    const Case cases[] = {{Value(RuntimeEntityRef(EntityId("far"))), "far"},
                          {Value(EntityId("near")), "near"},
                          {Value("far"), "home"},
                          {Value(), "home"}};
    Open();
    for (const auto& [parameter, sector] : cases) {
        // Returning to the base ends the transition of the case before, so that each case starts
        // from the same place.
        m_navigation->Arrive<PlayerBaseNavState>();
        Trigger("EnterSector", {parameter});
        m_transitions->Cover();
        EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("Sector")->AsString(), sector) << parameter.ToString();
    }
}

// The button state is InOtherSector both before and after the move. A HUD that renewed its
// contexts only when that state changes would leave them invalid from the transition on, so the
// arrival itself has to renew them.
TEST_F(Hud, AMoveBetweenTwoOtherSectorsAppliesTheNewContexts) {
    Open();
    EnterSectorMap(EntityId("a"));
    EXPECT_EQ(m_hud->CurrentHudButtonState(), HudButtonState::InOtherSector);
    Trigger("EnterSector", {Value(EntityId("b"))});
    m_transitions->Cover();
    EXPECT_THAT(ValidContexts(), IsEmpty());
    EnterSectorMap(EntityId("b"));
    EXPECT_EQ(m_hud->CurrentHudButtonState(), HudButtonState::InOtherSector);
    EXPECT_TRUE(IsValid("EnterHomeSector") && IsValid("OpenMoreMenu"));
    EXPECT_FALSE(InTransition());
}

TEST_F(Hud, LeavingTheHomeSectorWaitsUntilItIsReallyLeft) {
    Open();
    EnterSectorMap(m_home);
    Trigger("EnterBase");
    m_transitions->Cover();
    // An arrival is announced while the sector map is still what is shown. The event alone does
    // not prove that the player has left, so the transition stays open until the base is on the
    // stack.
    m_navigation->Arrive<SectorMapRootNavState>();
    EXPECT_THAT(ValidContexts(), IsEmpty());
    EXPECT_TRUE(InTransition());
    m_navigation->Arrive<PlayerBaseNavState>();
    EXPECT_EQ(m_hud->CurrentHudButtonState(), HudButtonState::InBase);
    EXPECT_FALSE(InTransition());
}

// One view is remembered at a time, and a restore uses it up. Entering the training scene stores
// the galaxy; going on to destruction stores the training scene in its place. The first restore
// therefore asks for "enter_train_units", and the second finds nothing and falls back to the base.
TEST_F(Hud, RestoreGameModeReturnsToTheRememberedViewOnce) {
    Open();
    m_navigation->Arrive<GalaxyMapActiveNavState>();
    Trigger("EnterTrainUnits");
    CoverAndArrive<TrainUnitsNavState>();
    EXPECT_EQ(m_hud->CurrentHudButtonState(), HudButtonState::None);
    EXPECT_THAT(ValidContexts(), ElementsAre("EnterBase", "EnterGalaxy", "EnterHomeSector"))
        << "no menus over the unit scenes";

    Trigger("EnterDestroyUnits");
    m_transitions->Cover();
    Trigger("RestoreGameMode");
    m_transitions->Cover();
    EXPECT_EQ(m_navigation->Requests.back(), "enter_train_units") << "back to where destruction was entered from";

    Trigger("RestoreGameMode");
    m_transitions->Cover();
    EXPECT_EQ(m_navigation->Requests.back(), "enter_base") << "nothing was left stored";
    EXPECT_THAT(m_navigation->Requests,
                ElementsAre("enter_train_units", "enter_destroy_units", "enter_train_units", "enter_base"));
}

// The unit scenes entered from the galaxy or from the other unit scene go back there, the galaxy by the plain wipe.
TEST_F(Hud, RestoreGameModeReturnsToTheGalaxyOrTheOtherUnitScene) {
    // Each case puts the player in a starting view, goes to the training scene and back, and names
    // the request and wipe style expected last. All cases share one HUD and the recorded lists
    // keep growing, so only the last entries are compared.
    const struct {
        std::function<void()> from;
        const char* request;
        const char* style;
    } cases[] = {
        {[&] { m_navigation->Arrive<GalaxyMapActiveNavState>(); }, "enter_galaxy_map", "ToGalaxy"},
        {[&] { m_navigation->Arrive<DestroyUnitsNavState>(); }, "enter_destroy_units", "ToDestroyUnits"},
    };
    Open();
    for (const auto& c : cases) {
        c.from();
        Trigger("EnterTrainUnits");
        CoverAndArrive<TrainUnitsNavState>();
        Trigger("RestoreGameMode");
        m_transitions->Cover();
        EXPECT_EQ(m_navigation->Requests.back(), c.request);
        EXPECT_EQ(m_wipes->Styles.back(), c.style);
    }
}

TEST_F(Hud, RestoringToASectorEntersItWithTheRememberedFocus) {
    Open();
    // Shows the bare sector map, with neither overview nor inspection above it, which is why the
    // focus expected below is RegularView.
    EnterSectorMap(EntityId("far"));
    Trigger("EnterTrainUnits");
    CoverAndArrive<TrainUnitsNavState>();
    Trigger("RestoreGameMode");
    m_transitions->Cover();
    EXPECT_EQ(m_navigation->Requests.back(), "enter_sector");
    EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("Sector")->AsString(), "far");
    // The focus is kept in the property as an object, so it has to be taken out as the enum type
    // itself.
    EXPECT_EQ(
        m_navigation->PropertyBlock()->GetProperty("SectorFocus")->AsObject().As<GameViewStateDataUtil::SectorFocus>(),
        GameViewStateDataUtil::SectorFocus::RegularView);
}

// Back from the unit scenes, a sector opens as it was looked at: in its overview or its regular view, or on what was
// selected there, with the focus of the inspection that showed it.
TEST_F(Hud, RestoringToASectorOpensItOnWhatWasLookedAt) {
    using Focus = GameViewStateDataUtil::SectorFocus;
    const auto selection = m_services->GetProvider<IEntitySelectionService>();
    // An entity without data is enough, since only its id has to come back. The same one serves
    // the space node and activity cases, because the focus follows the screen shown and not the
    // kind of entity selected.
    const auto fleet = m_services->EntityManager()->CreateEntity(EntityId("fleet-7"), nullptr, {});
    // For each case, look sets the screens, selected says whether the fleet is selected meanwhile,
    // and focus is what the restored sector must open with. The overview stays the overview with a
    // selection or without one.
    const struct {
        std::function<void()> look;
        bool selected;
        Focus focus;
    } cases[] = {
        {[&] { m_navigation->Arrive<SectorMapRootNavState, SectorOverviewActiveNavState>(); }, false, Focus::Overview},
        {[&] { m_navigation->Arrive<SectorMapRootNavState>(); }, false, Focus::RegularView},
        {[&] { m_navigation->Arrive<SectorMapRootNavState, SectorMapActiveFleetInspectionNavState>(); }, true,
         Focus::FleetInspection},
        {[&] { m_navigation->Arrive<SectorMapRootNavState, SectorMapActiveSpaceNodeInspectionNavState>(); }, true,
         Focus::PoiInspection},
        {[&] { m_navigation->Arrive<SectorMapRootNavState, ActivityViewNavState>(); }, true, Focus::ActivityView},
        {[&] { m_navigation->Arrive<SectorMapRootNavState, SectorOverviewActiveNavState>(); }, true, Focus::Overview},
        // Without a selection an inspection says nothing of what it showed.
        {[&] { m_navigation->Arrive<SectorMapRootNavState, SectorMapActiveFleetInspectionNavState>(); }, false,
         Focus::RegularView},
    };
    Open();
    // Set once for all cases: the trips to the training scene leave "far" as the sector to return
    // to.
    m_active->EnterSectorMap(EntityId("far"));
    for (const auto& c : cases) {
        // Set in every round, also to null, so that no selection is left over from the case
        // before. It has to be in place before the trigger, which is when the view is remembered.
        selection->SetSelectedEntity(c.selected ? fleet : nullptr);
        c.look();
        Trigger("EnterTrainUnits");
        CoverAndArrive<TrainUnitsNavState>();
        Trigger("RestoreGameMode");
        m_transitions->Cover();
        const auto properties = m_navigation->PropertyBlock();
        // Stops the test on failure, because without a sector request the properties read below
        // would still be those of an earlier case.
        ASSERT_EQ(m_navigation->Requests.back(), "enter_sector");
        EXPECT_EQ(properties->GetProperty("Sector")->AsString(), "far");
        EXPECT_EQ(properties->GetProperty("SectorFocus")->AsObject().As<Focus>(), c.focus) << static_cast<int>(c.focus);
        // Without a selection the property may be absent or empty, and both count as none.
        const auto entity = properties->GetProperty("SectorSelectedEntity");
        EXPECT_EQ(entity ? entity->AsString() : String(), c.selected ? "fleet-7" : "") << static_cast<int>(c.focus);
    }
}

/// The address aliases that were opened.
class OpenedAliases final : public IURLManagerService {
public:
    void OpenURIAlias(std::string_view alias) override { Aliases.emplace_back(alias); }
    void OpenURI(const Uri&, bool) override {}

    std::vector<String> Aliases;
};

TEST_F(Hud, TheMenusNeedALocatedHudButGovernanceAlwaysOpens) {
    Open();
    Trigger("OpenAlliances");
    Trigger("OpenMoreMenu");
    Trigger("OpenSupportAndFeedback");
    Trigger("OpenGovernanceSectors");
    EXPECT_THAT(m_navigation->Requests, ElementsAre("open_governance_hub"));
    EXPECT_TRUE(m_popups->Open.IsEmpty());

    m_navigation->Arrive<PlayerBaseNavState>();
    Trigger("OpenAlliances");
    // With the hub already open, the same action closes it: the second trigger asks for
    // "global_menu_close" instead of "open_alliances_hub".
    m_hud->IsInAlliancesHub = true;
    Trigger("OpenAlliances");
    Trigger("OpenMoreMenu");
    EXPECT_THAT(m_navigation->Requests,
                ElementsAre("open_governance_hub", "open_alliances_hub", "global_menu_close", "open_more_hub"));

    Trigger("OpenSupportAndFeedback");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    const auto& box = m_popups->Front();
    EXPECT_EQ(box.Layer, UILayerId::LocalPopupLayer);
    EXPECT_EQ(box.Title.Text, "txt_supportprompt_title");
    ASSERT_EQ(box.Options.size(), 2u);
    EXPECT_EQ(box.Options[0].ButtonText.Text, "txt_supportprompt_getsupport");
    EXPECT_EQ(box.Options[1].ButtonText.Text, "txt_supportprompt_leavefeedback");
    // Registered only after the box was opened, so the first press passes only if the service is
    // looked up when an option is pressed and not when the box is built.
    const auto addresses = m_services->Register<IURLManagerService>(Make<OpenedAliases>());
    m_popups->Press(0);
    Trigger("OpenSupportAndFeedback");
    m_popups->Press(1);
    EXPECT_THAT(addresses->Aliases, ElementsAre("URLSupport", "URLFeedback"));
}

TEST_F(Hud, ElementsFollowTheirRequirementsAndOnlyModeButtonsMoveTheContexts) {
    Open();
    m_navigation->Arrive<PlayerBaseNavState>();
    const auto elements = m_hud->TryGetModel<HudElementControlModel>("HudElementControl");
    const auto enabled = [&](const char* element) {
        return elements->TryGetModel<HudElementModel>(element)->IsEnabled();
    };
    EXPECT_TRUE(enabled("Chat") && enabled("ActivityView"));

    // The requirement fails while the player stays where they are, so the change has to come from
    // the frame update and not from an arrival.
    m_requirements->Unmet.Add("galaxy_ok");
    Frame();
    EXPECT_FALSE(enabled("Galaxy"));
    EXPECT_FALSE(IsValid("EnterGalaxy")) << "the button update ran at once";

    // A plain element changing, or a change of visibility, leaves the contexts alone.
    m_registry->SetActionContext("EnterHomeSector", ActionContextValue::Spinning);
    m_requirements->Unmet.Add("activity_ok");
    m_requirements->Unmet.Add("post_ftue");
    Frame();
    EXPECT_FALSE(enabled("ActivityView"));
    EXPECT_FALSE(HudElementControlModel::IsPostFTUE());
    // Spinning serves as a marker here. An update of the mode buttons would have overwritten it,
    // so finding it unchanged shows that neither the activity element nor the change of visibility
    // set one off.
    EXPECT_EQ(m_registry->GetActionContext("EnterHomeSector")->Context(), ActionContextValue::Spinning);

    // IsPostFTUE is static and outlives the HUD, so disposal has to set it back, or the unmet
    // requirement of this test would carry over to whatever comes next.
    m_hud->Dispose();
    EXPECT_TRUE(HudElementControlModel::IsPostFTUE()) << "no HUD, no first session to hide behind";
}

TEST_F(Hud, AForcedOffBaseButtonIsInvalidEverywhere) {
    // A static switch, put back at the end so that later tests in the same process find the base
    // button enabled. The galaxy and the home sector are tried because EnterBase is normally valid
    // in both.
    HudElementControlModel::ForceBaseButtonDisabled = true;
    Open();
    m_navigation->Arrive<GalaxyMapActiveNavState>();
    EXPECT_FALSE(IsValid("EnterBase"));
    EnterSectorMap(m_home);
    EXPECT_FALSE(IsValid("EnterBase"));
    HudElementControlModel::ForceBaseButtonDisabled = false;
}

// Disposes the HUD in the middle of a transition, while its callback is still held, and then sets
// off everything it had listened to: the cover, an arrival, an action and a frame.
TEST_F(Hud, DisposalLetsGoOfEveryListener) {
    Open();
    m_navigation->Arrive<PlayerBaseNavState>();
    Trigger("EnterGalaxy");
    m_hud->Dispose();
    m_transitions->Cover();
    EXPECT_THAT(m_navigation->Requests, IsEmpty()) << "a wipe that ends after the HUD closed asks for nothing";
    m_navigation->Arrive<GalaxyMapActiveNavState>();
    Trigger("OpenMoreMenu");
    Frame();
    EXPECT_THAT(m_navigation->Requests, IsEmpty());
    // The update event does not belong to the HUD or the fixture, so a listener left on it would
    // be called in later tests, after its provider is gone.
    EXPECT_FALSE(UIDataProviderDispatcher::UpdateEvent().HasListeners());
    EXPECT_FALSE(m_navigation->NavspaceStateChanged.HasListeners());
}

// The lookup is static and needs no open HUD. It goes from the local player's alliance id to the
// alliance's entity, and from there through the governorships in order. A player without an
// alliance gets the empty id.
TEST_F(Hud, TheDefaultGovernanceSectorIsTheFirstGovernorshipThatNamesOne) {
    const auto entities = m_services->EntityManager();
    EXPECT_TRUE(GameModeDataProvider::GetDefaultGovernanceSector(*m_services).IsEmpty());

    auto contents = Make<PlayerSummaryContentsData>();
    // Has to match the id under which the alliance's entity is created below, as this text is the
    // only link between the two.
    contents->AllianceId = "ally";
    entities->GetEntity(m_me)->Modify<PlayerSummaryData>()->Contents = contents;
    auto summary = Make<AllianceSummaryData>();
    auto none = Make<GovernorshipData>();
    auto second = Make<GovernorshipData>();
    second->ContainingSectorId = RuntimeEntityRef(EntityId("governed"));
    summary->Governorships = {none};
    auto subscription = Make<AllianceSubscriptionData>();
    subscription->Summary = summary;
    entities->CreateEntity(EntityId("ally"), nullptr, {subscription});
    entities->Update();
    EXPECT_TRUE(GameModeDataProvider::GetDefaultGovernanceSector(*m_services).IsEmpty())
        << "no governorship names a sector";
    // Changes the summary that the entity's data points to, and no Update follows, so the lookup
    // has to read the present list. It passes over the first governorship, which names no sector,
    // and returns "governed" from the second.
    summary->Governorships = {none, second};
    EXPECT_EQ(GameModeDataProvider::GetDefaultGovernanceSector(*m_services), EntityId("governed"));
}

}  // namespace
}  // namespace Brask
