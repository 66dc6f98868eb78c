/*
 * Works out camera poses for four modes: framing an object, orbiting a moving one, travelling to a
 * set pose and holding still. Each Update computes position and look-at point from the mode's
 * public fields and hands them to the setters of the shared base, which also supplies the
 * settings, the camera and the transition. Init or Start must run the base version first, then set
 * the mode's own state.
 */
#include "world/cameras/target_camera_modes.h"

#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/scene/transform.h"

namespace Brask {

void FocusCameraMode::SetFocusTarget(const Ref<Engine::SceneObject>& target) {
    // Setting the same target again keeps the collected lists, so children activated since then
    // are not picked up.
    if (target == m_focusTarget) return;
    m_focusTarget = target;
    m_colliders.clear();
    m_renderers.clear();
    if (!target) return;
    m_colliders = target->GetComponentsInChildren<Engine::Collider>(Engine::Include::ActiveOnly);
    m_renderers = target->GetComponentsInChildren<Engine::Drawable>(Engine::Include::ActiveOnly);
}

void FocusCameraMode::Init(const Ref<ITouchCamera>& touchCamera) {
    CameraModeBase::Init(touchCamera);
    FocusScreenRect = {0, 0, 1, 1};
    FocusVector = {1, 1, 1};
}

void FocusCameraMode::EncapsulateColliderBounds(const Engine::Collider& collider, Engine::Bounds& bounds) {
    bounds.Encapsulate(collider.WorldBounds());
}

Engine::Bounds FocusCameraMode::GetBounds() const {
    // Starts empty rather than as a zero box, which would stretch the result to the world origin.
    std::optional<Engine::Bounds> box;
    for (const auto& collider : m_colliders) {
        if (!collider || !collider->GetSceneObject()->ActiveInHierarchy()) continue;
        if (box) {
            EncapsulateColliderBounds(*collider, *box);
        } else {
            box = collider->WorldBounds();
        }
    }
    // Renderers count only when no collider gave a box, so one active collider is enough to ignore
    // them.
    if (box) return *box;
    for (const auto& renderer : m_renderers) {
        if (!renderer) continue;
        if (box) {
            box->Encapsulate(renderer->WorldBounds());
        } else {
            box = renderer->WorldBounds();
        }
    }
    return box ? *box : Engine::Bounds(Vector3(0), Vector3(0));
}

float FocusCameraMode::Distance(const Engine::Bounds& bounds) const {
    const auto camera = Camera();
    if (!camera) return 0;
    // Half the box's diagonal, the radius of a sphere around it, so the fit does not depend on the
    // viewing angle. With radius 5, a field of view of 60 and full height, the vertical distance
    // is 5 / sin(30°) = 10. A smaller rectangle narrows the angle and pushes the camera back; the
    // larger distance wins.
    const float radius = glm::length(bounds.Max() - bounds.Center);
    const float fov = camera->FieldOfView;
    const float vertical = radius / std::sin(fov * FocusScreenRect.Height * 0.5f * Engine::DegreesToRadians);
    const float horizontal =
        radius / camera->Aspect() / std::sin(fov * FocusScreenRect.Width * 0.5f * Engine::DegreesToRadians);
    return std::max(vertical, horizontal);
}

Vector3 FocusCameraMode::GetOffsetPosition(float distance) const {
    const auto camera = Camera();
    if (!camera) return Vector3(0);
    const auto width = static_cast<float>(camera->PixelWidth());
    const auto height = static_cast<float>(camera->PixelHeight());
    const Vector3 centre = camera->ScreenToWorldPoint({width * 0.5f, height * 0.5f, distance});
    const Engine::Rect& rect = FocusScreenRect;
    // Mirrored across the screen centre, because moving the camera right shifts the target left. A
    // rectangle over the left half has its centre at 0.25, so the point is taken at 0.75 of the
    // width.
    const Vector3 target = camera->ScreenToWorldPoint(
        {(1 - (rect.X + rect.Width * 0.5f)) * width, (rect.Y + rect.Height * 0.5f) * height, distance});
    return target - centre;
}

void FocusCameraMode::Update() {
    if (!m_focusTarget || !m_focusTarget->ActiveInHierarchy()) return;
    const Engine::Bounds bounds = GetBounds();
    m_cameraDistance = Distance(bounds);
    Vector3 direction = Engine::Normalized(FocusVector);
    if (!FocusWorldSpace) direction = Engine::Normalized(m_focusTarget->GetTransform()->Rotation() * direction);
    const Vector3 cameraPoint = bounds.Center + direction * m_cameraDistance;
    const Vector3 offset = GetOffsetPosition(m_cameraDistance);
    // Camera and look-at point get the same offset, which slides the view without turning it.
    FocusPoint = bounds.Center + offset;
    SetCameraPosition(cameraPoint + offset);
    SetCameraLookAtPosition(FocusPoint);
}

void FollowTargetMode::Init(const Ref<ITouchCamera>& touchCamera) {
    CameraModeBase::Init(touchCamera);
    Zoom = 0;
    Rotation = 0;
}

void FollowTargetMode::Update() {
    if (!LookAtTarget) return;
    const auto& settings = Settings();
    // The middle of the allowed tilt slides with the zoom. With TiltStartMaxZoom 30, TiltStart 50
    // and Zoom 0.5 it is 40, and a TiltRange of 5 keeps Tilt within 35 to 45.
    const float centre =
        settings.TiltStartMaxZoom + (settings.TiltStart - settings.TiltStartMaxZoom) * Engine::Clamp01(Zoom);
    Tilt = Engine::Clamp(Tilt, centre - settings.TiltRange, centre + settings.TiltRange);
    const Vector3 target = LookAtTarget->GetTransform()->Position();
    const float yaw = settings.RotationStart + Rotation + 90;
    SetCameraPosition(target + OrbitOffset(DistanceForZoom(Zoom), Tilt, yaw));
    SetCameraLookAtPosition(target);
}

void AnimateToCameraMode::Update() {
    const auto& settings = Settings();
    const float yaw = DestinationRotation + settings.RotationStart + 90;
    SetCameraPosition(DestinationPosition + OrbitOffset(DistanceForZoom(DestinationZoom), DestinationTilt, yaw));
    SetCameraLookAtPosition(DestinationPosition);
    SetFov(DestinationFov);
}

void AnimateToCameraMode::UpdateCamera() {
    CameraModeBase::UpdateCamera();
    // Checked after the base step, so arrival is judged on this call's state.
    if (!Transition()) FireDone();
}

void IdleCameraMode::Start(const CameraData& cameraData) {
    CameraModeBase::Start(cameraData);
    // A copy, which Update applies again unchanged on each call.
    m_held = cameraData;
    SetTransitionTime(0);
}

void IdleCameraMode::Update() {
    SetFov(m_held.Fov);
    SetCameraPosition(m_held.Position);
    SetCameraLookAtPosition(m_held.LookAt);
}

}  // namespace Brask
