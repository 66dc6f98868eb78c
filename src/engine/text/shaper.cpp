/*
 * Turns styled text into glyphs, appended in reading order and each tied to the index of its
 * character. `ShapeText` first tries `ShapeSimple`, which reads ids and advances from the face's
 * tables. Other text, or text with a character its face lacks, goes to `ComplexShaper`. That one
 * asks ICU for directions and line breaks over the whole text, chooses case and face for each
 * character, shapes runs that agree in these, and finally marks spaces and possible line starts.
 */
#include "engine/text/shaper.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include "engine/text/font_library.h"

namespace Brask::Engine {
namespace {

using Kind = ShapedGlyph::Kind;

constexpr float SmallCapsScale = 0.8f;
constexpr float ScriptScale = 0.6f;
constexpr float SuperscriptRise = 0.35f;
constexpr float SubscriptRise = -0.15f;
constexpr float PictureAdvance = 1.2f;
constexpr int SpacesPerTab = 4;
constexpr FontStyle CaseStyles = FontStyle::LowerCase | FontStyle::UpperCase | FontStyle::SmallCaps;

int SpanEnd(const StyledText& text, int span) {
    return span + 1 < CountOf(text.Spans) ? text.Spans[span + 1].Start : CountOf(text.Characters);
}

/// What the glyphs of a span have in common.
ShapedGlyph ModelFor(const StyledText& text, int span, const Font& font, float size) {
    const FontStyle style = text.Spans[span].Style;
    ShapedGlyph model{.Size = size, .Span = span, .Face = static_cast<uint16_t>(font.FaceFor(style))};
    if (HasStyle(style, FontStyle::Superscript | FontStyle::Subscript)) {
        model.Size *= ScriptScale;
        // The rise is taken from the full size, not the reduced one: at size 20 a superscript is
        // drawn at 12 and raised by 7, and a subscript is lowered by 3.
        model.Offset.y = size * (HasStyle(style, FontStyle::Superscript) ? SuperscriptRise : SubscriptRise);
    }
    return model;
}

bool IsSimpleText(const StyledText& text) {
    auto isSimple = [](char32_t character) { return FontFace::IsSimple(character) || character == '\n'; };
    auto changesCase = [](const TextSpan& span) { return HasStyle(span.Style, CaseStyles); };
    // A picture's placeholder and a tab are not simple characters, so either one sends the text to
    // the complex path.
    return std::ranges::all_of(text.Characters, isSimple) && std::ranges::none_of(text.Spans, changesCase);
}

bool MayStartSimpleLine(std::u32string_view characters, int index) {
    if (index == 0 || characters[index] == ' ') return false;
    const char32_t before = characters[index - 1];
    // A hyphen allows a break only before a letter, so "x-1" stays together.
    return before == ' ' || (before == '-' && IsLetter(characters[index]));
}

/// False, with nothing added, when a face lacks one of the characters.
bool ShapeSimple(const StyledText& text, const Font& font, float size, std::vector<ShapedGlyph>& glyphs) {
    // Glyphs that the caller already had must survive when this attempt is undone.
    const size_t sizeBefore = glyphs.size();
    for (int span = 0; span < CountOf(text.Spans); ++span) {
        const ShapedGlyph model = ModelFor(text, span, font, size);
        FontFace& face = FontLibrary::Instance().Face(model.Face);
        for (int i = text.Spans[span].Start, end = SpanEnd(text, span); i < end; ++i) {
            const char32_t character = text.Characters[i];
            ShapedGlyph& glyph = glyphs.emplace_back(model);
            glyph.Character = i;
            if (character == '\n') {
                glyph.Type = Kind::LineFeed;
                continue;
            }
            // Kerning does not reach across the end of a span or line; 0 asks for the advance
            // without a next character.
            const char32_t next = i + 1 < end && text.Characters[i + 1] != '\n' ? text.Characters[i + 1] : 0;
            glyph.Id = face.SimpleGlyph(character);
            glyph.Advance = face.SimpleAdvance(character, next) * model.Size;
            glyph.Type = character == ' ' ? Kind::Space : Kind::Visible;
            glyph.MayStartLine = MayStartSimpleLine(text.Characters, i);
            if (glyph.Id == 0) {
                glyphs.resize(sizeBefore);
                return false;
            }
        }
    }
    return true;
}

/// Shapes any text, in runs of one face, size and direction.
class ComplexShaper {
public:
    // The characters are copied because changes of case are written into them. The traits are
    // sized from that copy, so it has to be declared before them.
    ComplexShaper(const StyledText& text, std::vector<ShapedGlyph>& glyphs)
        : m_text(text), m_characters(text.Characters), m_traits(m_characters.size()), m_glyphs(glyphs) {}

    void Shape(const Font& font, float size) {
        const size_t first = m_glyphs.size();
        // Has to run before any span is shaped: runs are split by the levels it finds, and it
        // should see the characters before their case changes.
        FindLevelsAndBreaks();
        for (int span = 0; span < CountOf(m_text.Spans); ++span) ShapeSpan(ModelFor(m_text, span, font, size));
        for (size_t i = first; i < m_glyphs.size(); ++i) {
            ShapedGlyph& glyph = m_glyphs[i];
            // Glyphs with the same character index form one cluster, and only its first glyph may
            // start a line.
            const bool startsCluster = i == first || m_glyphs[i - 1].Character != glyph.Character;
            glyph.MayStartLine = startsCluster && m_traits[glyph.Character].MayStartLine;
            if (glyph.Type == Kind::Visible && IsWhiteSpace(m_characters[glyph.Character])) glyph.Type = Kind::Space;
        }
    }

private:
    struct Traits {
        uint16_t Face = 0;
        uint8_t Level = 0;
        bool IsSmall = false;
        bool MayStartLine = false;
    };

    void FindLevelsAndBreaks() {
        const std::u16string units = ToUtf16(FromUtf32(m_characters));
        UErrorCode status = U_ZERO_ERROR;
        const icu::LocalUBreakIteratorPointer breaks(ubrk_open(UBRK_LINE, "", units.data(), CountOf(units), &status));
        const icu::LocalUBiDiPointer directions(ubidi_open());
        // The first strongly directional character sets the paragraph's direction, or left to
        // right if there is none.
        ubidi_setPara(directions.getAlias(), units.data(), CountOf(units), UBIDI_DEFAULT_LTR, nullptr, &status);
        // On failure the traits keep their defaults: everything left to right and no place to
        // break a line.
        if (U_FAILURE(status)) return;
        int unit = 0;
        for (size_t i = 0; i < m_characters.size(); ++i) {
            m_traits[i].Level = ubidi_getLevelAt(directions.getAlias(), unit);
            m_traits[i].MayStartLine = ubrk_isBoundary(breaks.getAlias(), unit) != 0;
            // ICU counts UTF-16 units, of which characters above 0xFFFF take two. For 'a', U+1F600
            // and 'b' the units are 0, 1 and 3.
            unit += m_characters[i] > 0xFFFF ? 2 : 1;
        }
    }

    void ChooseCaseAndFace(int index, const TextSpan& span, int preferredFace) {
        char32_t& character = m_characters[index];
        const auto code = static_cast<UChar32>(character);
        // Decided from the original letter, before it is raised. In small capitals at size 20,
        // "aB" becomes an 'A' at 16 and a 'B' at 20.
        m_traits[index].IsSmall = HasStyle(span.Style, FontStyle::SmallCaps) && u_islower(code);
        if (HasStyle(span.Style, FontStyle::UpperCase | FontStyle::SmallCaps)) {
            // Maps one character to one, so indices stay in step with the spans; a letter without
            // a single-character capital, such as 'ß', stays as it is.
            character = static_cast<char32_t>(u_toupper(code));
        } else if (HasStyle(span.Style, FontStyle::LowerCase)) {
            character = static_cast<char32_t>(u_tolower(code));
        }
        // Marks and joiners belong to the letter before them.
        const bool attaches = index > span.Start && (U_GET_GC_MASK(code) & (U_GC_M_MASK | U_GC_CF_MASK)) != 0;
        // Preferring the previous character's face keeps a letter and its marks in one run, where
        // they can be placed together. This relies on characters being handled in ascending order.
        const int face = attaches ? m_traits[index - 1].Face : preferredFace;
        m_traits[index].Face = static_cast<uint16_t>(FontLibrary::Instance().FaceWith(character, face, span.Style));
    }

    void ShapeSpan(const ShapedGlyph& spanModel) {
        const TextSpan& span = m_text.Spans[spanModel.Span];
        const int end = SpanEnd(m_text, spanModel.Span);
        // Faces are chosen for the whole span first, since `ContinuesRun` looks ahead at the
        // traits of later characters.
        for (int i = span.Start; i < end; ++i) {
            if (span.Picture < 0 && !IsControl(i)) ChooseCaseAndFace(i, span, spanModel.Face);
        }
        for (int begin = span.Start; begin < end;) {
            ShapedGlyph model = spanModel;
            model.Character = begin;
            model.Level = m_traits[begin].Level;
            int runEnd = begin + 1;
            if (span.Picture >= 0 || IsControl(begin)) {
                AddBlank(model, span.Picture >= 0);
            } else {
                while (runEnd < end && ContinuesRun(begin, runEnd)) ++runEnd;
                model.Face = m_traits[begin].Face;
                if (m_traits[begin].IsSmall) model.Size *= SmallCapsScale;
                FontLibrary::Instance().Face(model.Face).Shape(m_characters, begin, runEnd, model, m_glyphs);
            }
            begin = runEnd;
        }
    }

    /// Adds a picture or a control character, which no font draws.
    void AddBlank(ShapedGlyph glyph, bool isPicture) {
        const char32_t character = m_characters[glyph.Character];
        // Control characters other than a line feed become spaces, with no width except for the
        // tab.
        glyph.Type = isPicture ? Kind::Picture : character == '\n' ? Kind::LineFeed : Kind::Space;
        if (isPicture) glyph.Advance = PictureAdvance * glyph.Size;
        if (character == '\t') {
            // A tab has a fixed width and does not align to stops: with a space of 0.25 at size 20
            // it advances 4 * 0.25 * 20 = 20 pixels.
            glyph.Advance = SpacesPerTab * FontLibrary::Instance().Face(glyph.Face).SimpleAdvance(' ', 0) * glyph.Size;
        }
        m_glyphs.push_back(glyph);
    }

    bool IsControl(int index) const { return m_characters[index] < ' '; }

    bool ContinuesRun(int first, int index) const {
        const Traits &run = m_traits[first], &next = m_traits[index];
        // A run is shaped with one face, size and direction, so a change in any of them ends it.
        // Spans also end runs, as the caller stops at the end of the span.
        return !IsControl(index) && run.Face == next.Face && run.Level == next.Level && run.IsSmall == next.IsSmall;
    }

    const StyledText& m_text;
    std::u32string m_characters;
    std::vector<Traits> m_traits;
    std::vector<ShapedGlyph>& m_glyphs;
};

}  // namespace

void ShapeText(const StyledText& text, const Font& font, float size, std::vector<ShapedGlyph>& glyphs) {
    // A failed simple attempt leaves `glyphs` as it was, so the complex shaper can append to the
    // same list.
    if (IsSimpleText(text) && ShapeSimple(text, font, size, glyphs)) return;
    ComplexShaper(text, glyphs).Shape(font, size);
}

}  // namespace Brask::Engine
