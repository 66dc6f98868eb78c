#pragma once

#include "core/containers.h"
#include "core/string.h"

namespace Brask {

/// In order. A key may come more than once.
using UrlParameters = std::vector<std::pair<String, String>>;

namespace UrlUtil {

/// Form encoding: UTF-8 bytes, with "+" for a space.
String UrlEncode(std::string_view text);
/// Starts a query, or continues the one that is there. The values of one key are joined by ",".
String AttachParameters(std::string_view url, const UrlParameters& parameters);

}  // namespace UrlUtil

}  // namespace Brask
