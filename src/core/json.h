#pragma once

#include <nlohmann/json.hpp>

#include "core/fields.h"

namespace Brask {

/// Throws `JsonError` for text that is not JSON, or is nested too deeply to walk.
Json ParseJson(std::string_view text);
std::optional<Json> TryParseJson(std::string_view text);

enum class JsonStyle { Compact, Indented };

/// Never throws: bytes that are not UTF-8 are written as U+FFFD.
String PrintJson(const Json& json, JsonStyle style = JsonStyle::Compact);

template <class T>
Json ToJson(const T& value) {
    Json json;
    WriteValue(json, value);
    return json;
}

/// Throws `JsonError`, naming the member, when the JSON does not fit.
template <class T>
T FromJson(const Json& json, ReadContext&& context = ReadContext()) {
    T value{};
    ReadValue(json, value, context);
    return value;
}

/// Lets a `String` be assigned to a `Json`, and be read with `get<String>()`.
void to_json(Json& json, const String& text);
void from_json(const Json& json, String& text);

}  // namespace Brask
