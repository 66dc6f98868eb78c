/*
 * Packs glyph bitmaps and sprite pictures into one texture and returns where each lies. `Glyph`
 * and `Picture` answer from their maps or make the pixels and pass them to `Store`, which gets
 * room on a shelf from `FindRoom` and uploads them. When there is no room, `StartAfresh` replaces
 * the texture, empties maps and shelves, and raises `Cleared`. Entries handed out before that no
 * longer match the texture.
 */
#include "engine/text/glyph_atlas.h"

#include "core/global.h"
#include "core/numbers.h"
#include "engine/text/font_library.h"

namespace Brask::Engine {
namespace {

constexpr int FirstSide = 1024;
constexpr int LargestSide = 4096;
constexpr int ShelfHeightStep = 8;
constexpr int PictureSide = 48;
constexpr int SolidSide = 4;
/// What surrounds a glyph. It is white, so that filtering does not darken the glyph's edge.
constexpr Color32 Margin{255, 255, 255, 0};

/// The average of the sprite over one of `PictureSide` by `PictureSide` cells.
Color32 SamplePicture(const Sprite& sprite, int x, int y) {
    const Rect uv = sprite.Uv();
    Color sum = Color::Clear;
    for (const Vector2& offset : {Vector2(0.25f), Vector2(0.75f), Vector2(0.25f, 0.75f), Vector2(0.75f, 0.25f)}) {
        const Vector2 point = uv.Min() + uv.Size() * (Vector2(x, y) + offset) / float{PictureSide};
        sum = sum + sprite.GetTexture()->GetPixelBilinear(point.x, point.y);
    }
    return sum * 0.25f;
}

}  // namespace

GlyphAtlas& GlyphAtlas::Instance() {
    return Global<GlyphAtlas>::Get();
}

GlyphAtlas::GlyphAtlas() {
    StartAfresh(FirstSide);
}

AtlasEntry GlyphAtlas::Glyph(int face, uint16_t glyph, float pixelSize, int phase) {
    // A size of 12.3 becomes 49 quarters, or 12.25 pixels. Sizes above the largest share its
    // entries.
    const int quarters = ToInt(std::min(pixelSize, LargestPixelSize) * 4 + 0.5f);
    // The glyph takes the low 16 bits, size and phase the next 16, and the face the rest. At most
    // 1024 * 3 + 2 = 3074 is needed for size and phase, given a phase below `PhaseCount`.
    const uint64_t key =
        static_cast<uint64_t>(face) << 32 | static_cast<uint64_t>(quarters * PhaseCount + phase) << 16 | glyph;
    if (const AtlasEntry* known = m_glyphs.Find(key)) return *known;

    const GlyphBitmap bitmap = FontLibrary::Instance().Face(face).Rasterize(glyph, static_cast<float>(quarters) / 4,
                                                                            static_cast<float>(phase) / PhaseCount);
    // A glyph without pixels, such as a space, is remembered too but takes no room.
    if (bitmap.Coverage.empty()) return m_glyphs.Add(key, {});
    const int width = bitmap.Width + 2, height = bitmap.Height + 2;
    std::vector<Color32> pixels(static_cast<size_t>(width * height), Margin);
    for (int y = 0; y < bitmap.Height; ++y) {
        for (int x = 0; x < bitmap.Width; ++x) {
            // Bitmap rows run from the top and atlas rows from the bottom. With a height of 10,
            // row 0 goes to row 10 and row 9 to row 1, which leaves margin rows 0 and 11.
            pixels[(bitmap.Height - y) * width + x + 1].A = bitmap.Coverage[y * bitmap.Width + x];
        }
    }
    const Rect uv = Store(width, height, pixels);
    const Vector2 corner(bitmap.Left - 1, bitmap.Top - bitmap.Height - 1);
    // Added only after `Store`, which may empty the map on its way.
    return m_glyphs.Add(key, {uv, Rect::FromMinMax(corner, corner + Vector2(width, height))});
}

AtlasEntry GlyphAtlas::Picture(const Sprite& sprite) {
    if (const AtlasEntry* known = m_pictures.Find(sprite.InstanceId())) return *known;
    std::vector<Color32> pixels;
    for (int y = 0; y < PictureSide; ++y) {
        for (int x = 0; x < PictureSide; ++x) pixels.push_back(SamplePicture(sprite, x, y));
    }
    const Rect uv = Store(PictureSide, PictureSide, pixels);
    // Pictures have no margin, so their coordinates are drawn in by half a texel to keep filtering
    // off the neighbours. `Store` may have replaced the texture, so its size is read afterwards.
    const Vector2 halfTexel = 0.5f / m_texture->Size();
    return m_pictures.Add(sprite.InstanceId(),
                          {Rect::FromMinMax(uv.Min() + halfTexel, uv.Max() - halfTexel), sprite.Area()});
}

void GlyphAtlas::StartAfresh(int side) {
    m_texture = Make<Texture>(side, side);
    m_worldMaterial->SetMainTexture(m_texture);
    m_glyphs.Clear();
    m_pictures.Clear();
    m_shelves.clear();
    const Vector2 solid =
        Store(SolidSide, SolidSide, std::vector<Color32>(SolidSide * SolidSide, Color::White)).Center();
    m_solidUv = Rect::FromMinMax(solid, solid);
    ++m_generation;
    // Raised last, when listeners find the new texture, the solid patch and the new generation in
    // place.
    Cleared.Raise();
}

std::optional<PixelRect> GlyphAtlas::FindRoom(int width, int height) {
    const int side = m_texture->Width();
    // Rounds up to a multiple of 8, so 20 becomes 24 and glyphs of similar height share a shelf.
    const int shelfHeight = (height + ShelfHeightStep - 1) / ShelfHeightStep * ShelfHeightStep;
    auto shelf = std::ranges::find_if(
        m_shelves, [&](const Shelf& each) { return each.Height == shelfHeight && each.UsedWidth + width <= side; });
    if (shelf == m_shelves.end()) {
        const int top = m_shelves.empty() ? 0 : m_shelves.back().Y + m_shelves.back().Height;
        if (top + shelfHeight > side || width > side) return std::nullopt;
        // Here `shelf` is the end, so the new one goes last and `back()` remains the topmost
        // shelf.
        shelf = m_shelves.insert(shelf, {top, shelfHeight, 0});
    }
    shelf->UsedWidth += width;
    return PixelRect{shelf->UsedWidth - width, shelf->Y, width, height};
}

Rect GlyphAtlas::Store(int width, int height, std::span<const Color32> pixels) {
    std::optional<PixelRect> room = FindRoom(width, height);
    if (!room) {
        StartAfresh(std::min(m_texture->Width() * 2, LargestSide));
        room = FindRoom(width, height);
        // Not even an empty atlas can hold it.
        if (!room) return {};
    }
    // Nothing drawn reads the room it takes; whatever comes to read it is a change of its own.
    m_texture->SetUnshownPixels(*room, pixels);
    const Vector2 corner(room->X, room->Y);
    return Rect::FromMinMax(corner / m_texture->Size(), (corner + Vector2(width, height)) / m_texture->Size());
}

}  // namespace Brask::Engine
