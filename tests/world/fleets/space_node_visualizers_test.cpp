#include "world/fleets/space_node_visualizers.h"

#include <gmock/gmock.h>

#include "components/messages/sectors.h"
#include "engine/animation/animation_graph.h"
#include "foundation/entity/entity_component.h"
#include "processors/processor_fixture.h"

namespace Brask {
namespace {

using Engine::SceneObject;

class SpaceNodeVisualizersTest : public ProcessorFixture {
protected:
    Ref<RuntimeEntity> Node(bool battle, const char* faction) {
        DataList datas{With<SpaceNodeSummaryData>([&](auto& d) { d.BattleActive = battle; })};
        if (faction) datas.push_back(With<FactionData>([&](auto& d) { d.Faction = faction; }));
        return Push("node", datas);
    }

    template <class View>
    Ref<View> Show(const Ref<RuntimeEntity>& node) {
        const auto object = SceneObject::Create("poi_planet");
        auto view = object->AddComponent<View>();
        EntityComponent::Setup(*object, node, *Services);
        return view;
    }
};

TEST_F(SpaceNodeVisualizersTest, BattleMarkersShowTogetherWhileABattleIsOn) {
    const auto node = Node(false, "Dominion");
    const auto view = Show<SpaceNodeFleetVisualizerController>(node);
    view->CombatNode = SceneObject::Create("Combat", view->GetSceneObject());
    view->DominionNode = SceneObject::Create("Dominion", view->GetSceneObject());
    view->CommonwealthNode = SceneObject::Create("Commonwealth", view->GetSceneObject());
    StepFrames();
    EXPECT_FALSE(view->CombatNode->ActiveSelf());

    Node(true, "Dominion");
    for (const auto& marker : {view->CombatNode, view->DominionNode, view->CommonwealthNode}) {
        EXPECT_TRUE(marker->ActiveSelf()) << marker->Name();
    }
    Remove<SpaceNodeSummaryData>(node);
    EXPECT_FALSE(view->CommonwealthNode->ActiveSelf()) << "no summary, no battle";
}

TEST_F(SpaceNodeVisualizersTest, FootprintFlipsOnlyWhenItsStateChanges) {
    const struct {
        bool battle;
        const char* faction;
        FootprintState state;
    } cases[] = {{false, "Dominion", FootprintState::Dominion},
                 {false, "Insurgency", FootprintState::Commonwealth},
                 {false, "Corsairs", FootprintState::Neutral},
                 {false, nullptr, FootprintState::Neutral},
                 {true, "Dominion", FootprintState::Conflict}};
    for (const auto& c : cases) {
        EXPECT_EQ(SpaceNodeFootprintController::StateOf(Node(c.battle, c.faction)), c.state) << c.faction;
        Remove<FactionData>(Store()->GetEntity(EntityId("node")));
    }

    const auto node = Node(false, "Dominion");
    const auto view = Show<SpaceNodeFootprintController>(node);
    auto graph = Make<Engine::AnimationGraph>();
    graph->Parameters = {{"Faction", Engine::AnimatorParameterType::Int}, {"Flip", Engine::AnimatorParameterType::Int}};
    graph->States.push_back({"Idle"});
    view->FootprintAnimator = view->GetSceneObject()->AddComponent<Engine::Animator>();
    view->FootprintAnimator->SetGraph(graph);
    StepFrames();
    EXPECT_EQ(view->CurrentState(), FootprintState::Dominion);
    EXPECT_EQ(view->FootprintAnimator->GetInteger("Flip"), 1);

    view->FootprintAnimator->SetInteger("Flip", 0);
    Node(false, "Dominion");
    EXPECT_EQ(view->FootprintAnimator->GetInteger("Flip"), 0) << "no change, no flip";
    Node(true, "Dominion");
    EXPECT_EQ(view->FootprintAnimator->GetInteger("Faction"), 3);
    EXPECT_EQ(view->FootprintAnimator->GetInteger("Flip"), 1);
}

}  // namespace
}  // namespace Brask
