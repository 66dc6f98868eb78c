#pragma once

#include <memory>
#include <vector>

#include "core/containers.h"
#include "core/files.h"
#include "engine/text/text_layout.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_buffer_t;
struct hb_font_t;

namespace Brask::Engine {

/// The coverage of one glyph, rows from the top.
struct GlyphBitmap {
    int Width = 0;
    int Height = 0;
    /// From the pen to the left and top edges.
    int Left = 0;
    int Top = 0;
    Bytes Coverage;
};

/// One font file: HarfBuzz shapes with it and FreeType draws its glyphs. Lengths are fractions of the font size.
class FontFace {
public:
    /// Throws `IoError` for a file that is no font.
    FontFace(FT_LibraryRec_* library, const Path& file);

    static bool IsSimple(char32_t character) { return character >= ' ' && character <= '~'; }

    /// 0 for a character that the face lacks.
    uint16_t GlyphFor(char32_t character) const;
    float AdvanceOf(uint16_t glyph) const;

    // What `Shape` gives for simple characters, from tables.
    uint16_t SimpleGlyph(char32_t character) const { return m_simpleGlyphs[character - ' ']; }
    /// With the kerning towards the next simple character; 0 for none.
    float SimpleAdvance(char32_t character, char32_t next);

    /// Appends the glyphs of `text[begin, end)` in reading order, as copies of `model` at its size and direction.
    void Shape(std::u32string_view text, int begin, int end, const ShapedGlyph& model,
               std::vector<ShapedGlyph>& glyphs);
    /// `shift` moves the outline to the right by a fraction of a pixel.
    GlyphBitmap Rasterize(uint16_t glyph, float pixelSize, float shift);

private:
    static constexpr size_t SimpleCount = '~' - ' ' + 1;

    template <class T>
    using Handle = std::unique_ptr<T, void (*)(T*)>;

    Handle<FT_FaceRec_> m_outlines;
    Handle<hb_font_t> m_font;
    Handle<hb_buffer_t> m_buffer;
    float m_unitsPerEm = 1;
    std::array<uint16_t, SimpleCount> m_simpleGlyphs{};
    /// By character and next character; negative until asked for.
    std::vector<float> m_pairAdvances;
};

/// The font files in use, opened on demand and known by number. A restart makes a new library, whose numbers need not
/// match the old one's: hold it weakly to tell whether the numbers you kept still hold.
class FontLibrary final : public Object {
public:
    static FontLibrary& Instance();

    FontLibrary();
    ~FontLibrary();

    FontFace& Face(int number) const { return *m_faces[static_cast<size_t>(number)]; }
    /// The nearest installed face. Throws `IoError` when not even the default family is installed.
    int FaceOfFamily(std::string_view family, FontStyle style);
    /// `preferred` if it has the character or no fallback has.
    int FaceWith(char32_t character, int preferred, FontStyle style);

private:
    /// -1 when it is not installed.
    int Open(std::string_view fileName);
    int OpenFamily(std::string_view family, FontStyle style);

    FT_LibraryRec_* m_library = nullptr;
    std::vector<std::unique_ptr<FontFace>> m_faces;
    Map<String, int> m_facesByFile;
    /// By character and weight.
    Map<uint32_t, int> m_fallbacks;
};

}  // namespace Brask::Engine
