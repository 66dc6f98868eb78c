#pragma once

#include "engine/text/text_layout.h"

namespace Brask::Engine {

struct QuadMesh;
class Sprite;

/// Colours for the four corners of each glyph.
class TextGradient final : public Asset {
public:
    static void Describe(Fields<TextGradient>& fields);

    Color TopLeft = Color::White;
    Color TopRight = Color::White;
    Color BottomLeft = Color::White;
    Color BottomRight = Color::White;
};

/// What the texts on a canvas (`CanvasText`, `RichCanvasText`) and in the world (`WorldText`, `RichWorldText`) share.
/// Setting a value that it already has costs nothing.
class TextWidget : public virtual Object {
public:
    static void Describe(Fields<TextWidget>& fields);

    const String& Text() const { return m_text; }
    void SetText(std::string_view text);
    virtual Color TextColor() const = 0;
    virtual void SetTextColor(const Color& color) = 0;

    /// Never null.
    Ref<Font> GetFont() const { return m_format.Typeface ? m_format.Typeface : Font::Default(); }
    void SetFont(const Ref<Font>& font) { Change(m_format.Typeface, font); }
    float FontSize() const { return m_format.Size; }
    void SetFontSize(float size) { Change(m_format.Size, size); }
    FontStyle GetFontStyle() const { return m_format.Style; }
    void SetFontStyle(FontStyle style) { Change(m_format.Style, style); }
    Alignment GetAlignment() const { return m_format.Align; }
    void SetAlignment(Alignment alignment) { Change(m_format.Align, alignment); }
    float LineSpacing() const { return m_format.LineSpacing; }
    void SetLineSpacing(float spacing) { Change(m_format.LineSpacing, spacing); }
    bool WordWrap() const { return m_format.WordWrap; }
    void SetWordWrap(bool wrap) { Change(m_format.WordWrap, wrap); }
    TextOverflow Overflow() const { return m_format.Overflow; }
    void SetOverflow(TextOverflow overflow) { Change(m_format.Overflow, overflow); }
    bool Markup() const { return m_format.Markup; }
    void SetMarkup(bool readTags) { Change(m_format.Markup, readTags); }

    bool UsesGradient() const { return m_usesGradient; }
    void SetUsesGradient(bool uses) { Change(m_usesGradient, uses); }
    const Ref<TextGradient>& Gradient() const { return m_gradient; }
    void SetGradient(const Ref<TextGradient>& gradient) { Change(m_gradient, gradient); }
    /// What `<sprite name="...">` can name: a sprite's name, or the part of it after the last "/".
    void SetSprites(const std::vector<Ref<Sprite>>& sprites) { Change(m_sprites, sprites); }

    /// The width of the longest line of any text in this format, unwrapped, in the widget's local units.
    float MeasureWidth(std::string_view text) const;

protected:
    /// The text or its look changed.
    virtual void OnTextChanged() = 0;
    /// The widget's local units for one unit of the font size.
    virtual float LayoutScale() const { return 1; }

    /// The layout, shaped for the current text and format.
    TextLayout& Shaped() const;
    /// Adds the arranged text to a mesh, with glyphs drawn for this many pixels a unit.
    void AddGlyphs(QuadMesh& mesh, const Color& color, float pixelsPerUnit, bool snapToPixels) const;

    TextFormat m_format;

private:
    template <class T>
    void Change(T& member, const T& value) {
        if (member == value) return;
        member = value;
        m_isShaped = false;
        OnTextChanged();
    }

    String m_text = "";
    Ref<TextGradient> m_gradient;
    std::vector<Ref<Sprite>> m_sprites;
    mutable TextLayout m_layout;
    mutable bool m_isShaped = false;
    bool m_usesGradient = false;
};

}  // namespace Brask::Engine
