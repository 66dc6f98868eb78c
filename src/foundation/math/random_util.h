#pragma once

#include "engine/math/geometry.h"
#include "foundation/collections/list_extensions.h"
#include "foundation/math/seeded_random.h"

namespace Brask::RandomUtil {

using ListExtensions::Shuffle;

/// The items in random order, with one draw for each.
template <class T>
std::vector<T> Shuffled(std::vector<T> items, IRandom& random) {
    for (int i = 0; i < CountOf(items); ++i) {
        const int chosen = random.Next(i, CountOf(items));
        if (chosen != i) std::swap(items[i], At(items, chosen));
    }
    return items;
}

/// In a box of that half-size around the origin, from the engine's shared source.
inline Vector3 RandomPointInBox(const Vector3& halfSize, float scale) {
    Vector3 point;
    for (int axis = 0; axis < 3; ++axis) point[axis] = halfSize[axis] * Engine::Random::Range(-1.0f, 1.0f) * scale;
    return point;
}

/// In the world bounds of a drawable or a collider.
template <class Shape>
    requires requires(const Shape& shape) { shape.WorldBounds(); }
Vector3 RandomPointInBox(const Shape& shape, float scale) {
    const Engine::Bounds bounds = shape.WorldBounds();
    return bounds.Center + RandomPointInBox(bounds.Extents, scale);
}

}  // namespace Brask::RandomUtil
