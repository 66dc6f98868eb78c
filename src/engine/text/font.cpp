/*
 * Turns a family and style into a face number of the shared font library and measures characters
 * with it. Face numbers are looked up on first use and remembered per style.
 */
#include "engine/text/font.h"

#include "core/fields.h"
#include "core/global.h"
#include "engine/text/font_library.h"
#include "engine/text/glyph_atlas.h"

namespace Brask::Engine {

const Ref<Font>& Font::Default() {
    Ref<Font>& font = Global<Ref<Font>, Font>::Get();
    if (!font) font = Make<Font>();
    return font;
}

void Font::Describe(Fields<Font>& fields) {
    fields.Add("Family", &Font::m_family).Add("Size", &Font::m_size);
}

std::optional<float> Font::Advance(char32_t character, float size, FontStyle style) const {
    FontLibrary& library = FontLibrary::Instance();
    const FontFace& face = library.Face(library.FaceWith(character, FaceFor(style), style));
    const uint16_t glyph = face.GlyphFor(character);
    // Glyph 0 means that even the face picked for this character lacks it. Otherwise an advance of
    // 0.5 at size 16 gives 8.
    return glyph == 0 ? std::nullopt : std::optional(face.AdvanceOf(glyph) * size);
}

Ref<Material> Font::GetMaterial() const {
    return GlyphAtlas::Instance().WorldMaterial();
}

int Font::FaceFor(FontStyle style) const {
    FontLibrary& library = FontLibrary::Instance();
    // Numbers from another library mean nothing in this one, so all four are forgotten together.
    if (m_library.Lock().Get() != &library) {
        m_library = &library;
        m_faces.fill(-1);
    }
    // Only the bold and italic bits choose a face: bold with underline is 5, and 5 & 3 is 1, plain
    // bold.
    int& face = m_faces[static_cast<size_t>(style) & 3];
    if (face < 0) face = library.FaceOfFamily(m_family, style);
    return face;
}

}  // namespace Brask::Engine
