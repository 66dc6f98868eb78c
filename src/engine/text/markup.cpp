/*
 * Splits tagged text into plain characters and the spans, links and pictures that describe them.
 * `Parse` moves from one '>' to the next and offers what follows the nearest '<' before it to
 * `TagReader`; whatever that rejects is kept as text. The reader holds a depth for each style, a
 * stack of colours and the current link, and after each accepted tag it starts a span from that
 * state at the current character count.
 */
#include "engine/text/markup.h"

#include "core/containers.h"

namespace Brask::Engine {
namespace {

void AppendCharacters(std::u32string& characters, std::string_view text) {
    // ASCII needs no decoding and goes straight into the reused string. The plain cast is right
    // only for bytes below 0x80.
    if (std::ranges::all_of(text, [](char byte) { return static_cast<uint8_t>(byte) < 0x80; })) {
        for (const char byte : text) characters.push_back(static_cast<char32_t>(byte));
    } else {
        characters += ToUtf32(text);
    }
}

/// Takes a value, quoted or up to the next space, off the front.
std::string_view TakeValue(std::string_view& text) {
    const bool isQuoted = text.starts_with('"');
    if (isQuoted) text.remove_prefix(1);
    // Without a closing quote or space the value runs to the end of the tag.
    const size_t end = std::min(text.find(isQuoted ? '"' : ' '), text.size());
    const std::string_view value = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    return value;
}

/// The value of `name=value` in a tag.
std::optional<std::string_view> FindAttribute(std::string_view tag, std::string_view name) {
    // Each round takes one key and its value off the front, so an '=' inside a quoted value is not
    // mistaken for another attribute. If a name occurs twice, the first one counts.
    for (size_t equals = tag.find('='); equals != tag.npos; equals = tag.find('=')) {
        const std::string_view key = tag.substr(0, equals);
        tag.remove_prefix(equals + 1);
        const std::string_view value = TakeValue(tag);
        // The key is what follows the last space: `sprite name` gives `name`. Without a space,
        // `rfind` gives `npos`, and adding 1 wraps it to 0, which keeps the whole key.
        if (EqualsIgnoreCase(key.substr(key.rfind(' ') + 1), name)) return value;
    }
    return std::nullopt;
}

/// Follows the open tags through a text.
class TagReader {
public:
    TagReader(StyledText& result, FontStyle baseStyle) : m_result(result), m_baseStyle(baseStyle) {}

    /// Takes what stands between the brackets; false when that is no tag.
    bool Apply(std::string_view tag) {
        const bool closes = tag.starts_with('/');
        if (closes) tag.remove_prefix(1);
        const String name = ToLower(tag.substr(0, tag.find_first_of("= ")));
        const bool isKnown = name == "color"    ? ApplyColor(tag, closes)
                             : name == "link"   ? ApplyLink(tag, closes)
                             : name == "sprite" ? !closes && AddPicture(tag)
                                                : ApplyStyle(tag, closes);
        // For a sprite this ends the picture's span after its single character.
        if (isKnown) StartSpan(-1);
        return isKnown;
    }

private:
    static constexpr std::pair<std::string_view, FontStyle> StyleTags[] = {
        {"b", FontStyle::Bold}, {"i", FontStyle::Italic}, {"u", FontStyle::Underline}};

    bool ApplyStyle(std::string_view tag, bool closes) {
        for (size_t i = 0; i < std::size(StyleTags); ++i) {
            if (!EqualsIgnoreCase(tag, StyleTags[i].first)) continue;
            // Counting lets `<b><b></b>` stay bold. The floor of 0 keeps a stray closing tag from
            // cancelling a later opening one.
            m_styleDepths[i] = std::max(m_styleDepths[i] + (closes ? -1 : 1), 0);
            return true;
        }
        return false;
    }

    bool ApplyColor(std::string_view tag, bool closes) {
        if (closes) {
            // A closing tag with no colour open changes nothing, but still counts as a tag and
            // vanishes from the text.
            if (!m_colors.empty()) m_colors.pop_back();
            return true;
        }
        const auto color = Color::Parse(FindAttribute(tag, "color").value_or(""));
        if (color) m_colors.emplace_back(*color);
        return color.has_value();
    }

    bool ApplyLink(std::string_view tag, bool closes) {
        if (closes) {
            // Links do not nest: one closing tag ends the link, and another opening tag replaces
            // it.
            m_link = -1;
            return true;
        }
        const auto id = FindAttribute(tag, "link");
        if (!id) return false;
        m_link = CountOf(m_result.Links);
        m_result.Links.emplace_back(*id);
        return true;
    }

    bool AddPicture(std::string_view tag) {
        const auto name = FindAttribute(tag, "name");
        if (!name) return false;
        // The span must start before the placeholder is appended, so that it covers it. The count
        // taken here is the index the picture gets on the next line.
        StartSpan(CountOf(m_result.Pictures));
        m_result.Pictures.push_back({*name, FindAttribute(tag, "tint") == "1"});
        m_result.Characters.push_back(StyledText::PictureCharacter);
        return true;
    }

    void StartSpan(int picture) {
        TextSpan span{.Start = CountOf(m_result.Characters), .Style = m_baseStyle, .Link = m_link, .Picture = picture};
        for (size_t i = 0; i < std::size(StyleTags); ++i) {
            if (m_styleDepths[i] > 0) span.Style = span.Style | StyleTags[i].second;
        }
        if (!m_colors.empty()) span.Tint = m_colors.back();
        // A span that starts at the same character is still empty and is replaced, so `<b><i>x`
        // yields one span. `back()` relies on the span that `Parse` puts in first.
        if (m_result.Spans.back().Start == span.Start) m_result.Spans.pop_back();
        m_result.Spans.push_back(span);
    }

    StyledText& m_result;
    FontStyle m_baseStyle;
    std::array<int, std::size(StyleTags)> m_styleDepths{};
    std::vector<Color32> m_colors;
    int m_link = -1;
};

}  // namespace

void StyledText::Parse(std::string_view text, FontStyle baseStyle, bool readTags) {
    Characters.clear();
    Links.clear();
    Pictures.clear();
    Spans.assign(1, {.Style = baseStyle});

    TagReader reader(*this, baseStyle);
    while (readTags) {
        const size_t close = text.find('>');
        if (close == text.npos) break;
        // Looking backwards picks the nearest '<', so in `a < b <i>` only `<i>` is read as a tag.
        const size_t open = text.rfind('<', close);
        const size_t plainEnd = std::min(open, close);
        AppendCharacters(Characters, text.substr(0, plainEnd));
        if (open == text.npos || !reader.Apply(text.substr(open + 1, close - open - 1))) {
            // Keeps a rejected tag with its brackets, or just the '>' when no '<' stands before
            // it.
            AppendCharacters(Characters, text.substr(plainEnd, close + 1 - plainEnd));
        }
        text.remove_prefix(close + 1);
    }
    // The rest after the last '>', or the whole text when tags are not read.
    AppendCharacters(Characters, text);
}

}  // namespace Brask::Engine
