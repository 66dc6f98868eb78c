/*
 * Keeps header lines in a plain list in the order they were added, so a name may occur more than
 * once and each lookup is a linear scan. `AddHeader` checks the name and cleans the value, and
 * `SetHeader` goes through it too.
 */
#include "engine/net/http_headers.h"

#include <algorithm>
#include <cctype>

#include "core/error.h"

namespace Brask::Engine {

bool HttpHeaders::IsValidName(std::string_view name) {
    constexpr std::string_view Punctuation = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::ranges::all_of(name, [&](unsigned char character) {
        // The range test comes first, since what `isalnum` says of higher bytes depends on the
        // locale.
        return character < 0x80 && (std::isalnum(character) || Punctuation.find(character) != std::string_view::npos);
    });
}

void HttpHeaders::AddHeader(std::string_view name, std::string_view value) {
    if (!IsValidName(name)) throw ArgumentError(fmt::format("\"{}\" is not a header name", name));
    std::string text(value);
    // A value "a\r\nb" becomes "a", two blanks and "b". Trimming comes after, so blanks made at
    // either end go too.
    std::ranges::replace_if(text, [](unsigned char character) { return character < ' ' || character == 0x7F; }, ' ');
    m_lines.emplace_back(name, Trim(text));
}

void HttpHeaders::SetHeader(std::string_view name, std::string_view value) {
    // The new line goes to the end of the list, not to the old one's place.
    RemoveHeader(name);
    AddHeader(name, value);
}

void HttpHeaders::RemoveHeader(std::string_view name) {
    std::erase_if(m_lines, [&](const Line& line) { return EqualsIgnoreCase(line.first, name); });
}

String HttpHeaders::GetFirstHeaderValue(std::string_view name) const {
    const auto found =
        std::ranges::find_if(m_lines, [&](const Line& line) { return EqualsIgnoreCase(line.first, name); });
    return found == m_lines.end() ? String() : found->second;
}

std::vector<String> HttpHeaders::GetHeaderValues(std::string_view name) const {
    std::vector<String> values;
    for (const auto& [lineName, value] : m_lines) {
        if (EqualsIgnoreCase(lineName, name)) values.push_back(value);
    }
    return values;
}

}  // namespace Brask::Engine
