#include "world/entities/entity_listener_behaviour.h"

#include <gmock/gmock.h>

#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_component.h"
#include "processors/processor_fixture.h"

namespace Brask {
namespace {

using Engine::SceneObject;

/// A view that writes down what its base hands it.
class ListeningView final : public EntityListenerBehaviour {
public:
    std::vector<std::string> Calls;

    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override {
        Calls.push_back("modified " + entity->UniqueId().ToString().Str());
    }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override {
        Calls.push_back("destroyed " + entity->UniqueId().ToString().Str());
    }

private:
    void OnEnabled(const Ref<RuntimeEntity>& entity) override {
        Calls.push_back("enabled " + entity->UniqueId().ToString().Str());
    }
    void OnDisabled() override { Calls.push_back("disabled"); }
};

class EntityListenerBehaviourTest : public ProcessorFixture {
protected:
    std::vector<std::string> TakeCalls(const Ref<ListeningView>& view) { return std::exchange(view->Calls, {}); }
};

TEST_F(EntityListenerBehaviourTest, AViewBindsAtItsStartToTheEntityAboveItAndWatchesItWhileEnabled) {
    using testing::ElementsAre;
    const auto fleet = Push("fleet", {Make<PositionData>()});
    // The creator adds the view with its object and attaches the entity component after, in the same frame.
    const auto object = SceneObject::Create("fleet_object");
    const auto view = SceneObject::Create("Model", object)->AddComponent<ListeningView>();
    EntityComponent::Setup(*object, fleet, *Services);
    EXPECT_TRUE(view->Calls.empty()) << "nothing before the start";
    StepFrames();
    EXPECT_TRUE(view->IsStarted());
    EXPECT_EQ(view->WatchedId(), EntityId("fleet"));
    EXPECT_THAT(TakeCalls(view), ElementsAre("enabled fleet"));

    Push("fleet", {With<PositionData>([](auto& d) { d.Position = {1, 2}; })});
    EXPECT_THAT(TakeCalls(view), ElementsAre("modified fleet"));

    // Switched off, it stops watching; switched on again, it binds again.
    object->SetActive(false);
    EXPECT_TRUE(view->WatchedId().IsEmpty());
    Push("fleet", {With<PositionData>([](auto& d) { d.Position = {3, 4}; })});
    EXPECT_THAT(TakeCalls(view), ElementsAre("disabled"));
    object->SetActive(true);
    Push("fleet", {With<PositionData>([](auto& d) { d.Position = {5, 6}; })});
    EXPECT_THAT(TakeCalls(view), ElementsAre("enabled fleet", "modified fleet"));

    Destroy(fleet);
    EXPECT_THAT(TakeCalls(view), ElementsAre("destroyed fleet"));
}

TEST_F(EntityListenerBehaviourTest, AViewWithoutAnEntityOrSwitchedOffBeforeItsStartHearsNothing) {
    // Switched off before its start: no disabled step.
    const auto early = SceneObject::Create("early")->AddComponent<ListeningView>();
    early->GetSceneObject()->SetActive(false);
    StepFrames();
    EXPECT_TRUE(early->Calls.empty());

    // No entity component above it: it starts but never binds, and only hears that it is switched off.
    const auto lone = SceneObject::Create("lone")->AddComponent<ListeningView>();
    StepFrames();
    EXPECT_TRUE(lone->IsStarted());
    EXPECT_TRUE(lone->WatchedId().IsEmpty());
    lone->GetSceneObject()->SetActive(false);
    EXPECT_THAT(lone->Calls, testing::ElementsAre("disabled"));
}

}  // namespace
}  // namespace Brask
