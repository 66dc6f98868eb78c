#pragma once

#include <array>
#include <span>

#include "core/value.h"

namespace Brask {

/// How numbers and dates are written in one locale.
struct Culture {
    static const Culture& Invariant();
    /// From a tag such as "de-DE"; an unknown one gives the root locale's forms.
    static Culture FromName(std::string_view name);

    /// Orders texts as a reader of this culture expects: -1, 0 or 1.
    int Compare(std::string_view left, std::string_view right) const;

    String Name = "";
    String DecimalSeparator = ".";
    String GroupSeparator = ",";
    String CurrencySymbol = "¤";
    String ShortDatePattern = "MM/dd/yyyy";
    String ShortTimePattern = "HH:mm";
    String LongTimePattern = "HH:mm:ss";
    /// What "/" and ":" of a date picture stand for.
    String DateSeparator = "/";
    String TimeSeparator = ":";
};

/// One value by one pattern.
///
/// Numbers take "c", "d", "e", "f", "g", "n", "p", "r" and "x" with an optional precision, or a picture such as
/// "#,0.0" or "+#;-#;0". Dates take "d", "t", "T", "g", "G", "s", "u", "o" or a picture such as "yyyy/MM/dd HH:mm:ss";
/// time spans "c" or a picture such as "hh\:mm". Enumerations take "d" for their number. A bad pattern throws
/// `FormatError`.
String FormatValue(const Value& value, std::string_view pattern = {}, const Culture& culture = Culture::Invariant());

/// Fills "{index[,width][:pattern]}" holes; "{{" and "}}" are braces. A bad pattern or index throws `FormatError`.
String FormatList(std::string_view pattern, std::span<const Value> args, const Culture& culture = Culture::Invariant());

template <class... Args>
String Format(const Culture& culture, std::string_view pattern, const Args&... args) {
    const std::array<Value, sizeof...(Args)> values{Value::From(args)...};
    return FormatList(pattern, values, culture);
}

template <class... Args>
String Format(std::string_view pattern, const Args&... args) {
    return Format(Culture::Invariant(), pattern, args...);
}

}  // namespace Brask
