#pragma once

#include "core/vectors.h"
#include "foundation/math/tween_utils.h"

namespace Brask {

/// A camera pose as a mode computes it: where the camera stands, what it looks at, and its vertical field of view.
class CameraData {
public:
    CameraData() = default;
    CameraData(const Vector3& position, const Vector3& lookAt, float fov)
        : Position(position), LookAt(lookAt), Fov(fov) {}

    /// The yaw of the camera around its look-at point, in [0, 360).
    float Rotation() const;
    /// The pitch above the ground plane, in [0, 360).
    float Tilt() const;
    /// 1 at the active touch camera's minimum distance, 0 at its maximum; not clamped.
    float Zoom() const;

    /// Position, look-at point and field of view each eased from start to end.
    static CameraData Lerp(const CameraData& start, const CameraData& end, float t, TweenUtils::TweenTypes tween);

    bool operator==(const CameraData&) const = default;

    Vector3 Position{0};
    Vector3 LookAt{0};
    float Fov = 0;
};

}  // namespace Brask
