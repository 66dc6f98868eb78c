#pragma once

#include "core/vectors.h"

/// Small pieces of linear algebra. Angles are in degrees.
namespace Brask::LinAlgUtils {

/// Raises one rotation to any power.
class QuatPow {
public:
    QuatPow() = default;
    explicit QuatPow(const Quaternion& base);

    Quaternion Calc(float exponent) const;
    /// False for one that was given no rotation.
    bool IsInitialized() const;
    float Angle() const;

private:
    Quaternion m_base{0, 0, 0, 0};
    float m_alpha = 0;  // Half the angle, in radians.
    float m_invSinAlpha = 0;
};

/// The line through (a, y1) and (b, y2).
struct LinearEquation {
    LinearEquation(float a, float y1, float b, float y2) : Slope((y2 - y1) / (b - a)), Constant(y1 - Slope * a) {}

    float Slope;
    float Constant;
};

/// Row by row, for a shader.
Vector4 Make2DRotationMatrix(float degrees);
/// The matrix's first row, scaled, and then the move.
Vector3 Encode1DRotationScaleMove(float degrees, float scale, float move);

}  // namespace Brask::LinAlgUtils
