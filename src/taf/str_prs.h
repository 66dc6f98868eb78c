#pragma once

// Small text scanners, and the parser of one-line event descriptions built on them.
//
//     size_t at = 0;
//     StrPrs::SkipMoving(text, &at, StrPrs::IsWhiteSpace);               // moves `at` past the spaces
//     String key = StrPrs::SubstringRangeMoving(text, &at, StrPrs::Skip(StrPrs::IsLetter));
//
//     String name;
//     std::optional<Values> args;
//     EventArgsParser::Parse("Spawn 3, 2.5, true, \"Red\"", name, args);   // "Spawn", [3, 2.5f, true, "Red"]
//
// Indices are byte positions of UTF-8 text; ranges are [start, end).

#include <functional>
#include <optional>
#include <vector>

#include "core/string.h"
#include "core/value.h"

namespace Brask::Taf {

class StrPrs {
public:
    using Predicate = bool (*)(char);
    using SkipDlg = std::function<size_t(const String& text, size_t start)>;

    StrPrs() = delete;

    static bool IsWhiteSpace(char c);
    static bool IsLetter(char c);
    static bool IsLetterOrDigit(char c);

    /// The first index at or after `start` whose character fails the predicate, or the length.
    static size_t Skip(const String& text, size_t start, Predicate predicate);
    /// The forms that end in "Moving" move the index that they are given.
    /// Moves `start`; the number of characters skipped.
    static size_t SkipMoving(const String& text, size_t* start, Predicate predicate);
    static SkipDlg Skip(Predicate predicate);
    static size_t SkipOne(const String& text, size_t start, Predicate predicate);
    static bool SkipOneMoving(const String& text, size_t* start, Predicate predicate);
    static size_t SkipRevEnd(const String& text, size_t end, Predicate predicate);
    static size_t SkipRevEndMoving(const String& text, size_t* end, Predicate predicate);
    static size_t SkipOneRevEnd(const String& text, size_t end, Predicate predicate);
    static bool SkipOneRevEndMoving(const String& text, size_t* end, Predicate predicate);
    static String SubstringRange(const String& text, size_t start, size_t end);
    /// `start` becomes `end`.
    static String SubstringRangeMoving(const String& text, size_t* start, size_t end);
    static String SubstringRangeMoving(const String& text, size_t* start, const SkipDlg& skip);
    static bool IsEmpty(const String& text) { return text.Size() == 0; }
    static bool Contains(const std::vector<String>& list, const String& text, bool ignoreCase = false);
};

class EventArgsParser {
public:
    EventArgsParser() = delete;

    /// Throws `ArgumentError`. `eventName` is set as soon as it is read; `args` stays none without arguments.
    static void Parse(const String& eventStr, String& eventName, std::optional<Values>& args);
    /// The next argument, or none at the end.
    static std::optional<Value> ParseArg(const String& eventStr, size_t& position);
    /// A 32-bit integer, else a single-precision number, else a boolean in any case.
    static Value ConvertArg(const String& argStr);
};

}  // namespace Brask::Taf
