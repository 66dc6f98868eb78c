/*
 * Helps gesture cameras with two kinds of sum: the speed of a drag or of a changing value, and the
 * distance or position that suits a set of boxes. The velocity classes keep state between calls,
 * while the CameraUtils functions depend on their arguments alone.
 */
#include "world/cameras/camera_utils.h"

#include "contracts/world/i_game_camera.h"
#include "core/numbers.h"
#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "world/cameras/camera_bounds.h"

namespace Brask {

void CameraVelocity::UpdatePointerDragParams(const Vector3& distance, float time) {
    // Only what is no longer a positive float counts as no time and no speed: a slow drag still coasts.
    constexpr float smallest = std::numeric_limits<float>::denorm_min();
    if (time < smallest) return Clear();
    m_distance = distance;
    m_time = time;
    const Vector3 velocity = distance / time;
    m_velocityLength = glm::length(velocity);
    // Distance and time are already stored here, so a drag step without movement still reports
    // both.
    if (m_velocityLength < smallest) return Clear();
    m_velocityDir = velocity / m_velocityLength;
}

void CameraVelocity::Clear() {
    m_velocityDir = Vector3(0);
    m_velocityLength = 0;
}

void FloatVelocity::Add(float value) {
    if (Approximately(value, 0)) return Clear();
    while (static_cast<int>(m_values.size()) > NUM_FRAMES_USED_FOR_CALCULATING_VELOCITY) m_values.pop_front();
    // The trimming runs before the push, so up to three values are held: after 1, 2, 3 and 4 the
    // queue is 2, 3, 4 and the mean 3.
    m_values.push_back(value);
}

float FloatVelocity::GetVelocity() const {
    if (m_values.empty()) return 0;
    float sum = 0;
    for (float value : m_values) sum += value;
    return sum / static_cast<float>(m_values.size());
}

namespace CameraUtils {

float CalculateCameraHeightToViewBounds(const Engine::Bounds& bounds, float fov) {
    // A diagonal of 40 and a field of view of 60 degrees give 40 * 0.25 / 0.5 = 20. The field of
    // view must not be 0, as its sine is the divisor.
    return glm::length(bounds.Max() - bounds.Min()) * 0.25f / std::abs(std::sin(fov * Engine::DegreesToRadians * 0.5f));
}

float GetDistanceCombinedBounds(const std::vector<Ref<Engine::BoxCollider>>& boxColliders, float fov) {
    if (boxColliders.empty()) return 0;
    Engine::Bounds box = boxColliders.front()->WorldBounds();
    for (const auto& collider : boxColliders) box.Encapsulate(collider->WorldBounds());
    return CalculateCameraHeightToViewBounds(box, fov);
}

float GetDistanceCombinedBounds(const CameraBounds& cameraBounds, float fov) {
    return CalculateCameraHeightToViewBounds(cameraBounds.GetContainingBounds(), fov);
}

Vector3 ClosestPointInBounds(const std::vector<Ref<Engine::BoxCollider>>& boxColliders, const Vector3& position) {
    if (boxColliders.empty()) return position;
    // All boxes are tested for holding the point before the nearest is sought, so a point inside a
    // later box does not move.
    for (const auto& collider : boxColliders) {
        if (collider && collider->WorldBounds().Contains(position)) return position;
    }
    Vector3 best = position;
    float bestDistance = Engine::Infinity;
    for (const auto& collider : boxColliders) {
        if (!collider) continue;
        const Vector3 closest = collider->WorldBounds().ClosestPoint(position);
        const Vector3 flat(closest.x, 0, closest.z);
        // The height of the position adds the same amount to every squared distance, so it does
        // not change which box is nearest.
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
