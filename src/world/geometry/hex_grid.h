#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "core/enum.h"
#include "core/vectors.h"

/// Hexagonal grids: their own namespace, as their names are common words.
namespace Brask::Hex {

/// A tile of a hexagonal grid in cube coordinates, where Q + R + S = 0.
struct HexTile {
    constexpr HexTile() = default;
    constexpr HexTile(int16_t q, int16_t r, int16_t s) : Q(q), R(r), S(s) {}
    constexpr HexTile(int32_t q, int32_t r, int32_t s)
        : Q(static_cast<int16_t>(q)), R(static_cast<int16_t>(r)), S(static_cast<int16_t>(s)) {}
    constexpr HexTile(int16_t q, int16_t r) : HexTile(q, r, static_cast<int16_t>(-q - r)) {}
    constexpr HexTile(int32_t q, int32_t r) : HexTile(q, r, -q - r) {}

    /// The six neighbour offsets, counter-clockwise from +Q.
    static const std::array<HexTile, 6> HexDirections;

    int Length() const;
    static HexTile Add(const HexTile& a, const HexTile& b) { return {a.Q + b.Q, a.R + b.R, a.S + b.S}; }
    static HexTile Subtract(const HexTile& a, const HexTile& b) { return {a.Q - b.Q, a.R - b.R, a.S - b.S}; }
    static HexTile Multiply(const HexTile& a, int k) { return {a.Q * k, a.R * k, a.S * k}; }
    static int Distance(const HexTile& a, const HexTile& b) { return Subtract(a, b).Length(); }
    /// `direction` runs from 0 to 5.
    static HexTile Neighbor(const HexTile& hex, int direction);

    bool operator==(const HexTile&) const = default;

    int16_t Q = 0;
    int16_t R = 0;
    int16_t S = 0;
};

/// A column and row of the "odd" column offset layout.
struct OffsetCoord {
    constexpr OffsetCoord() = default;
    constexpr OffsetCoord(int16_t col, int16_t row) : Col(col), Row(row) {}
    constexpr OffsetCoord(int32_t col, int32_t row) : Col(static_cast<int16_t>(col)), Row(static_cast<int16_t>(row)) {}

    bool operator==(const OffsetCoord&) const = default;

    int16_t Col = 0;
    int16_t Row = 0;
};

BRASK_ENUM(HexOrientation, Pointy, Flat);

/// The matrices between tile and plane coordinates, and the angle of the first corner in sixths of a turn.
struct Orientation {
    static const Orientation Pointy;
    static const Orientation Flat;

    float F0, F1, F2, F3;
    float B0, B1, B2, B3;
    float StartAngle;
};

/// Where tiles lie in a plane. Conversions use flat-topped tiles.
struct Layout {
    static constexpr int ODD = -1;

    static Vector3 HexToPixel(const Layout& layout, const HexTile& h);
    static HexTile PixelToHex(const Layout& layout, const Vector2& p);
    /// The tile nearest to fractional cube coordinates.
    static HexTile HexRound(float fq, float fr, float fs);
    static OffsetCoord OffsetCoordFromHexTile(const HexTile& h);
    static void OffsetCoordFromHexTile(const HexTile& h, int& col, int& row);
    static HexTile HexTileFromOffsetCoord(const OffsetCoord& o);

    Vector2 Size{1};
    Vector2 Origin{0};
};

}  // namespace Brask::Hex

template <>
struct std::hash<Brask::Hex::HexTile> {
    size_t operator()(const Brask::Hex::HexTile& tile) const noexcept {
        return static_cast<size_t>(tile.Q ^ tile.R ^ tile.S);
    }
};
