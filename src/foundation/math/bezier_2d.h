#pragma once

#include "core/vectors.h"

namespace Brask {

template <class T>
class Fields;

/// An end of a curve, with its control point.
struct BezierKnot2D {
    static void Describe(Fields<BezierKnot2D>& fields);

    Vector2 Position{0};
    Vector2 Handle{0};
};

/// A cubic Bezier curve; a new one is the diagonal of the unit square.
struct Bezier2D {
    static void Describe(Fields<Bezier2D>& fields);

    /// `t` is limited to [0, 1].
    Vector2 GetPoint(float t) const;
    /// Read off ten straight pieces; 0 beyond the last.
    float GetYatX(float x) const;

    BezierKnot2D Knot1;
    BezierKnot2D Knot2{Vector2(1), Vector2(1)};
};

}  // namespace Brask
