#pragma once

#include "core/delegate.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/world_text.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"

// These make sprites and texts in the world sort by their container and take part in layout.

namespace Brask {

class CanvaslessUIContainer;

/// Keeps a renderer's sorting order relative to the base order of the container above it.
class CanvaslessUIRendererOrderController : public Engine::Component {
public:
    /// Takes the renderer's present order as the relative one.
    void InitializeRenderer(const Ref<Engine::Drawable>& renderer);
    /// The base is added at its next change.
    void SetOrderInLayer(int order);
    int CurrentAbsoluteSortingOrder() const;

protected:
    void OnEnable() override;
    void OnDisable() override { m_containerSubscription.Clear(); }

private:
    void OnBaseSortingOrderChanged(int baseOrder);

    WeakRef<Engine::Drawable> m_renderer;
    WeakRef<CanvaslessUIContainer> m_canvaslessUiContainer;
    Subscriptions m_containerSubscription;
    int m_relativeOrderInLayer = 0;
};

/// Sorts a sprite, on the layer of world UI sprites.
class CanvaslessUISpriteOrderController : public CanvaslessUIRendererOrderController {
public:
    static void Describe(Fields<CanvaslessUISpriteOrderController>& fields);

    /// The one on its object unless it is set.
    Ref<Engine::SpriteRenderer> SpriteRenderer;

protected:
    void OnWake() override;
};

/// Also asks layout for the sprite's own size, and scales the sprite to fill its rectangle.
class CanvaslessUISpriteController final : public CanvaslessUISpriteOrderController, public Engine::ILayoutElement {
public:
    static constexpr float DEFAULT_PIXELS_PER_UNIT = 100;

    float MinWidth() const override { return 0; }
    float MinHeight() const override { return 0; }
    float PreferredWidth() const override { return NativeSize().x; }
    float PreferredHeight() const override { return NativeSize().y; }
    float PixelsPerUnit() const;

    /// Whoever sets another sprite calls this.
    void UpdateScale();

private:
    void OnEnable() override;
    void OnRectSizeChanged() override { UpdateScale(); }
    void OnParentChanged() override { UpdateScale(); }
    Ref<Engine::Sprite> CurrentSprite() const;
    Vector2 NativeSize() const;
};

/// Sorts a text, on the layer of world UI texts.
class CanvaslessUITextOrderController : public CanvaslessUIRendererOrderController {
public:
    static void Describe(Fields<CanvaslessUITextOrderController>& fields);

    /// The one on its object unless it is set.
    Ref<Engine::MeshRenderer> MeshRenderer;
    /// A note for authors; the renderer's own order is what counts.
    int RelativeOrderInLayer = 0;

protected:
    void OnWake() override;
};

/// Also asks layout for the text's size, and can fit its rectangle to it.
class CanvaslessUITextController final : public CanvaslessUITextOrderController, public Engine::ILayoutElement {
public:
    static constexpr float TEXTMESH_SIZE_MULTIPLIER = 0.1f;

    static void Describe(Fields<CanvaslessUITextController>& fields);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float MinWidth() const override { return LayoutMinWidth; }
    float MinHeight() const override { return LayoutMinHeight; }
    float PreferredWidth() const override;
    float PreferredHeight() const override;
    bool IgnoreLayout() const override { return m_ignoreLayout; }

    /// Whoever sets another text calls this.
    void OnTextChanged();

    bool FitRectToWidth = false;
    bool FitRectToHeight = false;
    float LayoutMinWidth = 0;
    float LayoutMinHeight = 0;

private:
    void OnEnable() override;
    /// The one on its object unless it is set.
    Ref<Engine::WorldText> TextMesh() const;
    float MeasureWidth() const;
    float MeasureHeight() const;
    void FitRect(int axis, float size);

    Ref<Engine::WorldText> m_textMesh;
    bool m_ignoreLayout = false;
    // Negative until they are measured.
    mutable float m_cachedWidth = -1;
    mutable float m_cachedHeight = -1;
};

}  // namespace Brask
