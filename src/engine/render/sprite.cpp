/*
 * Turns a pixel rectangle of a texture into texture coordinates and local bounds. Both go through
 * `Area()`, so an empty area has become the texture's full size before anything is computed.
 */
#include "engine/render/sprite.h"

namespace Brask::Engine {

Sprite::Sprite(Ref<Texture> texture, const Rect& area, const Vector2& pivot, float pixelsPerUnit, const Vector4& border)
    : m_texture(std::move(texture)), m_area(area), m_pivot(pivot), m_pixelsPerUnit(pixelsPerUnit), m_border(border) {
    if (m_texture) m_name = m_texture->Name();
}

void Sprite::Describe(Fields<Sprite>& fields) {
    fields.Add("Name", &Sprite::m_name)
        .Add("Texture", &Sprite::m_texture)
        .Add("Area", &Sprite::m_area)
        .Add("Pivot", &Sprite::m_pivot)
        .Add("PixelsPerUnit", &Sprite::m_pixelsPerUnit)
        .Add("Border", &Sprite::m_border);
}

Rect Sprite::Area() const {
    return m_area.IsEmpty() ? Rect::FromMinMax({}, GetTexture()->Size()) : m_area;
}

Rect Sprite::Uv() const {
    const Vector2 size = GetTexture()->Size();
    return Rect::FromMinMax(Area().Min() / size, Area().Max() / size);
}

Bounds Sprite::GetBounds() const {
    const Vector2 size = Area().Size() / PixelsPerUnit();
    // With pivot (0, 0), a 200 by 100 area at 100 pixels a unit becomes 2 by 1, centred on (1,
    // 0.5), so its bottom left corner lies at the origin.
    return {Vector3((0.5f - m_pivot) * size, 0), Vector3(size, 0)};
}

}  // namespace Brask::Engine
