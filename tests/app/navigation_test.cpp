/*
 * Drives the navigation service over a scene with three state graphs named base, global and wipes.
 * The fixture loads the scene, lets its navigation behaviour register with a service context, and
 * takes the service from there. Tests send named requests, step the engine's frames so that the
 * graphs can move, and read back the path of each graph's current state. Probe states write what
 * happens to them into one shared list, which shows the order across states. The link tests put a
 * flow service on top, which they must update by hand beside the frames.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/register_types.h"
#include "automation/register_types.h"
#include "automation/taf_brask.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/global.h"
#include "engine/assets/resources.h"
#include "engine/canvas/button.h"
#include "engine/platform/device.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_document.h"
#include "flow/flow.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "navigation/brask_navigation_manager.h"
#include "navigation/links/navigation_flow_service.h"
#include "network/errors/error_info.h"
#include "services/account/sdk/editor_tessel_wrapper.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/platform/input_service.h"
#include "services/game/player/player_history_service.h"
#include "services/game/ui/i_toast_service.h"
#include "states/stately/stately_behaviours.h"
#include "states/stately/stately_state.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "support/game/taf_test_thread.h"
#include "support/log_capture.h"
#include "support/packed_content.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/binding/controls/button_controls.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/layers/ui_layer_manager.h"
#include "ui/presentation/panels/panel_service.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Notes what it is asked to do, and takes the property "Sector".
class ProbeState final : public HierarchicalNavigationState {
public:
    // Sector is injected from the navigation's property block, so a changed value makes the
    // machine that holds the probe be entered again. Back and Takes are plain fields, which the
    // scene can set, as Planet does with Back, or a test can set directly.
    static void Describe(Fields<ProbeState>& fields) {
        fields.Base<HierarchicalNavigationState>()
            .Inject("Sector", &ProbeState::Sector)
            .Add("Back", &ProbeState::Back)
            .Add("Takes", &ProbeState::Takes);
    }
    // One list serves all probes, so entries of Map and Planet stand in the order in which they
    // happened. Some tests compare it without clearing it first, so it must be empty when a test
    // begins.
    static std::vector<String>& Calls() { return Global<std::vector<String>, ProbeState>::Get(); }

    // Takes the event only when it has a transition to make. With Back empty it returns false and
    // the event goes on, which is how Map lets the back key pass until a test gives it "home".
    bool HandleStateEvent(int, const Values&) override {
        if (!Back.IsNullOrEmpty()) DoTransition(Back);
        return !Back.IsNullOrEmpty();
    }
    // The sector follows the name without a gap: Map entered with Sector "1" gives "+Map1", and
    // with none set "+Map". Leaving notes the name alone.
    void OnEnter() override { Calls().push_back("+" + Name() + Sector); }
    void OnLeave() override { Calls().push_back("-" + Name()); }
    // The call is noted before the answer, so a state that declines still shows up in the order of
    // those asked.
    bool OnError(const Ref<ErrorInfo>&) override {
        Calls().push_back("error " + Name());
        return Takes;
    }
    bool OnEvent(const Ref<Navigation::StateEvent>&) override {
        Calls().push_back("event " + Name());
        return Takes;
    }

    String Sector;
    String Back;
    /// Whether it takes the errors and events it is offered.
    bool Takes = false;
};

// A transition listed on a machine works from the states below it, one listed on a state only from
// that state. So "home", which base and global both list, can move two graphs at once, while
// "back" works from Planet alone. Planet needs a second to load, which tests use to catch the
// graph in motion. Lobby's filter names "nowhere", which is no transition of Lobby, ahead of its
// two real ones.
constexpr const char* Graphs = R"(
scene: Graphs
objects:
  - name: Navigation
    BraskNavigationBehaviour: {BaseStateMachine: "@Base", GloballyAccessibleStateMachine: "@Global", WipesStateMachine: "@Wipes"}
    children:
      - name: Base
        StatelyStateMachine:
          DefaultState: "@Start"
          Transitions: [{TransitionName: enter_map, Target: "@Map"}, {TransitionName: home, Target: "@Start"}]
        children:
          - {name: Start, StatelyState: {}}
          - name: Map
            StatelyStateMachine: {DefaultState: "@Overview"}
            ProbeState: {}
            children:
              - {name: Overview, StatelyState: {Transitions: [{TransitionName: inspect, Target: "@Planet"}]}}
              - name: Planet
                StatelyState: {Transitions: [{TransitionName: back, Target: "@Overview"}]}
                StatelyDelayedLoader: {TimeToLoad: 1}
                ProbeState: {Back: back}
      - name: Global
        StatelyStateMachine:
          DefaultState: "@Idle"
          Transitions: [{TransitionName: open_store, Target: "@Store"}, {TransitionName: home, Target: "@Idle"}]
        children:
          - {name: Idle, StatelyState: {Transitions: [{TransitionName: visit, Target: "@Lobby"}]}}
          - name: Lobby
            StatelyState: {Transitions: [{TransitionName: first, Target: "@First"}, {TransitionName: second, Target: "@Second"}]}
            StatelyFilteredTransition:
              Transitions:
                - {TransitionName: nowhere, EventName: lobby}
                - {TransitionName: first, EventName: lobby}
                - {TransitionName: second, EventName: lobby}
          - {name: First, StatelyState: {Transitions: [{TransitionName: visit, Target: "@Lobby"}]}, PlayerHistoryRequirement: {}}
          - name: Second
            StatelyState: {Transitions: [{TransitionName: visit, Target: "@Lobby"}]}
            PlayerHistoryRequirement: {EventCountToTriggerScreen: 1}
          - {name: Store, StatelyState: {Transitions: [{TransitionName: browse, Target: "@Shelf"}]}}
          - {name: Shelf, StatelyState: {Transitions: [{TransitionName: pick, Target: "@Item"}, {TransitionName: up, Target: "@Store"}]}}
          - {name: Item, StatelyState: {}}
      - name: Wipes
        StatelyStateMachine: {DefaultState: "@Still"}
        children: [{name: Still, StatelyState: {}}]
)";

/// Keeps the messages of the toasts it is asked to show.
class ToastRecorder final : public IToastService {
public:
    void QueueToast(const Ref<MailEntityUIWrapper>&) override {}
    void RemoveToast(const Ref<MailEntityUIWrapper>&) override {}
    void EndToast(const Ref<MailEntityUIWrapper>&) override {}
    // Only the text matters to the tests, so the other arguments are dropped and the remaining
    // calls do nothing.
    void QueueToast(String, String message, String, int, bool) override { Messages.push_back(std::move(message)); }
    void Clear() override {}

    std::vector<String> Messages;
};

/// Notes each action raised on a model, as the model's key and the action's name.
class RaisedActions final : public UIDataProviderBase {
public:
    // An entry holds key, action and number of parameters: "Fleets.List[2] Select 0" is Select
    // raised on that model with none. Returning true reports every action as handled.
    bool HandleDataAction(const UIDataKey& key, std::string_view actionName, const Values& actionParams) override {
        Raised.push_back(fmt::format("{} {} {}", key.ToString(), actionName, actionParams.size()));
        return true;
    }
    std::vector<String> Raised;
};

class NavigationTest : public EngineFixture {
protected:
    // The order matters: the types, with the test's own ProbeState added to them, must be known
    // before the scene that uses them is loaded, and the navigation service can be fetched only
    // after the behaviour has registered it.
    NavigationTest() {
        RegisterTypes(Engine::ContentTypes());
        Engine::ContentTypes().Add<ProbeState>();
        content = PackedContent::FromFiles({{"resources/graphs.yaml", Graphs}});
        scene = Engine::Scenes::Load(Engine::Resources::FindScene("Graphs"), Engine::LoadSceneMode::Additive);
        services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        Engine::Scenes::FindComponent<BraskNavigationBehaviour>()->RegisterWithServices(*services);
        navigation = services->GetProvider<INavigationService>();
    }

    // Only for a navspace that exists, since GetCurrentState gives null for an unknown name and
    // the result is used at once.
    String Where(std::string_view navspace = "base") const { return navigation->GetCurrentState(navspace)->Path(); }
    // A request is only queued by the call and is carried out in later frames, hence the stepping.
    // The default 0.1 seconds is too short for Planet; to arrive there a test passes more than its
    // one second of loading.
    void Go(String transition, double seconds = 0.1) {
        navigation->HandleNavigationRequest(std::move(transition));
        StepSeconds(seconds);
    }

    std::unique_ptr<PackedContent> content;
    Ref<ServiceContext> services = Make<ServiceContext>();
    Ref<Engine::Scene> scene;
    Ref<INavigationService> navigation;
};

// All four requests are queued before the first frame. The unknown one must not hold up those
// behind it, and "open_store" must wait for Planet to load although it concerns another graph.
TEST_F(NavigationTest, RequestsAreTakenOneAFrameAndWaitForAMovingGraph) {
    for (const char* request : {"enter_map", "nobody_knows_this", "inspect", "open_store"})
        navigation->HandleNavigationRequest(request);
    StepFrames(3);
    EXPECT_EQ(Where(), "Base/Map/Overview");
    // At 0.9 seconds Planet is still short of its one second, so the global graph has not moved;
    // the further 0.3 seconds take the load past its end and let the last request through.
    StepSeconds(0.9);
    EXPECT_EQ(navigation->GetCurrentState("base")->Mode(), StatelyStateMode::Loading);
    EXPECT_EQ(Where("global"), "Global/Idle");
    StepSeconds(0.3);
    EXPECT_EQ(Where(), "Base/Map/Planet");
    EXPECT_EQ(Where("global"), "Global/Store");
}

// Each graph's first state is told with no state before it; a request that two graphs know moves both.
TEST_F(NavigationTest, EveryGraphThatKnowsARequestTakesItAndEachChangeOfStateIsTold) {
    std::vector<String> changes;
    // Added before any frame is stepped, so that the graphs' first states are heard as well.
    // Either side of a change may be null, which is written as "none".
    navigation->NavspaceStateChanged.Add(
        [&](const String& navspace, const Ref<StatelyState>& previous, const Ref<StatelyState>& next) {
            changes.push_back(navspace + ": " + (previous ? previous->Path() : String("none")) + " > " +
                              (next ? next->Path() : String("none")));
        });
    Go("enter_map");
    Go("open_store");
    // A move into a machine is told once, with the state it ends in: "enter_map" targets Map, and
    // the change names Base/Map/Overview. Wipes knows neither request and so has only its first
    // entry.
    EXPECT_THAT(changes,
                ElementsAre("base: none > Base/Start", "global: none > Global/Idle", "wipes: none > Wipes/Still",
                            "base: Base/Start > Base/Map/Overview", "global: Global/Idle > Global/Store"));
    changes.clear();
    // The crash reports name the last change, for a player whose age is known.
    auto& reporter = Engine::Device::CrashReporter();
    // The reporter is started and the age set before the move, as the keys are written when a
    // state changes. Base is told before global, so the global graph's change is the one left in
    // the keys.
    reporter.Start();
    TesselUtil::SetInstance(Make<EditorTesselWrapper>());
    TesselUtil::Instance().SetPlayerAge(30);
    Go("home");
    EXPECT_EQ(Where(), "Base/Start");
    EXPECT_EQ(Where("global"), "Global/Idle");
    EXPECT_THAT(changes, ElementsAre("base: Base/Map/Overview > Base/Start", "global: Global/Store > Global/Idle"));
    EXPECT_EQ(reporter.Keys().GetOrDefault("previous_state"), "Global/Store");
    EXPECT_EQ(reporter.Keys().GetOrDefault("current_state"), "Global/Idle");
    // An unknown navspace gives null for both the graph and its state.
    EXPECT_FALSE(navigation->GetNavspace("nowhere"));
    EXPECT_FALSE(navigation->GetCurrentState("nowhere"));
}

// A transition can be handled when any graph leads on by that name from the state it is in.
TEST_F(NavigationTest, ATransitionCanBeHandledWhenAnyGraphLeadsOnByItFromWhereItIs) {
    // Asked on the manager itself, because the question is not put through the navigation service.
    // No frame is stepped between the cases, so each is judged from Base/Map/Overview and
    // Global/Idle.
    const auto& manager = *Engine::Scenes::FindComponent<BraskNavigationBehaviour>()->NavigationManager;
    Go("enter_map");
    const struct {
        const char* Transition;
        bool Handled;
    } cases[] = {
        {"inspect", true},             // the base graph's alone, from the map's first state
        {"open_store", true},          // the global graph's alone
        {"home", true},                // both graphs'
        {"back", false},               // only from the planet, where the base graph is not
        {"nobody_knows_this", false},  // no graph's
    };
    for (const auto& [transition, handled] : cases) {
        EXPECT_EQ(manager.CanStatelyHandleTransition(StatelyTransitionRequest{transition}), handled) << transition;
    }
}

// The test automation asks where the player is and hears the base graph's state, named from the graph down.
TEST_F(NavigationTest, TheAutomationAskingForTheCurrentStateHearsTheBaseGraphsState) {
    ConnectAutomationToFramework();
    Go("enter_map");
    // Moves the global graph too, so that an answer taken from the wrong graph would show as
    // Store.
    Go("open_store");
    String state;
    // The query runs on the automation's test thread and writes to a local by reference; the local
    // is read only after the call has come back and its failure was checked.
    const auto failure = Taf::RunOnTestThread([&] { state = Automation::TAFBrask::QueryCurrentNavState(); });
    ASSERT_FALSE(failure) << Taf::TAFCore::FormatTestResultDescription(failure);
    EXPECT_EQ(state, "Base>Map>Overview");
}

// The message lists each graph with the state it was in, so it depends on the moves made first:
// base has to be in Planet and global in Store when the unknown request arrives.
TEST_F(NavigationTest, ARequestThatNoGraphTakesIsAnErrorNamingItAndTheStatesItMet) {
    LogCapture log;
    const auto toasts = Make<ToastRecorder>();
    services->Register<IToastService>(toasts);
    Go("enter_map");
    Go("inspect", 1.5);
    Go("open_store");
    // Only Shelf lists "up", and its target is Store. The global graph is already there, so
    // nothing moves, and this does not count as a request that no graph took.
    Go("up");
    EXPECT_EQ(Where("global"), "Global/Store");
    EXPECT_THAT(log.Errors(), IsEmpty()) << "requests that a graph takes, or that lead where a graph is";

    Go("nobody_knows_this");
    const String error =
        "No graph has a transition \"nobody_knows_this\" for the navigation request; tried base in "
        "\"Base/Map/Planet\", global in \"Global/Store\", wipes in \"Wipes/Still\"";
    EXPECT_THAT(log.Errors(), ElementsAre(error));
    // Only the idle menu visits the lobby; the store is not there.
    Go("visit");
    EXPECT_THAT(log.Errors(), ElementsAre(error, testing::HasSubstr("\"visit\"")));
#ifndef NDEBUG
    // The toast carries the same text as the logged error. It is checked only where NDEBUG is not
    // defined, because other builds need not show it.
    EXPECT_THAT(toasts->Messages, ElementsAre(error, testing::HasSubstr("\"visit\"")))
        << "the development build shows it";
#endif
    EXPECT_EQ(Where(), "Base/Map/Planet");
}

// The key is first offered to Planet, whose Back leads to Overview. Within the same machine only
// Planet would be left, but Sector has gone from "1" to "2" since Map was entered, so Map is left
// too and entered again: "-Planet", "-Map", "+Map2".
TEST_F(NavigationTest, TheBackKeyGoesBackAndAChangedPropertyEntersTheEnclosingMachineAgain) {
    ApplicationManager::InitializeOnLoadBeforeScene();
    const auto application = ApplicationManager::Instance();
    const auto layers = Make<UILayerService>();
    const auto popups = Make<RecordingPopups>();
    const auto input = Make<InputService>(*application, layers, Make<PanelService>(layers, *application), popups);
    input->SetNavigationService(navigation);
    // Set before Map is entered, so that the first entries carry the "1" and the later change can
    // be told apart.
    navigation->PropertyBlock()->SetProperty("Sector", "1");
    Go("enter_map");
    Go("inspect", 1.2);
    navigation->PropertyBlock()->SetProperty("Sector", "2");
    PressKey(Engine::Key::Escape);
    StepFrames(3);
    EXPECT_THAT(ProbeState::Calls(), ElementsAre("+Map1", "+Planet1", "-Planet", "-Map", "+Map2"));
    EXPECT_THAT(popups->QuitReasons, IsEmpty());
    ASSERT_EQ(Where(), "Base/Map/Overview");
    // The current state is Overview, so its machine is Map. Overview has no behaviour to take the
    // key, which therefore reaches Map's probe and its new "home".
    navigation->GetCurrentState("base")->StateMachine()->GetBehaviour<ProbeState>()->Back = "home";
    PressKey(Engine::Key::Escape);
    StepFrames(3);
    EXPECT_EQ(Where(), "Base/Start") << "a state that takes no event passes it to its machine";
    EXPECT_THAT(popups->QuitReasons, IsEmpty());
    // Start and the machines above it have nothing that takes the key, so this third press falls
    // through to the quit popup.
    PressKey(Engine::Key::Escape);
    EXPECT_THAT(popups->QuitReasons, ElementsAre("Back Button Press went unhandled"));
    input->Dispose();
}

// The states entered are stacked: errors and events go to the latest first, until one takes them, while a search by
// type finds the earliest.
TEST_F(NavigationTest, ErrorsAndEventsGoToTheLatestEnteredStateFirstAndASearchByTypeFindsTheEarliest) {
    // Map is entered before Planet, so Planet is the latest. The 1.5 seconds let its load finish;
    // a state that is still loading has not been entered and would hear nothing.
    Go("enter_map");
    Go("inspect", 1.5);
    ProbeState::Calls().clear();
    const auto error = Make<GenericErrorInfo>(ErrorPriority::Rest, "", nullptr, false);
    // Both probes decline at first, so each call passes Planet, then Map, and comes back false.
    EXPECT_FALSE(navigation->OnError(error));
    EXPECT_FALSE(navigation->TriggerHierarchicalStateEvent(Make<Navigation::StateEvent>()));
    EXPECT_THAT(ProbeState::Calls(), ElementsAre("error Planet", "error Map", "event Planet", "event Map"));
    const auto found = navigation->GetActiveNavigationState<ProbeState>();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Name(), "Map");

    // The base graph's current state is Planet. Once it takes what it is offered, Map is no longer
    // asked and the calls return true.
    navigation->GetCurrentState("base")->GetBehaviour<ProbeState>()->Takes = true;
    ProbeState::Calls().clear();
    EXPECT_TRUE(navigation->OnError(error));
    EXPECT_TRUE(navigation->TriggerHierarchicalStateEvent(Make<Navigation::StateEvent>()));
    EXPECT_THAT(ProbeState::Calls(), ElementsAre("error Planet", "event Planet"));
}

TEST_F(NavigationTest, UnloadingTheSceneLeavesTheStatesAndUnregistersTheService) {
    Go("enter_map");
    Go("inspect");  // Still loading, so never entered.
    Engine::Scenes::Unload(scene);
    // Map was entered and so is left when the scene goes. Planet appears on neither side, as a
    // state that never finished loading gets no leave call.
    EXPECT_THAT(ProbeState::Calls(), ElementsAre("+Map", "-Map"));
    EXPECT_FALSE(services->TryGetServiceProvider<INavigationService>());
}

// Lobby's filter tries its transitions in order. On the first visit no "lobby" event is counted
// and First is shown; on the second the count is 1, which rules out First and meets Second's
// requirement; on the third it is 2, neither fits, and the graph stays in Lobby. The final count
// of 2 shows that the third visit recorded nothing.
TEST_F(NavigationTest, AFilteredTransitionShowsEachOneOffScreenOnItsOwnVisit) {
    struct History final : IPlayerHistoryService {
        // Counts by key alone, whatever the kind of event. A key never recorded reads as 0.
        void RecordPlayerHistoryEvent(PlayerHistoryEvent, const String& key) override { ++Counts.GetOrAdd(key); }
        int64_t GetPlayerHistoryEventCount(PlayerHistoryEvent, std::string_view key) const override {
            return Counts.GetOrDefault(key);
        }
        Map<String, int> Counts;
    };
    const auto history = services->Register<IPlayerHistoryService>(Make<History>());
    services->Register<IAuthService>(Make<SessionOnlyAuthService>());
    services->Register<INavigationFlowService>(Make<NavigationFlowService>(*services));
    for (const char* screen : {"Global/First", "Global/Second", "Global/Lobby"}) {
        // Idle, First and Second each list their own "visit", so the next request can start from
        // the screen that the last one showed.
        Go("visit", 0.5);
        EXPECT_EQ(Where("global"), screen);
    }
    EXPECT_EQ(history->Counts.At("lobby"), 2);
}

// A link is run by its protocol, and only the game's own protocols stay in the game; a goto link's pieces become
// entries: a state, with the data of the piece that follows it, or data alone; an action link raises its action on
// the model that it names.
TEST_F(NavigationTest, ALinkIsRunByItsProtocolAndAGotoLinksPiecesBecomeEntries) {
    services->Register<IFlowService>(Make<FlowService>());
    services->Register<IEventSystemService>(Make<EventSystemService>());
    const auto links = Make<NavigationFlowService>(*services);
    // Three outcomes are told apart: false stays in the game, true leaves it, and no value means
    // that the link has no data at all, as with "ftp" or a text without a protocol.
    const std::pair<const char*, std::optional<bool>> kinds[] = {
        {"goto://base", false},          {"action://Select/List[0]", false},    {"nav://open_store", false},
        {"urlAlias://URLSupport", true}, {"http://brask.example", true},        {"https://brask.example", true},
        {"market://details", true},      {"ftp://brask.example", std::nullopt}, {"open_store", std::nullopt}};
    for (const auto& [link, external] : kinds) {
        const auto data = links->GetLinkData(link);
        EXPECT_EQ(data ? std::optional(data->isExternal) : std::nullopt, external) << link;
    }

    links->Goto("nav://open_store");
    StepFrames(3);
    EXPECT_EQ(Where("global"), "Global/Store");

    const auto models = services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    const auto actions = Make<RaisedActions>();
    models->AddDataProvider(actions);
    // The action comes first and the model's key second. With the key missing, or with a third
    // piece, nothing is raised.
    for (const char* link : {"action://Select/Fleets.List[2]", "action://Select", "action://Select/List/Extra"}) {
        links->Goto(link);
    }
    EXPECT_THAT(actions->Raised, ElementsAre("Fleets.List[2] Select 0")) << "only an action and a model's key";

    // Writes an entry as its state's name and its data in braces, so data that belongs to no state
    // starts with the brace.
    const auto entries = [](std::vector<String> pieces) {
        std::vector<String> texts;
        for (const GotoData& entry : NavigationFlowService::GetGotoData(pieces)) {
            std::vector<String> data;
            for (const auto& [key, value] : entry.Data) data.push_back(key + "=" + value);
            texts.push_back(entry.StateName + "{" + Join(",", data) + "}");
        }
        return texts;
    };
    // A piece with "=" is data, and joins the state just before it if there is one. "sectorId=S1"
    // has none and stands alone; "flag" in a data piece gets an empty value, and "level=2=3" keeps
    // only the "2" between the first two signs.
    EXPECT_THAT(entries({"sectorId=S1", "PoiInspection", "poiId=N7,posX=12.5,posY=-3", "ActivityViewActive", "Store",
                         "flag,level=2=3"}),
                ElementsAre("{sectorId=S1}", "PoiInspection{poiId=N7,posX=12.5,posY=-3}", "ActivityViewActive{}",
                            "Store{flag=,level=2}"));
    EXPECT_THROW(entries({"Store", "item=1,item=2"}), Error) << "a key twice in one entry";
}

TEST_F(NavigationTest, AGotoLinkWalksTheShortestChainWithInputBlocked) {
    const auto flows = services->Register<IFlowService>(Make<FlowService>());
    const auto input = services->Register<IEventSystemService>(Make<EventSystemService>());
    const auto links = services->Register<INavigationFlowService>(Make<NavigationFlowService>(*services));
    // Follows a link to its end. At each look the input must be active exactly when no link is in
    // flow, and the flows are advanced by hand, as frames alone do not move them.
    auto follow = [&](const char* link) {
        links->Goto(link);
        return StepUntil([&] {
            EXPECT_EQ(input->IsActive(), !links->IsInFlow());
            flows->Update(0.05f);
            return !links->IsInFlow();
        });
    };
    // From Store the graph goes over Shelf to Item by "browse" and "pick", though the link names
    // only the end. "Nowhere" cannot be reached and is passed over, and the keys that mean nothing
    // here do not stop the walk.
    ASSERT_TRUE(follow("goto://global/transition=open_store/delay=100/Nowhere/Item/unused=1/tab_model=Lonely"));
    EXPECT_EQ(Where("global"), "Global/Item");
    ASSERT_TRUE(follow("goto://global/transition=unknown/Itemgoto://global/transition=open_store"));
    EXPECT_EQ(Where("global"), "Global/Store");
    // A closing slash ends nothing; a wait of frames is a step of its own, and a pair with a half left empty is
    // skipped.
    ASSERT_TRUE(follow("goto://global/transition=open_store/Shelf/"));
    EXPECT_EQ(Where("global"), "Global/Shelf");
    links->Goto("goto://global/transition=open_store/frameDelay=100/tab_model=/tab=Weapons/Item");
    // Ten rounds, each with a flow update and a frame, are far short of the hundred frames asked
    // for.
    for (int i = 0; i < 10; ++i) {
        flows->Update(0.05f);
        StepFrames();
    }
    EXPECT_TRUE(links->IsInFlow()) << "it waits its hundred frames";
    ASSERT_TRUE(StepUntil([&] {
        flows->Update(0.05f);
        return !links->IsInFlow();
    }));
    EXPECT_EQ(Where("global"), "Global/Item");
    ASSERT_TRUE(follow("goto://global/transition=open_store"));
    // The graph was just brought to Store, from where Item can be reached, so it is the link
    // without an opening transition that is refused, and by the call itself.
    EXPECT_THROW(links->Goto("goto://global/Item"), Error);

    // Two links are started without an update between them, and one cancel must undo every block
    // on the input they made.
    links->Goto("goto://global/transition=open_store/delay=5000");
    links->Goto("goto://global/transition=open_store/delay=5000");
    links->CancelFlows(true);
    EXPECT_TRUE(input->IsActive());

    // A button pressed while a link is followed ends it, and gives the player the input back.
    services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    BraskBinderUtils::SetUiServiceContext(services);
    const auto object = Engine::SceneObject::Create("Recall");
    // Kept inactive while it is put together, so that the control already has its action's name
    // when it becomes active. The service context is set before that for the same reason.
    object->SetActive(false);
    object->AddComponent<Engine::Button>();
    const auto recall = object->AddComponent<ButtonControl>();
    recall->ActionName = "Recall";
    object->SetActive(true);
    StepFrames(1);
    links->Goto("goto://global/transition=open_store/delay=5000");
    // One update starts the five-second wait, so the link is surely still running when the button
    // is pressed.
    flows->Update(0.05f);
    ASSERT_TRUE(links->IsInFlow());
    EXPECT_FALSE(input->IsActive());
    recall->OnButtonPressed();
    EXPECT_FALSE(links->IsInFlow());
    EXPECT_TRUE(input->IsActive());
}

}  // namespace
}  // namespace Brask
