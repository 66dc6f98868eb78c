/*
 * Scrolls a content rectangle by rewriting its anchored position, and keeps scrollbars and
 * viewport size in step with it. Drag, wheel and scrollbar handlers move the content at once,
 * while the late frame adds springing and inertia, updates the scrollbars and raises the change
 * event. These paths share two boxes, the view's and the content's, which have to be measured
 * again after a move or resize before an offset or normalized position is taken from them. In a
 * layout pass the pre-layout rebuild caches the scrollbar data, the horizontal and vertical steps
 * use it to make room, and the post-layout rebuild records the result as the state that later
 * frames compare against.
 */
#include "engine/canvas/scroll_view.h"

#include <algorithm>
#include <ranges>
#include <vector>

#include "core/fields.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/layout_groups.h"
#include "engine/canvas/slider.h"
#include "engine/scene/time.h"

namespace Brask::Engine {
namespace {

// The share of the first bit of overstretch that shows. The further the pull, the smaller the
// share: 100 past the edge of a view 200 long moves the content about 43.
constexpr float RubberStiffness = 0.55f;
/// Differences of size and position below this do not count.
constexpr float Tolerance = 0.01f;
/// Offsets below this are rounding errors, which must not keep the content moving.
constexpr float SmallestOffset = 0.001f;
// Decay by a factor never quite reaches zero, so a speed below this, in units per second, is set
// to zero and the content comes to rest.
constexpr float SlowestSpeed = 1;
/// How quickly the velocity follows a drag.
constexpr float DragResponse = 10;

}  // namespace

// The scrollbar settings go through their setters, so that loading or editing them also connects
// the listeners and requests layout. The plain fields are written directly.
void ScrollView::Describe(Fields<ScrollView>& fields) {
    fields.Base<Component>()
        .Add("Content", &ScrollView::m_content)
        .Add("Horizontal", &ScrollView::m_horizontal)
        .Add("Vertical", &ScrollView::m_vertical)
        .Add("MovementType", &ScrollView::m_movementType)
        .Add("Elasticity", &ScrollView::m_elasticity)
        .Add("Inertia", &ScrollView::m_inertia)
        .Add("DecelerationRate", &ScrollView::m_decelerationRate)
        .Add("ScrollSensitivity", &ScrollView::m_scrollSensitivity)
        .Add("WheelStepsByRow", &ScrollView::m_wheelStepsByRow)
        .Add("Viewport", &ScrollView::m_viewport)
        .Add("FlexibleWidth", &ScrollView::m_flexibleWidth)
        .Add("SizeToContent", &ScrollView::m_sizeToContent)
        .Property("HorizontalScrollbar", &ScrollView::HorizontalScrollbar, &ScrollView::SetHorizontalScrollbar)
        .Property("VerticalScrollbar", &ScrollView::VerticalScrollbar, &ScrollView::SetVerticalScrollbar)
        .Property("HorizontalScrollbarVisibility", &ScrollView::HorizontalScrollbarVisibility,
                  &ScrollView::SetHorizontalScrollbarVisibility)
        .Property("VerticalScrollbarVisibility", &ScrollView::VerticalScrollbarVisibility,
                  &ScrollView::SetVerticalScrollbarVisibility)
        .Property("HorizontalScrollbarSpacing", &ScrollView::HorizontalScrollbarSpacing,
                  &ScrollView::SetHorizontalScrollbarSpacing)
        .Property("VerticalScrollbarSpacing", &ScrollView::VerticalScrollbarSpacing,
                  &ScrollView::SetVerticalScrollbarSpacing);
    WidgetEvent<Vector2>::AddTo(fields, "OnValueChanged", &ScrollView::ValueChanged);
}

// The result grows with the pull but stays below `viewSize`, and it keeps the sign of the pull.
// With 100 and 200: 100 * 0.55 / 200 + 1 = 1.275, and (1 - 1 / 1.275) * 200 is about 43. The
// negated test also returns 0 for a size that is not a number.
float ScrollView::RubberDelta(float overStretching, float viewSize) {
    if (!(viewSize > 0)) return 0;
    return (1 - 1 / (std::abs(overStretching) * RubberStiffness / viewSize + 1)) * viewSize * Sign(overStretching);
}

void ScrollView::SetViewport(const Ref<RectTransform>& viewport) {
    m_viewport = viewport;
    SetDirtyCaching();
}

Ref<RectTransform> ScrollView::ViewRect() const {
    const Ref<RectTransform> viewport = Viewport();
    return viewport ? viewport : GetRectTransform();
}

// The old scrollbar must be released before the member is overwritten, because `ListenToScrollbar`
// finds its target through that member. A disabled view does not listen yet; `OnEnable` connects
// it. Null just removes the scrollbar.
void ScrollView::SetScrollbar(int axis, const Ref<Scrollbar>& scrollbar) {
    ListenToScrollbar(axis, false);
    BarOf(axis).Widget = scrollbar;
    ListenToScrollbar(axis, IsActiveAndEnabled());
    SetDirtyCaching();
}

void ScrollView::ListenToScrollbar(int axis, bool listen) {
    const Ref<Scrollbar> scrollbar = BarOf(axis).Widget.Lock();
    if (!scrollbar) return;
    const auto listener = Bind(
        this, axis == 0 ? &ScrollView::SetHorizontalNormalizedPosition : &ScrollView::SetVerticalNormalizedPosition);
    listen ? scrollbar->ValueChanged.Add(listener) : scrollbar->ValueChanged.Remove(listener);
}

// Visibility decides whether the bar's place can be given to the view, which is cached in
// `Expands`, so this asks for a rebuild as well as for layout.
void ScrollView::SetHorizontalScrollbarVisibility(ScrollbarVisibility visibility) {
    m_horizontalBar.Visibility = visibility;
    SetDirtyCaching();
}

void ScrollView::SetVerticalScrollbarVisibility(ScrollbarVisibility visibility) {
    m_verticalBar.Visibility = visibility;
    SetDirtyCaching();
}

// Spacing is read directly during layout and is not part of the cached data, so marking the layout
// is enough.
void ScrollView::SetHorizontalScrollbarSpacing(float spacing) {
    m_horizontalBar.Spacing = spacing;
    SetDirty();
}

void ScrollView::SetVerticalScrollbarSpacing(float spacing) {
    m_verticalBar.Spacing = spacing;
    SetDirty();
}

bool ScrollView::IsActive() const {
    return IsActiveAndEnabled() && m_content;
}

void ScrollView::SetDirty() {
    if (IsActive()) Layout::MarkDirty(GetRectTransform());
}

// The rebuild request leads to `UpdateCachedData` in the pre-layout stage, before the layout steps
// read `Expands` and `Thickness`.
void ScrollView::SetDirtyCaching() {
    if (IsActive()) Layout::RequestRebuild(this);
    SetDirty();
}

void ScrollView::OnEnable() {
    for (int axis = 0; axis < 2; ++axis) ListenToScrollbar(axis, true);
    Layout::RequestRebuild(this);
    SetDirty();
}

void ScrollView::OnDisable() {
    Layout::CancelRebuild(this);
    for (int axis = 0; axis < 2; ++axis) ListenToScrollbar(axis, false);
    // After the view is enabled again, the first use that needs positions forces a layout instead
    // of trusting old boxes.
    m_hasRebuiltLayout = false;
    m_isDragging = false;  // The end of the drag would not reach it.
    m_velocity = Vector2(0);
    // Marked directly, since `SetDirty` does nothing for a view that is not active.
    Layout::MarkDirty(GetRectTransform());
}

// The box encloses the four corners after they are brought into the view's space, so rotated or
// scaled content is measured by its extent there. Without content the box is empty.
Bounds ScrollView::GetBounds() const {
    const Ref<RectTransform> content = Content();
    if (!content) return {};
    const Matrix4 toView = ViewRect()->WorldToLocal();
    Vector3 min(std::numeric_limits<float>::max()), max(std::numeric_limits<float>::lowest());
    for (const Vector3& corner : content->WorldCorners()) {
        const Vector3 point = MultiplyPoint(toView, corner);
        min = glm::min(min, point);
        max = glm::max(max, point);
    }
    return Bounds::FromMinMax(min, max);
}

// Takes the plain boxes, without the hook or the widening of `UpdateBounds`. The layout steps use
// this one, as they only need the real sizes.
void ScrollView::MeasureBounds() {
    const Ref<RectTransform> view = ViewRect();
    if (!view) return;
    m_viewBounds = Bounds(Vector3(view->GetRect().Center(), 0), Vector3(view->Size(), 0));
    m_contentBounds = GetBounds();
}

void ScrollView::UpdateBounds() {
    MeasureBounds();
    const Ref<RectTransform> content = Content();
    if (!content) return;
    // Copies are passed because an override may store a new `m_contentBounds` while it still reads
    // its arguments.
    OnBoundsUpdated(Bounds(m_viewBounds), Bounds(m_contentBounds));
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = m_viewBounds.Size()[axis] - m_contentBounds.Size()[axis];
        if (!(excess > 0)) continue;
        // Content smaller than the view is treated as being as large as the view, growing away
        // from its pivot. With a view of 200, content from 0 to 120 and pivot 0, the excess is 80,
        // the center moves from 60 to 100 and the box becomes 0 to 200, so the left edge stays. At
        // pivot 1 the right edge would stay.
        m_contentBounds.Center[axis] -= excess * (content->Pivot()[axis] - 0.5f);
        m_contentBounds.Extents[axis] = m_viewBounds.Extents[axis];
    }
}

Vector2 ScrollView::CalculateOffset(const Vector2& delta) const {
    Vector2 offset(0);
    if (m_movementType == MovementType::Unrestricted) return offset;
    for (int axis = 0; axis < 2; ++axis) {
        if (!Scrolls(axis)) continue;
        // With a view from 0 to 200 and content from 0 to 500, a delta of 30 opens a gap at the
        // low edge: `toMin` is -30, and that is the offset. Content from -310 to 190 leaves a gap
        // at the high edge, so `toMax` gives 10. An axis that does not scroll keeps 0.
        const float toMin = m_viewBounds.Min()[axis] - (m_contentBounds.Min()[axis] + delta[axis]);
        const float toMax = m_viewBounds.Max()[axis] - (m_contentBounds.Max()[axis] + delta[axis]);
        const bool isPastMin = toMin<-SmallestOffset, isPastMax = toMax> SmallestOffset;
        // Content that reaches neither edge goes to the left and to the top.
        offset[axis] = isPastMin && (axis == 0 || !isPastMax) ? toMin : isPastMax ? toMax : 0;
    }
    return offset;
}

float ScrollView::PreferredHeight() const {
    const Ref<RectTransform> content = m_sizeToContent ? Content() : nullptr;
    return content && content->GetSceneObject()->ActiveInHierarchy() ? Layout::PreferredHeight(content) : -1;
}

void ScrollView::SetSizeToContent(bool fits) {
    if (Assign(m_sizeToContent, fits)) SetDirty();
}

// The tolerance keeps rounding in the layout from making a scrollbar appear for content that just
// fits.
bool ScrollView::IsScrollingNeeded(int axis) const {
    return m_contentBounds.Size()[axis] > m_viewBounds.Size()[axis] + Tolerance;
}

void ScrollView::SetContentAnchoredPosition(Vector2 position) {
    const Ref<RectTransform> content = Content();
    if (!content) return;
    for (int axis = 0; axis < 2; ++axis) {
        if (!Scrolls(axis)) position[axis] = content->AnchoredPosition()[axis];
    }
    // An unchanged position leaves the bounds as they are, so callers that need fresh ones must
    // refresh them themselves.
    if (position == content->AnchoredPosition()) return;
    content->SetAnchoredPosition(position);
    UpdateBounds();
}

// Both remembered positions move along with the content. Otherwise the next `OnDrag` would put the
// content back where the drag began, and the late frame would read the jump as speed.
void ScrollView::ShiftContent(const Vector2& offset) {
    if (const auto content = Content()) content->SetAnchoredPosition(content->AnchoredPosition() + offset);
    m_prevPosition += offset;
    m_contentStartPosition += offset;
}

// Positions mean little before the first layout. The second test keeps a call made from inside a
// layout pass from starting another one.
void ScrollView::EnsureLayoutHasRebuilt() {
    if (!m_hasRebuiltLayout && !Canvas::IsRebuildingLayout()) Canvas::UpdateAll();
}

// With a view from 0 to 200 and content from -75 to 425, 75 has passed and 300 is hidden, which
// gives 0.25. The result is not clamped, so content pulled past an edge reads below 0 or above 1.
// When nothing is hidden there is nothing to divide by, and the answer is 0 or 1.
float ScrollView::NormalizedPositionAlong(int axis) {
    UpdateBounds();
    const float passed = m_viewBounds.Min()[axis] - m_contentBounds.Min()[axis];
    const float hidden = m_contentBounds.Size()[axis] - m_viewBounds.Size()[axis];
    if (hidden <= SmallestOffset) return passed > SmallestOffset ? 1.0f : 0.0f;
    return passed / hidden;
}

void ScrollView::SetNormalizedPosition(const Vector2& position) {
    for (int axis = 0; axis < 2; ++axis) SetNormalizedPosition(position[axis], axis);
}

// The inverse of `NormalizedPositionAlong`: with 300 hidden, 0.25 asks for the content's low edge
// to lie 75 below the view's. It sets the position on the content directly, so neither the scroll
// setting of the axis nor an override of `SetContentAnchoredPosition` applies here.
void ScrollView::SetNormalizedPosition(float value, int axis) {
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden = m_contentBounds.Size()[axis] - m_viewBounds.Size()[axis];
    const float shift = m_viewBounds.Min()[axis] - value * hidden - m_contentBounds.Min()[axis];
    const Ref<RectTransform> content = Content();
    if (!content || !std::isfinite(shift) || std::abs(shift) <= Tolerance) return;
    Vector2 position = content->AnchoredPosition();
    position[axis] += shift;
    content->SetAnchoredPosition(position);
    // Leftover inertia would carry the content away from the position just asked for.
    m_velocity[axis] = 0;
    UpdateBounds();
}

// Pressing on coasting content stops it, even if no drag follows.
void ScrollView::OnPotentialDrag(const PointerEvent& event) {
    if (event.Button == PointerButton::Left) m_velocity = Vector2(0);
}

void ScrollView::OnBeginDrag(const PointerEvent& event) {
    if (event.Button != PointerButton::Left || !IsActive()) return;
    UpdateBounds();
    m_pointerStart = ScreenToLocalPoint(*ViewRect(), event.Position, event.PressCamera).value_or(Vector2(0));
    m_contentStartPosition = m_content->AnchoredPosition();
    m_isDragging = true;
}

// The target is worked out from where the drag began, not from the last event, so the rubber
// band's reduction does not add up from one event to the next.
void ScrollView::OnDrag(const PointerEvent& event) {
    if (event.Button != PointerButton::Left || !IsActive() || !m_isDragging) return;
    const auto pointer = ScreenToLocalPoint(*ViewRect(), event.Position, event.PressCamera);
    if (!pointer) return;
    UpdateBounds();
    Vector2 position = m_contentStartPosition + (*pointer - m_pointerStart);
    const Vector2 offset = CalculateOffset(position - m_content->AnchoredPosition());
    // Adding the offset puts the content exactly at the edge, which is the final answer for a
    // clamped view. An elastic one then gets part of the overshoot back: pulled 100 past the edge
    // of a view of 200, the offset is -100, `RubberDelta` gives about -43, and subtracting it
    // leaves the content 43 past the edge.
    position += offset;
    if (m_movementType == MovementType::Elastic) {
        for (int axis = 0; axis < 2; ++axis) position[axis] -= RubberDelta(offset[axis], m_viewBounds.Size()[axis]);
    }
    SetContentAnchoredPosition(position);
}

// The velocity gathered during the drag is kept, and `Coast` takes over in the late frame.
void ScrollView::OnEndDrag(const PointerEvent& event) {
    if (event.Button == PointerButton::Left) m_isDragging = false;
}

void ScrollView::OnWheel(const PointerEvent& event) {
    if (!IsActive()) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // The y component is flipped because a larger anchored y moves the content up and shows what
    // lies further down.
    Vector2 delta(event.WheelDelta.x, -event.WheelDelta.y);
    // A view that scrolls along one axis follows whichever component is larger, so an ordinary
    // vertical wheel also moves a horizontal list: (0, -3) becomes (-3, 0).
    if (m_horizontal != m_vertical) {
        const int along = m_horizontal ? 0 : 1, across = 1 - along;
        if (std::abs(delta[across]) > std::abs(delta[along])) delta[along] = delta[across];
        delta[across] = 0;
    }
    const int along = m_vertical ? 1 : 0;
    if (const float pitch = m_wheelStepsByRow ? RowPitch(along) : 0; pitch > 0) {
        // Rounding takes the nearest whole row, and the rest, which can be negative, is carried
        // over. Steps of 0.4 give no row, then one row with -0.2 left, then none with 0.2 left.
        m_wheelNotches += delta[along] / WheelUnitsPerNotch;
        const int rows = static_cast<int>(std::round(m_wheelNotches));
        m_wheelNotches -= static_cast<float>(rows);
        const float position = m_content->AnchoredPosition()[along];
        delta = Vector2(0);
        // Rows may differ in height, so the vertical axis looks up real row tops; the horizontal
        // one uses a uniform pitch.
        delta[along] = along == 1 ? RowStop(position, rows) - position : static_cast<float>(rows) * pitch;
    } else {
        delta *= m_scrollSensitivity;
    }
    // Only a clamped view is held at the edge here. An elastic one may go past it and is brought
    // back by `Coast`.
    if (m_movementType == MovementType::Clamped) delta += CalculateOffset(delta);
    SetContentAnchoredPosition(m_content->AnchoredPosition() + delta);
    UpdateBounds();
}

// Counts `position` as the distance scrolled down from the content's top. With rows of 30, 50 and
// 30 and no spacing, the tops are 0, 30 and 80: from 30, one row on gives 80 and one row back
// gives 0.
float ScrollView::RowStop(float position, int rows) const {
    // Where each row's top lies below the content's top, in the content's units.
    const Ref<RectTransform> content = Content();
    std::vector<float> tops;
    for (const auto& child : content->GetSceneObject()->Children()) {
        if (!child->ActiveInHierarchy()) continue;
        if (const Ref<RectTransform> row = RectTransform::Of(child); row && row->Size().y > 0)
            tops.push_back(content->GetRect().YMax() - (row->LocalPosition().y + row->GetRect().YMax()));
    }
    // Children need not be in visual order. Cells side by side in a grid have equal tops, and the
    // searches below pass over them in one step.
    std::ranges::sort(tops);
    // A top this close to the position counts as the current row, so a rounding error does not use
    // up a step without visible movement.
    constexpr float Slack = 0.5f;
    for (; rows > 0; --rows) {
        const auto next = std::ranges::find_if(tops, [&](float top) { return top > position + Slack; });
        // Past the last top it goes on by the general pitch, and leaves it to the movement type to
        // deal with the edge.
        position = next == tops.end() ? position + RowPitch(1) : *next;
    }
    for (; rows < 0; ++rows) {
        const auto above =
            std::ranges::find_if(tops | std::views::reverse, [&](float top) { return top < position - Slack; });
        position = above == tops.rend() ? 0 : *above;
    }
    return position;
}

// A grid answers from its settings. Otherwise the first active child with a size stands for all:
// 40 high with a spacing of 8 gives 48.
float ScrollView::RowPitch(int axis) const {
    const Ref<RectTransform> content = Content();
    if (!content) return 0;
    const Ref<SceneObject> object = content->GetSceneObject();
    if (const auto grid = object->GetComponent<GridLayoutGroup>())
        return grid->CellSize()[axis] + grid->Spacing()[axis];
    const auto group = object->GetComponent<LinearLayoutGroup>();
    for (const auto& child : object->Children()) {
        if (!child->ActiveInHierarchy()) continue;
        if (const Ref<RectTransform> row = RectTransform::Of(child); row && row->Size()[axis] > 0)
            return row->Size()[axis] + (group ? group->Spacing() : 0);
    }
    return 0;
}

// The order matters: layout first, then bounds, then movement, then the comparison with the last
// recorded state, so that the event reports where the content ended up in this frame.
void ScrollView::OnLateFrame() {
    const Ref<RectTransform> content = Content();
    if (!content) return;
    EnsureLayoutHasRebuilt();
    // Recording the size before marking keeps one change from requesting layout again in every
    // frame.
    if ((m_sizeToContent || m_horizontalBar.Expands || m_verticalBar.Expands) &&
        content->Size() != m_laidOutContentSize) {
        m_laidOutContentSize = content->Size();
        SetDirty();
    }
    UpdateScrollbarVisibility();
    UpdateBounds();
    // Unscaled time keeps scrolling alive while the game's time is slowed or stopped.
    const float deltaTime = Time::UnscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2(0));
    if (!m_isDragging && (offset != Vector2(0) || m_velocity != Vector2(0))) Coast(offset, deltaTime);
    if (m_isDragging && m_inertia && deltaTime > 0) {
        // The velocity closes only part of the gap to the measured speed, about a sixth of it per
        // frame at 60 frames a second, so one jerky frame does not decide how fast the content
        // flies on.
        m_velocity =
            Lerp(m_velocity, (content->AnchoredPosition() - m_prevPosition) / deltaTime, deltaTime * DragResponse);
    }
    if (m_viewBounds != m_prevViewBounds || m_contentBounds != m_prevContentBounds ||
        content->AnchoredPosition() != m_prevPosition) {
        UpdateScrollbars(offset);
        ValueChanged.Raise(NormalizedPosition());
        // Recorded after the event, so a jump that a listener makes through the normalized
        // position does not raise the event again by itself.
        UpdatePrevData();
    }
}

// Moves content that is not being dragged: a spring towards the edge for an elastic view that is
// past it, otherwise decaying inertia. A clamped view writes its correction back to `offset`,
// which the caller passes on to the scrollbars.
void ScrollView::Coast(Vector2& offset, float deltaTime) {
    const Vector2 current = m_content->AnchoredPosition();
    Vector2 position = current;
    // A snap sets the velocity to zero, which would otherwise look like rest and skip the move to
    // the edge.
    bool hasSnapped = false;
    for (int axis = 0; axis < 2; ++axis) {
        float& velocity = m_velocity[axis];
        if (m_movementType == MovementType::Elastic && offset[axis] != 0) {
            const float edge = current[axis] + offset[axis];
            if (m_elasticity > 0) {
                position[axis] = SmoothDamp(current[axis], edge, velocity, m_elasticity, Infinity, deltaTime);
            } else {
                position[axis] = edge;
                velocity = 0;
                hasSnapped = true;
            }
        } else {
            // The rate is what remains after a second, whatever the frame rate: at 0.135, a speed
            // of 1000 falls to 135.
            velocity = m_inertia ? velocity * std::pow(m_decelerationRate, deltaTime) : 0;
            if (!(std::abs(velocity) >= SlowestSpeed)) velocity = 0;
            position[axis] += velocity * deltaTime;
        }
    }
    // A clamped view also comes back when it stands still past the edge, as after its content shrank.
    if (m_movementType == MovementType::Clamped) {
        offset = CalculateOffset(position - current);
        position += offset;
    } else if (!hasSnapped && m_velocity == Vector2(0)) {
        return;
    }
    SetContentAnchoredPosition(position);
}

void ScrollView::UpdatePrevData() {
    const Ref<RectTransform> content = Content();
    m_prevPosition = content ? content->AnchoredPosition() : Vector2(0);
    m_prevViewBounds = m_viewBounds;
    m_prevContentBounds = m_contentBounds;
}

// The handle shows the visible share of the content and shrinks while the content is past an edge:
// 200 of 500 gives 0.4, and with an offset of 50 it gives 0.3.
void ScrollView::UpdateScrollbars(const Vector2& offset) {
    for (int axis = 0; axis < 2; ++axis) {
        const Ref<Scrollbar> scrollbar = BarOf(axis).Widget.Lock();
        if (!scrollbar) continue;
        const float contentSize = m_contentBounds.Size()[axis];
        scrollbar->SetSize(contentSize > 0 ? (m_viewBounds.Size()[axis] - std::abs(offset[axis])) / contentSize : 1);
        scrollbar->ShowValue(NormalizedPositionAlong(axis));
    }
}

// A permanent scrollbar follows the axis setting; the other kinds show only while the content is
// larger than the view.
void ScrollView::UpdateScrollbarVisibility() {
    for (const int axis : {1, 0}) {
        const Ref<Scrollbar> scrollbar = BarOf(axis).Widget.Lock();
        if (!scrollbar) continue;
        const bool isShown =
            BarOf(axis).Visibility == ScrollbarVisibility::Permanent ? Scrolls(axis) : IsScrollingNeeded(axis);
        if (scrollbar->GetSceneObject()->ActiveSelf() != isShown) scrollbar->GetSceneObject()->SetActive(isShown);
    }
}

void ScrollView::Rebuild(RebuildStage stage) {
    m_isRebuilding = true;
    if (stage == RebuildStage::PreLayout) UpdateCachedData();
    if (stage == RebuildStage::PostLayout) {
        UpdateBounds();
        UpdateScrollbars(Vector2(0));
        // What this rebuild changed becomes the baseline for the late frame, so it does not raise
        // `ValueChanged` by itself.
        UpdatePrevData();
        m_hasRebuiltLayout = true;
    }
    m_isRebuilding = false;
}

// Room can be made only if the viewport and the scrollbars are direct children of this object.
// Without a separate viewport, `ViewRect` is the object's own rectangle, which is not its own
// child, so nothing expands.
void ScrollView::UpdateCachedData() {
    auto isChildOrAbsent = [this](const Ref<Component>& part) {
        return !part || part->GetSceneObject()->Parent() == GetSceneObject();
    };
    const bool areChildren =
        isChildOrAbsent(ViewRect()) && isChildOrAbsent(HorizontalScrollbar()) && isChildOrAbsent(VerticalScrollbar());
    for (int axis = 0; axis < 2; ++axis) {
        Bar& bar = BarOf(axis);
        const Ref<Scrollbar> scrollbar = bar.Widget.Lock();
        bar.Expands = areChildren && scrollbar && bar.Visibility == ScrollbarVisibility::AutoHideAndExpandViewport;
        // Thickness is measured across the bar: the width of the vertical one, the height of the
        // horizontal one.
        bar.Thickness = scrollbar ? scrollbar->GetRectTransform()->Size()[1 - axis] : 0;
    }
}

void ScrollView::SetLayoutHorizontal() {
    if (!m_horizontalBar.Expands && !m_verticalBar.Expands) return;
    // Drops the room made by the last layout, so that need is judged against the full area and
    // `MakeRoomForScrollbar` finds a size delta of 0.
    ViewRect()->Stretch();
    Layout::RebuildNow(Content());
    MeasureBounds();
    // In a view 200 high, content 190 high needs no vertical bar at first. If it is too wide, a
    // horizontal bar 20 thick leaves 180, and the last call then finds the vertical one necessary.
    MakeRoomForScrollbar(1);
    MakeRoomForScrollbar(0);
    // The room for the horizontal scrollbar may be what makes the vertical one necessary.
    MakeRoomForScrollbar(1);
}

void ScrollView::MakeRoomForScrollbar(int axis) {
    const Bar& bar = BarOf(axis);
    const Ref<RectTransform> view = ViewRect();
    Vector2 sizeDelta = view->SizeDelta();
    // A size delta other than 0 means that room was already made, so a repeated call does not take
    // it twice.
    if (!bar.Expands || !IsScrollingNeeded(axis) || sizeDelta[1 - axis] != 0) return;
    // A thickness of 20 and a spacing of 4 give -24. The viewport's pivot decides which side is
    // freed: at x = 0 the left edge stays and the room opens on the right.
    sizeDelta[1 - axis] = -(bar.Thickness + bar.Spacing);
    view->SetSizeDelta(sizeDelta);
    // A narrower view can make the content wrap and grow taller, so it is laid out again before
    // the next measurement.
    if (axis == 1) Layout::RebuildNow(Content());
    MeasureBounds();
}

void ScrollView::SetLayoutVertical() {
    // A view sized to its content had its old height when the horizontal pass judged whether the vertical bar needs
    // room; now that it has its new one, it gives the room back or takes it.
    if (m_verticalBar.Expands) {
        const Ref<RectTransform> view = ViewRect();
        MeasureBounds();
        Vector2 sizeDelta = view->SizeDelta();
        const bool madeRoom = sizeDelta.x != 0;
        if (madeRoom != IsScrollingNeeded(1)) {
            sizeDelta.x = madeRoom ? 0 : -(m_verticalBar.Thickness + m_verticalBar.Spacing);
            view->SetSizeDelta(sizeDelta);
            Layout::RebuildNow(Content());
        }
    }
    // Each scrollbar leaves the corner free while the other one shows.
    for (int axis = 0; axis < 2; ++axis) {
        const Bar& other = BarOf(1 - axis);
        const Ref<Scrollbar> scrollbar = BarOf(axis).Widget.Lock();
        if (!scrollbar || !other.Expands) continue;
        const Ref<RectTransform> rect = scrollbar->GetRectTransform();
        Vector2 min = rect->AnchorMin(), max = rect->AnchorMax(), position = rect->AnchoredPosition(),
                size = rect->SizeDelta();
        // The bar is stretched along its own axis and shortened by the other bar's place; its
        // placement across that axis is kept.
        min[axis] = position[axis] = 0;
        max[axis] = 1;
        size[axis] = IsScrollingNeeded(1 - axis) ? -(other.Thickness + other.Spacing) : 0;
        rect->SetPlacement(min, max, position, size);
    }
    MeasureBounds();
    // The late frame compares against this size, so the content size reached here does not trigger
    // another layout.
    if (const Ref<RectTransform> content = Content()) m_laidOutContentSize = content->Size();
    UpdateScrollbarVisibility();
}

}  // namespace Brask::Engine
