#include "world/cameras/galaxy_map_camera.h"
#include "contracts/world/i_galaxy_map_navigation_state.h"
#include "engine/render/render_layers.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/framework_data.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/world/entity_selection_service.h"
#include "ui/binding/ui_action_registry.h"
#include "world/cameras/camera_fixture.h"
#include "world/common/facing.h"
#include "world/first_session_hud.h"
#include "world/selection/touch_selection.h"

namespace Brask {
namespace {

using Engine::SceneObject;
using Level = GalaxyMapCamera::ZoomLevel;

/// The galaxy map state's part that the camera talks to.
class GalaxyStateStub final : public Engine::Component, public IGalaxyMapNavigationState {
public:
    Ref<TouchSelection> GetTouchSelection() const override { return Selection; }
    Ref<TouchSelection> Selection;
};

/// The three-level rig over a map with one sector straight ahead.
class GalaxyMapCameraTest : public CameraFixture {
protected:
    GalaxyMapCameraTest() {
        m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        m_services->Register<IEventSystemService>(Make<EventSystemService>());
        m_selection = m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
        SceneObject::Create("GalaxyState")->AddComponent<GalaxyStateStub>()->Selection =
            Make<TouchSelection>(*m_services);

        const auto sector = SceneObject::Create("Sector");
        sector->GetTransform()->SetPosition({40, 0, 30});
        const auto collider = SceneObject::Create("Collider", sector);
        collider->SetLayer(Engine::RenderLayers::GalaxyMap);
        collider->AddComponent<Engine::BoxCollider>()->Size = Vector3(20);
        const auto entity = Make<RuntimeEntity>(EntityId("sector_7"));
        entity->AddData<SelectableInstanceData>()->Selectable = true;
        EntityComponent::Setup(*sector, entity, *m_services);
        m_sector = sector;

        m_tilt = SceneObject::Create("TiltPivot");
        const auto yaw = SceneObject::Create("YawPivot", m_tilt);
        const auto cameraObject = SceneObject::Create("GalaxyCamera", yaw);
        cameraObject->SetActive(false);
        cameraObject->GetTransform()->SetLocalPosition({0, 0, -215});
        m_engineCamera = cameraObject->AddComponent<Engine::Camera>();
        m_camera = cameraObject->AddComponent<GalaxyMapCamera>();
        m_camera->Settings = Make<GalaxyMapSettings>();
        cameraObject->SetActive(true);
        yaw->SetActive(false);
        m_rotator = yaw->AddComponent<GalaxyMapRotator>();
        m_rotator->GalaxyCamera = m_camera;
        yaw->SetActive(true);
        StepFrames(2);
    }

    void Tap(const Vector2& pixel) {
        Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Began, pixel});
        StepFrames();
        Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Ended, pixel});
        StepFrames();
        StepFrames();
    }

    String Selected() const {
        const auto entity = m_selection->SelectedEntity();
        return entity ? String(entity->UniqueId().Text()) : String("none");
    }

    float LocalZ() const { return m_camera->GetTransform()->LocalPosition().z; }

    /// In front of the camera, and within a fifth of the screen of its centre.
    void ExpectNearTheCentre(const Vector3& world) const {
        const Vector3 screen = m_engineCamera->WorldToScreenPoint(world);
        EXPECT_GT(screen.z, 0) << "behind the camera";
        const Vector2 off = Vector2(screen) - Centre();
        EXPECT_LT(std::abs(off.x), Engine::Screen::Size().x * 0.2f) << screen.x;
        EXPECT_LT(std::abs(off.y), Engine::Screen::Size().y * 0.2f) << screen.y;
    }

    Ref<IEntitySelectionService> m_selection;
    Ref<SceneObject> m_sector;
    Ref<SceneObject> m_tilt;
    Ref<Engine::Camera> m_engineCamera;
    Ref<GalaxyMapCamera> m_camera;
    Ref<GalaxyMapRotator> m_rotator;
};

TEST_F(GalaxyMapCameraTest, APinchZoomsInAndATapOnNothingStepsBack) {
    EXPECT_EQ(GalaxyMapCamera::Active(), m_camera);
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Far);
    StepSeconds(1.5);
    EXPECT_FALSE(m_camera->IsAnimating());

    // Fingers that rest do not restart the clock.
    const std::vector<Vector2> rest{Centre() - Vector2(100, 0), Centre() + Vector2(100, 0)};
    Gesture(rest, rest, 5, false);
    EXPECT_FALSE(m_camera->IsAnimating());
    EXPECT_EQ(m_camera->Distance(), -215);
    Gesture(rest, {Centre() - Vector2(500, 0), Centre() + Vector2(500, 0)}, 10);
    EXPECT_EQ(m_camera->Distance(), -115) << "held at the nearest";
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Near);
    EXPECT_EQ(LocalZ(), -115);
    EXPECT_FLOAT_EQ(m_camera->Zoom, 215.0f / 115);

    // A tap beside the sector, from near: back to the middle level, gliding there over the clock's time.
    Tap({50, 50});
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Middle);
    EXPECT_EQ(m_camera->Distance(), -160);
    EXPECT_TRUE(m_camera->IsAnimating());
    StepSeconds(0.3);
    EXPECT_LT(LocalZ(), -115);
    EXPECT_GT(LocalZ(), -160);
    StepSeconds(1.3);
    EXPECT_NEAR(LocalZ(), -160, 0.5f);
    EXPECT_FALSE(m_camera->IsAnimating());

    // From the middle, nothing tapped: the farthest level.
    Tap({50, 50});
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Far);
    EXPECT_EQ(m_camera->Distance(), -215);

    // The mouse wheel zooms as a pinch: a notch is a twentieth of the screen's width, 10 units of local z.
    StepSeconds(1.5);
    Engine::Input::Post(Engine::WheelEvent{{0, 4}});
    StepFrames(3);
    EXPECT_EQ(m_camera->Distance(), -175);
    EXPECT_EQ(LocalZ(), -175);
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Middle);
    EXPECT_TRUE(m_camera->IsAnimating());
    Engine::Input::Post(Engine::WheelEvent{{0, -20}});
    StepFrames(3);
    EXPECT_EQ(m_camera->Distance(), -215);
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Far);
}

TEST_F(GalaxyMapCameraTest, ATappedSectorIsSelectedAndFocusedAndAnotherTapLetsItGo) {
    const Vector2 sector(m_engineCamera->WorldToScreenPoint({40, 0, 30}));
    Tap(sector);
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Selected);
    EXPECT_EQ(Selected(), "sector_7");
    ASSERT_TRUE(m_camera->LastColliderSelected);
    StepSeconds(1.5);
    // Bounds (40, 0, 30) +- 10: the camera stands |size| + 10 before the sector along its view, |extents| / 2 aside
    // and 3 below, in the space of the rig that has turned towards the sector.
    const float extents = glm::length(Vector3(10));
    const Vector3 centre = m_rotator->GetTransform()->InverseTransformPoint({40, 0, 30});
    EXPECT_THAT(m_camera->GetTransform()->LocalPosition(),
                NearVector(centre + Vector3(extents * 0.5f, -3, -2 * extents - 10), 0.01f));
    ExpectNearTheCentre({40, 0, 30});

    // Selected, the map does not turn with a drag, and its release lets the sector go.
    const float yaw = m_rotator->Rotation();
    Gesture({Centre()}, {Centre() + Vector2(200, 0)}, 4);
    EXPECT_EQ(m_rotator->Rotation(), yaw);
    StepFrames();
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Middle);
    EXPECT_EQ(Selected(), "none");
    EXPECT_FALSE(m_camera->LastColliderSelected);

    // From code as well.
    m_camera->SelectSectorByObject(m_sector);
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Selected);
    EXPECT_EQ(Selected(), "sector_7");
    m_camera->TAFDeselect();
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Middle);
    m_camera->TAFDeselect();
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Far);
    EXPECT_EQ(m_camera->Distance(), -215);

    // A sector let go of elsewhere (a screen that closes) brings back the framing from before its selection. The
    // camera hears of it through the application's registry.
    IServiceContext::Instance() = m_services;
    m_camera->SetEnabled(false);
    m_camera->SetEnabled(true);
    m_camera->SelectSectorByObject(m_sector);
    ASSERT_EQ(m_camera->CurrentZoomLevel, Level::Selected);
    m_selection->SetSelectedEntity(nullptr);
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Far);
    EXPECT_EQ(m_camera->Distance(), -215);
    EXPECT_FALSE(m_camera->LastColliderSelected);
}

TEST_F(GalaxyMapCameraTest, AFocusedSectorEndsNearTheCentreUnderATiltedAndTurnedRig) {
    // The map's own pose: the rig looks down on the map, and the map has been turned and shifted.
    m_tilt->GetTransform()->SetLocalRotation(Engine::AngleAxis(50, Engine::Axis::Right));
    m_tilt->GetTransform()->SetLocalPosition({0, 0, 12});
    m_rotator->SetRotation(-20);
    m_rotator->GetTransform()->SetLocalRotation(Engine::AngleAxis(-20, Engine::Axis::Up));
    const auto far = SceneObject::Create("FarSector");
    far->GetTransform()->SetPosition({-90, -60, 140});
    const auto collider = SceneObject::Create("Collider", far);
    collider->SetLayer(Engine::RenderLayers::GalaxyMap);
    collider->AddComponent<Engine::BoxCollider>()->Size = Vector3(12);
    StepFrames();

    for (const auto& [sector, where] :
         {std::pair{m_sector, Vector3(40, 0, 30)}, std::pair{far, Vector3(-90, -60, 140)}}) {
        SCOPED_TRACE(where.x);
        m_camera->SelectSectorByObject(sector);
        StepSeconds(2.5);
        ExpectNearTheCentre(where);
        m_camera->TAFDeselect();
        StepSeconds(2.5);
    }
}

// The sector labels turn with the galaxy map's camera, the only camera there.
TEST_F(GalaxyMapCameraTest, AScreenAlignedLabelTakesTheGalaxyCamerasRotation) {
    const auto label = SceneObject::Create("Label")->AddComponent<ScreenAlignedBillboard>();
    m_tilt->GetTransform()->SetEulerAngles({25, 60, 0});
    StepFrames();
    EXPECT_NEAR(std::abs(glm::dot(label->GetTransform()->Rotation(), m_camera->GetTransform()->Rotation())), 1, 1e-5);
}

// In the first session the camera takes no tap and no pinch; the map still turns under a drag.
TEST_F(GalaxyMapCameraTest, TheFirstSessionNeitherSelectsNorZoomsButTheMapStillTurns) {
    FirstSessionHud hud(*m_services);
    const Vector2 sector(m_engineCamera->WorldToScreenPoint({40, 0, 30}));
    Tap(sector);
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Far);
    EXPECT_EQ(Selected(), "none");
    Gesture({Centre() - Vector2(100, 0), Centre() + Vector2(100, 0)},
            {Centre() - Vector2(500, 0), Centre() + Vector2(500, 0)}, 10);
    EXPECT_EQ(m_camera->Distance(), -215);
    EXPECT_EQ(m_camera->CurrentZoomLevel, Level::Far);
    const float yaw = m_rotator->Rotation();
    Gesture({Centre()}, {Centre() + Vector2(100, 0)}, 3);
    EXPECT_NE(m_rotator->Rotation(), yaw);

    hud.End();
    StepSeconds(3);
    Tap(Vector2(m_engineCamera->WorldToScreenPoint({40, 0, 30})));
    EXPECT_EQ(Selected(), "sector_7") << "the same tap, once the first session is over";
}

// A drag's release lets the map glide on in the drag's direction, slowing, for the inertia's two seconds.
TEST_F(GalaxyMapCameraTest, TheMapGlidesOnAfterADragAndComesToRest) {
    const float start = m_rotator->Rotation();
    Gesture({Centre()}, {Centre() + Vector2(15, 0)}, 3);
    const float released = m_rotator->Rotation();
    ASSERT_LT(released, start) << "a drag to the right turns the map the negative way";
    StepFrames(3);
    const float gliding = m_rotator->Rotation();
    EXPECT_LT(gliding, released) << "it glides on the same way";
    StepSeconds(2.1);
    const float rested = m_rotator->Rotation();
    EXPECT_LT(rested, gliding);
    EXPECT_GT(rested, -25) << "within its limits";
    StepSeconds(1);
    EXPECT_EQ(m_rotator->Rotation(), rested) << "and has stopped";
}

// A sector let go of brings the rig back, within the map clock's time, to the pose it had before the selection.
TEST_F(GalaxyMapCameraTest, TheRigTurnsBackToItsPoseOnceASectorIsLetGo) {
    // A shift that reaches its limit while the finger is down, so that the glide adds nothing to where it returns.
    Gesture({Centre()}, {Centre() + Vector2(0, -300)}, 3);
    Gesture({Centre()}, {Centre() + Vector2(15, 0)}, 3);
    StepSeconds(3);
    const auto yaw = m_rotator->GetTransform();
    const auto tilt = m_tilt->GetTransform();
    const Quaternion yawBefore = yaw->LocalRotation(), tiltBefore = tilt->LocalRotation();
    const Vector3 offsetBefore = tilt->LocalPosition();
    ASSERT_NE(offsetBefore.z, 0) << "the drag moved the map";

    m_camera->SelectSectorByObject(m_sector);
    StepSeconds(1.5);
    ASSERT_LT(std::abs(glm::dot(yaw->LocalRotation(), yawBefore)), 0.9999f) << "the rig turned to the sector";
    m_camera->TAFDeselect();
    StepSeconds(1.5);
    EXPECT_NEAR(std::abs(glm::dot(yaw->LocalRotation(), yawBefore)), 1, 1e-5);
    EXPECT_NEAR(std::abs(glm::dot(tilt->LocalRotation(), tiltBefore)), 1, 1e-5);
    EXPECT_THAT(tilt->LocalPosition(), NearVector(offsetBefore, 1e-3f));
}

TEST_F(GalaxyMapCameraTest, DragsTurnAndShiftTheMapWithinTheirLimits) {
    for (int i = 0; i < 4; ++i) Gesture({Centre()}, {Centre() + Vector2(600, 0)}, 3);
    StepSeconds(3);
    EXPECT_NEAR(m_rotator->Rotation(), -25, 1e-3f) << "limited by the zoom of 1";
    for (int i = 0; i < 4; ++i) Gesture({Centre()}, {Centre() - Vector2(0, 300)}, 3);
    StepSeconds(3);
    EXPECT_NEAR(m_rotator->ForwardComp(), 15, 1e-3f);
    EXPECT_NEAR(m_tilt->GetTransform()->LocalPosition().z, 15, 1e-3f);
    EXPECT_TRUE(m_camera->FreezeFocus) << "long drags select nothing on release";

    // Two fingers up together tilt; apart they do not.
    Gesture({Centre() - Vector2(100, 300), Centre() + Vector2(100, -300)},
            {Centre() - Vector2(100, -300), Centre() + Vector2(100, 300)}, 16);
    EXPECT_NEAR(m_rotator->Tilt(), -12, 1e-3f);
    Gesture({Centre() - Vector2(100, 100), Centre() + Vector2(100, -100)},
            {Centre() - Vector2(100, 200), Centre() + Vector2(100, 0)}, 10);
    EXPECT_NEAR(m_rotator->Tilt(), -12, 1e-3f);
}

TEST_F(GalaxyMapCameraTest, OnlyTheLiveGalaxyCameraBlacksOutWhenItGoes) {
    std::vector<bool>& blackout = Blackout;
    blackout.clear();
    const auto spare = SceneObject::Create("Spare");
    spare->SetActive(false);
    spare->AddComponent<GalaxyMapCamera>();
    spare->SetActive(true);
    spare->SetActive(false);
    EXPECT_THAT(blackout, testing::ElementsAre(false, true)) << "the spare was live while it was on";
    m_camera->SetEnabled(false);
    m_camera->SetEnabled(true);
    m_camera->SetEnabled(false);
    spare->SetActive(false);
    EXPECT_THAT(blackout, testing::ElementsAre(false, true, false, true));
    blackout.clear();
    m_camera->SetEnabled(true);
    spare->SetActive(true);
    m_camera->SetEnabled(false);
    EXPECT_THAT(blackout, testing::ElementsAre(false, false)) << "the spare still draws";
}

}  // namespace
}  // namespace Brask
