/*
 * Tidies text into an address and checks it against one pattern; `Parse` turns a refusal into an
 * exception.
 */
#include "core/uri.h"

#include "core/error.h"
#include "core/pattern.h"

namespace Brask {

std::optional<Uri> Uri::TryParse(std::string_view text) {
    static const Pattern form(R"([A-Za-z][A-Za-z0-9+.-]*:[^\x00-\x20\x7F]+)");
    Uri uri;
    // Trimming comes first, or blanks at the ends would be escaped and kept.
    uri.m_text = Replace(Trim(text), " ", "%20");
    return form.IsFullMatch(uri.m_text) ? std::optional(uri) : std::nullopt;
}

Uri Uri::Parse(std::string_view text) {
    if (auto uri = TryParse(text)) return *uri;
    throw FormatError(fmt::format("'{}' is not an absolute address.", text));
}

}  // namespace Brask
