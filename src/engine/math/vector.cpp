/*
 * Finds perpendiculars, turns one vector towards another and moves a point like a damped spring.
 */
#include "engine/math/vector.h"

#include <algorithm>

#include "engine/math/rotation.h"

namespace Brask::Engine {

Vector3 AnyPerpendicular(const Vector3& direction) {
    const Vector3 unit = Normalized(direction);
    // Crossing with an axis nearly parallel to `unit` would lose precision, so +z replaces +x once
    // x reaches 0.9 either way.
    return Normalized(glm::cross(unit, std::abs(unit.x) < 0.9f ? Axis::Right : Axis::Forward));
}

Vector3 Slerp(const Vector3& from, const Vector3& to, float t) {
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    if (fromLength < LengthTolerance || toLength < LengthTolerance) return Lerp(from, to, t);
    const Quaternion turn = Slerp(IdentityRotation, FromToRotation(from, to), t);
    return turn * (from / fromLength) * Lerp(fromLength, toLength, t);
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
    smoothTime = std::max(smoothTime, 0.0001f);
    const float stiffness = 2 / smoothTime;
    const float decay = std::exp(-stiffness * deltaTime);
    // Limiting the distance limits the speed; `current - offset` below is then a nearer goal than
    // the target.
    const Vector3 offset = ClampLength(current - target, maxSpeed * smoothTime);
    const Vector3 drift = (velocity + stiffness * offset) * deltaTime;
    velocity = (velocity - stiffness * drift) * decay;
    const Vector3 next = current - offset + (offset + drift) * decay;

    // Positive when `next` lies beyond the target as seen from `current`.
    const bool overshot = glm::dot(target - current, next - target) > 0;
    if (!overshot) return next;
    velocity = Vector3(0);
    return target;
}

}  // namespace Brask::Engine
