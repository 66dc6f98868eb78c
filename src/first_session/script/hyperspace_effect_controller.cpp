#include "first_session/script/hyperspace_effect_controller.h"

#include "contracts/ui/ui_layer_types.h"
#include "contracts/world/camera_data.h"
#include "contracts/world/camera_modes.h"
#include "contracts/world/camera_position_types.h"
#include "contracts/world/i_game_camera.h"
#include "core/enum.h"
#include "core/error.h"
#include "core/fields.h"
#include "core/format.h"
#include "engine/canvas/canvas_group.h"
#include "engine/scene/engine_object.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

namespace Brask {
namespace {

/// The world camera, or none while no game camera is active (a film or a scene load stands in front of the world).
Ref<ITouchCamera> WorldCamera() {
    const auto active = IGameCamera::Active();
    return active ? active->GetTouchCamera() : nullptr;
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

/// A group that hides the layer of that id, on the layer's own object.
Ref<Engine::CanvasGroup> HidingGroup(UILayerId layer) {
    const String name = EnumName(layer);
    const auto object = Engine::SceneObject::Find(Format("UIRoot/{0}", name).View());
    if (!object) throw InvalidOperationError(Format("The hyperspace effect needs the UI's \"{0}\"", name).Str());
    return object->AddComponent<Engine::CanvasGroup>();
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
    m_hudGroup = HidingGroup(UILayerId::HudLayer);
    m_inWorldGroup = HidingGroup(UILayerId::WorldLayer);
    ShowUI(false);
}

void HyperspaceEffectController::OnDestroy() {
    ShowUI(true);
}

void HyperspaceEffectController::OnFrame() {
    // The cut comes first, so that a frame late enough to end both delays still cuts before it eases back.
    // Without a world camera at that moment there is nothing to cut; the way back still runs and ends the effect.
    if (RunsOut(AdjustCameraDelay)) {
        if (const auto camera = WorldCamera()) {
            auto target = FromCurrent(*camera);
            target.Fov = static_cast<float>(InitialFov);
            target.Position = CamPos;
            camera->CutTo(target, CameraModes::AnimateTo);
        }
    }
    if (RunsOut(ZoomStartDelay)) {
        m_wayBackLeft = ZoomInTime + SettleGrace;
        m_isGoingBack = true;
        if (const auto camera = WorldCamera()) {
            auto target = FromCurrent(*camera);
            target.Fov = camera->Settings()->Fov;
            const WeakRef<HyperspaceEffectController> self(this);
            camera->AnimateTo(target, CameraModes::UserControlled, ZoomInTime, [self] {
                if (const auto effect = self.Lock(); effect && !effect->IsDestroyed()) effect->End();
            });
        }
        return;
    }
    // The effect ends on its own clock too: the camera that eases back may be held still by a cinematic, or go with
    // its scene, and never finish its move, and the HUD must not stay hidden for that.
    if (m_isGoingBack && (m_wayBackLeft -= Engine::Time::DeltaTime()) <= 0) End();
}

void HyperspaceEffectController::End() {
    ShowUI(true);
    Engine::DestroyNow(GetSceneObject());
}

void HyperspaceEffectController::ShowUI(bool show) {
    for (auto* group : {&m_hudGroup, &m_inWorldGroup}) {
        if (!*group) continue;
        if (show) {
            const auto hiding = std::exchange(*group, nullptr);
            if (!hiding->IsDestroyed()) Engine::DestroyNow(hiding);
        } else {
            (*group)->SetAlpha(0);
            (*group)->SetInteractable(false);
            (*group)->SetBlocksRaycasts(false);
        }
    }
}

}  // namespace Brask
