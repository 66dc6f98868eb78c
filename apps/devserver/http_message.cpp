#include "devserver/http_message.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace Brask::DevServer {
namespace {

HeaderList::const_iterator FindHeader(const HeaderList& headers, std::string_view name) {
    auto lower = [](unsigned char c) { return std::tolower(c); };
    return std::ranges::find_if(
        headers, [&](const auto& header) { return std::ranges::equal(header.first, name, {}, lower, lower); });
}

std::string UnescapeQueryPart(std::string part) {
    std::ranges::replace(part, '+', ' ');
    return Unescape(part);
}

}  // namespace

std::string_view Request::Path() const {
    return std::string_view(Target).substr(0, Target.find('?'));
}

std::string Request::Query(std::string_view name) const {
    std::istringstream query(Target.substr(std::min(Path().size() + 1, Target.size())));
    for (std::string pair; std::getline(query, pair, '&');) {
        const size_t equals = pair.find('=');
        if (UnescapeQueryPart(pair.substr(0, equals)) == name) {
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

}  // namespace Brask::DevServer
