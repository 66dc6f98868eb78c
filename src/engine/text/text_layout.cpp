/*
 * Breaks a shaped text into lines, places its glyphs and answers caret and link queries. `Shape`
 * fills `m_glyphs` in reading order and empties the arranged lists, so `Arrange` must follow
 * before a query finds lines. `SizeWithin` and `Arrange` walk the glyphs with the same `FitLine`,
 * so both break lines alike for the same width and format. `Arrange` hands each fit to `AddLine`,
 * which appends to `m_placed` and `m_lines`; the queries read those two and reach back into
 * `m_glyphs` for advances, characters and spans.
 */
#include "engine/text/text_layout.h"

#include "core/numbers.h"
#include "engine/math/scalar.h"
#include "engine/text/font_library.h"
#include "engine/text/shaper.h"

namespace Brask::Engine {
namespace {

using Kind = ShapedGlyph::Kind;

/// Lets a text fit a box that was sized to it, in spite of rounding.
constexpr float Slack = 0.01f;
constexpr float LargestFontSize = 10000;

ShapedGlyph EllipsisFor(const Font& font, FontStyle style, float size) {
    FontLibrary& library = FontLibrary::Instance();
    const int face = library.FaceWith(U'…', font.FaceFor(style), style);
    const uint16_t id = library.Face(face).GlyphFor(U'…');
    return {.Advance = library.Face(face).AdvanceOf(id) * size,
            .Size = size,
            .Face = static_cast<uint16_t>(face),
            .Id = id};
}

// The first line counts in full and each later one `LineSpacing` times: three lines at a spacing
// of 1.5 are 1 + 2 * 1.5 = 4 line heights.
float HeightOfLines(int count, float size, const TextFormat& format) {
    return Font::LineHeightPerSize * size * (1 + static_cast<float>(count - 1) * format.LineSpacing);
}

}  // namespace

Vector2 TextLayout::Measure(std::string_view text, const TextFormat& format, float maxWidth) {
    TextLayout layout;
    layout.Shape(text, format);
    return layout.SizeWithin(maxWidth, format);
}

void TextLayout::Shape(std::string_view text, const TextFormat& format) {
    // A size that is zero, negative or not a number becomes 0, which makes the line height 0 too.
    m_size = format.Size > 0 ? std::min(format.Size, LargestFontSize) : 0;
    m_text.Parse(text, format.Style, format.Markup);
    m_glyphs.clear();
    m_placed.clear();
    m_lines.clear();
    const Font& font = format.Typeface ? *format.Typeface : *Font::Default();
    ShapeText(m_text, font, m_size, m_glyphs);
    // Counted before the ellipsis is appended, so that line breaking and measuring never take it
    // for part of the text.
    m_glyphCount = CountOf(m_glyphs);
    m_hasRightToLeft = std::ranges::any_of(m_glyphs, [](const ShapedGlyph& glyph) { return glyph.Level > 0; });
    // The ellipsis is shaped here whether or not it will be needed. `AddLine` shows one only if it
    // finds this extra glyph, so `Shape` and `Arrange` need the same overflow mode.
    if (format.Overflow == TextOverflow::Ellipsis) m_glyphs.push_back(EllipsisFor(font, format.Style, m_size));
}

Vector2 TextLayout::SizeWithin(float maxWidth, const TextFormat& format) const {
    float width = 0;
    int lines = 0;
    // The `<=` gives an empty text one line, and a text that ends in a line feed an empty last
    // line. The last fit has `Next` at `m_glyphCount + 1`, which ends the loop.
    for (int begin = 0; begin <= m_glyphCount; ++lines) {
        const LineFit fit = FitLine(begin, format.WordWrap ? maxWidth : Infinity);
        width = std::max(width, fit.Width);
        begin = fit.Next;
    }
    return {width, HeightOfLines(lines, m_size, format)};
}

// Takes glyphs from `begin` until a line feed, the end or the width stops it. `Next` is always
// beyond `begin`, so callers make progress even when a single glyph is too wide. With advances of
// 10, a width of 35 and "aa bb", where the first b may start a line, the second b would reach 50
// but the first already reaches 40, so the line ends before it with a width of 20.
TextLayout::LineFit TextLayout::FitLine(int begin, float maxWidth) const {
    float pen = 0;
    float inkWidth = 0;
    std::optional<LineFit> lastBreak;
    int i = begin;
    for (; i < m_glyphCount && m_glyphs[i].Type != Kind::LineFeed; ++i) {
        const ShapedGlyph& glyph = m_glyphs[i];
        const bool isSpace = glyph.Type == Kind::Space;
        // Glyphs that stand for the same character are never parted, and the first glyph of a line
        // is taken whatever its width.
        if (i > begin && glyph.Character != m_glyphs[i - 1].Character) {
            // Noted before the width is tested, so that a glyph that does not fit but may start a
            // line moves down itself.
            if (glyph.MayStartLine) lastBreak = {i, i, inkWidth};
            // A word that is longer than a line is broken wherever it must be.
            if (!isSpace && pen + glyph.Advance > maxWidth + Slack) return lastBreak.value_or(LineFit{i, i, inkWidth});
        }
        pen += glyph.Advance;
        if (!isSpace) inkWidth = pen;
    }
    // A line feed is skipped by `Next`. Trailing spaces count towards the width here if they fit;
    // at a wrap they never do.
    return {i, i + 1, pen <= maxWidth + Slack ? pen : inkWidth};
}

void TextLayout::Arrange(const Rect& box, const TextFormat& format) {
    m_placed.clear();
    m_lines.clear();
    for (int begin = 0; begin <= m_glyphCount;) {
        const LineFit fit = FitLine(begin, format.WordWrap ? box.Width : Infinity);
        // Looks one line ahead: the lines so far, this one and the next. If the next exists but
        // would not fit, this line is the last, so the first line is added whatever the height.
        const bool isCut = format.Overflow != TextOverflow::Overflow && fit.Next <= m_glyphCount &&
                           HeightOfLines(CountOf(m_lines) + 2, m_size, format) > box.Height + Slack;
        AddLine(begin, fit, isCut, box, format);
        if (isCut) break;
        begin = fit.Next;
    }
    // Known only once all lines are added, hence the second pass for the baselines. Y points up:
    // with a box from 0 to 100, a text 40 high and middle alignment, the text's top is at 100 - 60
    // * 0.5 = 70. Text higher than the box gives a negative value and sticks out according to its
    // alignment.
    const float freeHeight = box.Height - HeightOfLines(CountOf(m_lines), m_size, format);
    float baseline = box.YMax() - freeHeight * AlignmentFraction(format.Align, 1) - Font::AscentPerSize * m_size;
    for (TextLine& line : m_lines) {
        line.Baseline = baseline;
        baseline -= Font::LineHeightPerSize * m_size * format.LineSpacing;
    }
}

void TextLayout::AddLine(int begin, LineFit fit, bool isCut, const Rect& box, const TextFormat& format) {
    const bool isTooWide = format.Overflow != TextOverflow::Overflow && fit.Width > box.Width + Slack;
    const bool endsInEllipsis = (isCut || isTooWide) && CountOf(m_glyphs) > m_glyphCount;
    // The width is summed again from the advances, because `FitLine` may have left out trailing
    // spaces, while the loop subtracts every glyph it drops. Four glyphs of 10 in a box of 35 with
    // an ellipsis of 8 go from 48 over 38 to 28, which leaves two glyphs and the ellipsis.
    if (isTooWide || endsInEllipsis) {
        fit.Width = endsInEllipsis ? m_glyphs.back().Advance : 0;
        for (int i = begin; i < fit.End; ++i) fit.Width += m_glyphs[i].Advance;
        while (fit.End > begin && (fit.Width > box.Width + Slack || m_glyphs[fit.End - 1].Type == Kind::Space)) {
            fit.Width -= m_glyphs[--fit.End].Advance;
        }
    }

    TextLine line{
        .Begin = CountOf(m_placed), .FirstCharacter = CharacterAt(begin), .EndCharacter = CharacterAt(fit.End)};
    for (int i = begin; i < fit.End; ++i) m_placed.emplace_back().Glyph = i;
    if (endsInEllipsis) {
        m_glyphs.back().Character = line.EndCharacter;
        m_placed.push_back({m_glyphCount});
    }
    line.End = CountOf(m_placed);
    line.Width = fit.Width;
    line.Left = box.X + (box.Width - fit.Width) * AlignmentFraction(format.Align, 0);
    // Must come before the pen runs, since X follows the order from left to right and not the
    // reading order.
    if (m_hasRightToLeft) ReorderLine(line);
    float pen = line.Left;
    for (int i = line.Begin; i < line.End; ++i) {
        m_placed[i].X = pen;
        pen += m_glyphs[m_placed[i].Glyph].Advance;
    }
    m_lines.push_back(line);
}

// Reverses runs from the highest level down to 1, as the Unicode bidirectional algorithm does.
// Glyphs 0 to 5 with levels 0 0 1 1 2 2 become 0 1 2 3 5 4 and then 0 1 4 5 3 2, so the level 2
// pair reads from left to right again.
void TextLayout::ReorderLine(const TextLine& line) {
    auto levelOf = [this](const PlacedGlyph& placed) { return int{m_glyphs[placed.Glyph].Level}; };
    const auto begin = m_placed.begin() + line.Begin;
    // Trailing spaces stay at the right end, where a wrapped line's width does not count them.
    auto end = m_placed.begin() + line.End;
    while (end != begin && m_glyphs[(end - 1)->Glyph].Type == Kind::Space) --end;
    int highest = 0;
    for (auto placed = begin; placed != end; ++placed) highest = std::max(highest, levelOf(*placed));
    for (int level = highest; level > 0; --level) {
        auto isInside = [&](const PlacedGlyph& placed) { return levelOf(placed) >= level; };
        for (auto run = std::find_if(begin, end, isInside); run != end;) {
            const auto runEnd = std::find_if_not(run, end, isInside);
            std::reverse(run, runEnd);
            run = std::find_if(runEnd, end, isInside);
        }
    }
}

// Compares with `m_glyphCount` and not the vector's size, so the ellipsis's index also means the
// end of the text.
int TextLayout::CharacterAt(int glyph) const {
    return glyph < m_glyphCount ? m_glyphs[glyph].Character : CountOf(m_text.Characters);
}

Rect TextLayout::CellOf(const TextLine& line, const PlacedGlyph& placed) const {
    const float height = Font::LineHeightPerSize * m_size;
    return {placed.X, line.Baseline + Font::AscentPerSize * m_size - height, m_glyphs[placed.Glyph].Advance, height};
}

std::optional<String> TextLayout::LinkAt(const Vector2& point) const {
    for (const TextLine& line : m_lines) {
        for (int i = line.Begin; i < line.End; ++i) {
            const int link = m_text.Spans[m_glyphs[m_placed[i].Glyph].Span].Link;
            if (link >= 0 && CellOf(line, m_placed[i]).Contains(point)) return m_text.Links[link];
        }
    }
    return std::nullopt;
}

int TextLayout::CaretAt(const Vector2& point) const {
    if (m_lines.empty()) return 0;
    const float descent = (Font::LineHeightPerSize - Font::AscentPerSize) * m_size;
    // The search stops short of the last line, which therefore takes any point below the text; a
    // point above it lands on the first line.
    const auto line = std::find_if(m_lines.begin(), m_lines.end() - 1,
                                   [&](const TextLine& each) { return point.y >= each.Baseline - descent; });
    for (int i = line->Begin; i < line->End; ++i) {
        const ShapedGlyph& glyph = m_glyphs[m_placed[i].Glyph];
        // The middle of a glyph decides: one at 20 with an advance of 10 answers for x = 24, while
        // 26 goes on to the next.
        if (point.x < m_placed[i].X + glyph.Advance / 2) return glyph.Character;
    }
    // The end of a wrapped line is the start of the next one, so stay before its last character.
    const bool wraps = line + 1 != m_lines.end() && (line + 1)->FirstCharacter == line->EndCharacter;
    return line->EndCharacter - (wraps ? 1 : 0);
}

Rect TextLayout::CaretRect(int caret) const {
    if (m_lines.empty()) return {};
    // Searches from the last line back, so a caret where a line wraps shows at the start of the
    // later line.
    const auto line = std::find_if(m_lines.rbegin(), m_lines.rend() - 1,
                                   [&](const TextLine& each) { return each.FirstCharacter <= caret; });
    float x = line->Left;
    int nearest = -1;
    for (int i = line->Begin; i < line->End; ++i) {
        const ShapedGlyph& glyph = m_glyphs[m_placed[i].Glyph];
        // Keeps the glyph with the greatest character not after the caret. On an empty line none
        // is found and the caret stays at `Left`.
        if (glyph.Character > caret || glyph.Character < nearest) continue;
        nearest = glyph.Character;
        // A caret after a glyph's character stands at its right edge, one at the character itself
        // at its left; odd levels swap the two.
        const bool isAtRightEdge = (glyph.Character < caret) != (glyph.Level % 2 == 1);
        x = m_placed[i].X + (isAtRightEdge ? glyph.Advance : 0);
    }
    const float height = Font::LineHeightPerSize * m_size;
    return {x, line->Baseline + Font::AscentPerSize * m_size - height, 0, height};
}

}  // namespace Brask::Engine
