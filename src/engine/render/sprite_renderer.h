#pragma once

#include "engine/render/drawable.h"
#include "engine/render/sprite.h"
#include "engine/scene/shown_changes.h"

namespace Brask::Engine {

/// Draws a sprite in its object's xy plane, at the sprite's size in world units.
class SpriteRenderer : public Drawable {
public:
    static void Describe(Fields<SpriteRenderer>& fields);

    const Ref<Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(Ref<Sprite> sprite) {
        if (sprite == m_sprite) return;
        m_sprite = std::move(sprite);
        ShownChanges::Mark();
    }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) {
        if (color == m_color) return;
        m_color = color;
        ShownChanges::Mark();
    }

    Bounds WorldBounds() const override;
    void Draw(IRenderer& renderer, const Camera& camera) override;

    /// Mirror it about its pivot.
    bool FlipX = false;
    bool FlipY = false;

private:
    Matrix4 SpriteToWorld() const;

    Ref<Sprite> m_sprite;
    Color m_color = Color::White;
};

}  // namespace Brask::Engine
