#include "foundation/math/tween_utils.h"

#include "core/containers.h"
#include "foundation/math/bezier_2d.h"

namespace Brask::TweenUtils {

float GetValue(TweenTypes tween, float t) {
    // In the order of the enumeration; each knot is its position, then its handle.
    static const Bezier2D curves[] = {
        {{{0, 0}, {0, 1}}, {{1, 1}, {1, 1}}},
        {{{0, 0}, {0, 0}}, {{1, 1}, {0, 1}}},
        {{{0, 0}, {1, 0}}, {{1, 1}, {0, 1}}},
        {{{0, 0}, {0, 0}}, {{1, 1}, {1, 1}}},
    };
    return At(curves, static_cast<int>(tween)).GetPoint(t).y;
}

}  // namespace Brask::TweenUtils
