#pragma once

#include <optional>

#include "core/containers.h"
#include "core/object.h"

namespace Brask {

/// One parsed incoming frame.
class StompMessage final : public Object {
public:
    bool IsBinary() const { return ContentAsBytes.has_value(); }
    /// "" when the frame has no such header.
    String GetHeader(std::string_view name) const { return Headers.GetOrDefault(name, ""); }

    Map<String, String> Headers;
    /// The body when it was declared as JSON text; otherwise null.
    String ContentAsString;
    std::optional<Bytes> ContentAsBytes;
};

}  // namespace Brask
