#pragma once

#include "engine/math/vector.h"

namespace Brask {

class GizmoUtils {
public:
    GizmoUtils() = delete;

    /// A size that looks the same on screen at that position, for the current camera.
    static float GetGizmoSize(const Vector3& position, float size);
};

}  // namespace Brask
