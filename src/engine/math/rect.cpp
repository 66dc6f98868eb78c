/*
 * Tests and intersects rectangles, and rounds them to whole pixels.
 */
#include "engine/math/rect.h"

#include <algorithm>
#include <cmath>

#include "core/fields.h"
#include "core/numbers.h"

namespace Brask::Engine {

void Rect::Describe(Fields<Rect>& fields) {
    fields.Add("x", &Rect::X).Add("y", &Rect::Y).Add("width", &Rect::Width).Add("height", &Rect::Height);
}

bool Rect::Contains(const Vector2& point) const {
    // The far edges are left out, so a point on the border of two adjoining rectangles belongs to
    // one of them.
    return point.x >= X && point.x < XMax() && point.y >= Y && point.y < YMax();
}

bool Rect::Overlaps(const Rect& other) const {
    return other.XMax() > X && other.X < XMax() && other.YMax() > Y && other.Y < YMax();
}

Rect Rect::Intersection(const Rect& other) const {
    const Vector2 min = glm::max(Min(), other.Min());
    // The outer max gives rectangles that lie apart a size of zero, not a negative one.
    return FromMinMax(min, glm::max(min, glm::min(Max(), other.Max())));
}

PixelRect PixelRect::Round(const Rect& rect) {
    // Far beyond any screen, and small enough that the difference of two edges cannot overflow.
    constexpr int limit = 1 << 24;
    const auto edge = [&](float value) { return std::clamp(ToInt(std::round(value)), -limit, +limit); };
    // Edges are rounded, not sizes, so rectangles that touch still do: x 0.4 and width 1.2 give
    // edges 0 and 2.
    return {edge(rect.X), edge(rect.Y), std::max(0, edge(rect.XMax()) - edge(rect.X)),
            std::max(0, edge(rect.YMax()) - edge(rect.Y))};
}

}  // namespace Brask::Engine
