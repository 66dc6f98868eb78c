#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/error.h"

namespace Brask {

// What a number reads as when its table left it out.
inline constexpr int32_t UnsetInt = INT32_MIN;
inline constexpr int64_t UnsetLong = INT32_MIN;
inline constexpr float UnsetFloat = 3.4e38f;
inline constexpr double UnsetDouble = 1.7e308;

constexpr bool IsSet(int32_t value) {
    return value != UnsetInt;
}
constexpr bool IsSet(int64_t value) {
    return value != UnsetLong;
}
constexpr bool IsSet(float value) {
    return value != UnsetFloat;
}
constexpr bool IsSet(double value) {
    return value != UnsetDouble;
}

/// Truncates toward zero and saturates; NaN gives 0.
template <std::signed_integral To, class From>
constexpr To Saturate(From value) {
    constexpr To min = std::numeric_limits<To>::min(), max = std::numeric_limits<To>::max();
    if constexpr (std::is_floating_point_v<From>) {
        if (value != value) return 0;
    }
    if constexpr (std::is_unsigned_v<From>) {
        return static_cast<uint64_t>(value) > static_cast<uint64_t>(max) ? max : static_cast<To>(value);
    } else {
        using Wide = std::conditional_t<std::is_floating_point_v<From>, double, int64_t>;
        const Wide wide = value;
        return wide <= static_cast<Wide>(min) ? min : wide >= static_cast<Wide>(max) ? max : static_cast<To>(value);
    }
}

constexpr int32_t ToInt(auto value) {
    return Saturate<int32_t>(value);
}
constexpr int64_t ToLong(auto value) {
    return Saturate<int64_t>(value);
}

template <std::floating_point T>
T RoundHalfEven(T value) {
    return std::nearbyint(value);
}
inline int32_t RoundToInt(double value) {
    return ToInt(RoundHalfEven(value));
}
inline int32_t FloorToInt(double value) {
    return ToInt(std::floor(value));
}
inline int32_t CeilToInt(double value) {
    return ToInt(std::ceil(value));
}

// Whole-number arithmetic on data, where an unset marker may take part: it wraps around instead of overflowing.
template <std::integral A, std::integral B>
constexpr auto WrappingAdd(A left, B right) {
    return static_cast<decltype(left + right)>(static_cast<uint64_t>(left) + static_cast<uint64_t>(right));
}
template <std::integral A, std::integral B>
constexpr auto WrappingSubtract(A left, B right) {
    return static_cast<decltype(left - right)>(static_cast<uint64_t>(left) - static_cast<uint64_t>(right));
}
template <std::integral A, std::integral B>
constexpr auto WrappingMultiply(A left, B right) {
    return static_cast<decltype(left * right)>(static_cast<uint64_t>(left) * static_cast<uint64_t>(right));
}

/// Whole-number division; a zero divisor throws `DivideByZeroError`.
template <std::signed_integral A, std::signed_integral B>
constexpr auto Divide(A dividend, B divisor) -> decltype(dividend / divisor) {
    if (divisor == 0) throw DivideByZeroError("Attempted to divide by zero.");
    return divisor == -1 ? WrappingSubtract(0, dividend) : dividend / divisor;
}
template <std::signed_integral A, std::signed_integral B>
constexpr auto Remainder(A dividend, B divisor) {
    return WrappingSubtract(dividend, WrappingMultiply(Divide(dividend, divisor), divisor));
}

/// Equal but for the last bits of single precision.
bool Approximately(float left, float right);

// Invariant parsing of a whole text. White space around it and a leading "+" are allowed.
std::optional<int32_t> TryParseInt(std::string_view text);
std::optional<int64_t> TryParseLong(std::string_view text);
std::optional<float> TryParseFloat(std::string_view text);
std::optional<double> TryParseDouble(std::string_view text);
/// "true" or "false", in any case.
std::optional<bool> TryParseBool(std::string_view text);

// The same, throwing `FormatError`.
int32_t ParseInt(std::string_view text);
int64_t ParseLong(std::string_view text);
float ParseFloat(std::string_view text);
double ParseDouble(std::string_view text);

}  // namespace Brask
