/*
 * Converts rotations between quaternions, Euler angles, an axis with an angle, and directions, and
 * measures and blends them. The quaternion is the common form, and the blends finish in
 * `Normalized`, which replaces a zero or non-finite result by the identity. A quaternion and its
 * negative are the same rotation, so comparing and blending have to treat the pair as one.
 */
#include "engine/math/rotation.h"

#include <glm/gtc/quaternion.hpp>

namespace Brask::Engine {
namespace {

/// Radians to degrees in [0, 360). Rounding noise just below zero reads as 0, not as 359.9999.
float ToPositiveDegrees(double radians) {
    const auto degrees = static_cast<float>(glm::degrees(radians));
    if (degrees < -1e-4f) return degrees + 360;
    return degrees > 0 ? degrees : 0.0f;
}

}  // namespace

Quaternion FromEuler(const Vector3& degrees) {
    // The rightmost factor acts first; `ToEuler` undoes exactly this order.
    return AngleAxis(degrees.y, Axis::Up) * AngleAxis(degrees.x, Axis::Right) * AngleAxis(degrees.z, Axis::Forward);
}

Quaternion FromEuler(float x, float y, float z) {
    return FromEuler(Vector3(x, y, z));
}

Vector3 ToEuler(const Quaternion& rotation) {
    const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(rotation)));
    // The third column is where +z ends up; its horizontal length is 0 when it points straight up
    // or down.
    const double level = std::hypot(m[2][0], m[2][2]);
    const float pitch = ToPositiveDegrees(std::atan2(-m[2][1], level));
    // Looking straight up or down, y and z turn about the same axis; all of that turn is reported as y.
    if (level < 1e-5) return {pitch, ToPositiveDegrees(std::atan2(-m[0][2], m[0][0])), 0};
    return {pitch, ToPositiveDegrees(std::atan2(m[2][0], m[2][2])), ToPositiveDegrees(std::atan2(m[0][1], m[1][1]))};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 unit = Normalized(axis);
    return unit == Vector3(0) ? IdentityRotation : glm::angleAxis(degrees * DegreesToRadians, unit);
}

void ToAngleAxis(const Quaternion& rotation, float& degrees, Vector3& axis) {
    const Quaternion unit = Normalized(rotation);
    const Vector3 vector(unit.x, unit.y, unit.z);
    const float sine = glm::length(vector);
    // The arc tangent keeps its precision near the identity, where the arc cosine of w does not.
    degrees = 2 * std::atan2(sine, unit.w) * RadiansToDegrees;
    axis = sine > 0 ? vector / sine : Axis::Right;
    // A unit quaternion with w = -1 would otherwise report 360.
    if (sine == 0) degrees = 0;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 z = Normalized(forward);
    if (z == Vector3(0)) return IdentityRotation;
    const Vector3 x = Normalized(glm::cross(Normalized(up), z));
    // `forward` runs along `up`, or `up` is zero, so there is no sideways axis to build on.
    if (x == Vector3(0)) return FromToRotation(Axis::Forward, z);
    return Normalized(glm::quat_cast(glm::mat3(x, glm::cross(z, x), z)));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = Normalized(from);
    const Vector3 b = Normalized(to);
    const float cosine = glm::dot(a, b);
    // For opposite directions the cross product vanishes and leaves no axis, so any perpendicular
    // one serves.
    if (cosine < -0.999999f) return AngleAxis(180, AnyPerpendicular(a));
    // Adding 1 to the cosine halves the angle: +x to +y gives w = 1 and z = 1, normalized to 0.707
    // each, a turn of 90.
    return Normalized(Quaternion(1 + cosine, glm::cross(a, b)));
}

Quaternion Normalized(const Quaternion& rotation) {
    const float length = glm::length(rotation);
    return length > 0 && std::isfinite(length) ? rotation / length : IdentityRotation;
}

Quaternion Inverse(const Quaternion& rotation) {
    // Holds for unit quaternions only, as nothing is divided by the length.
    return glm::conjugate(rotation);
}

float Angle(const Quaternion& a, const Quaternion& b) {
    const Quaternion turn = Inverse(a) * b;
    // The absolute value picks the shorter turn, in [0, 180]: a turn of 270 reads as 90.
    return 2 * std::atan2(glm::length(Vector3(turn.x, turn.y, turn.z)), std::abs(turn.w)) * RadiansToDegrees;
}

bool NearlyEqual(const Quaternion& a, const Quaternion& b) {
    return std::abs(glm::dot(a, b)) > 0.999999f;
}

Quaternion Lerp(const Quaternion& from, const Quaternion& to, float t) {
    t = Clamp01(t);
    // Flips `to` when the two are more than half a turn apart. `Sign` is 1 for a zero dot product,
    // so `to` is not lost.
    return Normalized(from * (1 - t) + to * (t * Sign(glm::dot(from, to))));
}

Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t) {
    return Normalized(glm::slerp(from, to, Clamp01(t)));
}

}  // namespace Brask::Engine
