#pragma once

#include "core/vectors.h"

namespace Brask {
template <class T>
class Fields;
}

namespace Brask::Engine {

/// A rectangle given by its bottom-left corner and its size.
struct Rect {
    static Rect FromMinMax(const Vector2& min, const Vector2& max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
    static void Describe(Fields<Rect>& fields);

    float XMax() const { return X + Width; }
    float YMax() const { return Y + Height; }
    Vector2 Min() const { return {X, Y}; }
    Vector2 Max() const { return {XMax(), YMax()}; }
    Vector2 Size() const { return {Width, Height}; }
    Vector2 Center() const { return Min() + Size() * 0.5f; }
    bool IsEmpty() const { return !(Width > 0 && Height > 0); }

    /// The left and bottom edges are inside, the other two are not.
    bool Contains(const Vector2& point) const;
    bool Overlaps(const Rect& other) const;
    /// What both cover; empty when they do not overlap.
    Rect Intersection(const Rect& other) const;

    bool operator==(const Rect&) const = default;

    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};

/// A rectangle of whole pixels, from the bottom left.
struct PixelRect {
    /// Rounds each edge to the nearest pixel.
    static PixelRect Round(const Rect& rect);

    bool operator==(const PixelRect&) const = default;

    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

}  // namespace Brask::Engine
