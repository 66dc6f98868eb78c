#pragma once

#include <optional>

#include "core/string.h"

namespace Brask {

/// An absolute address: a scheme, a colon and something more, without control characters. Blanks are escaped.
class Uri {
public:
    static std::optional<Uri> TryParse(std::string_view text);
    /// Throws `FormatError`.
    static Uri Parse(std::string_view text);

    const String& ToString() const { return m_text; }
    bool operator==(const Uri&) const = default;

private:
    String m_text;
};

}  // namespace Brask
