#pragma once

#include <cstdint>

#include "core/vectors.h"

namespace Brask::Engine {

/// The random source that the whole game shares. A seed gives the same sequence on every platform. Main thread only.
class Random {
public:
    static void Seed(int32_t seed);

    /// In [0, 1].
    static float Value();
    /// Both ends are included.
    static float Range(float min, float max);
    /// `max` is excluded; equal ends give `min`.
    static int Range(int min, int max);
};

}  // namespace Brask::Engine
