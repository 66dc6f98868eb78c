/*
 * Shapes a widget's text on demand and turns the arranged glyphs into quads textured from the
 * glyph atlas. `SetText` only marks the layout stale, and `Shaped` rebuilds it when it is next
 * asked for. `AddGlyphs` reads `m_layout` as it stands, so the layout has to be shaped and
 * arranged before that call. `GlyphMesher` then walks each line and appends the quads of one glyph
 * after another.
 */
#include "engine/canvas/text_widget.h"

#include "core/fields.h"
#include "core/numbers.h"
#include "engine/canvas/image_mesh.h"
#include "engine/text/glyph_atlas.h"

namespace Brask::Engine {
namespace {

// As fractions of the font size.
constexpr float RuleThickness = 0.06f;
// The rises are measured from the baseline to the lower edge of a rule or picture. At a font size
// of 20, an underline sits 3 units below the baseline and a strikethrough 5.2 above it.
constexpr float UnderlineRise = -0.15f;
constexpr float StrikethroughRise = 0.26f;
constexpr float PictureRise = -0.14f;

constexpr Color32 HighlightColor{255, 255, 0, 64};
/// Above this many pixels the eye does not see glyphs being moved to whole pixels.
constexpr float LargestPhasedSize = 40;

/// Turns an arranged text into quads.
struct GlyphMesher {
    void AddLine(const TextLine& line) {
        for (int i = line.Begin; i < line.End; ++i) {
            const PlacedGlyph& placed = Layout.Placed()[i];
            const ShapedGlyph& glyph = Layout.Glyphs()[placed.Glyph];
            const TextSpan& span = Layout.Text().Spans[glyph.Span];
            Color32 color = span.Tint.value_or(BaseColor);
            // A span's own tint replaces the base colour but not its opacity. The alphas are
            // multiplied, so tinted words fade together with the rest of the text.
            if (span.Tint) color.A = Multiply(color, BaseColor).A;

            const Vector2 pen(placed.X, line.Baseline);
            // The highlight is added first so that it lies beneath the glyph, while the rules
            // below are added last and lie over it.
            if (HasStyle(span.Style, FontStyle::Highlight)) {
                Mesh.AddRect(Layout.CellOf(line, placed), Atlas.SolidUv(), HighlightColor);
            }
            if (glyph.Type == ShapedGlyph::Kind::Visible) AddGlyph(glyph, pen, color);
            if (glyph.Type == ShapedGlyph::Kind::Picture)
                AddPicture(glyph, Layout.Text().Pictures[span.Picture], pen, color);
            // Rules do not depend on the glyph's kind, so an underline runs on through glyphs that
            // draw nothing themselves.
            if (HasStyle(span.Style, FontStyle::Underline)) AddRule(glyph, pen, UnderlineRise, color);
            if (HasStyle(span.Style, FontStyle::Strikethrough)) AddRule(glyph, pen, StrikethroughRise, color);
        }
    }

    void AddGlyph(const ShapedGlyph& glyph, Vector2 pen, Color32 color) {
        const float pixelSize = glyph.Size * PixelsPerUnit;
        // Written as a negation so that a NaN size is turned away as well as one below a pixel.
        if (!(pixelSize >= 1)) return;
        pen += glyph.Offset;
        int phase = 0;
        if (SnapsToPixels) {
            const int phases = pixelSize <= LargestPhasedSize ? GlyphAtlas::PhaseCount : 1;
            // Splits the pen position into a whole pixel and one of several subpixel phases,
            // rounded to the nearest. If there were four phases, 10.2 would become 10.325, giving
            // pixel 10 and phase 1, while 10.95 would become 11.075, giving pixel 11 and phase 0.
            // With a single phase, this is plain rounding to whole pixels.
            const float x = pen.x * PixelsPerUnit + 0.5f / static_cast<float>(phases);
            const float wholeX = std::floor(x);
            phase = Clamp(ToInt((x - wholeX) * static_cast<float>(phases)), 0, phases - 1);
            // The fraction of x now lives in the phase, so the quad itself starts on a whole
            // pixel. There are no phases for y, which is simply rounded.
            pen = {wholeX / PixelsPerUnit, Snap(pen.y)};
        }
        const AtlasEntry entry = Atlas.Glyph(glyph.Face, glyph.Id, pixelSize, phase);
        // A glyph without an area adds no quad. Going on to the gradient would recolour the quad
        // added before it.
        if (entry.Area.IsEmpty()) return;
        // Converts atlas pixels to layout units. Up to the atlas's largest size this equals 1 /
        // `PixelsPerUnit`; beyond it the divisor stops growing, so the capped image is stretched
        // to the full glyph size.
        const float scale = glyph.Size / std::min(pixelSize, GlyphAtlas::LargestPixelSize);
        Mesh.AddRect(Rect::FromMinMax(pen + entry.Area.Min() * scale, pen + entry.Area.Max() * scale), entry.Uv, color);
        if (!Gradient) return;
        // The corners are listed in the order of the quad's vertices, and the two must stay in
        // step. Each glyph gets the whole gradient, multiplied by its own colour.
        const Color corners[] = {Gradient->BottomLeft, Gradient->TopLeft, Gradient->TopRight, Gradient->BottomRight};
        for (size_t i = 0; i < 4; ++i) Mesh.Quads.back()[i].Tint = Multiply(color, corners[i]);
    }

    void AddPicture(const ShapedGlyph& glyph, const InlinePicture& picture, const Vector2& pen, Color32 color) {
        // Takes the first sprite whose name is the picture's or ends in a slash and that name:
        // `coin` finds `icons/coin` but not `bitcoin`. Empty entries are skipped, and without a
        // match nothing is drawn.
        const auto sprite = std::ranges::find_if(Sprites, [&](const Ref<Sprite>& each) {
            return each && (each->Name() == picture.Name || each->Name().EndsWith(String("/") + picture.Name));
        });
        if (sprite == Sprites.end()) return;
        const AtlasEntry entry = Atlas.Picture(**sprite);
        // A square of the glyph's size, centred in its advance: a size of 20 in an advance of 24
        // leaves 2 units on each side.
        const Rect cell{pen.x + (glyph.Advance - glyph.Size) / 2, pen.y + PictureRise * glyph.Size, glyph.Size,
                        glyph.Size};
        // The sprite keeps its proportions within the cell. An untinted one keeps its own colours
        // but still takes the text's alpha.
        Mesh.AddRect(FitAspect(cell, entry.Area.Size(), Vector2(0.5f)), entry.Uv,
                     picture.IsTinted ? color : Color32(255, 255, 255, color.A));
    }

    void AddRule(const ShapedGlyph& glyph, const Vector2& pen, float rise, Color32 color) {
        // Snapping can round a thin rule down to zero, so one pixel is the least it gets. The rule
        // is as wide as the advance, which lets the rules of neighbouring glyphs meet.
        const float thickness = std::max(Snap(RuleThickness * glyph.Size), 1 / PixelsPerUnit);
        Mesh.AddRect({pen.x, Snap(pen.y + rise * glyph.Size), glyph.Advance, thickness}, Atlas.SolidUv(), color);
    }

    float Snap(float length) const {
        // Rounds to the nearest whole pixel: at 2 pixels per unit, 3.3 is 6.6 pixels, which
        // becomes 7 and returns 3.5.
        return SnapsToPixels ? std::floor(length * PixelsPerUnit + 0.5f) / PixelsPerUnit : length;
    }

    // `AddGlyphs` fills these members by position, so their order must match its initialiser. The
    // references are only borrowed for the length of that call.
    QuadMesh& Mesh;
    const TextLayout& Layout;
    const std::vector<Ref<Sprite>>& Sprites;
    Ref<TextGradient> Gradient;
    Color32 BaseColor;
    float PixelsPerUnit;
    bool SnapsToPixels;
    GlyphAtlas& Atlas = GlyphAtlas::Instance();
};

}  // namespace

void TextGradient::Describe(Fields<TextGradient>& fields) {
    fields.Add("TopLeft", &TextGradient::TopLeft)
        .Add("TopRight", &TextGradient::TopRight)
        .Add("BottomLeft", &TextGradient::BottomLeft)
        .Add("BottomRight", &TextGradient::BottomRight);
}

void TextWidget::Describe(Fields<TextWidget>& fields) {
    fields.Property("Text", &TextWidget::Text, &TextWidget::SetText)
        .Property(
            "Font", [](TextWidget& text) { return text.m_format.Typeface; }, &TextWidget::SetFont)
        .Property("FontSize", &TextWidget::FontSize, &TextWidget::SetFontSize)
        .Property("FontStyle", &TextWidget::GetFontStyle, &TextWidget::SetFontStyle)
        .Property("Alignment", &TextWidget::GetAlignment, &TextWidget::SetAlignment)
        .Property("LineSpacing", &TextWidget::LineSpacing, &TextWidget::SetLineSpacing)
        .Property("WordWrap", &TextWidget::WordWrap, &TextWidget::SetWordWrap)
        .Property("Overflow", &TextWidget::Overflow, &TextWidget::SetOverflow)
        .Property("Markup", &TextWidget::Markup, &TextWidget::SetMarkup)
        .Add("UsesGradient", &TextWidget::m_usesGradient)
        .Add("Gradient", &TextWidget::m_gradient)
        .Add("Sprites", &TextWidget::m_sprites)
        .Method("SetText", &TextWidget::SetText);
}

void TextWidget::SetText(std::string_view text) {
    if (m_text == text) return;
    m_text = text;
    // The layout is marked stale before `OnTextChanged` runs, so a call to `Shaped` from there
    // already gets the new text.
    m_isShaped = false;
    OnTextChanged();
}

float TextWidget::MeasureWidth(std::string_view text) const {
    // Measures with unlimited width, so no line is wrapped to fit, and leaves the widget's own
    // layout untouched.
    return TextLayout::Measure(text, m_format, Infinity).x * LayoutScale();
}

TextLayout& TextWidget::Shaped() const {
    if (!m_isShaped) m_layout.Shape(m_text, m_format);
    m_isShaped = true;
    return m_layout;
}

void TextWidget::AddGlyphs(QuadMesh& mesh, const Color& color, float pixelsPerUnit, bool snapToPixels) const {
    GlyphMesher mesher{mesh,  m_layout,      m_sprites,   m_usesGradient ? m_gradient : nullptr,
                       color, pixelsPerUnit, snapToPixels};
    for (const TextLine& line : m_layout.Lines()) mesher.AddLine(line);
}

}  // namespace Brask::Engine
