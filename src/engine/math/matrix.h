#pragma once

#include <cstring>

#include <glm/mat4x4.hpp>

#include "core/vectors.h"

namespace Brask::Engine {

/// Column-major; transforms column vectors.
using Matrix4 = glm::mat4;

/// Scales, then rotates, then moves.
Matrix4 ComposeMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
/// The inverse of `ComposeMatrix`. An axis scaled to zero stays at zero.
Matrix4 ComposeInverseMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
/// One over each component, and zero for zero.
Vector3 SafeReciprocal(const Vector3& scale);

/// Copies the sixteen numbers at once. Under the build's GLM_FORCE_CTOR_INIT a matrix's own assignment is written out
/// and copies them one by one; a frame that copies many poses would fill the store queue with them.
inline void CopyMatrix(Matrix4& to, const Matrix4& from) {
    std::memcpy(&to[0][0], &from[0][0], sizeof(Matrix4));
}

/// For matrices without perspective.
inline Vector3 MultiplyPoint(const Matrix4& matrix, const Vector3& point) {
    return Vector3(matrix * Vector4(point, 1));
}

/// Ignores the translation.
inline Vector3 MultiplyVector(const Matrix4& matrix, const Vector3& vector) {
    return Vector3(matrix * Vector4(vector, 0));
}

}  // namespace Brask::Engine
