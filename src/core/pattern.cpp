/*
 * Wraps a compiled RE2 expression for searching and replacing. `Find` does a single search,
 * `FindAll` repeats it from behind each match, and both forms of `Replace` build their result from
 * the `FindAll` list. Positions are byte offsets into the whole text.
 */
#include "core/pattern.h"

#include <re2/re2.h>

#include "core/error.h"

namespace Brask {

Pattern::Pattern(std::string_view expression, bool ignoreCase) {
    RE2::Options options;
    // A bad expression is reported by the throw below instead of in RE2's log.
    options.set_log_errors(false);
    options.set_case_sensitive(!ignoreCase);
    m_expression = std::make_shared<RE2>(expression, options);
    if (!m_expression->ok()) throw FormatError(fmt::format("Bad pattern '{}': {}", expression, m_expression->error()));
}

String Pattern::Escape(std::string_view literal) {
    return RE2::QuoteMeta(literal);
}

bool Pattern::IsFullMatch(std::string_view text) const {
    return RE2::FullMatch(text, *m_expression);
}

std::optional<Pattern::Match> Pattern::Find(std::string_view text, size_t from) const {
    // Slot 0 is the whole match, so there is one more slot than there are groups.
    std::vector<re2::StringPiece> groups(m_expression->NumberOfCapturingGroups() + 1);
    // Passing the whole text with a start offset, not a substring, keeps "^" and "\b" aware of
    // what comes before `from`.
    if (!m_expression->Match(text, from, text.size(), RE2::UNANCHORED, groups.data(), groups.size()))
        return std::nullopt;
    Match match{.Position = static_cast<size_t>(groups[0].data() - text.data())};
    for (const auto& group : groups) match.Groups.push_back(group.data() ? String(group.ToString()) : String());
    return match;
}

std::vector<Pattern::Match> Pattern::FindAll(std::string_view text) const {
    std::vector<Match> matches;
    for (size_t from = 0; auto match = Find(text, from);) {
        // Moves at least one byte, or an empty match would repeat forever. "a*" on "baa" matches
        // at 0, 1 and 3; then `from` is 4, past the end, and the search fails.
        from = match->Position + std::max<size_t>(match->Groups[0].Size(), 1);
        while (from < text.size() && (text[from] & 0xC0) == 0x80) ++from;
        matches.push_back(*std::move(match));
    }
    return matches;
}

String Pattern::Replace(std::string_view text, std::string_view replacement) const {
    return Replace(text, [&](const Match&) { return String(replacement); });
}

// Matches are all found in the original text, so replacements are not searched again. Replacing
// "\d+" by "#" in "a1b22c" copies "a", "#", "b", "#", then the tail "c".
String Pattern::Replace(std::string_view text, const std::function<String(const Match&)>& replacement) const {
    String result = "";
    size_t copied = 0;
    for (const Match& match : FindAll(text)) {
        result += text.substr(copied, match.Position - copied);
        result += replacement(match);
        copied = match.Position + match.Groups[0].Size();
    }
    return result + text.substr(copied);
}

}  // namespace Brask
