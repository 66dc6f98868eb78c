/*
 * Turns whole texts into numbers or booleans and compares floats loosely; the number parsers share
 * one template that gives an empty optional on failure, and the throwing forms wrap it.
 */
#include "core/numbers.h"

#include <algorithm>
#include <charconv>

#include "core/string.h"

namespace Brask {
namespace {

template <class T>
std::optional<T> TryParse(std::string_view text) {
    // `text` views this copy from the next line on, so it must be a named local that outlives the
    // parse.
    const String trimmed = Trim(text);
    text = trimmed;
    // `from_chars` takes no leading "+", so "+5" becomes "5"; "+-5" keeps its plus and therefore
    // fails.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    // Leftover characters ("12a"), an empty text and an out-of-range value all give no result.
    return error == std::errc() && end == text.end() ? std::optional(value) : std::nullopt;
}

template <class T>
T Parse(std::string_view text) {
    if (auto value = TryParse<T>(text)) return *value;
    throw FormatError(fmt::format("'{}' is not a number of the expected kind.", text));
}

}  // namespace

bool Approximately(float left, float right) {
    const float relative = 0.000001f * std::max(std::abs(left), std::abs(right));
    // The comparison is strict, so the tiny floor is what makes 0 equal 0. At 1000 the tolerance
    // is about 0.001.
    return std::abs(left - right) < std::max(relative, 8 * std::numeric_limits<float>::denorm_min());
}

std::optional<int32_t> TryParseInt(std::string_view text) {
    return TryParse<int32_t>(text);
}
std::optional<int64_t> TryParseLong(std::string_view text) {
    return TryParse<int64_t>(text);
}
std::optional<float> TryParseFloat(std::string_view text) {
    return TryParse<float>(text);
}
std::optional<double> TryParseDouble(std::string_view text) {
    return TryParse<double>(text);
}

std::optional<bool> TryParseBool(std::string_view text) {
    const String word = ToLower(Trim(text));
    return word == "true" || word == "false" ? std::optional(word == "true") : std::nullopt;
}

int32_t ParseInt(std::string_view text) {
    return Parse<int32_t>(text);
}
int64_t ParseLong(std::string_view text) {
    return Parse<int64_t>(text);
}
float ParseFloat(std::string_view text) {
    return Parse<float>(text);
}
double ParseDouble(std::string_view text) {
    return Parse<double>(text);
}

}  // namespace Brask
