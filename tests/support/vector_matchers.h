#pragma once

#include <gmock/gmock.h>

#include "core/vectors.h"

namespace Brask {

/// Matches a point within a thousandth of a unit.
inline testing::Matcher<Vector3> IsAt(float x, float y, float z) {
    const auto channels = [](const Vector3& point) { return std::vector{point.x, point.y, point.z}; };
    return testing::ResultOf(channels, testing::Pointwise(testing::FloatNear(1e-3f), std::vector{x, y, z}));
}

}  // namespace Brask
