#pragma once

#include "core/fields.h"
#include "core/vectors.h"

namespace Brask {

/// A camera pose in orbit terms: what is recorded per scene, and where animated moves go.
struct CameraPositionData {
    static void Describe(Fields<CameraPositionData>& fields);

    bool operator==(const CameraPositionData&) const = default;

    /// 0 at the settings' maximum distance from the look-at point, 1 at the minimum.
    float Zoom = 0;
    /// Yaw; what it is measured from depends on the operation that takes it.
    float Rotation = 0;
    /// Pitch above the ground plane.
    float Tilt = 0;
    float Fov = 0;
    /// The look-at point.
    Vector3 Position{0};
};

}  // namespace Brask
