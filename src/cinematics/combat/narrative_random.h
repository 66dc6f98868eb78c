#pragma once

#include <array>
#include <cstdint>

namespace Brask {

/// The random source of a combat narrative: Knuth's subtractive generator, so that one seed gives the same draws on
/// every device. Its second index starts at 31, and its two-argument form draws nothing for a range of 0 or 1, so a
/// narrative never depends on the generators of the platform.
class NarrativeRandom {
public:
    static constexpr int32_t MBIG = 2147483647;
    static constexpr int32_t MSEED = 161803398;

    explicit NarrativeRandom(int32_t seed);

    /// In [0, 1).
    double NextDouble() { return Sample(); }
    /// In [0, n); draws also for 0 and 1. Throws `ArgumentError` for a negative n.
    int32_t Next(int32_t n);
    /// In [min, max); a range of 0 or 1 gives `min` without a draw. Throws `ArgumentError` when max < min.
    int32_t Next(int32_t min, int32_t max);

private:
    double Sample();

    std::array<int32_t, 56> m_seedArray{};
    int m_inext = 0;
    int m_inextp = 31;
};

}  // namespace Brask
