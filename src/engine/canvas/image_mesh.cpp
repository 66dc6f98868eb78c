/*
 * Turns a rectangle and the matching texture area into the quads of an image, appended to the
 * caller's mesh. Patches come from cutting both axes into strips separately and pairing rows with
 * columns. Fills are worked out in a unit square and then scaled into the rectangle and the
 * texture area alike, so a partial fill crops the picture instead of squashing it. Nothing is kept
 * between calls.
 */
#include "engine/canvas/image_mesh.h"

#include "engine/math/scalar.h"

namespace Brask::Engine {
namespace {

/// Tiles grow beyond their size rather than exceed this count along an axis.
constexpr int MostTiles = 100;

/// A stretch along one axis, in the mesh and in the texture.
struct Strip {
    float From, To, UvFrom, UvTo;
    bool IsMiddle;
};

// The border before, the middle and the border after, in rising order. Positions use the squeezed
// borders while the texture keeps the full ones, so a small rectangle shows whole corners at a
// smaller scale.
std::vector<Strip> CutIntoStrips(const Rect& rect, const SpriteShape& sprite, int axis, bool tile) {
    const float length = rect.Size()[axis];
    const float borders = sprite.BorderMin[axis] + sprite.BorderMax[axis];
    // Borders of 8 and 12 on a length of 10 are halved to 4 and 6, which meet and leave no middle.
    const float squeeze = borders > length ? length / borders : 1;
    const float from = rect.Min()[axis] + sprite.BorderMin[axis] * squeeze;
    const float to = rect.Max()[axis] - sprite.BorderMax[axis] * squeeze;
    const float uvPerUnit = sprite.Uv.Size()[axis] / sprite.Size[axis];
    const float uvFrom = sprite.Uv.Min()[axis] + sprite.BorderMin[axis] * uvPerUnit;
    const float uvTo = sprite.Uv.Max()[axis] - sprite.BorderMax[axis] * uvPerUnit;

    std::vector<Strip> strips{{rect.Min()[axis], from, sprite.Uv.Min()[axis], uvFrom, false}};
    // A sprite of 30 with borders of 10 in all has tiles of 20; over 50 that makes 20, 20 and 10.
    // Over 5000 the tiles grow to 50. The second operand also keeps the step above zero when the
    // borders use up the sprite.
    const float step = tile ? std::max(sprite.Size[axis] - borders, (to - from) / MostTiles) : to - from;
    for (int i = 0; i < (tile ? MostTiles : 1) && from + step * static_cast<float>(i) < to; ++i) {
        const float start = from + step * static_cast<float>(i);
        const float end = std::min(start + step, to);
        // A tile cut short shows the same share of the texture: 10 of 20 ends halfway between the
        // two coordinates.
        strips.push_back({start, end, uvFrom, Lerp(uvFrom, uvTo, (end - start) / step), true});
    }
    strips.push_back({to, rect.Max()[axis], uvTo, sprite.Uv.Max()[axis], false});
    // Drops the strips of absent borders, which would give quads without area.
    std::erase_if(strips, [](const Strip& strip) { return !(strip.To > strip.From); });
    return strips;
}

/// The part of a rectangle that another covers of the unit square.
Rect PartOf(const Rect& rect, const Rect& part) {
    return Rect::FromMinMax(rect.Min() + rect.Size() * part.Min(), rect.Min() + rect.Size() * part.Max());
}

/// A radial fill in the unit square. Angles are degrees, clockwise from straight up.
struct Sweep {
    Vector2 Center;
    /// How far the square reaches from the centre along each axis.
    Vector2 Reach;
    float Start;
    float Extent;
};

Sweep SweepOf(const ImageFill& fill) {
    // The remainder keeps the index inside the tables of four below.
    const auto origin = static_cast<size_t>(fill.Origin) % 4;
    const float turn = 90.0f * static_cast<float>(origin);
    if (fill.Method == FillMethod::Radial90) {
        constexpr Vector2 corners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        return {corners[origin], {1, 1}, turn, 90};
    }
    if (fill.Method == FillMethod::Radial180) {
        constexpr Vector2 edges[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        return {edges[origin], origin % 2 == 0 ? Vector2(0.5f, 1) : Vector2(1, 0.5f), turn - 90, 180};
    }
    // Origin 0 starts straight down, 1 at the right, 2 straight up and 3 at the left.
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, 180 - turn, 360};
}

void AddRadialFill(QuadMesh& mesh, const Rect& rect, const Rect& uv, Color32 color, const ImageFill& fill) {
    const Sweep sweep = SweepOf(fill);
    auto vertexAt = [&](const Vector2& point) {
        return QuadVertex{rect.Min() + rect.Size() * point, uv.Min() + uv.Size() * point, color};
    };
    auto edgeAt = [&](float swept) {
        const float angle = (sweep.Start + (fill.Clockwise ? swept : sweep.Extent - swept)) * DegreesToRadians;
        const Vector2 direction(std::sin(angle), std::cos(angle));
        // Dividing by the larger component moves the point from the circle out to the square's
        // border: 45 degrees gives (1, 1), a corner.
        return vertexAt(sweep.Center +
                        sweep.Reach * direction / std::max(std::abs(direction.x), std::abs(direction.y)));
    };
    const float filled = sweep.Extent * fill.Amount;
    for (float from = 0; from < filled; from += 90) {
        const float to = std::min(from + 90, filled);
        // The start is a multiple of 90, so 45 degrees into a slice lies a corner, which the quad
        // must include. A sweep of 135 makes a full slice and one of 45, whose last two points
        // coincide and leave a triangle.
        mesh.Quads.push_back({vertexAt(sweep.Center), edgeAt(from), edgeAt(std::min(from + 45, to)), edgeAt(to)});
    }
}

}  // namespace

Rect FitAspect(const Rect& rect, const Vector2& size, const Vector2& pivot) {
    // Without a usable size there are no proportions to keep, so the rectangle stays whole.
    if (!(size.x > 0 && size.y > 0)) return rect;
    const Vector2 fitted = size * std::min(rect.Width / size.x, rect.Height / size.y);
    // The pivot shares out the spare room: a 2 by 1 size in 100 by 100 becomes 100 by 50, and a
    // pivot of 0.5 puts 25 below it.
    const Vector2 min = rect.Min() + (rect.Size() - fitted) * pivot;
    return Rect::FromMinMax(min, min + fitted);
}

void AddPatches(QuadMesh& mesh, const Rect& rect, const SpriteShape& sprite, Color32 color, bool fillCenter,
                bool tile) {
    const std::vector<Strip> columns = CutIntoStrips(rect, sprite, 0, tile);
    for (const Strip& row : CutIntoStrips(rect, sprite, 1, tile)) {
        for (const Strip& column : columns) {
            if (!fillCenter && row.IsMiddle && column.IsMiddle) continue;
            mesh.AddRect(Rect::FromMinMax({column.From, row.From}, {column.To, row.To}),
                         Rect::FromMinMax({column.UvFrom, row.UvFrom}, {column.UvTo, row.UvTo}), color);
        }
    }
}

void AddFill(QuadMesh& mesh, const Rect& rect, const Rect& uv, Color32 color, const ImageFill& fill) {
    // Written as a negation so that NaN draws nothing either.
    if (!(fill.Amount > 0)) return;
    if (fill.Amount >= 1) return mesh.AddRect(rect, uv, color);
    if (fill.Method != FillMethod::Horizontal && fill.Method != FillMethod::Vertical) {
        return AddRadialFill(mesh, rect, uv, color, fill);
    }
    // Origin 1 fills from the far end: an amount of 0.25 covers 0.75 to 1.
    const float start = fill.Origin == 1 ? 1 - fill.Amount : 0;
    const Rect part =
        fill.Method == FillMethod::Horizontal ? Rect{start, 0, fill.Amount, 1} : Rect{0, start, 1, fill.Amount};
    mesh.AddRect(PartOf(rect, part), PartOf(uv, part), color);
}

}  // namespace Brask::Engine
