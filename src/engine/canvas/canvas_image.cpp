/*
 * Turns a sprite, or a plain colour, into the quads of a rectangle. Setters mark the mesh when a
 * value changes, and those that can alter the preferred size mark the layout too. `BuildMesh` then
 * scales the shown sprite to canvas units and hands it to either the patch builder or the fill
 * builder.
 */
#include "engine/canvas/canvas_image.h"

#include "core/fields.h"
#include "engine/canvas/image_mesh.h"
#include "engine/render/sprite.h"

namespace Brask::Engine {

void CanvasImage::Describe(Fields<CanvasImage>& fields) {
    fields.Base<Graphic>()
        .Property("Sprite", &CanvasImage::GetSprite, &CanvasImage::SetSprite)
        .Property("Type", &CanvasImage::Type, &CanvasImage::SetType)
        .Add("PreserveAspect", &CanvasImage::m_preserveAspect)
        .Add("FillCenter", &CanvasImage::m_fillCenter)
        .Add("FillMethod", &CanvasImage::m_fillMethod)
        .Add("FillOrigin", &CanvasImage::m_fillOrigin)
        .Add("FillClockwise", &CanvasImage::m_fillClockwise)
        .Property("FillAmount", &CanvasImage::FillAmount, &CanvasImage::SetFillAmount);
}

void CanvasImage::SetSprite(const Ref<Sprite>& sprite) {
    if (!Assign(m_sprite, sprite)) return;
    SetMeshDirty();
    SetLayoutDirty();
}

// Only the mesh is marked, since `PreferredSize` looks at the image's own sprite and ignores the
// override.
void CanvasImage::SetOverrideSprite(const Ref<Sprite>& sprite) {
    Change(m_overrideSprite, sprite);
}

void CanvasImage::SetType(ImageType type) {
    if (!Assign(m_type, type)) return;
    SetMeshDirty();
    SetLayoutDirty();
}

void CanvasImage::SetFillAmount(float amount) {
    Change(m_fillAmount, amount > 0 ? std::min(amount, 1.0f) : 0.0f);
}

Vector2 CanvasImage::PreferredSize() const {
    if (!m_sprite) return Vector2(0);
    const Vector4& border = m_sprite->Border();
    // Patched images ask only for the room of their borders: left and right borders of 10 and 14
    // pixels give a width of 24 before scaling.
    const bool isPatched = m_type == ImageType::Sliced || m_type == ImageType::Tiled;
    const Vector2 pixels = isPatched ? Vector2(border.x + border.z, border.y + border.w) : m_sprite->Area().Size();
    return pixels * UnitsPerPixelOf(*m_sprite);
}

// With 100 reference pixels per unit and a sprite of 50, each sprite pixel takes 2 canvas units.
float CanvasImage::UnitsPerPixelOf(const Sprite& sprite) const {
    return ReferencePixelsPerUnit() / sprite.PixelsPerUnit();
}

void CanvasImage::BuildMesh(QuadMesh& mesh) {
    const Ref<RectTransform> transform = GetRectTransform();
    Rect rect = transform->GetRect();
    if (rect.IsEmpty()) return;
    SpriteShape shape;
    if (const Ref<Sprite>& sprite = ShownSprite()) {
        const float scale = UnitsPerPixelOf(*sprite);
        const Vector4 border = sprite->Border() * scale;
        shape = {sprite->Area().Size() * scale, {border.x, border.y}, {border.z, border.w}, sprite->Uv()};
        if (m_type == ImageType::Sliced || m_type == ImageType::Tiled) {
            // A sprite without borders is all centre, so leaving the centre out would leave
            // nothing to draw.
            const bool fillCenter = m_fillCenter || border == Vector4(0);
            return AddPatches(mesh, rect, shape, GetColor(), fillCenter, m_type == ImageType::Tiled);
        }
    }
    if (m_preserveAspect) rect = FitAspect(rect, shape.Size, transform->Pivot());
    // Simple images, and patched ones without a sprite, are drawn whole whatever fill amount is
    // stored.
    const float amount = m_type == ImageType::Filled ? m_fillAmount : 1;
    AddFill(mesh, rect, shape.Uv, GetColor(), {m_fillMethod, m_fillOrigin, m_fillClockwise, amount});
}

Ref<Texture> CanvasImage::MainTexture() const {
    return ShownSprite() ? ShownSprite()->GetTexture() : nullptr;
}

}  // namespace Brask::Engine
