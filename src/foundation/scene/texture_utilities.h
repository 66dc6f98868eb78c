#pragma once

#include "engine/render/texture.h"

/// Packs textures into sprite sheets for particles.
namespace Brask::TextureUtilities {

using TextureList = std::vector<Ref<Engine::Texture>>;
using IntVector2 = glm::ivec2;
using IntRect = Engine::PixelRect;

enum class FlipTypes { None, Horiz, Vert, HorizVert };

/// One texture and its place in an atlas.
struct PackData {
    String Name;
    Ref<Engine::Texture> Texture;
    IntRect DestinationRect;
    FlipTypes Flip = FlipTypes::None;
};

/// An atlas of square cells.
struct ParticleSheet {
    Ref<Engine::Texture> Texture;
    int Rows = 0;
    int Columns = 0;
};

/// Fills every cell, repeating the textures as needed.
ParticleSheet GetParticleSheet(const TextureList& textures, bool flipEmitter, int atlasRows, int atlasColumns);
/// One texture to a cell, row by row; a null one leaves its cell clear.
ParticleSheet PackForParticalSprites(const TextureList& textures, int rows, int columns, FlipTypes flipType,
                                     bool fillExtraRows);
/// An entry that cannot be read stays clear, and one that does not fit is skipped.
Ref<Engine::Texture> PackTextures(const std::vector<PackData>& packData, int width, int height);
IntVector2 GetMaxSizeOfTextures(const TextureList& textures);
std::vector<Engine::Color32> FlipColorData(const std::vector<Engine::Color32>& colors, int width, int height,
                                           FlipTypes flipType);

}  // namespace Brask::TextureUtilities
