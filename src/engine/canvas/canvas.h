#pragma once

#include "engine/canvas/rect_transform.h"
#include "engine/render/drawable.h"

namespace Brask::Engine {

class Camera;
class CanvasBatcher;

BRASK_ENUM(CanvasMode,
           Overlay,  // Over everything; its world space is the screen in pixels.
           Camera,   // Fills a camera's view at a distance from it. Without a camera it is an overlay.
           World);   // Stands in the world like any object.

/// Draws the graphics below it, depth first, and lets the event system hit them. A canvas inside another is drawn as
/// part of the outer one unless it overrides the sorting; disabling it hides its subtree. The outermost one, the root,
/// decides the mode, the camera and the scale, and keeps its own rectangle on the screen. Higher sorting orders are
/// drawn later and hit first.
class Canvas final : public Drawable {
public:
    /// Does all pending layout and meshing now, instead of before the frame is drawn.
    static void UpdateAll();
    /// Whether layout is being rebuilt at this moment.
    static bool IsRebuildingLayout();
    static void Describe(Fields<Canvas>& fields);

    Canvas();
    ~Canvas() override;

    Ref<RectTransform> GetRectTransform() const { return RectTransform::Ensure(GetSceneObject()); }
    Ref<Canvas> RootCanvas() const;
    bool IsRoot() const { return RootCanvas() == this; }

    // The getters of this group answer for the root.
    CanvasMode Mode() const;
    void SetMode(CanvasMode mode);
    Ref<Camera> WorldCamera() const;
    void SetWorldCamera(const Ref<Camera>& camera);
    /// The camera that turns screen points into points on this canvas; null for an overlay.
    Ref<Camera> EventCamera() const;
    /// Screen pixels for one canvas unit.
    void SetScaleFactor(float factor);
    /// A sprite with this many pixels per unit has one pixel for each canvas unit.
    float ReferencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float pixels);

    void SetOverridesSorting(bool overrides);

    Bounds WorldBounds() const override;
    bool IsSeenBy(const Camera& camera, const Frustum& frustum) const override;
    /// Only in the world is a canvas culled by its rectangle.
    bool DrawsWithinBounds() const override { return Mode() == CanvasMode::World; }
    void Draw(IRenderer& renderer, const Camera& camera) override;

protected:
    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnParentChanged() override;

private:
    friend class CanvasBatcher;
    friend class CanvasUpdater;
    friend class ClipRect;
    friend class CanvasGroup;
    friend class Graphic;
    friend class RectTransform;

    /// Tells the canvas that draws an element that what it draws, or the order of that, has changed.
    static void InvalidateDrawList(const Ref<RectTransform>& element);

    void Reattach();
    void FitToScreen();

    CanvasMode m_mode = CanvasMode::Overlay;
    WeakRef<Camera> m_camera;
    float m_planeDistance = 100;
    float m_scaleFactor = 1;
    float m_referencePixelsPerUnit = 100;
    bool m_overridesSorting = false;
    bool m_isFittedToScreen = false;
    /// Only while this draws on its own.
    Ref<CanvasBatcher> m_batcher;
};

// Conversions between the screen and a rectangle, through its canvas's `EventCamera`, which may be null.
Vector2 WorldToScreenPoint(const Vector3& world, const Ref<Camera>& camera);
/// Nothing when the point does not meet the rectangle's plane.
std::optional<Vector2> ScreenToLocalPoint(const RectTransform& rect, const Vector2& screen, const Ref<Camera>& camera);

/// How much work the canvases have done since the engine started.
struct CanvasStatistics {
    static CanvasStatistics& Instance();

    bool operator==(const CanvasStatistics&) const = default;

    int64_t LayoutRebuilds = 0;
    int64_t MeshRebuilds = 0;
    /// Meshes copied into a batch.
    int64_t Placements = 0;
    int64_t BatchRebuilds = 0;
};

}  // namespace Brask::Engine
