/*
 * Turns touches and the mouse wheel into a look-at point, zoom, tilt and yaw, and those into a
 * camera position on an orbit around the point. Update follows the touches or, without them, plays
 * out the velocities they left; it then limits the pose and places the camera, raised by the
 * terrain below it. While Transition returns true, input and inertia are skipped but limits and
 * placement still apply. The pose is kept without the terrain lift, which Start takes off and
 * Update adds.
 */
#include "world/cameras/user_camera_mode.h"

#include "contracts/world/i_game_camera.h"
#include "engine/physics/physics.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/time.h"
#include "foundation/input/input_manager.h"
#include "world/cameras/camera_bounds.h"

namespace Brask {

UserCameraMode::UserCameraMode() = default;

void UserCameraMode::Start(const CameraData& cameraData) {
    CameraModeBase::Start(cameraData);
    // The pose handed over already carries the terrain lift, which each update adds again.
    Position = cameraData.LookAt - GetCameraHeight(cameraData.Position);
}

float UserCameraMode::TouchDistanceToScreenPercentVertical(float distance) {
    return distance / static_cast<float>(Engine::Screen::Height());
}

float UserCameraMode::TouchDistanceToScreenPercentHorizontal(float distance) {
    return distance / static_cast<float>(Engine::Screen::Width());
}

float UserCameraMode::AngleBetweenPoints(const Vector2& a, const Vector2& b) {
    const Vector2 direction = b - a;
    const float length = glm::length(direction);
    if (length <= 0) return 0;
    // acos covers only 0 to 180, so downward directions are mirrored: straight down gives 90, then
    // 270. The clamp keeps rounding from pushing its argument past 1.
    const float angle = std::acos(Engine::Clamp(direction.x / length, -1.0f, 1.0f)) * Engine::RadiansToDegrees;
    return direction.y < 0 ? 360 - angle : angle;
}

int UserCameraMode::NumTouches() {
    const auto input = InputManager::Instance();
    return input ? input->NumTouches : 0;
}

bool UserCameraMode::ShouldUpdateTouches() const {
    const auto input = InputManager::Instance();
    return input && input->NumTouches > 0 && input->Pointers[0] && !input->Pointers[0]->Used;
}

void UserCameraMode::Update() {
    if (!Transition()) {
        if (ShouldUpdateTouches()) {
            UpdateTouches();
            // Held at zero during touches, so the inertia is timed from the release.
            m_inertiaTime = 0;
        } else {
            ApplyVelocity();
        }
        UpdateWheel();
    }
    Clamp();
    const auto& settings = Settings();
    const float distance = DistanceForZoom(Zoom);
    if (settings.LockRotation) Rotation = settings.RotationStart + 90;
    const Vector3 camera = Position + OrbitOffset(distance, Tilt, Rotation);
    const Vector3 lift = GetCameraHeight(camera);
    // Camera and look-at point rise by the same amount, which leaves the view angle unchanged.
    // Position itself stays unlifted, so the lift does not pile up from frame to frame.
    SetCameraPosition(camera + lift);
    SetCameraLookAtPosition(Position + lift);
}

void UserCameraMode::UpdateTouches() {
    const auto input = InputManager::Instance();
    // ShouldUpdateTouches has already checked the input manager and the first pointer. Three or
    // more touches move nothing.
    if (input->NumTouches == 1) {
        UpdateSinglePointer(*input->Pointers[0]);
    } else if (input->NumTouches == 2 && input->Pointers[1]) {
        UpdateTwoTouches(*input->Pointers[0], *input->Pointers[1]);
    }
}

// The desktop's mouse wheel zooms in steps, as a pinch would, without inertia.
void UserCameraMode::UpdateWheel() {
    const auto input = InputManager::Instance();
    if (!input || input->WheelNotches == 0) return;
    Zoom += input->WheelNotches * InputManager::WheelPinchPerNotch * Settings().ZoomModifier;
}

void UserCameraMode::UpdateSinglePointer(const PointerData& pointer) {
    if (pointer.State == PointerState::Began || !m_startPositionValid) {
        m_startPosition = pointer.Position();
        m_startPositionValid = true;
        ResetVelocity();
    }
    if (pointer.State != PointerState::Dragging) return;
    const auto camera = Camera();
    if (!camera) return;
    // Both pointer positions are cast onto the plane at height 0, and the look-at point moves by
    // the difference, which keeps the grabbed ground under the finger: hits at x 4 and then x 1
    // move it by +3. If either ray misses the plane, nothing moves.
    const Engine::Plane ground(Engine::Axis::Up, 0.0f);
    const Engine::Ray startRay = camera->ScreenPointToRay(m_startPosition);
    const Engine::Ray currentRay = camera->ScreenPointToRay(pointer.Position());
    const auto startHit = ground.Raycast(startRay);
    const auto currentHit = ground.Raycast(currentRay);
    if (!startHit || !currentHit) return;
    const Vector3 delta = startRay.GetPoint(*startHit) - currentRay.GetPoint(*currentHit);
    Position += delta;
    m_panVelocity->UpdatePointerDragParams(delta, Engine::Time::DeltaTime());
    m_startPosition = pointer.Position();
}

void UserCameraMode::UpdateTwoTouches(const PointerData& first, const PointerData& second) {
    const auto& settings = Settings();
    const Vector2 p0 = first.Position();
    const Vector2 p1 = second.Position();
    const float distance = glm::distance(p0, p1);
    const float angle = AngleBetweenPoints(p0, p1);
    float tiltDelta = 0;
    float zoomDelta = 0;
    float rotationDelta = 0;
    // A new finger only sets the baseline, so the difference from an earlier gesture is not
    // applied as a jump.
    if (first.State == PointerState::Began || second.State == PointerState::Began) {
        m_previousAngle = angle;
        m_previousDistance = distance;
        ResetVelocity();
    } else {
        const float dy0 = first.DeltaPosition.y;
        const float dy1 = second.DeltaPosition.y;
        const float height = static_cast<float>(Engine::Screen::Height());
        const float average = (dy0 + dy1) * 0.5f / height;
        // Both fingers moving the same way vertically make a tilt, anything else a twist and
        // pinch. Moves of 10 and 14 pixels average 12 and pass a MinMovementForTilt of 5; if one
        // finger rests, the product is 0 and there is no tilt.
        if (dy0 * dy1 > 0 && std::abs(average) > settings.MinMovementForTilt / height) {
            tiltDelta = average * settings.TiltModifier * settings.TiltRange * 2;
            Tilt += tiltDelta;
        } else {
            // A turn from 359 to 1 degrees reads as -358. Such a step is skipped, and the updated
            // m_previousAngle lets the next frame count again.
            if (std::abs(angle - m_previousAngle) <= LARGE_ANGLE_STEP) {
                rotationDelta = -(angle - m_previousAngle) * settings.RotationModifier;
                Rotation += rotationDelta;
            }
            zoomDelta = TouchDistanceToScreenPercentHorizontal(distance - m_previousDistance) * settings.ZoomModifier;
            Zoom += zoomDelta;
        }
    }
    m_previousAngle = angle;
    m_previousDistance = distance;
    m_tiltVelocity->Add(tiltDelta);
    m_zoomVelocity->Add(zoomDelta);
    m_rotationVelocity->Add(rotationDelta);
}

void UserCameraMode::ApplyVelocity() {
    const auto& settings = Settings();
    const float deltaTime = Engine::Time::DeltaTime();
    m_inertiaTime += deltaTime;
    // Returning here also avoids dividing by a VelocityTime of zero. With 0.5 and 0.1 seconds
    // elapsed, s is 0.2 and the pan runs at 80 percent of its speed.
    if (m_inertiaTime >= settings.VelocityTime) return;
    const float s = m_inertiaTime / settings.VelocityTime;
    Position += m_panVelocity->GetVelocityDir() * (m_panVelocity->GetVelocityLength() * (1 - s)) * deltaTime;
    const auto ease = TweenUtils::TweenTypes::EaseIn;
    Tilt += TweenUtils::GetValue(ease, s, m_tiltVelocity->GetVelocity(), 0.0f);
    Zoom += TweenUtils::GetValue(ease, s, m_zoomVelocity->GetVelocity(), 0.0f);
    Rotation += TweenUtils::GetValue(ease, s, m_rotationVelocity->GetVelocity(), 0.0f);
}

void UserCameraMode::ResetVelocity() {
    m_panVelocity->Clear();
    m_tiltVelocity->Clear();
    m_zoomVelocity->Clear();
    m_rotationVelocity->Clear();
}

void UserCameraMode::Clamp() {
    ClampPosition();
    ClampRotation();
    ClampTilt();
    ClampZoom();
}

void UserCameraMode::ClampPosition() {
    if (const auto bounds = Bounds()) {
        Position = bounds->ClosestPointInBounds(Position);
    } else {
        Position = CameraUtils::ClosestPointInBounds(BoxColliders(), Position);
    }
}

void UserCameraMode::ClampRotation() {
    const auto& settings = Settings();
    // With RotationStart 0 and a range of 45, the yaw stays within 45 to 135.
    const float centre = settings.RotationStart + 90;
    Rotation = Engine::Clamp(Rotation, centre - settings.RotationRange, centre + settings.RotationRange);
}

void UserCameraMode::ClampTilt() {
    // The zoom is not clamped yet here, so the band's centre takes it limited.
    const auto& settings = Settings();
    // Zoom 0 centres the band on TiltStartMaxZoom, zoom 1 on TiltStart: with 30 and 50, zoom 0.5
    // gives 40, and a TiltRange of 10 allows 30 to 50.
    const float centre =
        settings.TiltStartMaxZoom + (settings.TiltStart - settings.TiltStartMaxZoom) * Engine::Clamp01(Zoom);
    Tilt = Engine::Clamp(Tilt, centre - settings.TiltRange, centre + settings.TiltRange);
}

void UserCameraMode::ClampZoom() {
    Zoom = Engine::Clamp01(Zoom);
}

// The constant is a layer number, which the shift turns into a mask. The lift is the world height
// of the hit, not the distance to it; no hit within 1000 units means no lift.
Vector3 UserCameraMode::GetCameraHeight(const Vector3& cameraPosition) const {
    const auto hit =
        Engine::Physics::Raycast(Engine::Ray(cameraPosition, Engine::Axis::Down), 1000, 1 << HEIGHT_LAYER_MASK);
    return hit ? Vector3(0, hit->Point.y, 0) : Vector3(0);
}

const std::vector<Ref<Engine::BoxCollider>>& UserCameraMode::BoxColliders() {
    // Without a root the shared empty list is returned but not remembered, so a later call
    // searches again; a list once collected stays, whatever changes under the root.
    if (!m_boxColliders) {
        const auto root = BoundsRoot.Lock();
        if (!root) {
            static const std::vector<Ref<Engine::BoxCollider>> none;
            return none;
        }
        m_boxColliders = root->GetComponentsInChildren<Engine::BoxCollider>(Engine::Include::Inactive);
    }
    return *m_boxColliders;
}

Ref<CameraBounds> UserCameraMode::Bounds() {
    if (!m_bounds) {
        if (const auto root = BoundsRoot.Lock()) m_bounds = root->GetComponent<CameraBounds>();
    }
    return m_bounds;
}

}  // namespace Brask
