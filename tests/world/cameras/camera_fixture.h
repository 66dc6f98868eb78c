#pragma once

#include <gmock/gmock.h>

#include "engine/physics/collider.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/input/input_manager.h"
#include "foundation/service_context.h"
#include "support/engine_fixture.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "world/cameras/camera_bounds.h"
#include "world/cameras/camera_service.h"
#include "world/cameras/camera_utils.h"
#include "world/cameras/game_camera.h"
#include "world/cameras/target_camera_modes.h"
#include "world/cameras/touch_camera.h"
#include "world/cameras/user_camera_mode.h"

namespace Brask {

MATCHER_P2(NearVector, expected, tolerance, "") {
    return glm::distance(arg, expected) <= tolerance;
}

/// A world camera rig over a square of 200 units around the origin: a touch camera, and the game camera that makes it
/// the active one as it wakes. Any test of the engine can build one; it runs from its next frame.
struct CameraRig {
    static CameraRig Build(Ref<TouchCameraSettings> settings = nullptr) {
        CameraRig rig;
        rig.Rig = Engine::SceneObject::Create("CameraRig");
        rig.Rig->SetActive(false);
        const auto cameraObject = Engine::SceneObject::Create("Camera", rig.Rig);
        rig.CameraComponent = cameraObject->AddComponent<Engine::Camera>();
        const auto boundsRoot = Engine::SceneObject::Create("Bounds", rig.Rig);
        boundsRoot->AddComponent<CameraBounds>()->Points = {{-100, -100}, {-100, 100}, {100, 100}, {100, -100}};
        rig.Touch = rig.Rig->AddComponent<TouchCamera>();
        rig.Touch->SetCamera(rig.CameraComponent);
        rig.Touch->BoundsRoot = boundsRoot;
        rig.Touch->SetSettings(settings ? settings : Make<TouchCameraSettings>());
        rig.Game = rig.Rig->AddComponent<GameCamera>();
        rig.Game->TouchCameraComponent = rig.Touch;
        rig.Game->CameraComponent = rig.CameraComponent;
        rig.Rig->SetActive(true);
        return rig;
    }

    Ref<Engine::SceneObject> Rig;
    Ref<Engine::Camera> CameraComponent;
    Ref<TouchCamera> Touch;
    Ref<GameCamera> Game;
};

/// A camera rig with the services that it records poses in, and fingers that the test moves.
class CameraFixture : public EngineFixture {
protected:
    explicit CameraFixture(Engine::RuntimeOptions options = {.Display = Engine::DisplayMode::None})
        : EngineFixture(options) {
        InputManager::InitializeInputManager();
        m_services->Register<ICameraService>(m_cameraService);
        BraskBinderUtils::SetUiServiceContext(m_services);
        CameraBlackout::SetHandler([this](bool shown) { Blackout.push_back(shown); });
    }
    ~CameraFixture() override { CameraBlackout::SetHandler(nullptr); }

    /// Builds the rig in the scene of that name, from these settings, and runs its first frame.
    Ref<TouchCamera> BuildRig(const String& sceneName = "Base", Ref<TouchCameraSettings> settings = nullptr) {
        auto scene = Engine::Scenes::Find(sceneName);
        if (!scene) scene = Engine::Scenes::Create(sceneName);
        Engine::Scenes::SetActive(scene);
        const auto rig = CameraRig::Build(std::move(settings));
        Rig = rig.Rig;
        CameraComponent = rig.CameraComponent;
        Touch = rig.Touch;
        Game = rig.Game;
        StepFrames();
        return Touch;
    }

    /// The ground point under a screen pixel, through the rig's camera.
    Vector3 GroundUnder(const Vector2& pixel) const { return IGameCamera::ScreenToPlanePos(*CameraComponent, pixel); }
    Vector2 ScreenOf(const Vector3& world) const { return Vector2(CameraComponent->WorldToScreenPoint(world)); }

    /// Puts fingers down, moves them in even steps, one a frame, and lifts them unless asked not to.
    void Gesture(std::vector<Vector2> from, std::vector<Vector2> to, int steps, bool lift = true) {
        for (size_t i = 0; i < from.size(); ++i) {
            Engine::Input::Post(Engine::TouchEvent{static_cast<int>(i + 1), Engine::TouchPhase::Began, from[i]});
        }
        StepFrames();
        for (int step = 1; step <= steps; ++step) {
            for (size_t i = 0; i < from.size(); ++i) {
                const Vector2 at = from[i] + (to[i] - from[i]) * (static_cast<float>(step) / steps);
                Engine::Input::Post(Engine::TouchEvent{static_cast<int>(i + 1), Engine::TouchPhase::Moved, at});
            }
            StepFrames();
        }
        if (!lift) return;
        Lift(to);
    }

    void Lift(const std::vector<Vector2>& at) {
        for (size_t i = 0; i < at.size(); ++i) {
            Engine::Input::Post(Engine::TouchEvent{static_cast<int>(i + 1), Engine::TouchPhase::Ended, at[i]});
        }
        StepFrames();
    }

    static Vector2 Centre() { return Engine::Screen::Size() / 2.0f; }

    /// Each showing (true) and hiding of the blackout.
    std::vector<bool> Blackout;
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<CameraService> m_cameraService = Make<CameraService>();
    Ref<Engine::SceneObject> Rig;
    Ref<Engine::Camera> CameraComponent;
    Ref<TouchCamera> Touch;
    Ref<GameCamera> Game;
};

}  // namespace Brask
