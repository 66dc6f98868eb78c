#pragma once

#include "engine/canvas/graphic.h"

namespace Brask::Engine {

class Sprite;

BRASK_ENUM(ImageType, Simple, Sliced, Tiled, Filled);

/// How a filled image grows. The fill origin is, for `Horizontal`: 0 left, 1 right. `Vertical`: 0 bottom, 1 top.
/// `Radial90`: the corner, clockwise from 0 at the bottom left. `Radial180`: the edge, clockwise from 0 at the bottom.
/// `Radial360`: 0 bottom, 1 right, 2 top, 3 left.
BRASK_ENUM(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360);

/// A sprite on a canvas; without one, a rectangle of its colour. It keeps its sprite alive.
class CanvasImage : public Graphic, public ILayoutElement {
public:
    static void Describe(Fields<CanvasImage>& fields);

    const Ref<Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(const Ref<Sprite>& sprite);
    /// Shown in place of the sprite while it is not null; selectables swap sprites with it.
    void SetOverrideSprite(const Ref<Sprite>& sprite);
    const Ref<Sprite>& ShownSprite() const { return m_overrideSprite ? m_overrideSprite : m_sprite; }

    ImageType Type() const { return m_type; }
    void SetType(ImageType type);
    /// For simple and filled images.
    void SetPreserveAspect(bool preserve) { Change(m_preserveAspect, preserve); }
    /// For sliced and tiled images.
    void SetFillCenter(bool fill) { Change(m_fillCenter, fill); }
    void SetFillMethod(FillMethod method) { Change(m_fillMethod, method); }
    void SetFillOrigin(int origin) { Change(m_fillOrigin, origin); }
    void SetFillClockwise(bool clockwise) { Change(m_fillClockwise, clockwise); }
    float FillAmount() const { return m_fillAmount; }
    /// Limited to [0, 1].
    void SetFillAmount(float amount);

    /// The sprite's size, or only that of its borders when it is sliced or tiled.
    float PreferredWidth() const override { return PreferredSize().x; }
    float PreferredHeight() const override { return PreferredSize().y; }

protected:
    void BuildMesh(QuadMesh& mesh) override;
    Ref<Texture> MainTexture() const override;

private:
    template <class T>
    void Change(T& member, const T& value) {
        if (Assign(member, value)) SetMeshDirty();
    }

    Vector2 PreferredSize() const;
    float UnitsPerPixelOf(const Sprite& sprite) const;

    Ref<Sprite> m_sprite;
    Ref<Sprite> m_overrideSprite;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    float m_fillAmount = 1;
    int m_fillOrigin = 0;
    bool m_fillClockwise = true;
    bool m_fillCenter = true;
    bool m_preserveAspect = false;
};

}  // namespace Brask::Engine
