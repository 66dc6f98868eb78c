/*
 * Reads the parts of a received request, builds the common kinds of answer, and turns outside text
 * into a decoded or a printable form. The path and the query are cut from the raw target at each
 * call, and a query is split before it is unescaped, so that an escaped separator stays part of
 * its value. Header lookups share one search, which ignores case and stops at the first match.
 */
#include "devserver/http_message.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace Brask::DevServer {
namespace {

// The characters go through `unsigned char` because `std::tolower` is undefined for negative
// values, which a plain `char` above 0x7F may have.
HeaderList::const_iterator FindHeader(const HeaderList& headers, std::string_view name) {
    auto lower = [](unsigned char c) { return std::tolower(c); };
    return std::ranges::find_if(
        headers, [&](const auto& header) { return std::ranges::equal(header.first, name, {}, lower, lower); });
}

std::string UnescapeQueryPart(std::string part) {
    // The plus signs go first: "a+b%2Bc" becomes "a b+c", whereas the other order would turn the
    // escaped plus into a space too.
    std::ranges::replace(part, '+', ' ');
    return Unescape(part);
}

}  // namespace

// The view points into `Target`, so it holds only while the request lives and its target is
// unchanged. Without a '?', `find` gives `npos` and the whole target is taken.
std::string_view Request::Path() const {
    return std::string_view(Target).substr(0, Target.find('?'));
}

std::string Request::Query(std::string_view name) const {
    // Without a '?', the path's size plus one lies past the end, where `substr` would throw; the
    // `min` makes the query empty instead.
    std::istringstream query(Target.substr(std::min(Path().size() + 1, Target.size())));
    for (std::string pair; std::getline(query, pair, '&');) {
        const size_t equals = pair.find('=');
        if (UnescapeQueryPart(pair.substr(0, equals)) == name) {
            // The first match wins. Only the first '=' splits, so "a=b=c" gives "b=c", and a bare
            // "a" gives an empty value, as an absent one does.
            return equals == std::string::npos ? "" : UnescapeQueryPart(pair.substr(equals + 1));
        }
    }
    return {};
}

bool Request::HasHeader(std::string_view name) const {
    return FindHeader(Headers, name) != Headers.end();
}

std::string Request::Header(std::string_view name) const {
    const auto header = FindHeader(Headers, name);
    return header == Headers.end() ? "" : header->second;
}

Response Response::Text(std::string body, int status) {
    return {.Status = status, .Headers = {{"Content-Type", "text/plain; charset=utf-8"}}, .Body = std::move(body)};
}

Response Response::Json(std::string body, int status) {
    return {.Status = status, .Headers = {{"Content-Type", "application/json"}}, .Body = std::move(body)};
}

Response Response::File(const std::filesystem::path& path) {
    std::error_code error;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, error)) {
        file.open(path, std::ios::binary);
    }
    if (!file.is_open()) {
        return Text("No such file", 404);
    }
    const uint64_t size = std::filesystem::file_size(path, error);
    // A failed size query leaves no usable size, so the file is then read whole. The file was
    // opened before this, so that one that cannot be opened answers 404 rather than announcing a
    // body.
    if (!error && size > MaxHeldFileBytes) {
        return {.Headers = {{"Content-Type", "application/octet-stream"}}, .BodyFile = path, .BodyFileSize = size};
    }
    std::ostringstream content;
    content << file.rdbuf();
    return {.Headers = {{"Content-Type", "application/octet-stream"}}, .Body = std::move(content).str()};
}

std::string Unescape(std::string_view text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie within the text: "%41" becomes "A", while a final "%4" is copied as
        // it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            unsigned char byte = 0;
            const char* digits = text.data() + i + 1;
            if (std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
                result += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

std::string Printable(std::string_view text, size_t most) {
    std::string printed;
    const auto escape = [&](std::string_view bytes) {
        for (const unsigned char byte : bytes) printed += fmt::format("\\x{:02x}", byte);
    };
    size_t at = 0;
    while (at < text.size() && at < most) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The length of the sequence that the byte leads, or 0 for one that leads none (an overlong one among them).
        const size_t length = lead < 0x80                                    ? 1
                              : lead == 0xC0 || lead == 0xC1 || lead >= 0xF5 ? 0
                              : (lead & 0xE0) == 0xC0                        ? 2
                              : (lead & 0xF0) == 0xE0                        ? 3
                              : (lead & 0xF8) == 0xF0                        ? 4
                                                                             : 0;
        const std::string_view sequence = text.substr(at, std::max<size_t>(length, 1));
        // A sequence cut short by the end of the text fails the size check, and its bytes are then
        // escaped one at a time.
        const bool isWhole =
            length > 0 && sequence.size() == length &&
            std::ranges::all_of(sequence.substr(1), [](unsigned char each) { return (each & 0xC0) == 0x80; });
        const auto second = sequence.size() > 1 ? static_cast<unsigned char>(sequence[1]) : 0;
        // A control character: C0, delete, and C1, which some terminals take as the start of a command too.
        const bool isControl = (length == 1 && (lead < 0x20 || lead == 0x7F)) || (lead == 0xC2 && second < 0xA0);
        if (!isWhole) {
            escape(text.substr(at, 1));
            at += 1;
            continue;
        }
        if (isControl) {
            escape(sequence);
        } else {
            printed += sequence;
        }
        at += length;
    }
    // `most` counts bytes read, not characters printed: 130 plain letters at 120 end in "... (10
    // bytes more)", and a sequence begun before the limit is finished past it.
    if (at < text.size()) printed += fmt::format("... ({} bytes more)", text.size() - at);
    return printed;
}

}  // namespace Brask::DevServer
