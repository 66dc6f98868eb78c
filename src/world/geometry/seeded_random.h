#pragma once

#include <cstdint>
#include <random>

#include "core/vectors.h"

namespace Brask {

/// A random sequence of its own, for work that must repeat from a seed without disturbing the game's shared random
/// source, whose sequence other users depend on.
class SeededRandom {
public:
    explicit SeededRandom(int32_t seed) : m_generator(static_cast<uint32_t>(seed)) {}

    /// In [-1, 1].
    float Signed() { return static_cast<float>(m_generator() >> 8) / 0xFFFFFF * 2 - 1; }
    /// An evenly spread point of the unit ball.
    Vector3 InsideUnitSphere() {
        for (;;) {
            const Vector3 point(Signed(), Signed(), Signed());
            if (glm::dot(point, point) <= 1) return point;
        }
    }

private:
    std::mt19937 m_generator;
};

}  // namespace Brask
