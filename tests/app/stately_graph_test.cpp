#include <gmock/gmock.h>

#include "app/register_types.h"
#include "engine/assets/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_document.h"
#include "engine/scene/scene_object.h"
#include "flow/flow.h"
#include "flow/navigation_steps.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "navigation/links/navigation_locations.h"
#include "states/stately/stately_behaviours.h"
#include "states/stately/stately_manager.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "support/log_capture.h"
#include "support/packed_content.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Counts the updates that each of its hooks is given, and takes two of them to load and two to unload.
class UpdateCounter final : public StatelyBehaviour {
public:
    static void Describe(Fields<UpdateCounter>& fields) { fields.Base<StatelyBehaviour>(); }

    void OnStateLoadingUpdate(float) override { ++Counts[0]; }
    void OnStateUpdate(float) override { ++Counts[1]; }
    void OnStateUnloadingUpdate(float) override { ++Counts[2]; }
    bool IsDoneLoading() override { return Counts[0] >= 2; }
    bool IsDoneUnloading() override { return Counts[2] >= 2; }

    /// Loading, active, unloading.
    std::array<int, 3> Counts{};
};

// A graph driven by hand. The home screen's own "open" has no target and hides the root's, and its "Close" differs
// from "close" by case; the hangar takes the player's name, so a new name enters it again; the dock takes a second to
// load; the bare machine has no default state. The ways lead from one state to another along chains of equal length.
constexpr const char* Graph = R"(
scene: Graph
objects:
  - name: Root
    StatelyStateMachine:
      DefaultState: "@Home"
      Transitions:
        - {TransitionName: hangar, Target: "@Hangar"}
        - {TransitionName: open, Target: "@Hangar"}
        - {TransitionName: bare, Target: "@Bare"}
    children:
      - name: Home
        StatelyState: {Transitions: [{TransitionName: open}, {TransitionName: Close, Target: "@Hangar"}]}
      - name: Hangar
        StatelyStateMachine: {DefaultState: "@Bay1"}
        StatelyNamePrinter: {}
        children:
          - {name: Bay1, StatelyState: {Transitions: [{TransitionName: next, Target: "@Bay2"}]}}
          - {name: Bay2, StatelyState: {}}
      - name: Dock
        StatelyStateMachine: {DefaultState: "@Berth"}
        StatelyDelayedLoader: {TimeToLoad: 1}
        children: [{name: Berth, StatelyState: {}}, {name: Berth2, StatelyState: {}}]
      - {name: Bare, StatelyStateMachine: {}}
      - {name: Counted, StatelyState: {}, UpdateCounter: {}}
      - name: Ways
        StatelyStateMachine: {DefaultState: "@From", Transitions: [{TransitionName: up, Target: "@Goal"}]}
        children:
          - name: From
            StatelyState:
              Transitions:
                - {TransitionName: left, Target: "@Left"}
                - {TransitionName: right, Target: "@Right"}
                - {TransitionName: direct, Target: "@Goal"}
          - {name: Left, StatelyState: {Transitions: [{TransitionName: back, Target: "@From"}, {TransitionName: on, Target: "@Deep"}]}}
          - {name: Right, StatelyState: {Transitions: [{TransitionName: on, Target: "@Deep"}, {TransitionName: into, Target: "@Inner"}]}}
          - {name: Goal, StatelyState: {}}
          - {name: Deep, StatelyState: {}}
          - name: Inner
            StatelyStateMachine: {DefaultState: "@Core"}
            children: [{name: Core, StatelyState: {}}]
)";

class StatelyGraphTest : public EngineFixture {
protected:
    StatelyGraphTest() {
        RegisterTypes(Engine::ContentTypes());
        Engine::ContentTypes().Add<UpdateCounter>();
        content = PackedContent::FromFiles({{"resources/graph.yaml", Graph}});
        Engine::Scenes::Load(Engine::Resources::FindScene("Graph"), Engine::LoadSceneMode::Additive);
        auto& navigator = manager->Navigator();
        const auto note = [this](const char* what) {
            return [this, what](const Ref<StatelyState>& state) { events.push_back(String(what) + state->Name()); };
        };
        navigator.StateStartLoading.Add([this](const Ref<StatelyState>& state) {
            // Each is told before the state's own hook changes its mode.
            EXPECT_EQ(state->Mode(), StatelyStateMode::Inactive) << state->Path();
            events.push_back("load " + state->Name());
        });
        navigator.StateEntered.Add(note("enter "));
        navigator.StateStartUnloading.Add(note("unload "));
        navigator.StateUnloaded.Add([this](const Ref<StatelyState>& state) {
            EXPECT_EQ(state->Mode(), StatelyStateMode::Unloading) << state->Path();
            events.push_back("left " + state->Name());
        });
    }

    static Ref<StatelyState> State(const char* name) {
        return Engine::SceneObject::Find(name)->GetComponent<StatelyState>();
    }
    void Start() { manager->Initialize(State("Root").As<StatelyStateMachine>(), context); }
    /// The events since the last call.
    std::vector<String> Events() { return std::exchange(events, {}); }
    String Active() const { return manager->Active()->Path(); }
    void Request(const char* transition) { manager->QueueTransition({transition}); }

    std::unique_ptr<PackedContent> content;
    Ref<StatelyContext> context = Make<StatelyContext>(Make<PropertyBlock>());
    Ref<StatelyManager> manager = Make<StatelyManager>();
    std::vector<String> events;
};

TEST_F(StatelyGraphTest, AMoveLeavesUpToTheSharedMachineAndEntersDownToItsDestination) {
    LogCapture log;
    Start();
    EXPECT_EQ(Active(), "Root/Home") << "states with no behaviours are entered in the one call";
    EXPECT_THAT(Events(), ElementsAre("load Root", "enter Root", "load Home", "enter Home"));

    Request("close");
    manager->StateUpdate(0);
    Request("open");
    manager->StateUpdate(0);
    EXPECT_THAT(log.Errors(), ElementsAre("Failed to find state for transition: close [Root/Home]",
                                          "Failed to find state for transition: open [Root/Home]"))
        << "names differ by case; a state's own transition without a target hides the machine's";
    EXPECT_THAT(Events(), IsEmpty());

    Request("bare");
    Request("hangar");
    manager->StateUpdate(0);
    EXPECT_EQ(Active(), "Root/Hangar/Bay1") << "the later request, into the machine's default state";
    EXPECT_THAT(Events(),
                ElementsAre("unload Home", "left Home", "load Hangar", "enter Hangar", "load Bay1", "enter Bay1"));

    Request("next");
    manager->StateUpdate(0);
    EXPECT_THAT(Events(), ElementsAre("unload Bay1", "left Bay1", "load Bay2", "enter Bay2"));
    manager->NavigateTo(State("Bay2"));
    EXPECT_THAT(Events(), ElementsAre("unload Bay2", "left Bay2", "load Bay2", "enter Bay2"))
        << "the active state is entered anew, its machine stays";

    context->PropertyBlock->SetProperty("player.name", String("Ann"));
    manager->NavigateTo(State("Bay1"));
    EXPECT_THAT(Events(), ElementsAre("unload Bay2", "left Bay2", "unload Hangar", "left Hangar", "load Hangar",
                                      "enter Hangar", "load Bay1", "enter Bay1"))
        << "a machine whose properties change is entered again";

    manager->Navigator().NavigateToPath("Root/Dock/Berth2");
    EXPECT_EQ(Active(), "Root/Dock") << "a machine that is still loading is the active state";
    EXPECT_EQ(State("Dock")->Mode(), StatelyStateMode::Loading);
    EXPECT_THAT(Events(), ElementsAre("unload Bay1", "left Bay1", "unload Hangar", "left Hangar", "load Dock"));
    StepSeconds(1.2);
    manager->StateUpdate(0);
    EXPECT_EQ(Active(), "Root/Dock/Berth2") << "the destination, not the default";
    EXPECT_THAT(Events(), ElementsAre("enter Dock", "load Berth2", "enter Berth2"));

    manager->Navigator().NavigateToPath("Root/Nowhere");
    EXPECT_EQ(Active(), "Root/Dock/Berth2");
    manager->NavigateTo(State("Bare"));
    EXPECT_THAT(log.Errors(), ElementsAre(testing::_, testing::_, "Failed to find state for path: Root/Nowhere",
                                          "Failed to navigate to next state. Root/Bare is missing the default state"));
}

// Each update goes down the chain of active machines to the hook of each state's mode; a state that is not done is
// asked again at the next update.
TEST_F(StatelyGraphTest, EachUpdateCallsTheHookOfTheStatesModeDownTheActiveChain) {
    Start();
    manager->NavigateTo(State("Counted"));
    const auto counter = State("Counted")->GetBehaviour<UpdateCounter>();
    for (int i = 0; i < 3; ++i) manager->StateUpdate(0);
    EXPECT_EQ(counter->Counts, (std::array{2, 1, 0}));
    EXPECT_EQ(Active(), "Root/Counted");

    manager->NavigateTo(State("Home"));
    for (int i = 0; i < 3; ++i) manager->StateUpdate(0);
    EXPECT_EQ(counter->Counts, (std::array{2, 1, 2}));
    EXPECT_EQ(Active(), "Root/Home");
}

// The shortest chain of transitions: own transitions before those of the machines above, and among chains of equal
// length the one whose first transition comes first; a chain never comes back to a state on it, and a machine counts
// as reached when its default state bears the name.
TEST_F(StatelyGraphTest, TheShortestChainPrefersTheEarlierTransitionAmongChainsOfEqualLength) {
    Start();
    const auto names = [](const Ref<StatelyState>& start, const char* end) {
        std::vector<String> chain;
        for (const auto& transition : NavigationLocationBase::FindShortestPath(start, end))
            chain.push_back(transition.TransitionName);
        return chain;
    };
    struct Case {
        const char* Start;
        const char* End;
        std::vector<String> Chain;
    };
    const Case cases[] = {
        {"From", "Goal", {"direct"}},      // before the machine's "up", of the same length
        {"From", "Deep", {"left", "on"}},  // before "right", "on"
        {"Ways", "Deep", {"left", "on"}},  // from a machine, its default state's transitions
        {"From", "Core", {"right", "into"}}, {"Left", "From", {"back"}}, {"From", "From", {}}, {"From", "Nowhere", {}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(names(State(each.Start), each.End), each.Chain) << each.Start << " to " << each.End;
    }
}

/// Passes requests to the graph, and shows its active state.
class GraphNavigation final : public RecordingNavigation {
public:
    explicit GraphNavigation(Ref<StatelyManager> graph) : m_graph(std::move(graph)) {}
    bool HandleNavigationRequest(String transitionName) override {
        m_graph->QueueTransition({transitionName});
        return RecordingNavigation::HandleNavigationRequest(std::move(transitionName));
    }
    Ref<StatelyState> GetCurrentState(std::string_view) const override { return m_graph->Active(); }

private:
    Ref<StatelyManager> m_graph;
};

// A navigation step is done once the current state or a machine above it bears the name it waits for; a wait for a
// state that does not come fails once more than ten seconds of flow time have passed.
TEST_F(StatelyGraphTest, ANavigationStepArrivesInAStateBelowItsDestinationAndAWaitGivesUpAfterTenSeconds) {
    Start();
    const auto services = Make<ServiceContext>();
    services->Register<INavigationService>(Make<GraphNavigation>(manager));
    std::vector<StepFinishType> ends;
    const auto run = [&](const Ref<IStep>& step) {
        const auto flow = Make<Flow>(*services);
        flow->AddStep(step);
        flow->Start([&](StepFinishType end) { ends.push_back(end); });
        return flow;
    };
    services->Register<IFlowService>(Make<FlowService>());

    const auto go = run(Make<NavigationStep>(*services, "hangar", "Hangar", "base"));
    go->Update(100);
    EXPECT_THAT(ends, IsEmpty()) << "the graph has not moved yet";
    manager->StateUpdate(0);
    ASSERT_EQ(Active(), "Root/Hangar/Bay1");
    go->Update(100);
    EXPECT_THAT(ends, ElementsAre(StepFinishType::Success));

    ends.clear();
    const auto wait = run(Make<WaitForNavigationStateStep>(*services, "Nowhere", "base"));
    for (int update = 1; update <= 3; ++update) wait->Update(5000);
    EXPECT_THAT(ends, IsEmpty()) << "ten seconds counted at the last look, not more";
    wait->Update(5000);
    EXPECT_THAT(ends, ElementsAre(StepFinishType::Failed));
}

}  // namespace
}  // namespace Brask
