#pragma once

#include "engine/canvas/layout.h"
#include "engine/canvas/pointer_event.h"
#include "engine/canvas/widget_event.h"
#include "engine/math/geometry.h"

namespace Brask::Engine {

class Scrollbar;

/// What happens at the edge: nothing, a rubber band that springs back, or a stop.
BRASK_ENUM(MovementType, Unrestricted, Elastic, Clamped);
BRASK_ENUM(ScrollbarVisibility, Permanent, AutoHide, AutoHideAndExpandViewport);

/// Moves a content rectangle inside a viewport under drags and the wheel, with inertia and optional scrollbars. It does
/// not clip: put a `ClipRect` on the viewport. Boxes are in the view's own space; axis 0 is x and 1 is y.
///
/// Lists that make their items on demand derive from it and override `OnBoundsUpdated`.
class ScrollView : public UIComponent,
                   public IDragHandler,
                   public IWheelHandler,
                   public ILayoutElement,
                   public ILayoutGroup,
                   public IRebuildListener {
public:
    static void Describe(Fields<ScrollView>& fields);
    /// How far content that is dragged `overStretching` past the edge actually goes.
    static float RubberDelta(float overStretching, float viewSize);

    Ref<RectTransform> Content() const { return m_content.Lock(); }
    void SetContent(const Ref<RectTransform>& content) { m_content = content; }
    Ref<RectTransform> Viewport() const { return m_viewport.Lock(); }
    void SetViewport(const Ref<RectTransform>& viewport);
    /// The viewport, or else its own rectangle.
    Ref<RectTransform> ViewRect() const;

    bool Horizontal() const { return m_horizontal; }
    void SetHorizontal(bool scrolls) { m_horizontal = scrolls; }
    bool Vertical() const { return m_vertical; }
    void SetVertical(bool scrolls) { m_vertical = scrolls; }
    MovementType GetMovementType() const { return m_movementType; }
    void SetMovementType(MovementType type) { m_movementType = type; }
    /// The seconds that springing back takes; at 0 or less the content snaps to the edge.
    float Elasticity() const { return m_elasticity; }
    void SetElasticity(float seconds) { m_elasticity = seconds; }
    /// A notch of the wheel brings the next row's top to the view's top (a row's height and the spacing across),
    /// in place of a fixed distance, and a part of a notch is kept until it makes a whole row. Off by default.
    void SetWheelStepsByRow(bool byRow) { m_wheelStepsByRow = byRow; }
    /// The distance from one row's start to the next along `axis`; 0 without rows.
    float RowPitch(int axis) const;
    /// The vertical position that puts the top of the row `rows` rows on from the one at `position` at the view's top
    /// (back towards the start when negative); rows may differ in height.
    float RowStop(float position, int rows) const;

    Ref<Scrollbar> HorizontalScrollbar() const { return m_horizontalBar.Widget.Lock(); }
    void SetHorizontalScrollbar(const Ref<Scrollbar>& scrollbar) { SetScrollbar(0, scrollbar); }
    Ref<Scrollbar> VerticalScrollbar() const { return m_verticalBar.Widget.Lock(); }
    void SetVerticalScrollbar(const Ref<Scrollbar>& scrollbar) { SetScrollbar(1, scrollbar); }
    ScrollbarVisibility HorizontalScrollbarVisibility() const { return m_horizontalBar.Visibility; }
    void SetHorizontalScrollbarVisibility(ScrollbarVisibility visibility);
    ScrollbarVisibility VerticalScrollbarVisibility() const { return m_verticalBar.Visibility; }
    void SetVerticalScrollbarVisibility(ScrollbarVisibility visibility);
    float HorizontalScrollbarSpacing() const { return m_horizontalBar.Spacing; }
    void SetHorizontalScrollbarSpacing(float spacing);
    float VerticalScrollbarSpacing() const { return m_verticalBar.Spacing; }
    void SetVerticalScrollbarSpacing(float spacing);

    const Vector2& Velocity() const { return m_velocity; }
    void SetVelocity(const Vector2& velocity) { m_velocity = velocity; }
    virtual void StopMovement() { m_velocity = Vector2(0); }
    bool IsDragging() const { return m_isDragging; }
    bool IsScrollingNeeded(int axis) const;

    /// (0, 0) shows the content's bottom left, (1, 1) its top right. Reading refreshes the bounds.
    Vector2 NormalizedPosition() { return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()}; }
    void SetNormalizedPosition(const Vector2& position);
    void SetNormalizedPosition(float value, int axis);
    float HorizontalNormalizedPosition() { return NormalizedPositionAlong(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float VerticalNormalizedPosition() { return NormalizedPositionAlong(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    /// Active, enabled and with content.
    bool IsActive() const override;
    float FlexibleWidth() const override { return m_flexibleWidth; }
    void SetFlexibleWidth(float share) { m_flexibleWidth = share; }
    /// With `SizeToContent`, as high as its content wants to be: a group that has room for all of it shows it whole,
    /// and one that has less gives the view what room there is, in which the content scrolls.
    float PreferredHeight() const override;
    void SetSizeToContent(bool fits);
    /// Below a picture's on the same object, unless it sizes itself to its content.
    int LayoutPriority() const override { return m_sizeToContent ? 1 : -1; }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void Rebuild(RebuildStage stage) override;

    void OnPotentialDrag(const PointerEvent& event) override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void OnWheel(const PointerEvent& event) override;

    /// With the normalized position, in the late frame, when the position or a box changed. "OnValueChanged" in
    /// content.
    WidgetEvent<Vector2> ValueChanged;

protected:
    /// Called by every refresh of the bounds that has content, before the content's box is widened to the view. It may
    /// change the content and then store a new `m_contentBounds`.
    virtual void OnBoundsUpdated(const Bounds& /*viewBounds*/, const Bounds& /*contentBounds*/) {}
    /// An axis that does not scroll keeps its value.
    virtual void SetContentAnchoredPosition(Vector2 position);

    void UpdateBounds();
    /// Measures the content's box.
    Bounds GetBounds() const;
    /// What must be added to bring the content back to the edge after it has moved by `delta`.
    Vector2 CalculateOffset(const Vector2& delta) const;
    void EnsureLayoutHasRebuilt();
    /// True during `Rebuild`, when the content must not be changed.
    bool IsRebuilding() const { return m_isRebuilding; }
    /// Moves the content without a drag or the inertia noticing the jump.
    void ShiftContent(const Vector2& offset);

    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    Bounds m_contentBounds;
    Bounds m_viewBounds;

private:
    struct Bar {
        WeakRef<Scrollbar> Widget;
        ScrollbarVisibility Visibility = ScrollbarVisibility::Permanent;
        float Spacing = 0;
        /// Whether the view takes its place while it is hidden.
        bool Expands = false;
        float Thickness = 0;
    };

    Bar& BarOf(int axis) { return axis == 0 ? m_horizontalBar : m_verticalBar; }
    bool Scrolls(int axis) const { return axis == 0 ? m_horizontal : m_vertical; }
    void SetScrollbar(int axis, const Ref<Scrollbar>& scrollbar);
    void ListenToScrollbar(int axis, bool listen);
    void SetDirty();
    void SetDirtyCaching();
    void MeasureBounds();
    float NormalizedPositionAlong(int axis);
    void Coast(Vector2& offset, float deltaTime);
    void UpdateCachedData();
    void UpdateScrollbars(const Vector2& offset);
    void UpdateScrollbarVisibility();
    void UpdatePrevData();
    void MakeRoomForScrollbar(int axis);

    WeakRef<RectTransform> m_content;
    WeakRef<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    float m_scrollSensitivity = 1;
    bool m_wheelStepsByRow = false;
    /// Notches turned that have not yet made a whole row.
    float m_wheelNotches = 0;
    float m_flexibleWidth = -1;
    bool m_sizeToContent = false;
    Bar m_horizontalBar;
    Bar m_verticalBar;

    Vector2 m_velocity{0};
    Vector2 m_pointerStart{0};
    Vector2 m_contentStartPosition{0};
    Vector2 m_prevPosition{0};
    /// The content's size when the view was last laid out. Content under a viewport lays itself out alone, so a view
    /// whose size or scrollbars follow the content lays out again once it sees the content's size change.
    Vector2 m_laidOutContentSize{-1};
    Bounds m_prevContentBounds;
    Bounds m_prevViewBounds;
    bool m_isDragging = false;
    bool m_isRebuilding = false;
    bool m_hasRebuiltLayout = false;
};

}  // namespace Brask::Engine
