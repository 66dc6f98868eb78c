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

/// An evenly distributed point of the unit ball that is far enough from the centre to have a direction.
template <class V>
V InsideUnitBall() {
    for (;;) {
        V point;
        for (int axis = 0; axis < V::length(); ++axis) point[axis] = Random::Range(-1.0f, 1.0f);
        const float length = glm::length(point);
        if (length <= 1 && length > LengthTolerance) return point;
    }
}

}  // namespace

void Random::Seed(int32_t seed) {
    Global<RandomSource>::Get().Generator.seed(static_cast<uint32_t>(seed));
}

float Random::Value() {
    return static_cast<float>(NextBits() >> 8) / 0xFFFFFF;
}

float Random::Range(float min, float max) {
    return LerpUnclamped(min, max, Value());
}

int Random::Range(int min, int max) {
    const int64_t span = int64_t{max} - min;
    if (span == 0) return min;
    const int64_t offset = NextBits() % std::abs(span);
    return static_cast<int>(span > 0 ? min + offset : min - offset);
}

Vector3 Random::InsideUnitSphere() {
    return InsideUnitBall<Vector3>();
}

Quaternion Random::Rotation() {
    const auto point = InsideUnitBall<Vector4>();
    return Normalized(Quaternion(point.w, point.x, point.y, point.z));
}

}  // namespace Brask::Engine
