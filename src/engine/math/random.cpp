/*
 * Draws all numbers from one shared Mersenne Twister, which the system's random device seeds until
 * Seed is called.
 */
#include "engine/math/random.h"

#include <random>

#include "core/global.h"
#include "engine/math/rotation.h"

namespace Brask::Engine {
namespace {

struct RandomSource {
    std::mt19937 Generator{std::random_device()()};
};

uint32_t NextBits() {
    return static_cast<uint32_t>(Global<RandomSource>::Get().Generator());
}

}  // namespace

void Random::Seed(int32_t seed) {
    Global<RandomSource>::Get().Generator.seed(static_cast<uint32_t>(seed));
}

float Random::Value() {
    // A float holds 24 bits exactly, so the largest draw divides to exactly 1.
    return static_cast<float>(NextBits() >> 8) / 0xFFFFFF;
}

float Random::Range(float min, float max) {
    return LerpUnclamped(min, max, Value());
}

int Random::Range(int min, int max) {
    const int64_t span = int64_t{max} - min;
    if (span == 0) return min;
    // Ends in reverse order count downwards: 5 and 2 give 5, 4 or 3.
    const int64_t offset = NextBits() % std::abs(span);
    return static_cast<int>(span > 0 ? min + offset : min - offset);
}

}  // namespace Brask::Engine
