#include "first_session/script/hyperspace_effect_controller.h"

#include "contracts/world/camera_data.h"
#include "contracts/world/camera_modes.h"
#include "contracts/world/camera_position_types.h"
#include "contracts/world/i_game_camera.h"
#include "core/error.h"
#include "core/fields.h"
#include "engine/scene/engine_object.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

namespace Brask {
namespace {

Ref<ITouchCamera> WorldCamera() {
    const auto active = IGameCamera::Active();
    const auto camera = active ? active->GetTouchCamera() : nullptr;
    if (!camera) throw InvalidOperationError("The hyperspace effect needs the world camera");
    return camera;
}

/// Where the camera is now, with its yaw as the target's operations count it.
CameraPositionData FromCurrent(const ITouchCamera& camera) {
    const auto mode = camera.CurrentCameraMode();
    if (!mode) throw InvalidOperationError("The world camera has no mode");
    const CameraData& data = mode->CurrentData();
    CameraPositionData target;
    target.Zoom = data.Zoom();
    target.Rotation = data.Rotation() - camera.Settings()->RotationStart - 90;
    target.Tilt = data.Tilt();
    target.Position = data.LookAt;
    return target;
}

/// Counts a delay down; true on the frame on which it runs out.
bool RunsOut(float& delay) {
    if (delay <= 0) return false;
    delay -= Engine::Time::DeltaTime();
    return delay <= 0;
}

}  // namespace

void HyperspaceEffectController::Describe(Fields<HyperspaceEffectController>& fields) {
    fields.Add("AdjustCameraDelay", &HyperspaceEffectController::AdjustCameraDelay)
        .Add("ZoomStartDelay", &HyperspaceEffectController::ZoomStartDelay)
        .Add("ZoomInTime", &HyperspaceEffectController::ZoomInTime)
        .Add("InitialFov", &HyperspaceEffectController::InitialFov)
        .Add("CamPos", &HyperspaceEffectController::CamPos);
}

void HyperspaceEffectController::OnStart() {
    m_uiCamera = Engine::SceneObject::Find("UICamera");
    m_inWorldUiCamera = Engine::SceneObject::Find("InWorldUICamera");
    if (!m_uiCamera || !m_inWorldUiCamera)
        throw InvalidOperationError("The hyperspace effect needs the scene's \"UICamera\" and \"InWorldUICamera\"");
    ShowUICameras(false);
}

void HyperspaceEffectController::OnFrame() {
    if (RunsOut(ZoomStartDelay)) {
        const auto camera = WorldCamera();
        auto target = FromCurrent(*camera);
        target.Fov = camera->Settings()->Fov;
        const WeakRef<HyperspaceEffectController> self(this);
        camera->AnimateTo(target, CameraModes::UserControlled, ZoomInTime, [self] {
            const auto effect = self.Lock();
            if (!effect || effect->IsDestroyed()) return;
            effect->ShowUICameras(true);
            Engine::DestroyNow(effect->GetSceneObject());
        });
    }
    if (RunsOut(AdjustCameraDelay)) {
        const auto camera = WorldCamera();
        auto target = FromCurrent(*camera);
        target.Fov = static_cast<float>(InitialFov);
        target.Position = CamPos;
        camera->CutTo(target, CameraModes::AnimateTo);
    }
}

void HyperspaceEffectController::ShowUICameras(bool show) {
    if (m_uiCamera) m_uiCamera->SetActive(show);
    if (m_inWorldUiCamera) m_inWorldUiCamera->SetActive(show);
}

}  // namespace Brask
