/*
 * Evaluates a cubic Bezier curve and approximates its height at a given x. GetYatX walks along
 * points from GetPoint and stops at the first piece whose end reaches x, so it relies on x rising
 * along the curve.
 */
#include "foundation/math/bezier_2d.h"

#include "core/fields.h"
#include "core/numbers.h"
#include "engine/math/scalar.h"

namespace Brask {

void BezierKnot2D::Describe(Fields<BezierKnot2D>& fields) {
    fields.Add("Position", &BezierKnot2D::Position).Add("Handle", &BezierKnot2D::Handle);
}

void Bezier2D::Describe(Fields<Bezier2D>& fields) {
    fields.Add("Knot1", &Bezier2D::Knot1).Add("Knot2", &Bezier2D::Knot2);
}

Vector2 Bezier2D::GetPoint(float t) const {
    t = Engine::Clamp01(t);
    const float u = 1 - t;
    return u * u * u * Knot1.Position + 3 * u * u * t * Knot1.Handle + 3 * u * t * t * Knot2.Handle +
           t * t * t * Knot2.Position;
}

float Bezier2D::GetYatX(float x) const {
    constexpr int Pieces = 10;
    if (Approximately(x, 0)) return Knot1.Position.y;
    if (Approximately(x, 1)) return Knot2.Position.y;

    Vector2 from = GetPoint(0);
    for (int i = 1; i <= Pieces; ++i) {
        const Vector2 to = GetPoint(static_cast<float>(i) / Pieces);
        // Between the points (0.2, 0.1) and (0.4, 0.6), an x of 0.3 lies halfway and gives 0.35.
        if (x <= to.x) return Engine::Lerp(from.y, to.y, Engine::InverseLerp(from.x, to.x, x));
        from = to;
    }
    return 0;
}

}  // namespace Brask
