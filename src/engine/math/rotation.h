#pragma once

#include "engine/math/vector.h"

// Angles are in degrees. A turn of +90 about up maps (x, y, z) to (z, y, -x).
namespace Brask::Engine {

inline constexpr Quaternion IdentityRotation{1, 0, 0, 0};

/// Turns about z, then about x, then about y.
Quaternion FromEuler(const Vector3& degrees);
Quaternion FromEuler(float x, float y, float z);
/// The inverse of `FromEuler`, each angle in [0, 360).
Vector3 ToEuler(const Quaternion& rotation);
/// The identity for a zero axis.
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// The inverse of `AngleAxis`: an angle in [0, 360] about a unit axis; a rotation too small to have an axis gives 0
/// about +x.
void ToAngleAxis(const Quaternion& rotation, float& degrees, Vector3& axis);
/// Points +z along `forward` with +y as near to `up` as it can be. A zero `forward` gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Axis::Up);
/// The shortest turn that takes one direction to another.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

/// The unit quaternion; the identity for one that is zero or not finite.
Quaternion Normalized(const Quaternion& rotation);
Quaternion Inverse(const Quaternion& rotation);
float Angle(const Quaternion& a, const Quaternion& b);
bool NearlyEqual(const Quaternion& a, const Quaternion& b);

/// Both take the short way round and limit `t` to [0, 1].
Quaternion Lerp(const Quaternion& from, const Quaternion& to, float t);
Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t);

}  // namespace Brask::Engine
