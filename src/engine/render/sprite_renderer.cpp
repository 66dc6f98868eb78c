/*
 * Draws one sprite as a textured quad. The same bounds and the same matrix serve both the drawn
 * corners and the reported world bounds, so the two agree under flips.
 */
#include "engine/render/sprite_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/i_renderer.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {

void SpriteRenderer::Describe(Fields<SpriteRenderer>& fields) {
    fields.Base<Drawable>()
        .Add("Sprite", &SpriteRenderer::m_sprite)
        .Add("Color", &SpriteRenderer::m_color)
        .Add("FlipX", &SpriteRenderer::FlipX)
        .Add("FlipY", &SpriteRenderer::FlipY);
}

Bounds SpriteRenderer::WorldBounds() const {
    return (m_sprite ? m_sprite->GetBounds() : Bounds()).Transformed(SpriteToWorld());
}

void SpriteRenderer::Draw(IRenderer& renderer, const Camera&) {
    if (!m_sprite) return;
    const Vector3 min = m_sprite->GetBounds().Min();
    const Vector3 max = m_sprite->GetBounds().Max();
    const Rect uv = m_sprite->Uv();
    // Bottom left, top left, top right, bottom right; the two triangles share the diagonal from 0
    // to 2.
    const Vertex corners[] = {{min, uv.Min()},
                              {{min.x, max.y, 0}, {uv.X, uv.YMax()}},
                              {max, uv.Max()},
                              {{max.x, min.y, 0}, {uv.XMax(), uv.Y}}};
    static constexpr uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    renderer.DrawTriangles(corners, indices, {SharedMaterial(), m_sprite->GetTexture(), m_color, SpriteToWorld()});
}

Matrix4 SpriteRenderer::SpriteToWorld() const {
    // The flip applies before the object's own transform, about the local origin, where the pivot
    // lies: with `FlipX`, a sprite spanning 0 to 2 spans -2 to 0.
    return glm::scale(GetTransform()->LocalToWorld(), Vector3(FlipX ? -1 : 1, FlipY ? -1 : 1, 1));
}

}  // namespace Brask::Engine
