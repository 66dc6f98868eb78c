/*
 * Fills a table of 55 numbers from the seed, then makes each draw by subtracting one entry from
 * another and storing the difference back. Both Next forms scale such a draw, so each call that
 * draws shifts all later results.
 */
#include "cinematics/combat/narrative_random.h"

#include <cstdlib>

#include "core/error.h"
#include "core/numbers.h"

namespace Brask {

namespace {

int32_t Wrap(int32_t value) {
    return value < 0 ? WrappingAdd(value, NarrativeRandom::MBIG) : value;
}

}  // namespace

NarrativeRandom::NarrativeRandom(int32_t seed) {
    // The smallest int32 has no positive counterpart. Seeds 5 and -5 give the same sequence.
    const int32_t magnitude = seed == INT32_MIN ? MBIG : std::abs(seed);
    int32_t mj = MSEED - magnitude;
    m_seedArray[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // As 21 and 55 share no factor, slots 1 to 54 are each filled once: 21, 42, 8 and so on.
        const int ii = (21 * i) % 55;
        m_seedArray[ii] = mk;
        mk = Wrap(WrappingSubtract(mj, mk));
        mj = m_seedArray[ii];
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 1; i < 56; ++i) {
            m_seedArray[i] = Wrap(WrappingSubtract(m_seedArray[i], m_seedArray[1 + (i + 30) % 55]));
        }
    }
}

double NarrativeRandom::Sample() {
    if (++m_inext >= 56) m_inext = 1;
    if (++m_inextp >= 56) m_inextp = 1;
    const int32_t value = Wrap(WrappingSubtract(m_seedArray[m_inext], m_seedArray[m_inextp]));
    m_seedArray[m_inext] = value;
    return value * (1.0 / MBIG);
}

int32_t NarrativeRandom::Next(int32_t n) {
    if (n < 0) throw ArgumentError("A narrative's random bound must not be negative");
    return static_cast<int32_t>(Sample() * n);
}

int32_t NarrativeRandom::Next(int32_t min, int32_t max) {
    if (max < min) throw ArgumentError("A narrative's random range must not end before it starts");
    // Unsigned arithmetic holds ranges wider than the largest int32.
    const uint32_t range = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
    if (range <= 1) return min;
    return static_cast<int32_t>(static_cast<uint32_t>(min) + static_cast<uint32_t>(Sample() * range));
}

}  // namespace Brask
