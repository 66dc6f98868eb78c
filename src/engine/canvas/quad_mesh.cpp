/*
 * Builds coloured, textured quads and trims them to a rectangle. Clipping first compares bounding
 * boxes, then cuts the quad against each side of the rectangle in turn and splits the remaining
 * polygon into quads again.
 */
#include "engine/canvas/quad_mesh.h"

#include "engine/math/scalar.h"

namespace Brask::Engine {
namespace {

/// A quad after up to four cuts.
struct Polygon {
    void Add(const QuadVertex& corner) {
        // Each cut adds at most one corner to a convex shape, so four corners and four cuts fit in
        // eight.
        if (Count < Corners.size()) Corners[Count++] = corner;
    }

    std::array<QuadVertex, 8> Corners;
    size_t Count = 0;
};

QuadVertex Between(const QuadVertex& from, const QuadVertex& to, float t) {
    // Equal tints skip the trip through floating-point colours.
    const Color32 tint = from.Tint == to.Tint ? from.Tint : Color32(Lerp(from.Tint.ToColor(), to.Tint.ToColor(), t));
    return {Lerp(from.Position, to.Position, t), Lerp(from.Uv, to.Uv, t), tint};
}

/// Keeps what lies above (`side` 1) or below (`side` -1) a limit along an axis.
Polygon Cut(const Polygon& polygon, int axis, float limit, float side) {
    Polygon kept;
    for (size_t i = 0; i < polygon.Count; ++i) {
        const QuadVertex& from = polygon.Corners[i];
        const QuadVertex& to = polygon.Corners[(i + 1) % polygon.Count];
        const float fromDepth = (from.Position[axis] - limit) * side;
        const float toDepth = (to.Position[axis] - limit) * side;
        if (fromDepth >= 0) kept.Add(from);
        // Depths of 3 and -1 put the new corner at 3 / 4 of the edge. A corner exactly on the
        // limit has depth 0, so it is kept once and adds no crossing.
        if (fromDepth * toDepth < 0) kept.Add(Between(from, to, fromDepth / (fromDepth - toDepth)));
    }
    return kept;
}

}  // namespace

void QuadMesh::AddRect(const Rect& rect, const Rect& uv, Color32 color) {
    Quad& quad = Quads.emplace_back();
    quad[0] = {rect.Min(), uv.Min(), color};
    quad[1] = {{rect.X, rect.YMax()}, {uv.X, uv.YMax()}, color};
    quad[2] = {rect.Max(), uv.Max(), color};
    quad[3] = {{rect.XMax(), rect.Y}, {uv.XMax(), uv.Y}, color};
}

void QuadMesh::AddClipped(const Quad& quad, const Rect& clip) {
    const Rect box = BoundsOf({&quad, 1});
    if (clip.IsEmpty() || !box.Overlaps(clip)) return;
    if (box.X >= clip.X && box.Y >= clip.Y && box.XMax() <= clip.XMax() && box.YMax() <= clip.YMax()) {
        Quads.push_back(quad);
        return;
    }
    Polygon polygon;
    for (const QuadVertex& corner : quad) polygon.Add(corner);
    for (int axis = 0; axis < 2; ++axis) {
        polygon = Cut(Cut(polygon, axis, clip.Min()[axis], 1), axis, clip.Max()[axis], -1);
    }
    const auto& corners = polygon.Corners;
    // Fans out from corner 0, two triangles to a quad. Five corners give 0, 1, 2, 3 and 0, 3, 4,
    // 4, the last being a triangle; fewer than three give nothing.
    for (size_t i = 1; i + 1 < polygon.Count; i += 2) {
        Quads.push_back({corners[0], corners[i], corners[i + 1], corners[std::min(i + 2, polygon.Count - 1)]});
    }
}

Rect BoundsOf(std::span<const Quad> quads) {
    if (quads.empty()) return {};
    Vector2 min = quads[0][0].Position, max = min;
    for (const Quad& quad : quads) {
        for (const QuadVertex& corner : quad) {
            min = glm::min(min, corner.Position);
            max = glm::max(max, corner.Position);
        }
    }
    return Rect::FromMinMax(min, max);
}

}  // namespace Brask::Engine
