/*
 * Turns the position, look-at point and field of view that a mode sets into a pose and writes it
 * to the engine camera. Start stores the pose to blend from and resets the clock; each
 * UpdateCamera then blends from it towards a destination rebuilt that frame. The owner is held
 * weakly and looked up on each use, so its settings and camera can be absent.
 */
#include "world/cameras/camera_mode_base.h"

#include "contracts/world/i_game_camera.h"
#include "core/global.h"
#include "core/numbers.h"
#include "engine/math/rotation.h"
#include "engine/render/camera.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace Brask {

Ref<Engine::Camera> CameraModeBase::Camera() const {
    const auto owner = Owner();
    return owner ? owner->Camera() : nullptr;
}

bool CameraModeBase::Transition() const {
    return m_currentTime <= m_transitionTime && !Approximately(m_transitionTime, 0);
}

void CameraModeBase::Init(const Ref<ITouchCamera>& touchCamera) {
    m_touchCamera = touchCamera;
}

void CameraModeBase::Start(const CameraData& cameraData) {
    m_startData = cameraData;
    m_currentTime = 0;
    m_transitionTime = Settings().TransitionTime;
    m_fov = Settings().Fov;
}

void CameraModeBase::UpdateCamera() {
    m_destinationData = CameraData(m_cameraPosition, m_cameraLookAtPosition, m_fov);
    if (m_currentTime <= m_transitionTime && !Approximately(m_transitionTime, 0)) {
        // The clock moves before the blend: with a transition of 0.5 s and a frame of 0.1 s the
        // first frame already shows t = 0.2.
        m_currentTime += Engine::Time::DeltaTime();
        const float t = Engine::Clamp01(m_currentTime / m_transitionTime);
        m_currentData = CameraData::Lerp(m_startData, m_destinationData, t, Settings().TransitionTween);
    } else {
        // Parked at the maximum so that Transition stays false even if the transition time is
        // raised later.
        m_currentTime = std::numeric_limits<float>::max();
        m_currentData = m_destinationData;
    }
    const auto camera = Camera();
    if (!camera) return;
    camera->FieldOfView = m_currentData.Fov;
    const auto& transform = camera->GetTransform();
    transform->SetPosition(m_currentData.Position);
    transform->LookAt(m_currentData.LookAt, Engine::Axis::Up);
}

const TouchCameraSettings& CameraModeBase::Settings() const {
    const auto owner = Owner();
    if (owner && owner->Settings()) return *owner->Settings();
    return Global<TouchCameraSettings, CameraModeBase>::Get();
}

Vector3 CameraModeBase::OrbitOffset(float distance, float tilt, float yaw) {
    return Engine::FromEuler(-tilt, yaw, 0) * Vector3(0, 0, distance);
}

float CameraModeBase::DistanceForZoom(float zoom) const {
    const auto& settings = Settings();
    // Zoom 0 gives the maximum distance and 1 the minimum: between 10 and 30, a zoom of 0.25 gives
    // 30 - 20 * 0.25 = 25.
    return settings.MaximumDistanceFromTarget +
           (settings.MinimumDistanceFromTarget - settings.MaximumDistanceFromTarget) * Engine::Clamp01(zoom);
}

}  // namespace Brask
