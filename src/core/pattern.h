#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/string.h"

namespace re2 {
class RE2;
}

namespace Brask {

/// A regular expression in RE2's syntax: linear time, so no look-around and no back-references.
class Pattern {
public:
    struct Match {
        size_t Position = 0;
        /// The whole match, then each group; null for a group that took no part.
        std::vector<String> Groups;
    };

    /// Throws `FormatError` for a bad expression.
    explicit Pattern(std::string_view expression, bool ignoreCase = false);
    static String Escape(std::string_view literal);

    /// Whether it matches anywhere in the text.
    bool IsMatch(std::string_view text) const { return Find(text).has_value(); }
    bool IsFullMatch(std::string_view text) const;
    std::optional<Match> Find(std::string_view text, size_t from = 0) const;
    std::vector<Match> FindAll(std::string_view text) const;
    /// Replaces every match by the text as it stands, or by what the function makes of it.
    String Replace(std::string_view text, std::string_view replacement) const;
    String Replace(std::string_view text, const std::function<String(const Match&)>& replacement) const;

private:
    std::shared_ptr<const re2::RE2> m_expression;
};

}  // namespace Brask
