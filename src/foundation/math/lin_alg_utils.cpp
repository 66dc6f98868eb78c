/*
 * Raises a rotation to a power by scaling its half angle, and packs 2D rotations into vectors.
 */
#include "foundation/math/lin_alg_utils.h"

#include "engine/math/rotation.h"
#include "engine/math/scalar.h"

namespace Brask::LinAlgUtils {

QuatPow::QuatPow(const Quaternion& base) : m_base(base) {
    // Near 1 or -1 the sine to divide by almost vanishes, so the angle stays 0 and Calc returns
    // the identity. The negated test also sends NaN this way.
    if (!(std::abs(base.w) < 0.999999f)) return;
    m_alpha = std::acos(base.w);
    m_invSinAlpha = 1 / std::sin(m_alpha);
}

Quaternion QuatPow::Calc(float exponent) const {
    if (m_alpha == 0) return Engine::IdentityRotation;
    const float scale = std::sin(m_alpha * exponent) * m_invSinAlpha;
    return {std::cos(m_alpha * exponent), m_base.x * scale, m_base.y * scale, m_base.z * scale};
}

bool QuatPow::IsInitialized() const {
    // A half turn has a w of 0 too, but its m_alpha is about 1.57, which tells it from the default
    // all-zero value.
    return std::abs(m_base.w) >= 1e-6f || m_alpha != 0;
}

float QuatPow::Angle() const {
    return m_alpha * 2 * Engine::RadiansToDegrees;
}

Vector4 Make2DRotationMatrix(float degrees) {
    const float radians = degrees * Engine::DegreesToRadians;
    return {std::cos(radians), -std::sin(radians), std::sin(radians), std::cos(radians)};
}

Vector3 Encode1DRotationScaleMove(float degrees, float scale, float move) {
    return {Vector2(Make2DRotationMatrix(degrees)) * scale, move};
}

}  // namespace Brask::LinAlgUtils
