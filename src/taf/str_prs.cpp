/*
 * Scans text by index with character predicates and, built on that, parses event lines such as
 * "Event 3, true" into a name and typed values. Functions with Moving in their name advance the
 * caller's index, the others return a new one. EventArgsParser::Parse reads the name and then
 * calls ParseArg, which moves the shared position past one argument and its comma, until the text
 * is used up. Malformed input ends in an ArgumentError.
 */
#include "taf/str_prs.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "core/error.h"
#include "core/format.h"

namespace Brask::Taf {

// The cast matters here and below: the C character functions are undefined for negative values,
// which bytes from 0x80 up have where char is signed.
bool StrPrs::IsWhiteSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool StrPrs::IsLetter(char c) {
    // Bytes of multi-byte UTF-8 characters count as letters, so that names in any script stay whole.
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || static_cast<unsigned char>(c) >= 0x80;
}

bool StrPrs::IsLetterOrDigit(char c) {
    return IsLetter(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

size_t StrPrs::Skip(const String& text, size_t start, Predicate predicate) {
    while (start < text.Size() && predicate(text.View()[start])) ++start;
    return start;
}

// Returns how many characters were skipped, so the difference is taken before the caller's index
// is overwritten.
size_t StrPrs::SkipMoving(const String& text, size_t* start, Predicate predicate) {
    size_t end = Skip(text, *start, predicate);
    size_t skipped = end - *start;
    *start = end;
    return skipped;
}

StrPrs::SkipDlg StrPrs::Skip(Predicate predicate) {
    return [predicate](const String& text, size_t start) { return Skip(text, start, predicate); };
}

size_t StrPrs::SkipOne(const String& text, size_t start, Predicate predicate) {
    return start < text.Size() && predicate(text.View()[start]) ? start + 1 : start;
}

bool StrPrs::SkipOneMoving(const String& text, size_t* start, Predicate predicate) {
    size_t next = SkipOne(text, *start, predicate);
    bool skipped = next != *start;
    *start = next;
    return skipped;
}

// Works on an exclusive end: it looks at the character before it and returns the new exclusive
// end, or 0 when all characters match.
size_t StrPrs::SkipRevEnd(const String& text, size_t end, Predicate predicate) {
    while (end > 0 && predicate(text.View()[end - 1])) --end;
    return end;
}

size_t StrPrs::SkipRevEndMoving(const String& text, size_t* end, Predicate predicate) {
    size_t start = SkipRevEnd(text, *end, predicate);
    size_t skipped = *end - start;
    *end = start;
    return skipped;
}

size_t StrPrs::SkipOneRevEnd(const String& text, size_t end, Predicate predicate) {
    return end >= 1 && predicate(text.View()[end - 1]) ? end - 1 : end;
}

bool StrPrs::SkipOneRevEndMoving(const String& text, size_t* end, Predicate predicate) {
    size_t before = SkipOneRevEnd(text, *end, predicate);
    bool skipped = before != *end;
    *end = before;
    return skipped;
}

// Takes a half-open range. The start must not lie beyond the text, where substr throws, nor after
// the end, where the length would wrap around.
String StrPrs::SubstringRange(const String& text, size_t start, size_t end) {
    return String(text.View().substr(start, end - start));
}

String StrPrs::SubstringRangeMoving(const String& text, size_t* start, size_t end) {
    String part = SubstringRange(text, *start, end);
    *start = end;
    return part;
}

String StrPrs::SubstringRangeMoving(const String& text, size_t* start, const SkipDlg& skip) {
    return SubstringRangeMoving(text, start, skip(text, *start));
}

// Ignoring case works byte by byte, so in the C locale only the letters A to Z are folded.
bool StrPrs::Contains(const std::vector<String>& list, const String& text, bool ignoreCase) {
    auto lower = [](std::string value) {
        for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return value;
    };
    for (const String& item : list) {
        if (ignoreCase ? lower(item.Str()) == lower(text.Str()) : item == text) return true;
    }
    return false;
}

void EventArgsParser::Parse(const String& eventStr, String& eventName, std::optional<Values>& args) {
    size_t position = 0;
    StrPrs::SkipMoving(eventStr, &position, StrPrs::IsWhiteSpace);
    String name = StrPrs::SubstringRangeMoving(eventStr, &position, StrPrs::Skip(StrPrs::IsLetterOrDigit));
    if (StrPrs::IsEmpty(name)) {
        throw ArgumentError(Format("Error while parsing event name form '{0}'", eventStr).Str());
    }
    // Set before the arguments are read, so the name is already changed if one of them throws,
    // while args is assigned only after all have parsed.
    eventName = name;
    std::optional<Values> parsed;
    while (auto arg = ParseArg(eventStr, position)) {
        if (!parsed) parsed.emplace();
        parsed->push_back(*std::move(arg));
    }
    args = std::move(parsed);
}

std::optional<Value> EventArgsParser::ParseArg(const String& eventStr, size_t& position) {
    StrPrs::SkipMoving(eventStr, &position, StrPrs::IsWhiteSpace);
    const std::string_view text = eventStr.View();
    // Ends the loop in Parse, and also makes a trailing comma acceptable, since nothing follows
    // it.
    if (position >= text.size()) return std::nullopt;
    Value value;
    if (text[position] == '"') {
        // Looks for the next quotation mark without any escapes, so a string cannot contain one,
        // but it may contain commas.
        size_t close = text.find('"', position + 1);
        if (close == std::string_view::npos) {
            throw ArgumentError(
                Format("Error while parsing event argument form '{0}': mismatched quotation marks", eventStr).Str());
        }
        value = String(text.substr(position + 1, close - position - 1));
        position = close + 1;
        StrPrs::SkipMoving(eventStr, &position, StrPrs::IsWhiteSpace);
    } else {
        size_t end = text.find(',', position);
        if (end == std::string_view::npos) end = text.size();
        size_t trimmed = StrPrs::SkipRevEnd(eventStr, end, StrPrs::IsWhiteSpace);
        // In "Event ,3" the position and the comma are both at 6 and trimming goes back to 5,
        // hence the comparison with "less or equal".
        if (trimmed <= position) {
            throw ArgumentError(
                Format("Error while parsing event argument form '{0}': empty arguments are not allowed", eventStr)
                    .Str());
        }
        value = ConvertArg(StrPrs::SubstringRange(eventStr, position, trimmed));
        position = end;
    }
    if (position >= text.size()) return value;
    if (text[position] != ',') {
        throw ArgumentError(Format("Error while parsing event argument form '{0}': comma expected", eventStr).Str());
    }
    // Steps over the comma, so the next call begins at the following argument.
    ++position;
    return value;
}

Value EventArgsParser::ConvertArg(const String& argStr) {
    std::string text = argStr.Str();
    size_t first = text.find_first_not_of(" \t\r\n");
    size_t last = text.find_last_not_of(" \t\r\n");
    std::string trimmed = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is skipped here.
    const char* digits = begin + (!trimmed.empty() && trimmed[0] == '+' ? 1 : 0);
    int32_t integer = 0;
    // The whole text must be consumed: 456.3 stops at the point and is tried as a float next. So
    // is 3000000000, which does not fit into 32 bits.
    if (auto [at, error] = std::from_chars(digits, end, integer);
        !trimmed.empty() && error == std::errc() && at == end) {
        return integer;
    }
    float number = 0;
    // Read the same on every device, with a point for decimals.
    if (auto [at, error] = std::from_chars(digits, end, number);
        !trimmed.empty() && error == std::errc() && at == end) {
        return number;
    }
    std::string lower = trimmed;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    throw ArgumentError(Format("Error while parsing event argument '{0}': format unrecognized", argStr).Str());
}

}  // namespace Brask::Taf
