/*
 * Drives a camera rig with posted touches, mouse events and mode calls, steps the engine, and
 * reads the result from the modes and the camera's transform. BuildRig fills Touch,
 * CameraComponent and Rig, which the fixture shares with each test, so it has to run before they
 * are used. Two tests about first visits assemble the rig by hand instead, because the scene's
 * pose must be set before the rig wakes. Input and cuts take effect as frames run, so steps come
 * between them and the checks. Many expected numbers rest on a distance of 300 at zoom 0 down to
 * 50 at zoom 1.
 */
#include "engine/animation/animator.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/rect_transform.h"
#include "services/game/platform/event_system_service.h"
#include "support/game/service_stand_ins.h"
#include "world/cameras/camera_fixture.h"

namespace Brask {
namespace {

using Engine::SceneObject;

class TouchCameraTest : public CameraFixture {};

TEST_F(TouchCameraTest, ADragKeepsTheGroundUnderTheFingerAndCoastsAfterRelease) {
    BuildRig();
    const auto user = Touch->UserMode();
    // The ground point under the finger is noted before the drag. Afterwards the same point must
    // lie under the finger's new pixel, to within half a unit.
    const Vector3 grabbed = GroundUnder(Centre());
    const Vector2 end = Centre() + Vector2(40, 30);
    // The false leaves the finger down, so the grip can be checked before any inertia sets in;
    // Lift ends the touch later.
    Gesture({Centre()}, {end}, 6, false);
    StepFrames();
    EXPECT_THAT(GroundUnder(end), NearVector(grabbed, 0.5f));
    EXPECT_GT(glm::length(user->Position), 1);

    // Released, the look-at point goes on the same way for the inertia time, and then stops.
    const Vector3 released = user->Position;
    // The look-at point starts at the origin, so its position after the drag is also the direction
    // it was moved in. A positive dot product below then means that it coasted onwards and not
    // back.
    const Vector3 heading = user->Position;
    Lift({end});
    StepSeconds(0.2);
    const Vector3 coasted = user->Position;
    EXPECT_GT(glm::distance(coasted, released), 0.1f);
    EXPECT_GT(glm::dot(coasted - released, heading), 0);
    // With the 0.2 s above, 0.7 s have now passed since the release, which has to outlast the
    // inertia. The next half second is compared for exact equality, so even a slow drift fails.
    StepSeconds(0.5);
    const Vector3 stopped = user->Position;
    StepSeconds(0.5);
    EXPECT_EQ(user->Position, stopped);
}

TEST_F(TouchCameraTest, AFingerThatGrabsTheSkyMovesNothingUntilItIsLifted) {
    BuildRig();
    // Pixel y grows upwards here, so 719 is the top row of a screen 720 high.
    const Vector2 sky(640, 719);  // Above the horizon: its line meets the ground behind the camera.
    // Down on the sky and dragged well onto the ground: the grab point never met the ground, so nothing moves.
    Gesture({sky}, {Centre() - Vector2(0, 200)}, 6);
    // A full second after the gesture, so that a coast would show as well as a direct pan.
    StepSeconds(1);
    EXPECT_EQ(Touch->UserMode()->Position, Vector3(0));
}

TEST_F(TouchCameraTest, TheLookAtPointStaysInsideTheBounds) {
    BuildRig();
    // Each drag pulls the ground 350 pixels down the screen and so pushes the look-at point
    // forward along z. Eight of them in a row carry it to the edge and keep pressing against it.
    for (int i = 0; i < 8; ++i) Gesture({Centre() + Vector2(0, 100)}, {Centre() - Vector2(0, 250)}, 4);
    StepSeconds(1);
    const Vector3 at = Touch->UserMode()->Position;
    EXPECT_LE(std::abs(at.x), 100.001f);
    EXPECT_NEAR(at.z, 100, 0.001f) << "pushed against the far edge";
}

TEST_F(TouchCameraTest, PinchZoomsAndTwoFingersTogetherTilt) {
    BuildRig();
    const auto user = Touch->UserMode();
    EXPECT_EQ(user->Zoom, 0);
    EXPECT_EQ(user->Tilt, 15) << "the lower end of the band 45 +- 30";
    EXPECT_EQ(user->Rotation, 180) << "held at the reference plus 90";

    // The gap between the fingers grows from 200 to 500 pixels around a fixed middle, so this
    // zooms without panning.
    Gesture({Centre() - Vector2(100, 0), Centre() + Vector2(100, 0)},
            {Centre() - Vector2(250, 0), Centre() + Vector2(250, 0)}, 10);
    StepSeconds(1);
    EXPECT_GT(user->Zoom, 0.3f);
    EXPECT_LE(user->Zoom, 1);
    const float zoom = user->Zoom;
    // The distance falls linearly with the zoom: a zoom of 0.4 would put the camera 300 - 250 x
    // 0.4 = 200 away. The zoom actually reached is used, as the pinch is only held to a range
    // above.
    EXPECT_NEAR(glm::distance(CameraComponent->GetTransform()->Position(), user->Position), 300 + (50 - 300) * zoom,
                0.01f);

    // Both fingers up the screen: a tilt, and no zoom.
    Gesture({Centre() - Vector2(100, 100), Centre() + Vector2(100, -100)},
            {Centre() - Vector2(100, -200), Centre() + Vector2(100, 200)}, 10);
    StepSeconds(1);
    // Both fingers rose by 300 pixels with their gap unchanged at 200. The tilt began at 15, so
    // passing 30 shows a real turn, and 75 is the upper end of its band.
    EXPECT_GT(user->Tilt, 30);
    EXPECT_LE(user->Tilt, 75);
    EXPECT_FLOAT_EQ(user->Zoom, zoom);
}

TEST_F(TouchCameraTest, TheMouseWheelZoomsInStepsWithinTheLimitsButNotOverAPanel) {
    BuildRig();
    const auto user = Touch->UserMode();
    const auto wheel = [this](float notches) {
        Engine::Input::Post(Engine::WheelEvent{{0, notches}});
        StepFrames(3);
    };
    // The wheel acts on whatever lies under the pointer, so the pointer is placed first. It stays
    // at the centre until the panel part moves it.
    Engine::Input::Post(Engine::MouseMoveEvent{Centre()});
    wheel(2);
    // A notch zooms as a pinch spreading the fingers by a twentieth of the screen: 0.05 x 2 each.
    EXPECT_NEAR(user->Zoom, 0.2f, 1e-4f);
    StepSeconds(1);
    EXPECT_NEAR(user->Zoom, 0.2f, 1e-4f) << "no inertia after a notch";
    wheel(-1);
    EXPECT_NEAR(user->Zoom, 0.1f, 1e-4f);
    // Thirty notches would add 3.0, so the exact 1 shows the clamp. The way back shows that the
    // excess is not kept: otherwise 0.1 + 3 - 3 would end at 0.1 and not at 0.
    wheel(30);
    EXPECT_EQ(user->Zoom, 1);
    wheel(-30);
    EXPECT_EQ(user->Zoom, 0);

    // Over a panel, the wheel belongs to the panel.
    const auto canvas = Engine::SceneObject::Create("Canvas")->AddComponent<Engine::Canvas>();
    Engine::SceneObject::Create("Events")->AddComponent<Engine::EventSystem>();
    const auto panel = Engine::RectTransform::Create("Panel", canvas->GetSceneObject());
    // A panel 300 pixels square in the middle of the canvas lies under the pointer. The pixel (5,
    // 5) used further down is well outside it, and there the same three notches give 3 x 0.1.
    panel->SetSizeDelta({300, 300});
    panel->GetSceneObject()->AddComponent<Engine::CanvasImage>();
    StepFrames(2);
    wheel(3);
    EXPECT_EQ(user->Zoom, 0);
    Engine::Input::Post(Engine::MouseMoveEvent{{5, 5}});
    StepFrames();
    wheel(3);
    EXPECT_NEAR(user->Zoom, 0.3f, 1e-4f);
}

TEST_F(TouchCameraTest, ATwistTurnsOnlyWithoutTheRotationLock) {
    const auto settings = Make<TouchCameraSettings>();
    // With the default settings the yaw is held at 180, as the pinch test shows. Only without the
    // lock can it use the band from 135 to 225.
    settings->LockRotation = false;
    BuildRig("Base", settings);
    const auto user = Touch->UserMode();
    const float before = user->Rotation;
    EXPECT_EQ(before, 135) << "the lower end of the band 180 +- 45";
    // An eighth of a turn clockwise in small steps, across the 0/360 direction: the yaw grows, within its band.
    std::vector<Vector2> from{Centre() - Vector2(150, 0), Centre() + Vector2(150, 0)};
    // 106 is about 150 x cos 45, so the fingers keep their gap of 300 pixels and twist without
    // pinching. The line from the first finger to the second turns from 0 to 315 degrees.
    std::vector<Vector2> to{Centre() - Vector2(106, -106), Centre() + Vector2(106, -106)};
    Gesture(from, to, 12);
    StepSeconds(1);
    EXPECT_GT(user->Rotation, before + 10);
    EXPECT_LE(user->Rotation, 225);

    // One step straight across the 0/360 direction is a jump of the angle, not a turn: the yaw stays.
    const float turned = user->Rotation;
    // 5 pixels up over 150 across puts the line between the fingers at about 1.9 degrees before
    // the step and 358.1 after it. The fingers turned by less than 4 degrees, but the plain
    // difference of the two angles is about 356. Exact equality below shows that no part of such a
    // jump is applied.
    Gesture({Centre() - Vector2(150, 5), Centre() + Vector2(150, 5)},
            {Centre() - Vector2(150, -5), Centre() + Vector2(150, -5)}, 1);
    StepSeconds(1);
    EXPECT_EQ(user->Rotation, turned);
}

TEST_F(TouchCameraTest, ACutArrivesAtTheNextUpdateAndHandsOverWithoutABlend) {
    BuildRig();
    int done = 0;
    const CameraPositionData pose{.Zoom = 0.5f, .Rotation = 0, .Tilt = 40, .Fov = 50, .Position = {20, 0, 30}};
    Touch->CutTo(pose, CameraModes::UserControlled, [&] { ++done; });
    // The cut is still pending here. The move ends, calls back and hands over in the next step,
    // not inside CutTo.
    EXPECT_TRUE(Touch->IsAnimating());
    StepFrames();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Touch->IsAnimating());
    EXPECT_EQ(Touch->CurrentCameraMode(), Touch->UserMode());
    EXPECT_EQ(Touch->CurrentCameraMode()->TransitionTime(), 0);
    // Zoom 0.5 gives the distance 300 - 250 x 0.5 = 175. At yaw 0 the camera stands behind the
    // look-at point towards -z: 175 x sin 40 is about 112.5 up and 175 x cos 40 about 134.1 back,
    // which is near (20, 112.5, -104.1).
    EXPECT_THAT(CameraComponent->GetTransform()->Position(),
                NearVector(Vector3(20, 0, 30) +
                               175.0f * Vector3(0, std::sin(glm::radians(40.0f)), -std::cos(glm::radians(40.0f))),
                           0.01f));
    EXPECT_THAT(Touch->UserMode()->Position, NearVector(Vector3(20, 0, 30), 1e-4f));
    EXPECT_EQ(done, 1);
}

TEST_F(TouchCameraTest, PansEndTheirCallbacksOnceEachAndKeepMovesStartedInside) {
    BuildRig();
    std::vector<String> calls;
    // PanTo takes x and z on the ground. The second pan replaces this one, and the list already
    // holds "first" when that call returns, before another frame has run.
    Touch->PanTo(10, 10, [&] { calls.push_back("first"); });
    StepFrames(3);
    Touch->PanTo(40, -20, [&] {
        calls.push_back("second");
        // A pan asked for from inside the callback runs to its own end.
        Touch->PanTo(-30, 0, [&] { calls.push_back("third"); });
    });
    EXPECT_THAT(calls, testing::ElementsAre("first"));
    // Half a second is enough for one pan, but the third starts only when the second ends, so it
    // is still under way here. If ending the second also dropped the move its callback had just
    // started, "third" would not arrive.
    StepSeconds(0.5);
    EXPECT_THAT(calls, testing::ElementsAre("first", "second"));
    StepSeconds(0.5);
    EXPECT_THAT(calls, testing::ElementsAre("first", "second", "third"));
    EXPECT_THAT(Touch->UserMode()->Position, NearVector(Vector3(-30, 0, 0), 1e-3f));
    EXPECT_EQ(Touch->CurrentCameraMode(), Touch->UserMode());
}

TEST_F(TouchCameraTest, AMoveCutShortTellsItsCallerAtOnceAndNotAtALaterMove) {
    BuildRig();
    int done = 0;
    Touch->AnimateTo({.Zoom = 0.2f, .Tilt = 30, .Fov = 50, .Position = {50, 0, 0}}, CameraModes::Idle, 2,
                     [&] { ++done; });
    // Five frames into a move of two seconds it cannot have ended by itself. Leaving the mode must
    // therefore run the callback, or a caller waiting for it would wait for good.
    StepFrames(5);
    Touch->SetUserControlled();
    EXPECT_EQ(done, 1);
    // This move brings no callback. If the earlier one were still stored, it would run at the end
    // of this move and done would become 2.
    Touch->AnimateTo({.Zoom = 0.2f, .Tilt = 30, .Fov = 50, .Position = {0, 0, 50}}, CameraModes::UserControlled, 0.1f);
    StepSeconds(0.5);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Touch->IsAnimating());
}

// A move to an object keeps the view as it is, its zoom, tilt, field of view and heading, and brings the object under
// it.
TEST_F(TouchCameraTest, AMoveToAnObjectKeepsTheViewAndBringsTheObjectUnderIt) {
    BuildRig();
    Touch->CutTo({.Zoom = 0.5f, .Rotation = 30, .Tilt = 40, .Fov = 45, .Position = {0, 0, 0}},
                 CameraModes::UserControlled);
    StepFrames(2);
    const auto camera = CameraComponent->GetTransform();
    // The offset from the look-at point to the camera holds distance, yaw and tilt in one vector.
    // Added to the target's position, it gives the place where the camera must end up without
    // working out the angles again.
    const Vector3 offset = camera->Position() - Touch->UserMode()->Position;
    const auto rotation = camera->Rotation();
    const float fov = CameraComponent->FieldOfView;
    const auto target = SceneObject::Create("Target");
    target->GetTransform()->SetPosition({25, 0, -15});
    Touch->AnimateTo(target, CameraModes::Idle, 0.3f);
    EXPECT_TRUE(Touch->IsAnimating());
    StepSeconds(0.6);
    EXPECT_FALSE(Touch->IsAnimating());
    EXPECT_THAT(camera->Position(), NearVector(Vector3(25, 0, -15) + offset, 0.01f));
    EXPECT_NEAR(glm::dot(camera->Rotation(), rotation), 1, 1e-4f) << "the same heading and tilt";
    EXPECT_FLOAT_EQ(CameraComponent->FieldOfView, fov);
}

TEST_F(TouchCameraTest, TheIdleModeHoldsWhereThePreviousModeWasHeading) {
    BuildRig();
    Touch->CutTo({.Zoom = 1, .Tilt = 60, .Fov = 40, .Position = {5, 0, 5}}, CameraModes::Idle);
    StepFrames(2);
    const Vector3 held = CameraComponent->GetTransform()->Position();
    // A drag like this pans in the user mode. The idle mode must take nothing from it, so the
    // position is compared exactly.
    Gesture({Centre()}, {Centre() + Vector2(0, 200)}, 5);
    StepSeconds(0.5);
    EXPECT_EQ(CameraComponent->GetTransform()->Position(), held);
    EXPECT_FLOAT_EQ(CameraComponent->FieldOfView, 40);
}

TEST_F(TouchCameraTest, TheFollowModeOrbitsItsTargetAtTheBandNearestZero) {
    BuildRig();
    const auto fleet = SceneObject::Create("Fleet");
    fleet->GetTransform()->SetPosition({30, 0, 40});
    Touch->FollowTarget(fleet, 1);
    StepSeconds(0.5);
    // The target jumps after the camera has settled on it. One frame later both the look-at point
    // and the camera belong to the new place, so the follow mode does not lag behind.
    fleet->GetTransform()->SetPosition({-30, 0, 10});
    StepFrames();
    EXPECT_EQ(Touch->FollowMode()->Tilt, 15);
    EXPECT_THAT(Touch->CurrentCameraMode()->DestinationData().LookAt, NearVector(Vector3(-30, 0, 10), 1e-4f));
    // 50 is the distance at zoom 1.
    EXPECT_NEAR(glm::distance(CameraComponent->GetTransform()->Position(), Vector3(-30, 0, 10)), 50, 1e-3f);
}

TEST_F(TouchCameraTest, TheFocusModeFramesTheTargetInTheFreePartOfTheScreen) {
    BuildRig();
    const auto building = SceneObject::Create("Building");
    building->GetTransform()->SetPosition({10, 0, 10});
    // The hull spans x 6 to 14 and the wing, 12 further along, 20 to 24. Together they run from 6
    // to 24, with the middle at 15, while y and z stay centred on 0 and 10.
    SceneObject::Create("Hull", building)->AddComponent<Engine::BoxCollider>()->Size = Vector3(8);
    const auto wing = SceneObject::Create("Wing", building);
    wing->GetTransform()->SetLocalPosition({12, 0, 0});
    wing->AddComponent<Engine::BoxCollider>()->Size = Vector3(4);
    Touch->SetFocusedObject(building);
    Touch->SetFocusMode();
    StepSeconds(0.5);
    const Vector3 centre(15, 0, 10);  // Of the box around both parts.
    EXPECT_THAT(ScreenOf(centre), NearVector(Centre(), 0.5f));

    // The panel leaves the left half free; a part switched off after it was taken no longer counts.
    wing->SetActive(false);
    // The rectangle is given in fractions of the screen: from the corner, half the width and the
    // full height. Its middle is the pixel (320, 360) of a 1280 by 720 screen. With the wing off,
    // the bounds shrink to the hull, which is centred on the building itself.
    Touch->SetFocusData({0, 0, 0.5f, 1}, {1, 1, 1}, true);
    StepSeconds(0.5);
    EXPECT_THAT(ScreenOf({10, 0, 10}), NearVector(Vector2(320, 360), 0.5f));

    // Outside the focus mode the rectangle is ignored.
    Touch->SetUserControlled();
    // This right half would set X to 0.5. X staying at 0 shows that the call was dropped.
    Touch->SetFocusData({0.5f, 0, 0.5f, 1}, {1, 1, 1}, true);
    EXPECT_EQ(Touch->FocusMode()->FocusScreenRect.X, 0);
}

TEST_F(TouchCameraTest, APanelsInformerFocusesTheCameraOnTheScreenItLeavesFree) {
    BuildRig();
    const auto ui = SceneObject::Create(FocusCameraInformer::UI_CAMERA_NAME);
    ui->GetTransform()->SetPosition({0, 0, -10});
    const auto uiCamera = ui->AddComponent<Engine::Camera>();
    uiCamera->Orthographic = true;
    uiCamera->OrthographicSize = 360;  // A unit a pixel.
    uiCamera->CullingMask = 0;
    const auto panel = SceneObject::Create("FreeArea");
    // Off while it is put together, so that the informer wakes with its fields set. Waking is what
    // switches the camera to the focus mode, before any frame has run.
    panel->SetActive(false);
    const auto rect = Engine::RectTransform::Ensure(panel);
    rect->SetSizeDelta({0, 720});  // Still scaled to nothing.
    rect->SetPosition({-320, 0, 0});
    const auto informer = panel->AddComponent<FocusCameraInformer>();
    informer->FocusWorldSpace = true;
    panel->SetActive(true);
    EXPECT_EQ(Touch->CurrentCameraMode(), Touch->FocusMode());
    StepFrames();
    EXPECT_EQ(Touch->FocusMode()->FocusScreenRect.Width, 1) << "nothing sent for an empty rectangle";

    // 640 wide around x -320, the panel covers -640 to 0, the left half of what the UI camera
    // sees. That gives (0, 0, 0.5, 1), sent in the next frame now that the rectangle is no longer
    // empty.
    rect->SetSizeDelta({640, 720});
    StepFrames();
    const Engine::Rect sent = Touch->FocusMode()->FocusScreenRect;
    EXPECT_NEAR(sent.X, 0, 1e-3f);
    EXPECT_NEAR(sent.Y, 0, 1e-3f);
    EXPECT_NEAR(sent.Width, 0.5f, 1e-3f);
    EXPECT_NEAR(sent.Height, 1, 1e-3f);
    EXPECT_TRUE(Touch->FocusMode()->FocusWorldSpace);
}

TEST_F(TouchCameraTest, AnInformerOnACanvasDrawnOverTheScreenSendsTheScreenItLeavesFree) {
    BuildRig();
    const auto canvas = SceneObject::Create("Hud")->AddComponent<Engine::Canvas>();
    const auto rect = Engine::RectTransform::Create("FreeArea", canvas->GetSceneObject());
    rect->GetSceneObject()->SetActive(false);
    // The upper right quarter of the screen.
    rect->SetPlacement({0.5f, 0.5f}, {1, 1}, {0, 0}, {0, 0});
    rect->GetSceneObject()->AddComponent<FocusCameraInformer>();
    rect->GetSceneObject()->SetActive(true);
    EXPECT_EQ(Touch->CurrentCameraMode(), Touch->FocusMode());
    StepFrames(2);
    const Engine::Rect sent = Touch->FocusMode()->FocusScreenRect;
    // Anchors count y from the bottom, where this quarter starts at 0.5, but the rectangle sent
    // counts from the top, where it starts at 0. Without the flip only Y would be wrong, as the
    // other three values are 0.5 either way.
    EXPECT_NEAR(sent.X, 0.5f, 1e-3f);
    EXPECT_NEAR(sent.Y, 0, 1e-3f) << "measured from the top";
    EXPECT_NEAR(sent.Width, 0.5f, 1e-3f);
    EXPECT_NEAR(sent.Height, 0.5f, 1e-3f);
}

TEST_F(TouchCameraTest, AFocusTargetWithNothingToMeasureIsFramedAtTheOrigin) {
    BuildRig();
    const auto empty = SceneObject::Create("Empty");
    empty->GetTransform()->SetPosition({40, 0, 0});
    Touch->SetFocusedObject(empty);
    // With nothing to measure, the bounds are empty and lie at the origin, not at the object's
    // (40, 0, 0). A size of zero then gives a distance of zero.
    EXPECT_EQ(Touch->FocusMode()->GetBounds(), Engine::Bounds(Vector3(0), Vector3(0)));
    EXPECT_EQ(Touch->FocusMode()->Distance(Touch->FocusMode()->GetBounds()), 0);
    Touch->SetFocusedObject(nullptr);
    // The focus mode without an object: nothing is compared afterwards, the frames only have to
    // run through.
    Touch->SetFocusMode();
    StepFrames(3);
}

TEST_F(TouchCameraTest, AReturnToUserControlOverTerrainDoesNotLiftTheCameraAgain) {
    BuildRig();
    const auto ground = SceneObject::Create("Terrain");
    ground->SetLayer(UserCameraMode::HEIGHT_LAYER_MASK);
    ground->GetTransform()->SetPosition({0, 5, 0});
    // 10 high and centred on y 5, the box has its top at 10, the height to which the look-at point
    // must rise.
    ground->AddComponent<Engine::BoxCollider>()->Size = {2000, 10, 2000};
    StepFrames(2);
    EXPECT_NEAR(Touch->CurrentCameraMode()->DestinationData().LookAt.y, 10, 1e-3f);
    // The terrain height goes into the destination only, and the user pose stays at y 0. If it
    // were written back into the pose, each return could add another 10.
    for (int i = 0; i < 4; ++i) {
        Touch->SetUserControlled();
        StepSeconds(0.5);
    }
    EXPECT_NEAR(Touch->CurrentCameraMode()->DestinationData().LookAt.y, 10, 1e-3f);
    EXPECT_NEAR(Touch->UserMode()->Position.y, 0, 1e-3f);
}

TEST_F(TouchCameraTest, TheWholeBoundsFitTheViewFromTheCombinedDistanceAndBoxesAreTakenOnce) {
    BuildRig();
    // A quarter of the diagonal over the sine of half the field of view. For 200 by 200 the
    // diagonal is about 282.8 and its quarter 70.7; at a field of view of 50 that gives 70.7 /
    // 0.4226, about 167.3.
    const auto fit = [this](const Vector3& diagonal) {
        return glm::length(diagonal) * 0.25f / std::sin(glm::radians(CameraComponent->FieldOfView * 0.5f));
    };
    EXPECT_NEAR(Touch->GetDistanceCombinedBounds(), fit({200, 0, 200}), 1e-2f);

    // Bounds given as boxes on the bounds object and below: taken the first time they are asked for.
    BuildRig();
    // DestroyNow and not Destroy, because the bounds are asked for below without a frame in
    // between.
    Engine::DestroyNow(Touch->BoundsRoot->GetComponent<CameraBounds>());
    const auto box = [this](const Vector3& at) {
        const auto object = SceneObject::Create("Box", Touch->BoundsRoot);
        object->GetTransform()->SetPosition(at);
        object->AddComponent<Engine::BoxCollider>()->Size = Vector3(10);
    };
    box({0, 0, 0});
    box({30, 0, 0});
    // The boxes reach from -5 to 35 in x and from -5 to 5 in y and z, hence the diagonal (40, 10,
    // 10).
    EXPECT_NEAR(Touch->GetDistanceCombinedBounds(), fit({40, 10, 10}), 1e-2f);
    // This box would stretch x to 310. The unchanged answer shows that the boxes of the first call
    // were kept.
    box({300, 0, 0});
    EXPECT_NEAR(Touch->GetDistanceCombinedBounds(), fit({40, 10, 10}), 1e-2f);
}

TEST_F(TouchCameraTest, TheUserPoseOfASceneComesBackWhenItOpensAgain) {
    BuildRig("Sector");
    EXPECT_FALSE(Touch->IsCameraRestoredFromData());
    Touch->CutTo({.Zoom = 0.75f, .Rotation = 0, .Tilt = 50, .Fov = 35, .Position = {-40, 0, 25}},
                 CameraModes::UserControlled);
    StepFrames(2);
    // Copied by value, as the rig is destroyed before the comparison.
    const auto pose = *Touch->GetCameraPositionData(CameraModes::UserControlled);
    EXPECT_FALSE(Touch->GetCameraPositionData(CameraModes::Idle));
    Engine::Destroy(Rig);
    StepFrames();
    CameraPositionData recorded;
    // The record is kept under the scene's name in a service that outlives the rig, which is how
    // the next rig in that scene finds it.
    ASSERT_TRUE(m_cameraService->GetCameraData("Sector", recorded));
    EXPECT_EQ(recorded, pose);

    BuildRig("Sector");
    EXPECT_TRUE(Touch->IsCameraRestoredFromData());
    EXPECT_THAT(Touch->UserMode()->Position, NearVector(pose.Position, 1e-4f));
    EXPECT_EQ(Touch->UserMode()->Zoom, pose.Zoom);
    EXPECT_EQ(Touch->UserMode()->Tilt, pose.Tilt);
    // Position, zoom and tilt come back, but the field of view does not: the cut asked for 35, and
    // the rebuilt rig has 50 again.
    EXPECT_EQ(Touch->UserMode()->Fov(), 50) << "the settings' field of view";

    // A scene that asks not to restore still counts as restored, and starts from the constructed pose.
    Engine::Destroy(Rig);
    StepFrames();
    const auto settings = Make<TouchCameraSettings>();
    settings->RestoreLastCameraPosition = false;
    BuildRig("Sector", settings);
    EXPECT_TRUE(Touch->IsCameraRestoredFromData());
    EXPECT_EQ(Touch->UserMode()->Position, Vector3(0));
    EXPECT_EQ(Touch->UserMode()->Zoom, 0);
}

TEST_F(TouchCameraTest, WhileTheRigsAnimationDrivesTheCameraTheModesAndTheUiWait) {
    const auto events = m_services->Register<IEventSystemService>(Make<EventSystemService>());
    BuildRig();
    Touch->CutTo({.Zoom = 1, .Tilt = 45, .Fov = 50, .Position = {30, 0, 30}}, CameraModes::UserControlled);
    StepFrames(2);
    const Vector3 before = CameraComponent->GetTransform()->Position();
    Touch->StartAnimator();
    EXPECT_TRUE(Touch->IsAnimating());
    EXPECT_FALSE(events->IsActive());
    // The pan is accepted while the animation runs but must not move the camera. It is not lost
    // either: it reaches (-30, 0, -30) once the animation has stopped.
    Touch->PanTo(-30, -30);
    StepSeconds(0.5);
    EXPECT_EQ(CameraComponent->GetTransform()->Position(), before) << "the animation holds the camera";
    Touch->StopAnimator();
    EXPECT_TRUE(events->IsActive());
    // The move shows its destination at once, ends, and hands over.
    StepFrames(2);
    EXPECT_EQ(Touch->CurrentCameraMode(), Touch->UserMode());
    EXPECT_THAT(Touch->CurrentCameraMode()->CurrentData().LookAt, NearVector(Vector3(-30, 0, -30), 1e-3f));
}

TEST_F(TouchCameraTest, AFirstVisitStartsFromTheScenesPose) {
    const auto scene = Engine::Scenes::Create("Base");
    Engine::Scenes::SetActive(scene);
    Rig = SceneObject::Create("CameraRig");
    // Off until Current holds the scene's pose and the references are set, so that the rig wakes
    // with them in place.
    Rig->SetActive(false);
    CameraComponent = SceneObject::Create("Camera", Rig)->AddComponent<Engine::Camera>();
    Touch = Rig->AddComponent<TouchCamera>();
    Touch->SetCamera(CameraComponent);
    Touch->Current = Make<TouchCameraProperties>();
    Touch->Current->Position = {12, 0, -8};
    Touch->Current->Zoom = 0.5f;
    Touch->Current->Tilt = 60;
    Game = Rig->AddComponent<GameCamera>();
    Game->TouchCameraComponent = Touch;
    Game->CameraComponent = CameraComponent;
    Rig->SetActive(true);
    StepFrames();
    EXPECT_TRUE(CameraComponent->Enabled());
    EXPECT_EQ(Touch->UserMode()->Position, Vector3(12, 0, -8)) << "no bounds: anywhere goes";
    EXPECT_EQ(Touch->UserMode()->Zoom, 0.5f);
    EXPECT_EQ(Touch->UserMode()->Tilt, 60);
    // CameraData works the zoom back out from the camera's position and the look-at point, so this
    // returns 0.5 only if the camera stands at the distance belonging to that zoom.
    EXPECT_FLOAT_EQ(CameraData(CameraComponent->GetTransform()->Position(), Vector3(12, 0, -8), 50).Zoom(), 0.5f);
}

TEST_F(TouchCameraTest, AFirstVisitWaitsForTheLoadingScreenAndHandsTheCameraToTheRigsAnimation) {
    const auto transitions = m_services->Register<ITransitionCoordinatorService>(Make<RecordingTransitions>());
    // While this transition is open the loading screen counts as showing, and the camera stays
    // disabled.
    transitions->Open.Add(TransitionId::LOAD_TO_BASE);
    // Used for the first visit and again for the return. The scene is looked up before it is
    // created, so the second rig opens in the same one.
    const auto build = [this] {
        Engine::Scenes::SetActive(Engine::Scenes::Find("Base") ? Engine::Scenes::Find("Base")
                                                               : Engine::Scenes::Create("Base"));
        Rig = SceneObject::Create("CameraRig");
        Rig->SetActive(false);
        CameraComponent = SceneObject::Create("Camera", Rig)->AddComponent<Engine::Camera>();
        const auto graph = Make<Engine::AnimationGraph>();
        // No transition in the graph uses the trigger, so once set it stays set and GetBool can
        // read it.
        graph->Parameters = {{TouchCamera::FIRST_TIME_IN_SCENE_TRIGGER, Engine::AnimatorParameterType::Trigger}};
        graph->States.push_back({"FlyIn"});
        Rig->AddComponent<Engine::Animator>()->SetGraph(graph);
        Touch = Rig->AddComponent<TouchCamera>();
        Touch->SetCamera(CameraComponent);
        Touch->Current = Make<TouchCameraProperties>();
        Touch->Current->Rotation = 30;
        Game = Rig->AddComponent<GameCamera>();
        Game->TouchCameraComponent = Touch;
        Game->CameraComponent = CameraComponent;
        Rig->SetActive(true);
        StepFrames(2);
        return Rig->GetComponent<Engine::Animator>();
    };
    const auto animator = build();
    EXPECT_FALSE(CameraComponent->Enabled()) << "the loading screen still covers the scene";
    EXPECT_FALSE(animator->Enabled());
    EXPECT_TRUE(Touch->IsAnimating());
    EXPECT_TRUE(animator->GetBool(TouchCamera::FIRST_TIME_IN_SCENE_TRIGGER));

    transitions->Open.Clear();
    // Taken while the camera is still disabled, so the comparison covers the moment it is enabled
    // as well as the animation.
    const Vector3 held = CameraComponent->GetTransform()->Position();
    StepFrames(3);
    EXPECT_TRUE(CameraComponent->Enabled());
    EXPECT_TRUE(animator->Enabled()) << "the animation runs once the camera draws";
    EXPECT_EQ(CameraComponent->GetTransform()->Position(), held) << "no mode moves the camera meanwhile";
    EXPECT_EQ(Touch->UserMode()->Rotation, 120) << "the scene's yaw plus 90";
    Touch->StopAnimator();
    EXPECT_FALSE(Touch->IsAnimating());
    EXPECT_FALSE(animator->Enabled());
    StepFrames();
    EXPECT_NE(CameraComponent->GetTransform()->Position(), held) << "the user mode took over";

    // The second visit finds the pose it left and plays no animation.
    Engine::Destroy(Rig);
    StepFrames();
    const auto again = build();
    EXPECT_TRUE(Touch->IsCameraRestoredFromData());
    EXPECT_FALSE(Touch->IsAnimating());
    EXPECT_FALSE(again->GetBool(TouchCamera::FIRST_TIME_IN_SCENE_TRIGGER));
}

}  // namespace
}  // namespace Brask
