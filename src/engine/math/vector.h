#pragma once

#include <cmath>

#include <glm/geometric.hpp>

#include "core/vectors.h"
#include "engine/math/scalar.h"

namespace Brask::Engine {

/// The world's directions: y is up, +z is forward and +x is to the right.
struct Axis {
    static constexpr Vector3 Right{1, 0, 0};
    static constexpr Vector3 Left{-1, 0, 0};
    static constexpr Vector3 Up{0, 1, 0};
    static constexpr Vector3 Down{0, -1, 0};
    static constexpr Vector3 Forward{0, 0, 1};
    static constexpr Vector3 Back{0, 0, -1};
};

/// Vectors shorter than this have no direction.
inline constexpr float LengthTolerance = 1e-5f;

template <class V>
concept FloatVector = std::same_as<V, Vector2> || std::same_as<V, Vector3> || std::same_as<V, Vector4>;

template <FloatVector V>
float SquaredLength(const V& vector) {
    return glm::dot(vector, vector);
}

/// The unit vector, or zero for a vector too short to have a direction (where glm::normalize gives NaN).
template <FloatVector V>
V Normalized(const V& vector) {
    const float length = glm::length(vector);
    return length > LengthTolerance ? vector / length : V(0);
}

/// Whether two points are closer than `LengthTolerance`.
template <FloatVector V>
bool NearlyEqual(const V& a, const V& b) {
    return SquaredLength(a - b) < LengthTolerance * LengthTolerance;
}

template <FloatVector V>
V ClampLength(const V& vector, float maxLength) {
    const float length = glm::length(vector);
    return length > maxLength ? vector / length * maxLength : vector;
}

/// The unsigned angle between two directions in degrees; 0 when either is zero.
template <FloatVector V>
float Angle(const V& from, const V& to) {
    const float lengths = std::sqrt(SquaredLength(from) * SquaredLength(to));
    return lengths < 1e-15f ? 0.0f : std::acos(Clamp(glm::dot(from, to) / lengths, -1.0f, 1.0f)) * RadiansToDegrees;
}

/// Some unit vector at right angles to `direction`.
Vector3 AnyPerpendicular(const Vector3& direction);
/// Turns the direction at an even rate while the length changes linearly. `t` is limited to [0, 1].
Vector3 Slerp(const Vector3& from, const Vector3& to, float t);

/// As the scalar `SmoothDamp`.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float maxSpeed,
                   float deltaTime);

}  // namespace Brask::Engine
