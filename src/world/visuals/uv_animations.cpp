/*
 * Animates textures by changing the offset or tiling of a material each frame. Both components
 * copy the renderer's shared material in OnStart, write to that copy in OnFrame and let go of it
 * in OnDestroy. Without a renderer or material there is no copy, and OnFrame does nothing.
 */
#include "world/visuals/uv_animations.h"

#include "core/fields.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

namespace Brask {

void UVAnimationScroll::Describe(Fields<UVAnimationScroll>& fields) {
    fields.Base<Component>()
        .Add("UVScrollSpeed", &UVAnimationScroll::UVScrollSpeed)
        .Add("TextureToScroll", &UVAnimationScroll::TextureToScroll);
}

Vector2 UVAnimationScroll::WrapVector(const Vector2& vector) {
    // The sign is kept: 1.25 becomes 0.25 and -1.25 becomes -0.25. Wrapping each frame keeps the
    // offset small, so float precision does not fade over a long run.
    return {vector.x - std::trunc(vector.x), vector.y - std::trunc(vector.y)};
}

void UVAnimationScroll::OnStart() {
    m_renderer = GetComponent<Engine::Drawable>();
    if (m_renderer && m_renderer->SharedMaterial()) {
        // The copy keeps the scrolling away from other renderers that share the material.
        m_material = m_renderer->SharedMaterial()->Copy();
        m_renderer->SetSharedMaterial(m_material);
    }
}

void UVAnimationScroll::OnFrame() {
    if (!m_material || !m_material->HasProperty(TextureToScroll.View())) return;
    m_uvOffset = WrapVector(m_uvOffset + UVScrollSpeed * Engine::Time::DeltaTime());
    m_material->SetTextureOffset(TextureToScroll.View(), m_uvOffset);
}

void UVAnimationScroll::OnDestroy() {
    // The renderer is left with no material; the shared original is not put back.
    if (m_renderer) m_renderer->SetSharedMaterial(nullptr);
    m_material = nullptr;
}

void UVAnimationTile::Describe(Fields<UVAnimationTile>& fields) {
    fields.Base<Component>()
        .Add("UvTileX", &UVAnimationTile::UvTileX)
        .Add("UvTileY", &UVAnimationTile::UvTileY)
        .Add("Fps", &UVAnimationTile::Fps);
}

int UVAnimationTile::TileAt(double seconds) const {
    const int tiles = UvTileX * UvTileY;
    if (tiles <= 0) return 0;
    const auto frame = static_cast<int64_t>(std::floor(seconds * Fps));
    // The second modulo keeps negative times in range: with 8 tiles, frame -5 gives -5, then 3.
    return static_cast<int>(((frame % tiles) + tiles) % tiles);
}

void UVAnimationTile::OnStart() {
    m_renderer = GetComponent<Engine::Drawable>();
    if (m_renderer && m_renderer->SharedMaterial()) {
        m_material = m_renderer->SharedMaterial()->Copy();
        m_renderer->SetSharedMaterial(m_material);
    }
}

void UVAnimationTile::OnFrame() {
    // A sheet without columns or rows has no tile to show.
    if (!m_material || UvTileX <= 0 || UvTileY <= 0) return;
    m_index = TileAt(Engine::Time::Now());
    const Vector2 size(1.0f / static_cast<float>(UvTileX), 1.0f / static_cast<float>(UvTileY));
    const int column = m_index % UvTileX;
    const int row = m_index / UvTileX;
    // Texture height is measured from the bottom, so rows are subtracted from the top. In a 4 by 4
    // sheet, tile 5 is column 1, row 1, with offset (0.25, 0.5).
    const Vector2 offset(static_cast<float>(column) * size.x, 1.0f - size.y - static_cast<float>(row) * size.y);
    m_material->SetMainTextureTiling(size, offset);
}

void UVAnimationTile::OnDestroy() {
    if (m_renderer) m_renderer->SetSharedMaterial(nullptr);
    m_material = nullptr;
}

}  // namespace Brask
