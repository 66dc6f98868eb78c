#pragma once

#include <optional>

#include "core/string.h"

namespace Brask {

/// The ASCII form of an international domain name; nothing for a name that IDNA rejects.
std::optional<String> DomainToAscii(std::string_view domain);

}  // namespace Brask
