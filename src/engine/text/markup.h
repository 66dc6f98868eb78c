#pragma once

#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/text/font.h"

namespace Brask::Engine {

/// A stretch of characters that look alike. It ends where the next one starts.
struct TextSpan {
    int Start = 0;
    FontStyle Style = FontStyle::Normal;
    std::optional<Color32> Tint = std::nullopt;
    /// Indices into the lists of the `StyledText`, or -1.
    int Link = -1;
    int Picture = -1;
};

/// A sprite that stands in a line like a character.
struct InlinePicture {
    String Name;
    /// Whether it takes the colour of the text around it.
    bool IsTinted = false;
};

/// A text without its tags. There is always at least one span.
struct StyledText {
    /// The character that stands for a picture.
    static constexpr char32_t PictureCharacter = U'\uFFFC';

    /// Replaces the content, reusing its memory. With `readTags` it understands `<b>`, `<i>`, `<u>`,
    /// `<color=#RRGGBB>` (or a colour name), `<link="id">`, their closing forms, and `<sprite name="x" tint="1">`.
    /// Anything else between angle brackets stays in the text.
    void Parse(std::string_view text, FontStyle baseStyle, bool readTags);

    std::u32string Characters;
    std::vector<TextSpan> Spans;
    std::vector<String> Links;
    std::vector<InlinePicture> Pictures;
};

}  // namespace Brask::Engine
