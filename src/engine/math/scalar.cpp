/*
 * Scalar helpers for interpolation, wrapping and damping; the angle difference rests on `Repeat`,
 * and the damping on the vector version.
 */
#include "engine/math/scalar.h"

#include <cmath>

#include "engine/math/vector.h"

namespace Brask::Engine {

float InverseLerp(float from, float to, float value) {
    return from == to ? 0.0f : Clamp01((value - from) / (to - from));
}

float Sign(float value) {
    return value >= 0 ? 1.0f : -1.0f;
}

float Repeat(float value, float length) {
    // Rounding down handles negatives: -30 with length 360 gives -30 + 360 = 330. The clamp
    // catches rounding errors.
    return Clamp(value - std::floor(value / length) * length, 0.0f, length);
}

float DeltaAngle(float from, float to) {
    // From 10 to 350 the wrapped turn is 340, which becomes -20.
    const float turn = Repeat(to - from, 360);
    return turn > 180 ? turn - 360 : turn;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    Vector3 speed(velocity, 0, 0);
    const Vector3 next =
        SmoothDamp(Vector3(current, 0, 0), Vector3(target, 0, 0), speed, smoothTime, maxSpeed, deltaTime);
    velocity = speed.x;
    return next.x;
}

}  // namespace Brask::Engine
