#pragma once

#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Drawable;
class Material;
}  // namespace Engine

/// Scrolls a texture of its renderer's own copy of the material.
class UVAnimationScroll final : public Engine::Component {
public:
    static void Describe(Fields<UVAnimationScroll>& fields);

    /// Each part cut to its fraction, towards zero.
    static Vector2 WrapVector(const Vector2& vector);
    const Vector2& Offset() const { return m_uvOffset; }

    Vector2 UVScrollSpeed{0};
    String TextureToScroll = "_MainTex";

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    Ref<Engine::Drawable> m_renderer;
    Ref<Engine::Material> m_material;
    Vector2 m_uvOffset{0};
};

/// Plays a sprite sheet on its renderer's own copy of the material, rows from the top.
class UVAnimationTile final : public Engine::Component {
public:
    static void Describe(Fields<UVAnimationTile>& fields);

    /// The tile shown at that time since start.
    int TileAt(double seconds) const;

    int UvTileX = 1;
    int UvTileY = 1;
    int Fps = 30;

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    int m_index = 0;
    Ref<Engine::Drawable> m_renderer;
    Ref<Engine::Material> m_material;
};

}  // namespace Brask
