/*
 * Plays one state graph, written as scene text, from its load to its last state and checks at set
 * moments where the runner stands and what it has logged and recorded. The fixture packs the scene
 * as content, the test loads it by name, and from then on stepped frames and seconds move the
 * graph on, so each expectation depends on the steps before it. The test body requests no
 * transition itself: the behaviours in the graph ask for them.
 */
#include <gmock/gmock.h>

#include "app/register_types.h"
#include "engine/assets/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_document.h"
#include "engine/scene/scene_object.h"
#include "states/stately/stately_behaviours.h"
#include "states/stately/stately_state.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/packed_content.h"

namespace Brask {
namespace {

using testing::ElementsAre;

// A graph that runs by itself: it moves on from its start at once, takes a second to load a slow state that logs its
// comings and goings with the player's name and id from the runner's properties, and moves on again into a copy of
// a machine that is authored once, outside the graph.
constexpr const char* Graph = R"(
scene: Runner
objects:
  - name: Runner
    StateMachineRunner:
      RootState: "@Root"
      PropertyBlock:
        Properties:
          - {Name: player.name, Type: String, StringValue: Ann}
          - {Name: player.id, Type: String, StringValue: "42"}
  - name: Shared
    StatelyStateMachine: {DefaultState: "@Docked"}
    children: [{name: Docked, StatelyState: {}}]
  - name: Root
    StatelyStateMachine: {DefaultState: "@Start"}
    children:
      - name: Start
        StatelyState: {Transitions: [{TransitionName: go, Target: "@Slow"}]}
        StatelyAutoTransition: {TransitionName: go}
      - name: Slow
        StatelyState: {Transitions: [{TransitionName: dock, Target: "@Harbour"}]}
        StatelyDelayedLoader: {TimeToLoad: 1}
        StatelyNamePrinter: {}
        StatelyAutoTransition: {TransitionName: dock}
      - name: Harbour
        StateMachineReference: {Reference: "@Shared"}
        StatelyAutoTransition: {TransitionName: nowhere}
)";

class StatelyRunnerTest : public EngineFixture {
protected:
    StatelyRunnerTest() {
        RegisterTypes(Engine::ContentTypes());
        content = PackedContent::FromFiles({{"resources/runner.yaml", Graph}});
    }

    // A member, so that the pack lives until the fixture is destroyed and the scene can be found
    // throughout the test body.
    std::unique_ptr<PackedContent> content;
};

TEST_F(StatelyRunnerTest, ARunnerMovesThroughItsGraphByItsBehavioursAndKeepsItsHistory) {
    LogCapture log;
    Engine::Scenes::Load(Engine::Resources::FindScene("Runner"), Engine::LoadSceneMode::Additive);
    const auto runner = Engine::Scenes::FindComponent<StateMachineRunner>();
    ASSERT_TRUE(runner);
    // A few frames are enough for Start's automatic transition to reach Slow, and they use up
    // little of Slow's one second of loading.
    StepFrames(3);
    ASSERT_TRUE(runner->Manager);
    EXPECT_EQ(runner->Manager->Active()->Path(), "Root/Slow") << "moved on from its start as it was entered";
    EXPECT_EQ(runner->Manager->Active()->Mode(), StatelyStateMode::Loading);
    // 0.8 seconds is still short of TimeToLoad 1; the 0.4 stepped further down bring the sum to
    // 1.2, so the two steps bracket the end of loading.
    StepSeconds(0.8);
    EXPECT_EQ(runner->Manager->Active()->Mode(), StatelyStateMode::Loading) << "a second to load";
    EXPECT_FALSE(log.Contains("Entered: Slow"));

    StepSeconds(0.4);
    EXPECT_TRUE(log.Contains("Entered: Slow Ann 42")) << "with the runner's properties";
    StepFrames(3);
    EXPECT_TRUE(log.Contains("Leave: Slow"));
    EXPECT_EQ(runner->Manager->Active()->Path(), "Root/Harbour/Docked")
        << "the copy of the shared machine adds no segment of its own";
    const auto harbour = Engine::SceneObject::Find("Harbour");
    // Asserted before GetChild(0) needs a child; exactly one also shows that the shared machine
    // was copied only once.
    ASSERT_EQ(harbour->ChildCount(), 1);
    const auto copy = harbour->GetChild(0)->GetComponent<StatelyStateMachine>();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsReferenceInstance);
    EXPECT_EQ(harbour->GetComponent<StateMachineReference>()->DefaultState, copy);
    // No state in the graph declares this transition. The count of 1 after several frames also
    // shows that the failed request is not repeated on every update.
    EXPECT_EQ(log.Count("Failed to find state for transition: nowhere"), 1)
        << "a transition that no state knows is an error of the next update";

    std::vector<String> events;
    for (const auto& event : runner->History->ReadonlyEvents()) {
        // Narrowed to Slow, the state that goes through the whole cycle from loading to unloaded
        // within this test.
        if (event.State->Name() == "Slow") events.push_back(event.ToString());
    }
    EXPECT_THAT(events,
                ElementsAre("Slow - StartLoading", "Slow - Entered", "Slow - StartUnloading", "Slow - Unloaded"));
    EXPECT_TRUE(runner->History->Print().Contains("Slow - Entered\n"));
}

}  // namespace
}  // namespace Brask
