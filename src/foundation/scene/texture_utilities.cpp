/*
 * Lays textures out in a grid of square cells and copies their pixels into one atlas. The sheet
 * builder sizes the cells by the largest texture, gives each cell an entry, and leaves the copying
 * to `PackTextures`, which flips each block before writing it. The atlas size is checked before
 * the entries are built and again in `PackTextures`, which can also be called directly.
 */
#include "foundation/scene/texture_utilities.h"

#include "core/numbers.h"

namespace Brask::TextureUtilities {
namespace {

using Engine::Color32;
using Engine::Texture;

constexpr int EmptySheetSize = 2;

void CheckAtlasSize(int width, int height) {
    if (std::min(width, height) < 1 || std::max(width, height) > Texture::MaximumSize) {
        throw Error("Unable to create atlas texture for unknown reason.");
    }
}

bool Fits(const IntRect& area, const Texture& texture) {
    // The offset is subtracted from the texture's size because adding it to the area's width could
    // overflow.
    return area.X >= 0 && area.Y >= 0 && area.Width > 0 && area.Height > 0 && area.Width <= texture.Width() - area.X &&
           area.Height <= texture.Height() - area.Y;
}

}  // namespace

ParticleSheet GetParticleSheet(const TextureList& textures, bool flipEmitter, int atlasRows, int atlasColumns) {
    return PackForParticalSprites(textures, atlasRows, atlasColumns, flipEmitter ? FlipTypes::Vert : FlipTypes::None,
                                  true);
}

ParticleSheet PackForParticalSprites(const TextureList& textures, int rows, int columns, FlipTypes flipType,
                                     bool fillExtraRows) {
    const IntVector2 largest = GetMaxSizeOfTextures(textures);
    const int cell = std::max(largest.x, largest.y);
    // Covers an empty list too, which must not reach the loop below: it takes a remainder by the
    // list's size.
    if (cell == 0) return {Make<Texture>(EmptySheetSize, EmptySheetSize), rows, columns};

    // Multiplied in 64 bits, so a large grid cannot overflow before `ToInt` narrows the product.
    const int width = ToInt(int64_t{columns} * cell), height = ToInt(int64_t{rows} * cell);
    CheckAtlasSize(width, height);
    const int count = fillExtraRows ? rows * columns : std::min(rows * columns, CountOf(textures));
    std::vector<PackData> entries;
    for (int i = 0; i < count; ++i) {
        // With 2 rows, 2 columns and 3 textures, filling gives the cells textures 0, 1, 2, 0;
        // without it the last cell stays unused.
        const auto& texture = textures[i % textures.size()];
        if (!texture) continue;
        // Cell 5 of a sheet with 4 columns and 64-pixel cells starts at (64, 64). A smaller
        // texture keeps its size and sits at the cell's origin.
        const IntRect place{i % columns * cell, i / columns * cell, texture->Width(), texture->Height()};
        entries.push_back({texture->Name(), texture, place, flipType});
    }
    return {PackTextures(entries, width, height), rows, columns};
}

Ref<Texture> PackTextures(const std::vector<PackData>& packData, int width, int height) {
    CheckAtlasSize(width, height);
    auto atlas = Make<Texture>(width, height);
    atlas->Filter = Engine::TextureFilter::Mipmapped;
    for (const auto& entry : packData) {
        const IntRect& place = entry.DestinationRect;
        // Pixels are copied without scaling, so a texture larger than its destination is cropped
        // to the part at its origin.
        const IntRect source{0, 0, place.Width, place.Height};
        if (!entry.Texture || !Fits(source, *entry.Texture) || !Fits(place, *atlas)) continue;
        atlas->SetPixels(place, FlipColorData(entry.Texture->GetPixels(source), place.Width, place.Height, entry.Flip));
    }
    return atlas;
}

IntVector2 GetMaxSizeOfTextures(const TextureList& textures) {
    IntVector2 largest(0);
    for (const auto& texture : textures) {
        if (texture) largest = glm::max(largest, IntVector2(texture->Width(), texture->Height()));
    }
    return largest;
}

std::vector<Color32> FlipColorData(const std::vector<Color32>& colors, int width, int height, FlipTypes flipType) {
    const bool flipsX = flipType == FlipTypes::Horiz || flipType == FlipTypes::HorizVert;
    const bool flipsY = flipType == FlipTypes::Vert || flipType == FlipTypes::HorizVert;
    std::vector<Color32> flipped;
    flipped.reserve(colors.size());
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            // Finds the source pixel for each output pixel. For 3 by 2 flipped both ways, the
            // first output reads index (2 - 1 - 0) * 3 + (3 - 1 - 0) = 5, the last one.
            flipped.push_back(At(colors, (flipsY ? height - 1 - y : y) * width + (flipsX ? width - 1 - x : x)));
        }
    }
    return flipped;
}

}  // namespace Brask::TextureUtilities
