/*
 * Derives viewing angles and zoom from a camera's position and look-at point, measures drag
 * speeds, and works out viewing distances and position limits from boxes. Angles and zoom are
 * computed on request, so they follow the stored vectors; zoom also depends on the active game
 * camera's settings. The velocity classes keep state between calls, while the CameraUtils
 * functions work from their arguments alone.
 */
#include "world/cameras/camera_data.h"

#include "core/numbers.h"
#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "world/cameras/camera_bounds.h"
#include "world/cameras/camera_utils.h"
#include "world/cameras/i_game_camera.h"

namespace Brask {

float CameraData::Rotation() const {
    return Engine::ToEuler(Engine::FromToRotation(Engine::Axis::Forward, Position - LookAt)).y;
}

// Measured from Back, where Rotation measures from Forward, so a camera straight along Back from
// its look-at point has no tilt.
float CameraData::Tilt() const {
    return Engine::ToEuler(Engine::FromToRotation(Engine::Axis::Back, Position - LookAt)).x;
}

// Gives 1 at the minimum distance and 0 at the maximum, without clamping beyond them. With limits
// of 100 and 500, a distance of 200 gives 1 - 100 / 400 = 0.75. Default settings stand in when
// there is no active touch camera.
float CameraData::Zoom() const {
    const auto game = IGameCamera::Active();
    const auto touch = game ? game->GetTouchCamera() : nullptr;
    const auto settings = touch ? touch->Settings() : nullptr;
    const float min = settings ? settings->MinimumDistanceFromTarget : TouchCameraSettings().MinimumDistanceFromTarget;
    const float max = settings ? settings->MaximumDistanceFromTarget : TouchCameraSettings().MaximumDistanceFromTarget;
    if (Approximately(max - min, 0)) return 0;
    return 1 - (glm::length(Position - LookAt) - min) / (max - min);
}

CameraData CameraData::Lerp(const CameraData& start, const CameraData& end, float t, TweenUtils::TweenTypes tween) {
    return {TweenUtils::GetValue(tween, t, start.Position, end.Position),
            TweenUtils::GetValue(tween, t, start.LookAt, end.LookAt),
            TweenUtils::GetValue(tween, t, start.Fov, end.Fov)};
}

// Speed and direction are stored apart: (3, 0, 4) in a time of 0.5 gives a length of 10 and the
// direction (0.6, 0, 0.8). Both early exits prevent a division by nearly zero.
void CameraVelocity::UpdatePointerDragParams(const Vector3& distance, float time) {
    if (time < std::numeric_limits<float>::epsilon()) return Clear();
    m_distance = distance;
    m_time = time;
    const Vector3 velocity = distance / time;
    m_velocityLength = glm::length(velocity);
    if (m_velocityLength < std::numeric_limits<float>::epsilon()) return Clear();
    m_velocityDir = velocity / m_velocityLength;
}

void CameraVelocity::Clear() {
    m_velocityDir = Vector3(0);
    m_velocityLength = 0;
}

void FloatVelocity::Add(float value) {
    // A near-zero value drops the history, so the velocity falls to 0 at once instead of fading
    // through the average.
    if (Approximately(value, 0)) return Clear();
    while (static_cast<int>(m_values.size()) > NUM_FRAMES_USED_FOR_CALCULATING_VELOCITY) m_values.pop_front();
    m_values.push_back(value);
}

float FloatVelocity::GetVelocity() const {
    if (m_values.empty()) return 0;
    float sum = 0;
    for (float value : m_values) sum += value;
    return sum / static_cast<float>(m_values.size());
}

namespace CameraUtils {

// Takes fov in degrees, and it must not be 0. A box diagonal of 100 at 60 degrees gives 25 / 0.5 =
// 50.
float CalculateCameraHeightToViewBounds(const Engine::Bounds& bounds, float fov) {
    return glm::length(bounds.Max() - bounds.Min()) * 0.25f / std::abs(std::sin(fov * Engine::DegreesToRadians * 0.5f));
}

float GetDistanceCombinedBounds(const std::vector<Ref<Engine::BoxCollider>>& boxColliders, float fov) {
    if (boxColliders.empty()) return 0;
    // Starting from the first collider's box keeps the origin out of the union.
    Engine::Bounds box = boxColliders.front()->WorldBounds();
    for (const auto& collider : boxColliders) box.Encapsulate(collider->WorldBounds());
    return CalculateCameraHeightToViewBounds(box, fov);
}

float GetDistanceCombinedBounds(const CameraBounds& cameraBounds, float fov) {
    return CalculateCameraHeightToViewBounds(cameraBounds.GetContainingBounds(), fov);
}

Vector3 ClosestPointInBounds(const std::vector<Ref<Engine::BoxCollider>>& boxColliders, const Vector3& position) {
    if (boxColliders.empty()) return position;
    // All boxes are checked for containment first, so a position inside a later box is not pulled
    // to an earlier one.
    for (const auto& collider : boxColliders) {
        if (collider && collider->WorldBounds().Contains(position)) return position;
    }
    Vector3 best = position;
    float bestDistance = Engine::Infinity;
    for (const auto& collider : boxColliders) {
        if (!collider) continue;
        const Vector3 closest = collider->WorldBounds().ClosestPoint(position);
        const Vector3 flat(closest.x, 0, closest.z);
        // The position's height adds the same amount to each squared distance, so the nearest box
        // is still chosen by horizontal distance. The result lies at height 0, whereas a position
        // already inside keeps its height.
        const float distance = glm::distance(flat, position);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = flat;
        }
    }
    return best;
}

}  // namespace CameraUtils
}  // namespace Brask
