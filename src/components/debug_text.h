#pragma once

#include "components/vocabulary.h"

namespace Brask {

/// Builds the text of a component's `WriteToString()`: a line for each value, list element and map entry.
class DebugText {
public:
    template <class T>
    void Add(std::string_view label, const T& value) {
        AddLine(label, TextOf(value));
    }
    /// An absent value prints as an empty text.
    template <class T>
    void Add(std::string_view label, const std::optional<T>& value) {
        AddLine(label, value ? TextOf(*value) : String(""));
    }
    template <class T>
    void Add(std::string_view label, const std::vector<T>& list) {
        for (size_t i = 0; i < list.size(); ++i) AddLine(label, std::to_string(i), TextOf(list[i]));
    }
    template <class K, class V>
    void Add(std::string_view label, const Map<K, V>& map) {
        for (const auto& [key, value] : map) AddLine(label, TextOf(key), TextOf(value));
    }

    /// A secret only shows whether it is there.
    void AddMasked(std::string_view label, const String& secret) { AddLine(label, Masked(secret)); }
    void AddMasked(std::string_view label, const Map<String, String>& map, std::string_view secretKey) {
        for (const auto& [key, value] : map) AddLine(label, key, key == secretKey ? Masked(value) : value.View());
    }

    String Finish() { return std::move(m_text); }

private:
    static std::string_view Masked(const String& secret) { return secret.IsNullOrEmpty() ? "" : "***"; }
    /// Nested records and entity references print as their type, not their content.
    template <class T>
    static String TextOf(const T& value) {
        if constexpr (IsRef<T>) {
            return RecordText(value.Identity());
        } else {
            return Value::From(value).ToString();
        }
    }
    static String TextOf(const RuntimeEntityRef& reference);
    static String TextOf(const Vector2& vector);
    static String TextOf(const Vector3& vector);
    static String TextOf(const Vector4& vector);
    static String RecordText(const Object* record);

    void AddLine(std::string_view label, std::string_view value);
    void AddLine(std::string_view label, std::string_view index, std::string_view value);

    String m_text = "\n";
};

}  // namespace Brask
