#include "world/visuals/fly_bys.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

using namespace Engine;

class FlyBysTest : public EngineFixture {};

// A fly-by is sent at once and then every interval, from the sender's place and turned by its rotation; it moves
// by its velocity each frame, and goes once no camera has seen it for its delay.
TEST_F(FlyBysTest, AFlyByIsSentEachIntervalMovesByItsVelocityAndGoesOnceUnseenForItsDelay) {
    const auto original = SceneObject::Create("Ship");
    const auto mover = original->AddComponent<MoveByVelocity>();
    mover->Velocity = Vector3(2, 0, 0);

    const auto sender = SceneObject::Create("Sender");
    sender->GetTransform()->SetPosition(Vector3(0, 0, 10));
    const auto instantiator = sender->AddComponent<FlyByInstantiator>();
    instantiator->FlyByObjects = {mover};
    instantiator->Interval = 1;
    StepFrames(1, 0.1);
    const auto sent = [&] {
        std::vector<Ref<MoveByVelocity>> copies;
        for (const auto& each : Scenes::FindComponents<MoveByVelocity>()) {
            if (each != mover) copies.push_back(each);
        }
        return copies;
    };
    ASSERT_EQ(sent().size(), 1u) << "one at once";
    const auto first = sent()[0];
    const Vector3 start = first->GetTransform()->Position();
    EXPECT_NEAR(start.z, 10, 0.5f);
    StepFrames(5, 0.1);
    const Vector3 moved = first->GetTransform()->Position() - start;
    EXPECT_NEAR(moved.x, 1, 0.25f) << "two units a second for half a second";
    StepFrames(6, 0.1);
    EXPECT_EQ(sent().size(), 2u) << "a second once the interval is over";

    const auto target = SceneObject::Create("Unseen");
    target->SetActive(false);
    const auto destroy = target->AddComponent<DestroyInvisible>();
    destroy->Delay = 1;
    destroy->DestroyTarget = target;
    target->SetActive(true);
    StepFrames(5, 0.1);
    EXPECT_FALSE(target->IsDestroyed());
    StepFrames(7, 0.1);
    EXPECT_TRUE(target->IsDestroyed()) << "no camera has seen it for its delay";
}

// A fly-by that a camera sees before its delay is over stays; it goes its delay after it was last hidden.
TEST_F(FlyBysTest, AnObjectSeenBeforeItsDelayStaysAndGoesItsDelayAfterItWasLastHidden) {
    const auto target = SceneObject::Create("Seen");
    target->SetActive(false);
    const auto destroy = target->AddComponent<DestroyInvisible>();
    destroy->Delay = 1;
    destroy->DestroyTarget = target;
    target->SetActive(true);
    StepFrames(5, 0.1);
    target->Notify(Notification::BecameVisible);
    StepFrames(10, 0.1);
    EXPECT_FALSE(target->IsDestroyed()) << "seen before the delay was over";
    target->Notify(Notification::BecameInvisible);
    StepFrames(8, 0.1);
    EXPECT_FALSE(target->IsDestroyed());
    StepFrames(3, 0.1);
    EXPECT_TRUE(target->IsDestroyed()) << "its delay after it was hidden";
}

}  // namespace
}  // namespace Brask
