#pragma once

#include "engine/math/geometry.h"
#include "engine/render/texture.h"

namespace Brask::Engine {

/// A rectangle of a texture, which it keeps alive.
class Sprite final : public Asset {
public:
    static constexpr float DefaultPixelsPerUnit = 100;

    Sprite() = default;
    /// An empty area stands for the whole texture.
    explicit Sprite(Ref<Texture> texture, const Rect& area = {}, const Vector2& pivot = Vector2(0.5f),
                    float pixelsPerUnit = DefaultPixelsPerUnit, const Vector4& border = {});
    static void Describe(Fields<Sprite>& fields);

    /// White for a sprite that has none.
    const Ref<Texture>& GetTexture() const { return m_texture ? m_texture : Texture::White(); }
    /// In the texture's pixels.
    Rect Area() const;
    /// The same in texture coordinates.
    Rect Uv() const;
    float PixelsPerUnit() const { return m_pixelsPerUnit > 0 ? m_pixelsPerUnit : DefaultPixelsPerUnit; }
    /// The edges that slicing does not stretch, in pixels: left, bottom, right, top.
    const Vector4& Border() const { return m_border; }
    /// In world units, around the pivot.
    Bounds GetBounds() const;

private:
    Ref<Texture> m_texture;
    Rect m_area;
    Vector2 m_pivot{0.5f};
    float m_pixelsPerUnit = DefaultPixelsPerUnit;
    Vector4 m_border;
};

}  // namespace Brask::Engine
