/*
 * Checks the arithmetic behind the cameras: velocities, zoom and angles, ground points, limiting
 * areas, blended settings and the choice of active rig. Many tests work on bare objects and need
 * no frame, while those that ask for zoom, screen points or frustum planes first build a rig,
 * because these are read through the active camera. Expected values are worked out by hand from
 * small round inputs, so a changed formula shows up as a wrong number.
 */
#include "world/cameras/camera_fixture.h"

namespace Brask {
namespace {

using Engine::SceneObject;

class CameraGeometryTest : public CameraFixture {};

// The average covers the last three samples: after 5, 6, 7 and 8 it is (6 + 7 + 8) / 3 = 7.
TEST_F(CameraGeometryTest, VelocityTrackersAverageAndForget) {
    const auto velocity = Make<FloatVelocity>();
    for (float value : {5.0f, 6.0f, 7.0f, 8.0f}) velocity->Add(value);
    EXPECT_EQ(velocity->Count(), 3);
    EXPECT_EQ(velocity->GetVelocity(), 7);
    // A zero forgets the earlier samples. Averaged in, it would give (7 + 8 + 0) / 3 = 5.
    velocity->Add(0);
    EXPECT_EQ(velocity->GetVelocity(), 0);

    const auto pan = Make<CameraVelocity>();
    // The step is 5 long and takes half a second, hence a speed of 10 and a direction of (3, 0, 4)
    // / 5.
    pan->UpdatePointerDragParams({3, 0, 4}, 0.5f);
    EXPECT_FLOAT_EQ(pan->GetVelocityLength(), 10);
    EXPECT_THAT(pan->GetVelocityDir(), NearVector(Vector3(0.6f, 0, 0.8f), 1e-6f));
    // No time has passed, so there is no speed to divide out. Velocity becomes zero, but the
    // stored distance and time are not overwritten.
    pan->UpdatePointerDragParams({9, 9, 9}, 0);
    EXPECT_EQ(pan->GetVelocityLength(), 0);
    EXPECT_EQ(pan->GetVelocityDir(), Vector3(0));
    EXPECT_EQ(pan->Distance(), Vector3(3, 0, 4)) << "the last real step stays";
    EXPECT_EQ(pan->Time(), 0.5f);
    // A step however short, or however slow, is still one.
    pan->UpdatePointerDragParams({0, 0, 1e-6f}, 1e-8f);
    EXPECT_FLOAT_EQ(pan->GetVelocityLength(), 100);
    // The direction must still have unit length, so a cutoff for tiny vectors would break this.
    pan->UpdatePointerDragParams({1e-9f, 0, 0}, 0.016f);
    EXPECT_EQ(pan->GetVelocityDir(), Vector3(1, 0, 0));
    EXPECT_GT(pan->GetVelocityLength(), 0);
}

TEST_F(CameraGeometryTest, ZoomReadsTheActiveRigsDistances) {
    BuildRig();
    struct Case {
        float Distance;
        float Zoom;
    };
    // Zoom is (300 - distance) / 250 with the rig's default range of 50 to 300. It is not clamped:
    // 25 gives 1.1 and 550 gives -1.
    for (const auto& [distance, zoom] : {Case{50, 1}, Case{300, 0}, Case{175, 0.5f}, Case{25, 1.1f}, Case{550, -1}}) {
        EXPECT_FLOAT_EQ(CameraData({0, distance, 0}, {0, 0, 0}, 50).Zoom(), zoom) << distance;
    }
    // As far up as it is back, 100 each, which makes a tilt of 45 degrees.
    const CameraData pose({0, 100, -100}, {0, 0, 0}, 50);
    EXPECT_NEAR(pose.Tilt(), 45, 1e-3f);
    EXPECT_NEAR(CameraData({100, 0, 0}, {0, 0, 0}, 50).Rotation(), 90, 1e-3f);
}

TEST_F(CameraGeometryTest, ScreenPointsMeetTheGroundEvenBehindTheCamera) {
    // Must run before BuildRig: without an active rig the static calls answer with zero vectors.
    EXPECT_EQ(IGameCamera::ScreenToPlanePos(Centre()), Vector3(0));
    EXPECT_EQ(IGameCamera::ScreenPosToRay(Centre()).Direction, Vector3(0));
    BuildRig();
    EXPECT_THAT(IGameCamera::CenterScreenToPlanePos(), NearVector(Vector3(0), 1e-3f));
    // The top of the screen lies above the horizon: its line meets the ground behind the camera.
    const Vector3 sky = IGameCamera::ScreenToPlanePos(Vector2(640, 719));
    EXPECT_NEAR(sky.y, 0, 1e-3f);
    EXPECT_LT(sky.z, CameraComponent->GetTransform()->Position().z);
}

TEST_F(CameraGeometryTest, BoxCollidersLimitAPointToTheirGround) {
    const auto make = [](Vector3 at, Vector3 size) {
        const auto box = SceneObject::Create("Box")->AddComponent<Engine::BoxCollider>();
        box->GetTransform()->SetPosition(at);
        box->Size = size;
        return box;
    };
    // Along x the boxes cover -5 to 5 and 25 to 35, with a gap between them.
    const std::vector boxes{make({0, 0, 0}, {10, 10, 10}), make({30, 0, 0}, {10, 10, 10})};
    EXPECT_EQ(CameraUtils::ClosestPointInBounds({}, {99, 9, 99}), Vector3(99, 9, 99));
    EXPECT_EQ(CameraUtils::ClosestPointInBounds(boxes, {31, 2, 1}), Vector3(31, 2, 1)) << "inside keeps its height";
    // Outside the boxes the height is dropped as well. The nearest point in space would be (35, 3,
    // 0), but the answer lies on the ground.
    EXPECT_EQ(CameraUtils::ClosestPointInBounds(boxes, {40, 3, 0}), Vector3(35, 0, 0));
    EXPECT_EQ(CameraUtils::ClosestPointInBounds(boxes, {-20, 30, 20}), Vector3(-5, 0, 5));
    // The joint box runs from x = -5 to 35, so it measures 40 by 10 by 10. A quarter of its
    // diagonal, about 10.6, over the sine of half the view angle gives about 21.2.
    EXPECT_NEAR(CameraUtils::GetDistanceCombinedBounds(boxes, 60),
                glm::length(Vector3(40, 10, 10)) * 0.25f / std::sin(glm::radians(30.0f)), 1e-3f);
    EXPECT_EQ(CameraUtils::GetDistanceCombinedBounds(std::vector<Ref<Engine::BoxCollider>>(), 60), 0);
}

TEST_F(CameraGeometryTest, TheBoundsPolygonKeepsPointsInsideAndMovesOthersToItsEdge) {
    const auto bounds = Make<CameraBounds>();
    // The second number of a polygon point is world z. The height of a tested point passes through
    // unchanged.
    bounds->Points = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    struct Case {
        Vector3 Point;
        Vector3 Expected;
    };
    for (const auto& [point, expected] : {
             Case{{5, 7, 5}, {5, 7, 5}}, Case{{15, 3, 5}, {10, 3, 5}},
             Case{{14, 2, 13}, {10, 2, 10}},                            // beyond a corner: the corner
             Case{{-4, 0, -4}, {0, 0, 0}}, Case{{5, 1, 0}, {5, 1, 0}},  // on the edge
             Case{{0.0f, 1, 5}, {0, 1, 5}},                             // straight below a vertex, on the edge
         }) {
        EXPECT_THAT(bounds->ClosestPointInBounds(point), NearVector(expected, 1e-5f)) << point.x << "," << point.z;
    }
    // A point whose test line runs through a vertex is still inside.
    const auto diamond = Make<CameraBounds>();
    // The tested points share x = 0 with the top and bottom vertices. Counting a crossing for both
    // edges that meet there could turn inside into outside.
    diamond->Points = {{0, -10}, {-10, 0}, {0, 10}, {10, 0}};
    EXPECT_TRUE(diamond->ContainsPoint({0, 2}));
    EXPECT_FALSE(diamond->ContainsPoint({0, 12}));

    const auto away = Make<CameraBounds>();
    away->Points = {{20, 20}, {20, 30}, {30, 30}};
    // The box takes in the origin as well as the points, although this triangle starts at 20.
    EXPECT_TRUE(away->GetContainingBounds().Contains(Vector3(0)));
    EXPECT_EQ(away->GetContainingBounds().Max(), Vector3(30, 0, 30));
    // Without points the answer is the origin, not the point that was asked about.
    EXPECT_EQ(Make<CameraBounds>()->GetClosestPointOnPolygon({4, 4}), Vector2(0));
}

TEST_F(CameraGeometryTest, BuildingFromMarkersStoresTheirHullPushedOutAndInOrder) {
    const auto markers = SceneObject::Create("Markers");
    for (Vector3 at : {Vector3(0, 0, 0), Vector3(10, 0, 10), Vector3(5, 0, 5), Vector3(0, 0, 10), Vector3(10, 0, 0)}) {
        const auto marker = SceneObject::Create("Marker", markers);
        marker->GetTransform()->SetPosition(at);
        SceneObject::Create("Same", marker);  // At its parent's position: not taken twice.
    }
    const auto bounds = markers->AddComponent<CameraBounds>();
    // A push of √2 along the diagonal moves a corner by 1 on both axes, so (0, 0) becomes (-1,
    // -1). The marker at (5, 5) is inside the hull and drops out.
    bounds->BuildFromTransforms(*markers->GetTransform(), std::sqrt(2.0f));
    EXPECT_THAT(bounds->Points,
                testing::ElementsAre(NearVector(Vector2(-1, -1), 1e-4f), NearVector(Vector2(-1, 11), 1e-4f),
                                     NearVector(Vector2(11, 11), 1e-4f), NearVector(Vector2(11, -1), 1e-4f)));

    // Markers on one line, or on top of each other, end the search.
    EXPECT_THAT(CameraBounds::QuickHull({{0, 0}, {5, 0}, {10, 0}, {5, 0}, {5, 0}}), testing::SizeIs(2));
    // Even identical points give two entries, so a hull of two does not mean two different places.
    EXPECT_THAT(CameraBounds::QuickHull({{1, 1}, {1, 1}, {1, 1}}), testing::SizeIs(2));
    // The last two points lie exactly on the sides of the triangle and must not become corners.
    EXPECT_THAT(CameraBounds::QuickHull({{0, 0}, {10, 0}, {5, 5}, {2.5f, 2.5f}, {7.5f, 2.5f}}), testing::SizeIs(3));
}

TEST_F(CameraGeometryTest, RectangularSettingsBlendAlongTheRectangle) {
    const auto object = SceneObject::Create("Blend");
    object->SetActive(false);
    object->GetTransform()->SetPosition({0, 0, 100});
    const auto dynamic = object->AddComponent<RectangularDynamicCameraSettings>();
    dynamic->FirstSettings = Make<TouchCameraSettings>();
    dynamic->SecondSettings = Make<TouchCameraSettings>();
    // The first settings keep their defaults, a distance of 300 and a Fov of 50, so the halfway
    // values are 400 and 60.
    dynamic->SecondSettings->MaximumDistanceFromTarget = 500;
    dynamic->SecondSettings->Fov = 70;
    dynamic->SecondSettings->LockRotation = false;
    object->SetActive(true);
    EXPECT_EQ(dynamic->GetDefaultCameraSettings(), dynamic->FirstSettings);
    struct Case {
        float Z;
        float Distance;
        float Fov;
    };
    // One object serves all cases. The last point takes its numbers wholly from the second
    // settings, whose LockRotation is false, yet the flag here stays true.
    TouchCameraSettings settings;
    for (const auto& [z, distance, fov] :
         {Case{100, 400, 60}, Case{40, 300, 50}, Case{75, 300, 50}, Case{125, 500, 70}, Case{190, 500, 70}}) {
        // The blend runs along z around the object at 100: first settings at 75 and before, second
        // at 125 and after. The x of 33 has no effect.
        dynamic->UpdateSettingsAtPoint(settings, {33, 0, z});
        EXPECT_FLOAT_EQ(settings.MaximumDistanceFromTarget, distance) << z;
        EXPECT_FLOAT_EQ(settings.Fov, fov) << z;
    }
    EXPECT_TRUE(settings.LockRotation) << "flags are left alone";
}

// Built by hand because BuildRig offers no way to set DynamicSettings before the rig wakes.
TEST_F(CameraGeometryTest, TheRigFollowsItsDynamicSettings) {
    const auto scene = Engine::Scenes::Create("Sector");
    Engine::Scenes::SetActive(scene);
    const auto area = SceneObject::Create("Area");
    area->SetActive(false);
    const auto dynamic = area->AddComponent<RectangularDynamicCameraSettings>();
    dynamic->FirstSettings = Make<TouchCameraSettings>();
    dynamic->SecondSettings = Make<TouchCameraSettings>();
    dynamic->SecondSettings->Fov = 80;
    area->SetActive(true);
    Rig = SceneObject::Create("CameraRig");
    Rig->SetActive(false);
    CameraComponent = SceneObject::Create("Camera", Rig)->AddComponent<Engine::Camera>();
    Touch = Rig->AddComponent<TouchCamera>();
    Touch->SetCamera(CameraComponent);
    Touch->DynamicSettings = dynamic;
    Touch->SetSettings(Make<TouchCameraSettings>());
    Game = Rig->AddComponent<GameCamera>();
    Game->TouchCameraComponent = Touch;
    Game->CameraComponent = CameraComponent;
    Rig->SetActive(true);
    EXPECT_NE(Touch->Settings(), dynamic->FirstSettings) << "a private copy";
    // The area stands at the origin, so z = 45 is past the blend and the second Fov of 80 applies
    // in full.
    Touch->CutTo({.Zoom = 0, .Tilt = 45, .Fov = 50, .Position = {0, 0, 45}}, CameraModes::UserControlled);
    StepFrames(3);
    EXPECT_FLOAT_EQ(Touch->Settings()->Fov, 80);
    // The 80 was written to the rig's own copy. Writing through to the shared settings would
    // change them for other users.
    EXPECT_EQ(dynamic->FirstSettings->Fov, 50);
}

TEST_F(CameraGeometryTest, TheActiveRigIsTheOneEnabledLastAndOnlyItsGoingBlacksOut) {
    std::vector<bool>& blackout = Blackout;
    // These objects are active from the start, so adding the component enables it at once and
    // reports false to the blackout handler.
    const auto first = SceneObject::Create("First")->AddComponent<GameCamera>();
    const auto second = SceneObject::Create("Second")->AddComponent<GameCamera>();
    EXPECT_EQ(GameCamera::Active(), second);
    // This rig is not the active one, so its going adds no entry to the blackout list.
    first->SetEnabled(false);
    EXPECT_EQ(GameCamera::Active(), second);
    EXPECT_THAT(blackout, testing::ElementsAre(false, false)) << "the live rig still draws";
    // The first rig is still disabled and cannot take over, which leaves no active camera.
    second->SetEnabled(false);
    EXPECT_FALSE(IGameCamera::IsActive());
    EXPECT_THAT(blackout, testing::ElementsAre(false, false, true));
    first->SetEnabled(true);
    EXPECT_EQ(IGameCamera::Active(), first);
    EXPECT_EQ(first->CachedTransform(), first->GetTransform());
}

TEST_F(CameraGeometryTest, FrustumPlanesAreWorkedOutOnceAFrame) {
    BuildRig();
    Game->FrustrumPlanes();
    // Read after a first call, so that the count already includes this frame's work, whether or
    // not the frame itself had asked for the planes.
    const int before = Game->FrustumComputations();
    Game->FrustrumPlanes();
    EXPECT_EQ(Game->FrustumComputations(), before);
    StepFrames();
    const auto& planes = Game->FrustrumPlanes();
    // Exactly one more: whatever the new frame asked for and the call above share a single
    // computation.
    EXPECT_EQ(Game->FrustumComputations(), before + 1);
    // The look-at point is in view: in front of every plane.
    for (const auto& plane : planes) EXPECT_GT(plane.DistanceTo(Vector3(0)), 0);
}

}  // namespace
}  // namespace Brask
