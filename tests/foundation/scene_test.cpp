/*
 * Drives input, pools, instantiators and pose followers through simulated frames: a test changes
 * the scene or posts an event, steps one or more frames and then looks at the result. Input tests
 * watch the pointers of the shared InputManager, while scene tests work with a root object and a
 * template that their fixture creates. Owners are switched off while their components are
 * configured, because waking or enabling is what makes the copies. Time moves only as the tests
 * step it, so speeds, budgets and pauses come out as exact numbers.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "core/clock.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene.h"
#include "foundation/device/memory_utils.h"
#include "foundation/input/input_manager.h"
#include "foundation/pooling/archetype_object_pool.h"
#include "foundation/pooling/instantiator_components.h"
#include "foundation/pooling/object_pool.h"
#include "foundation/scene/pose_followers.h"
#include "foundation/scene/rotator.h"
#include "foundation/scene/scene_object_utils.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace Brask {
namespace {

using Engine::SceneObject;
using Engine::TouchPhase;

// Keeps the shared manager and its pointer 0, which is the one that a single finger or the mouse
// gets when no other press is going on.
class InputManagerTest : public EngineFixture {
protected:
    InputManagerTest() {
        InputManager::InitializeInputManager();
        input = InputManager::Instance();
        first = input->Pointers[0];
    }
    // Posts one event and runs one frame, so that each phase gets an update of its own. The
    // finger's id is 4 while the tests look at pointer 0: pointers are handed out by what is free,
    // not by id.
    void Touch(TouchPhase phase, float x) {
        Engine::Input::Post(Engine::TouchEvent{4, phase, {x, 100}});
        StepFrames();
    }

    Ref<InputManager> input;
    Ref<PointerData> first;
};

TEST_F(InputManagerTest, AFingerGoesFromBeganToFreeAndItsDeltaSpansTwoUpdates) {
    Touch(TouchPhase::Began, 100);
    EXPECT_EQ(first->State, PointerState::Began);
    Touch(TouchPhase::Moved, 105);
    Touch(TouchPhase::Moved, 108);
    EXPECT_EQ(first->State, PointerState::Dragging);
    // From 100 at the start to 108 now, not just the 3 of the last update. Those 8 pixels are
    // still under the tap threshold, so the release below counts as a tap although the state was
    // Dragging.
    EXPECT_EQ(first->DeltaPosition.x, 8);
    Touch(TouchPhase::Ended, 108);
    EXPECT_TRUE(first->IsReleasedTap());
    StepFrames();
    EXPECT_TRUE(first->Free() && first->State == PointerState::Up);
}

TEST_F(InputManagerTest, ATapMovesLessThanTheThresholdOfAScreenWithoutADensity) {
    // Without a reported density the screen counts as 240 dots an inch, and a drag begins at 0.15 inch.
    for (const auto [moved, isTap] : {std::pair{35.9f, true}, {36.0f, false}}) {
        Touch(TouchPhase::Began, 100);
        Touch(TouchPhase::Ended, 100 + moved);
        EXPECT_EQ(first->IsReleasedTap(), isTap) << moved;
        // The release lasts for one frame. This extra one frees the pointer, so the next case
        // starts on pointer 0 again.
        StepFrames();
    }
}

TEST_F(InputManagerTest, AnEleventhFingerGetsNoPointer) {
    // The <= posts one finger more than there are pointers. Finger n stands at x = 10 * n, so the
    // eleventh is at 100, and the check below that no pointer reaches 100 shows that it was turned
    // away.
    for (int finger = 0; finger <= InputManager::MaxTouches; ++finger) {
        Engine::Input::Post(Engine::TouchEvent{finger, TouchPhase::Began, {10.0f * finger, 100}});
    }
    StepFrames();
    EXPECT_EQ(input->NumTouches, InputManager::MaxTouches + 1) << "the platform's count";
    for (const auto& pointer : input->Pointers) EXPECT_LT(pointer->Position().x, 100);
}

TEST_F(InputManagerTest, AFingerLiftedWhileInputIsOffIsNeitherStuckNorATap) {
    Touch(TouchPhase::Began, 100);
    input->DisableInput();
    input->DisableInput();
    Touch(TouchPhase::Ended, 100);
    // Switching off is counted: after two calls of DisableInput, the first EnableInput leaves
    // input off and the pointer keeps its old state. Only the second lets the next update notice
    // that the finger is gone.
    input->EnableInput();
    StepFrames();
    EXPECT_EQ(first->State, PointerState::Began);
    input->EnableInput();
    StepFrames();
    EXPECT_FALSE(first->IsReleasedTap());
    StepFrames();
    EXPECT_TRUE(first->Free());

    // One call too many is no credit against the next switch-off.
    input->EnableInput();
    input->DisableInput();
    input->EnableInput();
    EXPECT_TRUE(input->Enabled());
}

// A press that begins over a panel is the UI's for as long as it lasts, so it is never the world's tap; one beside it
// is. The mouse's press is claimed as a finger's is.
TEST_F(InputManagerTest, APressThatBeginsOverAPanelBelongsToTheUiUntilItEnds) {
    const auto canvas = SceneObject::Create("Canvas")->AddComponent<Engine::Canvas>();
    SceneObject::Create("Events")->AddComponent<Engine::EventSystem>();
    const auto panel = Engine::RectTransform::Create("Panel", canvas->GetSceneObject());
    // Around the centre (640, 360) this covers x from 490 to 790 and y from 210 to 510, so the
    // point (100, 100) lies well outside.
    panel->SetSizeDelta({300, 300});
    panel->GetSceneObject()->AddComponent<Engine::CanvasImage>();
    StepFrames(2);
    const Vector2 onPanel(640, 360), beside(100, 100);
    for (const Vector2& at : {onPanel, beside}) {
        const bool overUi = at == onPanel;
        Engine::Input::Post(Engine::TouchEvent{4, TouchPhase::Began, at});
        StepFrames();
        EXPECT_EQ(input->IsOverUI, overUi) << overUi;
        // The manager claims a press for the UI by entering itself as the pointer's UserData. Used
        // then stays set through the frame of the release, which keeps IsReleasedTap false.
        EXPECT_EQ(first->UserData == input, overUi) << overUi;
        Engine::Input::Post(Engine::TouchEvent{4, TouchPhase::Ended, at});
        StepFrames();
        EXPECT_EQ(first->Used, overUi) << overUi;
        EXPECT_EQ(first->IsReleasedTap(), !overUi) << overUi;
        StepFrames();
    }
    PressMouse(onPanel);
    EXPECT_TRUE(first->Used);
    ReleaseMouse();
    StepFrames();
    EXPECT_FALSE(first->IsReleasedTap());
}

TEST_F(InputManagerTest, TheMouseWithAltPinchesAroundTheCentre) {
    Engine::Input::Post(Engine::KeyEvent{Engine::Key::LeftAlt, true});
    PressMouse({600, 300});
    MoveMouse({500, 300});
    EXPECT_EQ(input->NumTouches, 2);
    // The first finger's position mirrored through the screen's centre (640, 360): 1280 - 500 =
    // 780 and 720 - 300 = 420.
    EXPECT_EQ(input->Pointers[1]->Position(), Vector2(780, 420));
    ReleaseMouse();
    StepFrames(2);
    EXPECT_EQ(input->NumTouches, 0);
    EXPECT_EQ(input->Pointers[1]->State, PointerState::Up);

    // With Shift too, the second finger drags beside the first, half a screen towards the side it started away from.
    Engine::Input::Post(Engine::KeyEvent{Engine::Key::LeftShift, true});
    // The side is chosen by where the press started, not by where the mouse is now. From 600, left
    // of the centre, the mouse goes to 500 and the second finger to 500 + 640 = 1140. From 700 it
    // goes to 600, and the finger to 600 - 640 = -40, which is off the screen and is not clamped.
    for (const auto& [start, beside] : {std::pair{Vector2(600, 300), Vector2(1140, 300)}, {{700, 300}, {-40, 300}}}) {
        PressMouse(start);
        MoveMouse(start - Vector2(100, 0));
        EXPECT_EQ(input->NumTouches, 2);
        EXPECT_EQ(input->Pointers[1]->Position(), beside) << start.x;
        ReleaseMouse();
        StepFrames(2);
    }
}

TEST_F(InputManagerTest, TheMouseDoesNotDisturbAScriptedDrag) {
    struct Drag : IAutomationTouch {
        // The method shares its name with the enum, so the return type has to be qualified. Before
        // a :: the lookup skips functions, which is why TouchPhase::Began still works in the body.
        Engine::TouchPhase TouchPhase() const override {
            return At(std::array{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}, Step);
        }
        Vector2 Position() const override { return {100 * (Step + 1), 0}; }
        int FingerId() const override { return 0; }
        void Update() override { ++Step; }
        int Step = 0;
    };
    input->AddAutomationTouch(Make<Drag>());
    StepFrames(3);
    EXPECT_EQ(first->State, PointerState::Released);
    EXPECT_EQ(first->StartPosition.x, 100);
    StepFrames();
    EXPECT_TRUE(first->Free());
}

class FoundationSceneTest : public EngineFixture {
protected:
    FoundationSceneTest() {
        ApplicationManager::InitializeOnLoadBeforeScene();
        StepFrames();
    }
    // Creates an owner under root whose instantiator already has its template when it wakes. If
    // the component were added to an active owner, it would wake before Archetype is set.
    Ref<PooledArchetypeInstantiator> AddPooledOwner() {
        const auto owner = SceneObject::Create("Owner", root);
        owner->SetActive(false);
        const auto instantiator = owner->AddComponent<PooledArchetypeInstantiator>();
        instantiator->Archetype = archetype;
        owner->SetActive(true);
        return instantiator;
    }

    // These initializers run after the engine fixture is built and before the constructor's body,
    // so both objects exist when ApplicationManager starts and the first frame runs.
    Ref<SceneObject> root = SceneObject::Create("Root");
    Ref<SceneObject> archetype = SceneObject::Create("Asteroid");
};

TEST_F(FoundationSceneTest, AComponentPoolReusesItsCopiesAndDestroysThemAll) {
    const auto pool = ComponentObjectPool<CopyRotation>::Create(archetype->AddComponent<CopyRotation>(), 10, 10, root);
    EXPECT_EQ(root->ChildCount(), 0);
    const auto copy = pool->Fetch();
    EXPECT_TRUE(pool->Release(copy));
    // A second release of the same copy is refused. Otherwise the pool would hold it twice and
    // could give it to two users at once.
    EXPECT_FALSE(pool->Release(copy));
    EXPECT_FALSE(copy->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(pool->Fetch(), copy);
    // Disposing has to cope with a copy destroyed behind the pool's back, as here, and with the
    // one fetched above and never released.
    Engine::DestroyNow(pool->Fetch()->GetSceneObject());
    pool->Dispose();
    StepFrames();
    EXPECT_EQ(root->ChildCount(), 0);
}

TEST_F(FoundationSceneTest, APooledCopyPassesFromOwnerToOwnerUntilItIsPurged) {
    const auto first = AddPooledOwner();
    const auto copy = first->Instance();
    first->GetSceneObject()->SetActive(false);
    const auto second = AddPooledOwner();
    EXPECT_EQ(second->Instance(), copy);
    EXPECT_TRUE(copy->ActiveInHierarchy());

    second->GetSceneObject()->SetActive(false);
    ArchetypeObjectPool::PurgePool();
    second->GetSceneObject()->SetActive(true);
    StepFrames();
    // A Ref to a destroyed object tests as false although the variable was never reset. The purge
    // destroyed the pooled copy, so the second owner had to make a new one.
    EXPECT_FALSE(copy);
    EXPECT_TRUE(second->Instance());
}

TEST_F(FoundationSceneTest, APooledOwnerTakesItsOwnCopyBackAndARootOwnerMakesNone) {
    const auto owner = AddPooledOwner(), other = AddPooledOwner();
    const auto copy = owner->Instance(), othersCopy = other->Instance();
    ASSERT_NE(copy, othersCopy);
    // The other owner's copy goes back first and the owners come back in the opposite order, so a
    // pool that simply handed out its oldest copy would swap the two.
    for (const auto& each : {other, owner}) each->SetEnabled(false);
    owner->SetEnabled(true);
    EXPECT_EQ(owner->Instance(), copy);
    other->SetEnabled(true);
    EXPECT_EQ(other->Instance(), othersCopy);

    const auto lone = SceneObject::Create("Lone");
    lone->SetActive(false);
    const auto atRoot = lone->AddComponent<PooledArchetypeInstantiator>();
    atRoot->Archetype = archetype;
    lone->SetActive(true);
    EXPECT_FALSE(atRoot->Instance());
    EXPECT_EQ(lone->ChildCount(), 0);
    Engine::DestroyNow(lone);
}

TEST_F(FoundationSceneTest, AnObjectsPathNamesItsParentsAndSiblingsShareTheirParent) {
    const auto a = SceneObjectUtils::Create("a"), b = SceneObjectUtils::Create("b", a);
    const auto c = SceneObjectUtils::Create("c", b), d = SceneObjectUtils::Create("d", b);
    EXPECT_EQ(SceneObjectUtils::GetFullPath(c), "/a/b/c");
    EXPECT_EQ(SceneObjectUtils::GetFullPath(nullptr), "<null>");
    EXPECT_EQ(TransformUtils::GetCommonParent(c->GetTransform(), d->GetTransform()), b->GetTransform());
    // The list runs from the top down and ends with the object itself, but leaves out the topmost
    // ancestor. For c that gives b and c, and for a, which is the topmost, nothing.
    EXPECT_THAT(TransformUtils::GetParents(c->GetTransform()),
                testing::ElementsAre(b->GetTransform(), c->GetTransform()));
    EXPECT_TRUE(TransformUtils::GetParents(a->GetTransform()).empty());
    Engine::DestroyNow(a);
}

TEST_F(FoundationSceneTest, ChildrenAreFoundByTagWithOrWithoutTheActiveObjectsBelowThem) {
    // root: marked (tagged) { shown, hidden (inactive) { deep }, inner (tagged) }, plain { lower (tagged) }
    const auto marked = SceneObjectUtils::Create("marked", root), plain = SceneObjectUtils::Create("plain", root);
    const auto shown = SceneObjectUtils::Create("shown", marked), hidden = SceneObjectUtils::Create("hidden", marked);
    SceneObjectUtils::Create("deep", hidden);
    const auto inner = SceneObjectUtils::Create("inner", marked), lower = SceneObjectUtils::Create("lower", plain);
    hidden->SetActive(false);
    for (const auto& each : {marked, inner, lower}) each->SetTag("Spot");

    EXPECT_THAT(SceneObjectUtils::GetChildrenByTag(root, "Spot", false), testing::ElementsAre(marked, inner, lower));
    // With true, the active objects below a tagged one are added even without the tag, hence
    // shown. The inactive hidden is left out together with deep, plain is neither tagged nor below
    // a tagged object, and inner is listed just once although both rules fit it.
    EXPECT_THAT(SceneObjectUtils::GetChildrenByTag(root, "Spot", true),
                testing::ElementsAre(marked, shown, inner, lower));
    EXPECT_TRUE(SceneObjectUtils::GetChildrenByTag(root, "None", true).empty());
}

TEST_F(FoundationSceneTest, ATemplateOffItsOriginIsNamedInAnErrorAndCopiesAreCountedByName) {
    LogCapture log;
    SceneObjectUtils::AssertZeroPositionAndRotation(archetype);
    archetype->GetTransform()->SetLocalPosition({0, 0.01f, 0});
    SceneObjectUtils::AssertZeroPositionAndRotation(archetype);
    archetype->GetTransform()->SetLocalPosition({0, 0, 0});
    archetype->GetTransform()->SetLocalRotation(Engine::FromEuler(0, 1, 0));
    SceneObjectUtils::AssertZeroPositionAndRotation(archetype);
    EXPECT_THAT(log.Errors(), testing::ElementsAre("Set the position and rotation of Asteroid to zero.",
                                                   "Set the position and rotation of Asteroid to zero."));

    for (const char* name : {"Asteroid", "Beacon", "Asteroid"}) SceneObjectUtils::IncrementInstantiationCount(name);
    EXPECT_EQ(SceneObjectUtils::InstantiationCount().GetOrDefault("Asteroid"), 2);
    EXPECT_EQ(SceneObjectUtils::InstantiationCount().GetOrDefault("Beacon"), 1);
}

TEST_F(FoundationSceneTest, ALoadOverTheBudgetWaitsForTheNextFrame) {
    const auto waiting = Make<BundledAssetInstantiator>(archetype), removed = Make<BundledAssetInstantiator>(archetype);
    // Spends the budget of this frame by letting 0.2 seconds pass inside the callback, so both
    // loads below have to wait. Removing one before its turn comes cancels it, and only the other
    // gets a copy.
    InstantiationBudget::TrySpend([] { Clock::Step(0.2); });
    waiting->LoadObject(root);
    removed->LoadObject(root);
    removed->RemoveObject(root);
    EXPECT_EQ(root->ChildCount(), 0);
    StepFrames(2);
    EXPECT_THAT(root->Children(), testing::ElementsAre(waiting->Instance()));
}

TEST_F(FoundationSceneTest, ARotatorTurnsOnlyWhileEnabledAndAFollowerMatchesIt) {
    const auto rotator = root->AddComponent<Rotator>();
    rotator->SetEnabled(false);
    rotator->Init();
    EXPECT_FLOAT_EQ(rotator->RotationFps(), 1.0f / 3600) << "at rest it steps once an hour";
    rotator->RotationSpeed = {0, 30, 0};
    rotator->Init();
    // The rate is the speed divided by the step, 30 / 0.1 = 300. Init is called again because it
    // derives the rate from RotationSpeed, which has just changed.
    EXPECT_NEAR(rotator->RotationFps(), 300, 0.1) << "30 degrees a second in steps of a tenth of a degree";
    rotator->SetEnabled(true);
    const auto follower = archetype->AddComponent<MatchTransforms>();
    follower->Target = root->GetTransform();
    follower->MatchRotY = true;
    // Ten frames of 0.1 seconds at 30 degrees a second make 30 degrees. The ten frames after the
    // rotator is disabled must add nothing.
    StepFrames(10, 0.1);
    rotator->SetEnabled(false);
    StepFrames(10, 0.1);
    EXPECT_NEAR(archetype->GetTransform()->EulerAngles().y, 30, 0.01);
}

TEST_F(FoundationSceneTest, LowMemoryIsPassedOnOnceForEachBurst) {
    int calls = 0;
    MemoryUtils::RegisterLowMemoryCallback([&] { ++calls; });
    // The warnings come at 0, 10, 20 and 40 seconds. Those after a pause of 10 still belong to the
    // first burst and the one after 20 starts another, so the callback runs twice while the
    // counter takes all four.
    for (int pause : {0, 10, 10, 20}) {
        Clock::Step(pause);
        GetRuntime().ReportLowMemory();
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(MemoryUtils::NumberOfLowMemoryWarnings(), 4);
}

TEST_F(FoundationSceneTest, AnInstantiatorCopiesAsItWakesOrIsEnabledAndPoolsByTheTemplatesName) {
    // The owner wakes with its instantiator disabled, and it is enabled after; then it is disabled again.
    enum class Kind { Instant, Lazy };
    const struct {
        Kind kind;
        const char* poolRegex;
        const char* lazyRegex;
        bool copiedAsItWakes;
        bool keptWhileDisabled;
        const char* what;
    } cases[] = {
        {Kind::Instant, "", "", true, true, "no pattern: a copy as it wakes"},
        {Kind::Instant, "Rock", "", true, true, "a pool pattern that the name does not match"},
        {Kind::Instant, "", "ster", false, true, "a lazy pattern matched inside the name: a copy once enabled"},
        {Kind::Instant, "^Aster", "Aster", false, false, "the pool pattern first: pooled while enabled"},
        {Kind::Lazy, "Aster", "", false, true, "the lazy kind copies once enabled, whatever the patterns"},
    };
    for (const auto& c : cases) {
        // Both patterns are settings shared by the instantiators, not fields of one, so they must
        // be in place before the owner wakes.
        ArchetypeInstantiator::PoolRegex() = c.poolRegex;
        ArchetypeInstantiator::LazyRegex() = c.lazyRegex;
        const auto owner = SceneObject::Create("Owner", root);
        owner->SetActive(false);
        Ref<InstantiatorComponent> instantiator;
        if (c.kind == Kind::Instant)
            instantiator = owner->AddComponent<ArchetypeInstantiator>();
        else
            instantiator = owner->AddComponent<LazyArchetypeInstantiator>();
        instantiator->Archetype = archetype;
        // Waking and enabling normally happen together. With the component disabled, activating
        // the owner only wakes it, so the child count that follows shows which of the two makes
        // the copy.
        instantiator->SetEnabled(false);
        owner->SetActive(true);
        EXPECT_EQ(owner->ChildCount(), c.copiedAsItWakes ? 1 : 0) << c.what;

        instantiator->SetEnabled(true);
        ASSERT_EQ(owner->ChildCount(), 1) << c.what;
        const auto copy = instantiator->Instance();
        ASSERT_TRUE(copy) << c.what;
        EXPECT_EQ(copy->GetTransform()->Parent(), owner->GetTransform()) << c.what;
        EXPECT_TRUE(copy->ActiveSelf()) << c.what;
        instantiator->SetEnabled(true);
        EXPECT_EQ(owner->ChildCount(), 1) << c.what << ": one copy";

        instantiator->SetEnabled(false);
        // A pooled copy goes back to the pool and is switched off, whereas a copy that the
        // instantiator owns stays active below its owner.
        EXPECT_EQ(copy->ActiveSelf(), c.keptWhileDisabled) << c.what;
        Engine::DestroyNow(owner);
        ArchetypeObjectPool::PurgePool();
    }
}

TEST_F(FoundationSceneTest, AWorldSpaceCopyIsARootAtItsOwnersPlaceAndGoesWithItUnlessToldNot) {
    const auto parent = SceneObject::Create("Parent");
    parent->GetTransform()->SetPosition({10, 0, 0});
    parent->GetTransform()->SetEulerAngles({0, 90, 0});
    for (const bool destroyWithParent : {true, false}) {
        const auto owner = SceneObject::Create("Owner", parent);
        // The parent's turn of 90 degrees carries this offset onto the x axis, so the owner stands
        // at (15, 0, 0) in the world. A copy placed by the local pose would end up at (0, 0, 5)
        // and fail the distance check.
        owner->GetTransform()->SetLocalPosition({0, 0, 5});
        owner->SetActive(false);
        const auto spawner = owner->AddComponent<WorldSpaceInstantiator>();
        spawner->ArchetypeToSpawn = archetype;
        spawner->DestroyWithParent = destroyWithParent;
        owner->SetActive(true);
        // Searches the roots of all scenes by name, since a copy without a parent cannot be found
        // through its owner.
        const auto copies = [&] {
            std::vector<Ref<SceneObject>> found;
            for (const auto& object : Engine::Scenes::AllRoots()) {
                if (object->Name() == "Asteroid(Clone)") found.push_back(object);
            }
            return found;
        };
        ASSERT_EQ(copies().size(), 1u);
        const auto copy = copies().front();
        EXPECT_FALSE(copy->GetTransform()->Parent()) << "a root";
        EXPECT_NEAR(glm::distance(copy->GetTransform()->Position(), owner->GetTransform()->Position()), 0, 1e-4);
        // A quaternion and its negative stand for the same rotation, so the dot product may be 1
        // or -1 when the two agree.
        EXPECT_NEAR(std::abs(glm::dot(copy->GetTransform()->Rotation(), owner->GetTransform()->Rotation())), 1, 1e-5);

        owner->SetActive(false);
        owner->SetActive(true);
        EXPECT_EQ(copies().size(), 1u) << "enabled again, it makes no other";
        Engine::Destroy(owner);
        StepFrames();
        EXPECT_EQ(static_cast<bool>(copy), !destroyWithParent) << destroyWithParent;
        Engine::DestroyNow(copy);
        StepFrames();
    }
}

TEST_F(FoundationSceneTest, ARotationCopierTakesItsTargetsWorldRotationEveryFrame) {
    const auto target = SceneObject::Create("Target", root);
    // Target and copier both sit below turned parents, so copying the local rotation instead of
    // the world one would give a different result.
    root->GetTransform()->SetEulerAngles({0, 30, 0});
    target->GetTransform()->SetLocalEulerAngles({20, 0, 0});
    const auto parent = SceneObject::Create("Parent");
    parent->GetTransform()->SetEulerAngles({0, 0, 45});
    const auto copier = SceneObject::Create("Copier", parent)->AddComponent<CopyRotation>();
    StepFrames();
    EXPECT_NEAR(std::abs(glm::dot(copier->GetTransform()->Rotation(), parent->GetTransform()->Rotation())), 1, 1e-5)
        << "without a target it keeps its own";

    copier->Target = target->GetTransform();
    // The second angle changes the target after the copier has already followed it once, which a
    // single copy at the start would miss.
    for (const float turn : {30.0f, 75.0f}) {
        root->GetTransform()->SetEulerAngles({0, turn, 0});
        StepFrames();
        EXPECT_NEAR(std::abs(glm::dot(copier->GetTransform()->Rotation(), target->GetTransform()->Rotation())), 1, 1e-5)
            << turn;
    }
}

}  // namespace
}  // namespace Brask
