#pragma once

#include <optional>

#include "core/json.h"

namespace Brask {

/// JSON text for request and response bodies, log records and settings files, by the classes' field tables. It keeps
/// no state, so any thread may use it.
class Serializer {
public:
    Serializer() = delete;

    /// Indented. An object is written as the class that was made.
    template <class T>
    static String Serialize(const T& value) {
        return PrintJson(ToJson(value), JsonStyle::Indented);
    }

    /// Throws `JsonError` for text that does not parse or does not fit.
    template <class T>
    static T Deserialize(std::string_view text) {
        return FromJson<T>(ParseJson(text));
    }
    /// Nothing for such a text.
    template <class T>
    static std::optional<T> FailsafeDeserialize(std::string_view text) {
        try {
            return Deserialize<T>(text);
        } catch (const FormatError&) {
            return std::nullopt;
        }
    }
    /// False, with `value` emptied, for such a text and for a null object.
    template <class T>
    static bool TryDeserialize(std::string_view text, T& value) {
        auto read = FailsafeDeserialize<T>(text);
        value = read ? std::move(*read) : T();
        if constexpr (IsRef<T>) return value != nullptr;
        return read.has_value();
    }
};

}  // namespace Brask
