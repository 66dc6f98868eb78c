#pragma once

#include <fmt/format.h>

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Brask {

/// UTF-8 text with a null state that reads as empty. A default `String` is null.
///
/// Comparison and hashing look at the text alone, so null equals ""; `IsIdentical` tells them apart. Positions are
/// byte offsets.
class String {
public:
    static constexpr size_t npos = std::string::npos;

    String() = default;
    String(std::nullptr_t) {}
    String(const char* text) : m_text(text ? text : ""), m_isNull(!text) {}
    String(std::string text) : m_text(std::move(text)), m_isNull(false) {}
    String(std::string_view text) : m_text(text), m_isNull(false) {}

    bool IsNull() const { return m_isNull; }
    bool IsNullOrEmpty() const { return m_text.empty(); }
    bool IsIdentical(const String& other) const { return m_isNull == other.m_isNull && m_text == other.m_text; }

    const std::string& Str() const { return m_text; }
    const char* CStr() const { return m_text.c_str(); }
    std::string_view View() const { return m_text; }
    operator std::string_view() const { return m_text; }
    size_t Size() const { return m_text.size(); }

    bool StartsWith(std::string_view prefix) const { return m_text.starts_with(prefix); }
    bool EndsWith(std::string_view suffix) const { return m_text.ends_with(suffix); }
    bool Contains(std::string_view part) const { return m_text.find(part) != npos; }
    size_t Find(std::string_view part, size_t from = 0) const { return m_text.find(part, from); }
    size_t FindLast(std::string_view part) const { return m_text.rfind(part); }
    /// A cut inside a character moves back to its first byte. A start past the end throws `OutOfRangeError`.
    String Substring(size_t start, size_t size = npos) const;

    String& operator+=(std::string_view text) {
        m_text += text;
        m_isNull = false;
        return *this;
    }
    String& operator+=(char character) { return *this += std::string_view(&character, 1); }

    friend String operator+(String left, std::string_view right) { return std::move(left += right); }
    friend String operator+(String left, char right) { return std::move(left += right); }
    bool operator==(std::string_view other) const { return View() == other; }
    bool operator==(const String& other) const { return m_text == other.m_text; }
    bool operator==(const std::string& other) const { return m_text == other; }
    bool operator==(const char* other) const { return m_text == other; }
    bool operator==(std::nullptr_t) const = delete;  // Say IsNull().
    std::strong_ordering operator<=>(const String& other) const { return m_text <=> other.m_text; }

private:
    std::string m_text;
    bool m_isNull = true;
};

std::ostream& operator<<(std::ostream& stream, const String& text);

enum class SplitOptions { KeepEmpty, RemoveEmpty };

std::vector<String> Split(std::string_view text, std::string_view separator,
                          SplitOptions options = SplitOptions::KeepEmpty);
String Join(std::string_view separator, const std::vector<String>& parts);
String Replace(std::string_view text, std::string_view from, std::string_view to);

inline constexpr std::string_view WhiteSpace = " \t\n\v\f\r";
/// Removes any of the given ASCII characters from the ends.
String Trim(std::string_view text, std::string_view characters = WhiteSpace);
String TrimStart(std::string_view text, std::string_view characters = WhiteSpace);
String TrimEnd(std::string_view text, std::string_view characters = WhiteSpace);

/// Case is mapped one character at a time, the same in every culture.
String ToUpper(std::string_view text);
String ToLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view left, std::string_view right);
/// Ordinal order, as -1, 0 or 1.
int CompareOrdinal(std::string_view left, std::string_view right);

/// Malformed bytes read as U+FFFD.
std::u32string ToUtf32(std::string_view text);
std::u16string ToUtf16(std::string_view text);
String FromUtf32(std::u32string_view text);
String FromUtf16(std::u16string_view text);
size_t CharacterCount(std::string_view text);
size_t Utf16Length(std::string_view text);
/// The longest start of the text, in whole characters, that takes at most this many UTF-16 units.
String TruncateUtf16(std::string_view text, size_t maxUnits);

bool IsLetter(char32_t character);
bool IsDigit(char32_t character);
bool IsWhiteSpace(char32_t character);

}  // namespace Brask

template <>
struct std::hash<Brask::String> {
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
};

template <>
struct fmt::formatter<Brask::String> : fmt::formatter<std::string_view> {
    auto format(const Brask::String& text, fmt::format_context& context) const {
        return fmt::formatter<std::string_view>::format(text.View(), context);
    }
};
