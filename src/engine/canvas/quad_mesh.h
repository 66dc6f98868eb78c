#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace Brask::Engine {

struct QuadVertex {
    Vector2 Position{0};
    Vector2 Uv{0};
    Color32 Tint;
};

/// Four corners in order around a convex shape, usually from the bottom left, clockwise. A triangle repeats one.
using Quad = std::array<QuadVertex, 4>;

/// The corners of a quad's two triangles.
inline constexpr std::array<uint32_t, 6> QuadTriangles{0, 1, 2, 2, 3, 0};

/// The flat geometry of a graphic or a text.
struct QuadMesh {
    void Clear() { Quads.clear(); }
    void AddRect(const Rect& rect, const Rect& uv, Color32 color);
    /// Adds the part of a quad that lies inside a rectangle.
    void AddClipped(const Quad& quad, const Rect& clip);

    std::vector<Quad> Quads;
};

/// The axis-aligned box around some quads.
Rect BoundsOf(std::span<const Quad> quads);

inline Color32 Multiply(Color32 left, Color32 right) {
    auto scale = [](int a, int b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    return {scale(left.R, right.R), scale(left.G, right.G), scale(left.B, right.B), scale(left.A, right.A)};
}

}  // namespace Brask::Engine
