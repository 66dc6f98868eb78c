/*
 * Opens font files on demand and turns characters into glyph ids, advances and bitmaps. Each file
 * is opened by FreeType, which renders outlines, and by HarfBuzz, which gives ids and advances in
 * font units that are then divided by the units per em. Family lookups run through `OpenFamily` to
 * `Open`, which remembers the outcome for a file name, misses included. `FaceWith` adds a search
 * through fallback families for characters that the preferred face lacks. Face numbers are indices
 * into a list that only grows until the library is destroyed.
 */
#include "engine/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include "core/global.h"
#include "core/numbers.h"

namespace Brask::Engine {
namespace {

constexpr std::string_view DefaultFamily = "NotoSans";
constexpr std::string_view FontFolders[] = {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto"};
// Searched from first to last; the first face that has the character wins.
constexpr std::string_view FallbackFamilies[] = {
    DefaultFamily,      "NotoSansSymbols",  "NotoSansSymbols2",   "NotoSansMath",    "NotoSansArabic",
    "NotoSansHebrew",   "NotoSansThai",     "NotoSansDevanagari", "NotoSansBengali", "NotoSansTamil",
    "NotoSansArmenian", "NotoSansGeorgian", "NotoSansCJK"};

/// Optional ligatures are off, so that a caret can stand between any two letters and the simple tables are exact.
constexpr hb_feature_t Features[] = {{HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};

/// FreeType counts in 64ths of a pixel.
FT_Pos ToFixed(float pixels) {
    return RoundToInt(pixels * 64);
}

FT_Face OpenOutlines(FT_Library library, const Path& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) throw IoError("Cannot read the font " + file.string());
    return face;
}

// The font keeps a reference to its face and the face to its blob, so both local references are
// dropped here and destroying the font releases all three.
hb_font_t* OpenShaper(const Path& file) {
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return font;
}

std::string_view StyleSuffix(FontStyle style) {
    constexpr std::string_view suffixes[] = {"Regular", "Bold", "Italic", "BoldItalic"};
    // The two lowest bits pick the name: 1 gives Bold, 2 Italic and 3 BoldItalic. Higher bits play
    // no part in it.
    return suffixes[static_cast<int>(style) & 3];
}

}  // namespace

// Members are initialised in the order of their declaration: the outlines first, so that an
// unreadable file throws before HarfBuzz is set up, and the units per em after the font they are
// read from.
FontFace::FontFace(FT_Library library, const Path& file)
    : m_outlines(OpenOutlines(library, file), [](FT_Face face) { FT_Done_Face(face); }),
      m_font(OpenShaper(file), hb_font_destroy),
      m_buffer(hb_buffer_create(), hb_buffer_destroy),
      m_unitsPerEm(static_cast<float>(hb_face_get_upem(hb_font_get_face(m_font.get())))) {
    for (size_t i = 0; i < SimpleCount; ++i) m_simpleGlyphs[i] = GlyphFor(static_cast<char32_t>(' ' + i));
}

uint16_t FontFace::GlyphFor(char32_t character) const {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(m_font.get(), character, &glyph);
    return static_cast<uint16_t>(glyph);
}

float FontFace::AdvanceOf(uint16_t glyph) const {
    return static_cast<float>(hb_font_get_glyph_h_advance(m_font.get(), glyph)) / m_unitsPerEm;
}

float FontFace::SimpleAdvance(char32_t character, char32_t next) {
    if (m_pairAdvances.empty()) m_pairAdvances.assign(SimpleCount * (SimpleCount + 1), -1);
    // One row of 96 for each of the 95 simple characters, the last column standing for no next
    // character. 'A' before 'V' is 33 * 96 + 54 = 3222, and 'A' alone is 33 * 96 + 95 = 3263.
    float& advance = m_pairAdvances[(character - ' ') * (SimpleCount + 1) + (next == 0 ? SimpleCount : next - ' ')];
    if (advance < 0) {
        const char32_t pair[] = {character, next};
        std::vector<ShapedGlyph> glyphs;
        // At size 1 the advance comes out as a fraction of the font size. The next character is
        // shaped along only for its effect on the first glyph's advance.
        Shape({pair, 2}, 0, next == 0 ? 1 : 2, {.Size = 1}, glyphs);
        advance = glyphs.empty() ? 0 : glyphs.front().Advance;
    }
    return advance;
}

void FontFace::Shape(std::u32string_view text, int begin, int end, const ShapedGlyph& model,
                     std::vector<ShapedGlyph>& glyphs) {
    const bool isRightToLeft = model.Level % 2 == 1;
    hb_buffer_t* buffer = m_buffer.get();
    hb_buffer_clear_contents(buffer);
    // HarfBuzz gets the whole text and the range within it, so letters at the edges of a run still
    // join with their neighbours, and clusters come back as indices into the whole text.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), CountOf(text),
                        static_cast<unsigned>(begin), end - begin);
    hb_buffer_set_direction(buffer, isRightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Fills in script and language; the direction set above stays.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_font.get(), buffer, Features, std::size(Features));
    // HarfBuzz returns right-to-left runs in visual order, so they are turned round into reading
    // order.
    if (isRightToLeft) hb_buffer_reverse(buffer);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    // At size 20 with 1000 units per em the scale is 0.02, and an advance of 600 units becomes 12
    // pixels.
    const float scale = model.Size / m_unitsPerEm;
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph& glyph = glyphs.emplace_back(model);
        glyph.Id = static_cast<uint16_t>(infos[i].codepoint);
        glyph.Character = static_cast<int>(infos[i].cluster);
        glyph.Advance = static_cast<float>(positions[i].x_advance) * scale;
        // Added to the model's offset, which already holds the rise of superscripts and
        // subscripts.
        glyph.Offset += Vector2(positions[i].x_offset, positions[i].y_offset) * scale;
    }
}

GlyphBitmap FontFace::Rasterize(uint16_t glyph, float pixelSize, float shift) {
    FT_Face face = m_outlines.get();
    // Light hinting sharpens horizontal strokes and leaves the widths as they were shaped.
    if (FT_Set_Char_Size(face, 0, ToFixed(pixelSize), 72, 72) != 0 ||
        FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) {
        return {};
    }
    // The outline must move after loading and before rendering, which replaces it with a bitmap. A
    // shift of 1/3 is 21 of 64 parts.
    FT_Outline_Translate(&face->glyph->outline, ToFixed(shift), 0);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0) return {};

    const FT_Bitmap& source = face->glyph->bitmap;
    GlyphBitmap bitmap{static_cast<int>(source.width),
                       static_cast<int>(source.rows),
                       face->glyph->bitmap_left,
                       face->glyph->bitmap_top,
                       {}};
    for (int row = 0; row < bitmap.Height && bitmap.Width > 0; ++row) {
        // Rows in FreeType's buffer lie `pitch` bytes apart, which can exceed the width. The rows
        // are copied out because the next glyph loaded into this face overwrites the buffer.
        const uint8_t* start = source.buffer + static_cast<ptrdiff_t>(row) * source.pitch;
        bitmap.Coverage.insert(bitmap.Coverage.end(), start, start + bitmap.Width);
    }
    return bitmap;
}

FontLibrary& FontLibrary::Instance() {
    return Global<FontLibrary>::Get();
}

FontLibrary::FontLibrary() {
    if (FT_Init_FreeType(&m_library) != 0) throw IoError("Cannot start FreeType");
}

FontLibrary::~FontLibrary() {
    // The faces must go while the library still exists, since each one calls FT_Done_Face when
    // destroyed.
    m_faces.clear();
    FT_Done_FreeType(m_library);
}

int FontLibrary::FaceOfFamily(std::string_view family, FontStyle style) {
    int face = OpenFamily(family, style);
    if (face < 0) face = OpenFamily(DefaultFamily, style);
    if (face < 0) throw IoError("The Noto fonts are not installed");
    return face;
}

int FontLibrary::FaceWith(char32_t character, int preferred, FontStyle style) {
    if (Face(preferred).GlyphFor(character) != 0) return preferred;
    const bool isBold = HasStyle(style, FontStyle::Bold);
    // Only bold counts, because fallbacks are opened in no other style. A bold 'A' has the key 65
    // * 2 + 1 = 131.
    const uint32_t key = character * 2 + (isBold ? 1 : 0);
    if (!m_fallbacks.Contains(key)) {
        int found = -1;
        for (const std::string_view family : FallbackFamilies) {
            const int face = OpenFamily(family, isBold ? FontStyle::Bold : FontStyle::Normal);
            if (face < 0 || Face(face).GlyphFor(character) == 0) continue;
            found = face;
            break;
        }
        // A failed search is stored as -1, so it is not repeated for each occurrence of the
        // character.
        m_fallbacks.Add(key, found);
    }
    const int fallback = m_fallbacks.At(key);
    return fallback >= 0 ? fallback : preferred;
}

int FontLibrary::OpenFamily(std::string_view family, FontStyle style) {
    for (const FontStyle candidate : {style, FontStyle::Normal}) {
        for (const std::string_view extension : {"ttf", "ttc"}) {
            const int face = Open(fmt::format("{}-{}.{}", family, StyleSuffix(candidate), extension));
            if (face >= 0) return face;
        }
    }
    return -1;
}

int FontLibrary::Open(std::string_view fileName) {
    // A remembered -1 is returned as well, so a font installed later is not noticed by this
    // library.
    if (const int* known = m_facesByFile.Find(fileName)) return *known;
    int number = -1;
    for (const std::string_view folder : FontFolders) {
        if (!StaysInside(fileName) || !FileExists(JoinInside(folder, fileName))) continue;
        m_faces.push_back(std::make_unique<FontFace>(m_library, JoinInside(folder, fileName)));
        number = CountOf(m_faces) - 1;
        break;
    }
    return m_facesByFile.Add(fileName, number);
}

}  // namespace Brask::Engine
