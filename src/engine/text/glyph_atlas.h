#pragma once

#include "core/delegate.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

namespace Brask::Engine {

/// Where something lies in the atlas. Lengths are its pixels.
struct AtlasEntry {
    Rect Uv;
    /// From the pen, for a glyph.
    Rect Area;
};

/// The one texture that all text is drawn from: glyphs at each size in use, the sprites that stand in texts, and a
/// solid patch. When it is full it starts afresh, larger if it can, and all meshes made from it must be made again.
class GlyphAtlas {
public:
    /// The positions within a pixel that a glyph can be drawn for.
    static constexpr int PhaseCount = 3;
    static constexpr float LargestPixelSize = 256;

    static GlyphAtlas& Instance();

    GlyphAtlas();

    /// The size is rounded to a quarter of a pixel.
    AtlasEntry Glyph(int face, uint16_t glyph, float pixelSize, int phase);
    AtlasEntry Picture(const Sprite& sprite);
    /// A point that is opaque white.
    Rect SolidUv() const { return m_solidUv; }

    const Ref<Texture>& GetTexture() const { return m_texture; }
    /// Always holds the current texture.
    const Ref<Material>& WorldMaterial() const { return m_worldMaterial; }
    /// Grows each time it starts afresh.
    int Generation() const { return m_generation; }

    /// Raised when it starts afresh, possibly while a mesh is being built.
    Event<> Cleared;

private:
    /// A row of entries of about one height.
    struct Shelf {
        int Y, Height, UsedWidth;
    };

    void StartAfresh(int side);
    std::optional<PixelRect> FindRoom(int width, int height);
    /// Stores pixels, rows from the bottom, and returns their texture coordinates.
    Rect Store(int width, int height, std::span<const Color32> pixels);

    Ref<Texture> m_texture;
    Ref<Material> m_worldMaterial = Make<Material>();
    Map<uint64_t, AtlasEntry> m_glyphs;
    /// By the sprite's instance id.
    Map<int, AtlasEntry> m_pictures;
    std::vector<Shelf> m_shelves;
    Rect m_solidUv;
    int m_generation = 0;
};

}  // namespace Brask::Engine
