#pragma once

#include <limits>

namespace Brask::Engine {

inline constexpr float Pi = 3.14159274f;
inline constexpr float DegreesToRadians = 0.017453292f;
inline constexpr float RadiansToDegrees = 57.29578f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

/// Unlike std::clamp, defined for crossed limits (the lower one wins). NaN passes through.
template <class T>
constexpr T Clamp(T value, T low, T high) {
    return value < low ? low : value > high ? high : value;
}

constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

/// Works for floats, vectors and colours.
template <class T>
constexpr T LerpUnclamped(const T& from, const T& to, float t) {
    return from + (to - from) * t;
}

/// `t` is limited to [0, 1].
template <class T>
constexpr T Lerp(const T& from, const T& to, float t) {
    return LerpUnclamped(from, to, Clamp01(t));
}

/// Where `value` lies between `from` and `to`, in [0, 1]; 0 when they are equal.
float InverseLerp(float from, float to, float value);
/// 1 for zero and above, otherwise -1.
float Sign(float value);
/// Wraps `value` into [0, length].
float Repeat(float value, float length);
/// The shortest turn between two angles, in (-180, 180].
float DeltaAngle(float from, float to);

/// One step of a critically damped spring that reaches `target` in about `smoothTime` and never overshoots it. The
/// caller keeps `velocity` between steps.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);

}  // namespace Brask::Engine
