#pragma once

#include <vector>

#include "core/vectors.h"
#include "engine/math/rect.h"
#include "engine/text/markup.h"
#include "engine/text/text_format.h"

namespace Brask::Engine {

/// One glyph of a shaped text. Lengths are in the units of the font size.
struct ShapedGlyph {
    enum class Kind : uint8_t { Visible, Space, LineFeed, Picture };

    float Advance = 0;
    float Size = 0;
    Vector2 Offset{0};
    /// The first character that it stands for, and that character's span.
    int Character = 0;
    int Span = 0;
    uint16_t Face = 0;
    uint16_t Id = 0;
    /// Odd in right-to-left text.
    uint8_t Level = 0;
    Kind Type = Kind::Visible;
    bool MayStartLine = false;
};

/// A line of an arranged text: a range of `TextLayout::Placed()`, from left to right.
struct TextLine {
    int Begin = 0;
    int End = 0;
    /// The characters on it, without the line feed.
    int FirstCharacter = 0;
    int EndCharacter = 0;
    float Left = 0;
    float Width = 0;
    float Baseline = 0;
};

/// Where a glyph of `TextLayout::Glyphs()` stands on its line.
struct PlacedGlyph {
    int Glyph = 0;
    float X = 0;
};

/// Turns a text into lines of glyphs in two steps: `Shape`, which depends on the text and the font, and `Arrange`,
/// which depends on the box. Neither depends on the screen's resolution, and both reuse their memory.
class TextLayout {
public:
    /// The size that a text takes when its lines may be at most `maxWidth` wide.
    static Vector2 Measure(std::string_view text, const TextFormat& format, float maxWidth);

    void Shape(std::string_view text, const TextFormat& format);
    /// The size of the shaped text when its lines may be at most `maxWidth` wide.
    Vector2 SizeWithin(float maxWidth, const TextFormat& format) const;
    /// Breaks the shaped text into lines and aligns them in the box.
    void Arrange(const Rect& box, const TextFormat& format);

    const StyledText& Text() const { return m_text; }
    const std::vector<ShapedGlyph>& Glyphs() const { return m_glyphs; }
    const std::vector<PlacedGlyph>& Placed() const { return m_placed; }
    const std::vector<TextLine>& Lines() const { return m_lines; }

    // These ask the arranged text, in the space of its box. Carets count characters.
    std::optional<String> LinkAt(const Vector2& point) const;
    /// The place between characters that is nearest to a point.
    int CaretAt(const Vector2& point) const;
    /// As high as the line and of no width.
    Rect CaretRect(int caret) const;
    /// The cell of a glyph: its advance by the height of the line.
    Rect CellOf(const TextLine& line, const PlacedGlyph& placed) const;

private:
    /// The glyphs that one line takes, and where the next line begins.
    struct LineFit {
        int End;
        int Next;
        float Width;
    };

    LineFit FitLine(int begin, float maxWidth) const;
    void AddLine(int begin, LineFit fit, bool isCut, const Rect& box, const TextFormat& format);
    void ReorderLine(const TextLine& line);
    int CharacterAt(int glyph) const;

    StyledText m_text;
    /// In reading order. After the text's own `m_glyphCount` there may be an ellipsis.
    std::vector<ShapedGlyph> m_glyphs;
    std::vector<PlacedGlyph> m_placed;
    std::vector<TextLine> m_lines;
    int m_glyphCount = 0;
    float m_size = 0;
    bool m_hasRightToLeft = false;
};

}  // namespace Brask::Engine
