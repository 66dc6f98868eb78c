/*
 * Cuts, joins, maps and converts text held as UTF-8. Searching and splitting work on plain bytes,
 * while the work on characters goes through `NextCharacter`, which decodes one at a time. Case
 * mapping takes the whole way round, from `ToUtf32` to `FromUtf32`, so malformed bytes come back
 * from it as U+FFFD and not as they were. The functions keep no state between calls.
 */
#include "core/string.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <ostream>

#include "core/containers.h"

namespace Brask {
namespace {

// Moves `position` past the character it reads, or past at least one byte of a malformed sequence,
// so loops over a text end. `position` must be below the text's size.
char32_t NextCharacter(std::string_view text, size_t& position) {
    UChar32 character;
    U8_NEXT_OR_FFFD(text.data(), position, text.size(), character);
    return character;
}

String MapCharacters(std::string_view text, UChar32 (*map)(UChar32)) {
    std::u32string characters = ToUtf32(text);
    for (char32_t& character : characters) character = map(character);
    return FromUtf32(characters);
}

}  // namespace

// A start equal to the size gives empty text. In "aé", of three bytes, `Substring(0, 2)` would cut
// é, so its end moves back to 1 and gives "a"; `Substring(2)` moves its start back to 1 and gives
// "é".
String String::Substring(size_t start, size_t size) const {
    if (start > Size()) Detail::ThrowOutOfRange(static_cast<int64_t>(start), Size());
    auto snap = [this](size_t position) {
        while (position > 0 && position < Size() && U8_IS_TRAIL(m_text[position])) --position;
        return position;
    };
    // Limiting `size` to what is left keeps the sum from overflowing when it is `npos`.
    const size_t first = snap(start), last = snap(start + std::min(size, Size() - start));
    return m_text.substr(first, last - first);
}

std::ostream& operator<<(std::ostream& stream, const String& text) {
    return stream << text.View();
}

// "a,,b" gives "a", "" and "b", or just "a" and "b" with `RemoveEmpty`. An empty separator leaves
// the text in one piece.
std::vector<String> Split(std::string_view text, std::string_view separator, SplitOptions options) {
    std::vector<String> parts;
    for (size_t start = 0;;) {
        const size_t end = separator.empty() ? text.npos : text.find(separator, start);
        const auto part = text.substr(start, end - start);
        if (!part.empty() || options == SplitOptions::KeepEmpty) parts.emplace_back(part);
        if (end == text.npos) return parts;
        start = end + separator.size();
    }
}

String Join(std::string_view separator, const std::vector<String>& parts) {
    return fmt::format("{}", fmt::join(parts, separator));
}

// What `to` brings in is not searched again, and an empty `from` changes nothing.
String Replace(std::string_view text, std::string_view from, std::string_view to) {
    return Join(to, Split(text, from));
}

String TrimStart(std::string_view text, std::string_view characters) {
    // When nothing else is left the search gives `npos`, which `substr` would throw on; the size
    // gives empty text.
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

String TrimEnd(std::string_view text, std::string_view characters) {
    // `npos + 1` wraps to 0, so text made up of trimmed characters becomes empty.
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

String Trim(std::string_view text, std::string_view characters) {
    return TrimStart(TrimEnd(text, characters), characters);
}

String ToUpper(std::string_view text) {
    return MapCharacters(text, u_toupper);
}
String ToLower(std::string_view text) {
    return MapCharacters(text, u_tolower);
}
bool EqualsIgnoreCase(std::string_view left, std::string_view right) {
    // Upper case joins letters that lower case keeps apart, such as σ and ς.
    return ToUpper(left) == ToUpper(right);
}
int CompareOrdinal(std::string_view left, std::string_view right) {
    return Compare(left, right);
}

std::u32string ToUtf32(std::string_view text) {
    std::u32string characters;
    characters.reserve(text.size());
    for (size_t position = 0; position < text.size();) characters += NextCharacter(text, position);
    return characters;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        const char32_t character = NextCharacter(text, position);
        if (U_IS_BMP(character)) {
            units += static_cast<char16_t>(character);
        } else {
            units += {U16_LEAD(character), U16_TRAIL(character)};
        }
    }
    return units;
}

String FromUtf32(std::u32string_view text) {
    std::string bytes(4 * text.size(), '\0');
    size_t size = 0;
    for (char32_t character : text) {
        // `U8_APPEND_UNSAFE` checks nothing, so what UTF-8 cannot encode is replaced first. That
        // also holds each character to the four bytes set aside above.
        if (character > 0x10FFFF || U_IS_SURROGATE(character)) character = 0xFFFD;
        U8_APPEND_UNSAFE(bytes.data(), size, character);
    }
    bytes.resize(size);
    return bytes;
}

String FromUtf16(std::u16string_view text) {
    std::u32string characters;
    for (size_t position = 0; position < text.size();) {
        UChar32 character;
        // A lone surrogate comes through unchanged here, and `FromUtf32` replaces it.
        U16_NEXT(text.data(), position, text.size(), character);
        characters += static_cast<char32_t>(character);
    }
    return FromUtf32(characters);
}

size_t CharacterCount(std::string_view text) {
    return ToUtf32(text).size();
}
size_t Utf16Length(std::string_view text) {
    return ToUtf16(text).size();
}

String TruncateUtf16(std::string_view text, size_t maxUnits) {
    size_t end = 0;
    for (size_t next = 0, units = 0; next < text.size(); end = next) {
        const char32_t character = NextCharacter(text, next);
        units += U16_LENGTH(character);
        // Leaving here skips `end = next`, so the character that does not fit stays out: "a😀b" cut
        // to 2 units counts 1, then 3, and gives "a".
        if (units > maxUnits) break;
    }
    return text.substr(0, end);
}

bool IsLetter(char32_t character) {
    return u_isalpha(character);
}
bool IsDigit(char32_t character) {
    return u_isdigit(character);
}
bool IsWhiteSpace(char32_t character) {
    return u_isUWhiteSpace(character);
}

}  // namespace Brask
