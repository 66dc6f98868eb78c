/*
 * Encodes text for URLs and adds query parameters, grouped by key, ahead of any fragment.
 */
#include "foundation/util/url_util.h"

namespace Brask::UrlUtil {
namespace {

bool IsUnreserved(unsigned char byte) {
    // `isalnum` depends on the locale, so the range test keeps it from accepting bytes of
    // multi-byte UTF-8 characters.
    return (byte < 0x80 && std::isalnum(byte)) || std::string_view("-_.!*()").find(byte) != std::string_view::npos;
}

}  // namespace

String UrlEncode(std::string_view text) {
    std::string encoded;
    for (unsigned char byte : text) {
        if (IsUnreserved(byte)) {
            encoded += static_cast<char>(byte);
        } else {
            encoded += byte == ' ' ? "+" : fmt::format("%{:02x}", byte);
        }
    }
    return encoded;
}

String AttachParameters(std::string_view url, const UrlParameters& parameters) {
    Map<String, std::vector<String>> valuesByKey;
    for (const auto& [key, value] : parameters) valuesByKey.GetOrAdd(key).push_back(value);

    // Without a "#", `find` gives the largest `size_t`, so the minimum is the whole length and the
    // fragment is empty.
    const size_t fragment = std::min(url.find('#'), url.size());
    String result = url.substr(0, fragment);
    for (const auto& [key, values] : valuesByKey) {
        if (!result.Contains("?")) result += '?';
        if (!result.EndsWith("?") && !result.EndsWith("&")) result += '&';
        // Values are joined before encoding, so 1 and 2 under "a" give "a=1%2c2".
        result += UrlEncode(key) + '=' + UrlEncode(Join(",", values));
    }
    return result + url.substr(fragment);
}

}  // namespace Brask::UrlUtil
