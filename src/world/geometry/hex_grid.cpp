/*
 * Converts hexagonal tiles between cube coordinates, plane positions and column and row pairs.
 * PixelToHex undoes the origin, the size and then the matrix that HexToPixel applies, and HexRound
 * turns the fractional result into a tile whose coordinates again sum to zero. The offset
 * conversions undo each other and need no layout.
 */
#include "world/geometry/hex_grid.h"

#include <cmath>
#include <cstdlib>

namespace Brask::Hex {

const std::array<HexTile, 6> HexTile::HexDirections{
    HexTile(1, 0, -1), HexTile(1, -1, 0), HexTile(0, -1, 1), HexTile(-1, 0, 1), HexTile(-1, 1, 0), HexTile(0, 1, -1),
};

// B0 to B3 are the inverse of the matrix F0 to F3, so a change to one set needs the matching
// change to the other.
const Orientation Orientation::Pointy{1.7320508f, 0.8660254f, 0, 1.5f, 0.57735026f, -0.33333334f, 0, 0.6666667f, 0.5f};
const Orientation Orientation::Flat{1.5f, 0, 0.8660254f, 1.7320508f, 0.6666667f, 0, -0.33333334f, 0.57735026f, 0};

int HexTile::Length() const {
    return (std::abs(Q) + std::abs(R) + std::abs(S)) / 2;
}

HexTile HexTile::Neighbor(const HexTile& hex, int direction) {
    return Add(hex, HexDirections.at(direction));
}

Vector3 Layout::HexToPixel(const Layout& layout, const HexTile& h) {
    const Orientation& m = Orientation::Flat;
    const float x = layout.Size.x * (m.F0 * h.Q + m.F1 * h.R) + layout.Origin.x;
    const float y = layout.Size.y * (m.F2 * h.Q + m.F3 * h.R) + layout.Origin.y;
    return {x, y, 0};
}

HexTile Layout::PixelToHex(const Layout& layout, const Vector2& p) {
    const Orientation& m = Orientation::Flat;
    const float a = (p.x - layout.Origin.x) / layout.Size.x;
    const float b = (p.y - layout.Origin.y) / layout.Size.y;
    const float q = m.B0 * a + m.B1 * b;
    const float r = m.B2 * a + m.B3 * b;
    return HexRound(q, r, -q - r);
}

HexTile Layout::HexRound(float fq, float fr, float fs) {
    // nearbyint rounds halves to even in the default rounding mode.
    int q = static_cast<int>(std::nearbyint(fq));
    int r = static_cast<int>(std::nearbyint(fr));
    int s = static_cast<int>(std::nearbyint(fs));
    const float dq = std::abs(static_cast<float>(q) - fq);
    const float dr = std::abs(static_cast<float>(r) - fr);
    const float ds = std::abs(static_cast<float>(s) - fs);
    // Separate rounding can break the zero sum, so a coordinate that moved most is rebuilt from
    // the other two: 0.4, 0.4, -0.8 rounds to 0, 0, -1, and r becomes 1.
    if (dq > dr && dq > ds) {
        q = -r - s;
    } else if (dr > ds) {
        r = -q - s;
    } else {
        s = -q - r;
    }
    return {q, r, s};
}

OffsetCoord Layout::OffsetCoordFromHexTile(const HexTile& h) {
    int col = 0;
    int row = 0;
    OffsetCoordFromHexTile(h, col, row);
    return {col, row};
}

void Layout::OffsetCoordFromHexTile(const HexTile& h, int& col, int& row) {
    col = h.Q;
    // Q - (Q & 1) is even for negative Q too, so the halving is exact: Q 3 adds 1 to R, and Q -3
    // adds -2.
    row = h.R + (h.Q + ODD * (h.Q & 1)) / 2;
}

HexTile Layout::HexTileFromOffsetCoord(const OffsetCoord& o) {
    const int q = o.Col;
    const int r = o.Row - (o.Col - (o.Col & 1)) / 2;
    return {q, r, -q - r};
}

}  // namespace Brask::Hex
