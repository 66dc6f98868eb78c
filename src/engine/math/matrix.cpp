/*
 * Builds an object's matrix, and its inverse, straight from position, rotation and scale.
 */
#include "engine/math/matrix.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Brask::Engine {

Matrix4 ComposeMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    const glm::mat3 axes = glm::mat3_cast(rotation);
    // Scaling the rotation's columns equals multiplying by a scale matrix on the right, so scale
    // applies first.
    return {Vector4(axes[0] * scale.x, 0), Vector4(axes[1] * scale.y, 0), Vector4(axes[2] * scale.z, 0),
            Vector4(position, 1)};
}

Matrix4 ComposeInverseMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // Undoes the steps in reverse order. The conjugate inverts only a rotation of unit length.
    return glm::translate(glm::scale(Matrix4(1), SafeReciprocal(scale)) * glm::mat4_cast(glm::conjugate(rotation)),
                          -position);
}

Vector3 SafeReciprocal(const Vector3& scale) {
    const auto invert = [](float value) { return value == 0 ? 0.0f : 1 / value; };
    return {invert(scale.x), invert(scale.y), invert(scale.z)};
}

}  // namespace Brask::Engine
