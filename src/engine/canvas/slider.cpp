/*
 * Turns presses and drags along a track into values, and values into the anchors of handles and
 * fills. `TrackWidget` maps the pointer to a fraction of the track and passes it to
 * `MoveHandleTo`, where the slider or scrollbar converts it to its own value. `UpdateVisuals` goes
 * the other way, from value to anchors. The value setters update the visuals before they raise
 * `ValueChanged`, so listeners find the widget already in its new place.
 */
#include "engine/canvas/slider.h"

#include "core/fields.h"
#include "core/numbers.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_image.h"

namespace Brask::Engine {

void TrackWidget::Describe(Fields<TrackWidget>& fields) {
    fields.Base<Selectable>().Add("Direction", &TrackWidget::m_direction).Add("Handle", &TrackWidget::m_handle);
    WidgetEvent<float>::AddTo(fields, "OnValueChanged", &TrackWidget::ValueChanged);
}

void TrackWidget::SetDirection(SlideDirection direction) {
    if (Assign(m_direction, direction)) UpdateVisuals();
}

void TrackWidget::OnPointerDown(const PointerEvent& event) {
    Selectable::OnPointerDown(event);
    // The base method may have turned the event down without saying so, so the same test is made
    // again.
    if (!Accepts(event)) return;
    const Ref<RectTransform> handle = Handle();
    const auto point = handle ? ScreenToLocalPoint(*handle, event.Position, event.PressCamera) : std::nullopt;
    const bool isOnHandle = point && handle->GetRect().Contains(*point);
    // Grabbing the handle 3 units past its middle stores 3, which `OnDrag` subtracts so that the
    // handle does not jump. A press beside the handle stores 0 and moves its middle to the pointer
    // at once.
    m_grabOffset = isOnHandle ? (*point - handle->GetRect().Center())[TrackAxis()] : 0;
    if (!isOnHandle) OnDrag(event);
}

void TrackWidget::OnDrag(const PointerEvent& event) {
    const Ref<RectTransform> track = Accepts(event) ? Track() : nullptr;
    const auto point = track ? ScreenToLocalPoint(*track, event.Position, event.PressCamera) : std::nullopt;
    if (!point) return;
    const int axis = TrackAxis();
    const Rect& area = track->GetRect();
    // On a track from -100 to 100, a pointer at -47 with a grab offset of 3 gives -50, a fraction
    // of 0.25. In a reversed direction that becomes 0.75.
    const float fraction = InverseLerp(area.Min()[axis], area.Max()[axis], (*point)[axis] - m_grabOffset);
    MoveHandleTo(IsReversed() ? 1 - fraction : fraction);
}

Ref<RectTransform> TrackWidget::Track() const {
    const Ref<RectTransform> handle = Handle();
    return handle ? handle->ParentRect() : nullptr;
}

void TrackWidget::AnchorAlongTrack(RectTransform& part, float from, float to) const {
    // The other axis keeps its anchors at 0 and 1, the full breadth of the parent. When reversed,
    // the two ends also swap roles so that the minimum stays below the maximum: 0.2 to 0.5 becomes
    // 0.5 to 0.8.
    Vector2 anchorMin(0), anchorMax(1);
    anchorMin[TrackAxis()] = IsReversed() ? 1 - to : from;
    anchorMax[TrackAxis()] = IsReversed() ? 1 - from : to;
    part.SetPlacement(anchorMin, anchorMax, part.AnchoredPosition(), part.SizeDelta());
}

void TrackWidget::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void TrackWidget::OnFieldsAnimated() {
    Selectable::OnFieldsAnimated();
    // Animated fields bypass the setters, so the anchors are brought up to date here, without
    // raising `ValueChanged`.
    UpdateVisuals();
}

// The result indexes vectors: 1 is y and 0 is x.
int TrackWidget::TrackAxis() const {
    return m_direction == SlideDirection::BottomToTop || m_direction == SlideDirection::TopToBottom ? 1 : 0;
}

bool TrackWidget::IsReversed() const {
    return m_direction == SlideDirection::RightToLeft || m_direction == SlideDirection::TopToBottom;
}

void Slider::Describe(Fields<Slider>& fields) {
    fields.Base<TrackWidget>()
        .Add("Fill", &Slider::m_fill)
        .Add("MinValue", &Slider::m_minValue)
        .Add("MaxValue", &Slider::m_maxValue)
        .Add("WholeNumbers", &Slider::m_wholeNumbers)
        .Add("Value", &Slider::m_value)
        .Method("SetValue", &Slider::SetValue);
}

void Slider::SetValue(float value) {
    if (std::isnan(value)) return;
    // Rounding comes before clamping so that it cannot push the value past a limit. Halves go to
    // the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    value = Clamp(m_wholeNumbers ? RoundHalfEven(value) : value, m_minValue, m_maxValue);
    if (!Assign(m_value, value)) return;
    // A listener may release the last other reference to this slider; this one keeps it alive
    // until `Raise` returns.
    const Ref self(this);
    UpdateVisuals();
    ValueChanged.Raise(value);
}

float Slider::NormalizedValue() const {
    return InverseLerp(m_minValue, m_maxValue, m_value);
}

void Slider::SetMinValue(float value) {
    if (Assign(m_minValue, value)) OnRangeChanged();
}

void Slider::SetMaxValue(float value) {
    if (Assign(m_maxValue, value)) OnRangeChanged();
}

void Slider::OnRangeChanged() {
    // `SetValue` returns early if the value still fits, yet its fraction may have moved: a value
    // of 1 drops from 1 to 0.5 when the maximum goes from 1 to 2.
    UpdateVisuals();
    SetValue(m_value);
}

void Slider::UpdateVisuals() {
    const float fraction = NormalizedValue();
    if (const auto fill = m_fill.Lock()) {
        const auto image = fill->GetComponent<CanvasImage>();
        const bool isFilledImage = image && image->Type() == ImageType::Filled;
        if (isFilledImage) image->SetFillAmount(fraction);
        // A filled image shows the fraction by its fill amount, so its rectangle spans the whole
        // track; shrinking that too would apply the fraction twice.
        AnchorAlongTrack(*fill, 0, isFilledImage ? 1 : fraction);
    }
    if (const auto handle = Handle()) AnchorAlongTrack(*handle, fraction, fraction);
}

void Slider::MoveHandleTo(float fraction) {
    SetValue(Lerp(m_minValue, m_maxValue, fraction));
}

Ref<RectTransform> Slider::Track() const {
    const Ref<RectTransform> fill = m_fill.Lock();
    // A slider without a handle can still be dragged, along the parent of its fill.
    return Handle() || !fill ? TrackWidget::Track() : fill->ParentRect();
}

void Scrollbar::Describe(Fields<Scrollbar>& fields) {
    fields.Base<TrackWidget>().Add("Value", &Scrollbar::m_value).Add("Size", &Scrollbar::m_size);
}

void Scrollbar::SetValue(float value) {
    const Ref self(this);
    const float before = m_value;
    ShowValue(value);
    // Compared after clamping, so asking for 1.2 when the value is already 1 raises nothing.
    if (m_value != before) ValueChanged.Raise(m_value);
}

void Scrollbar::ShowValue(float value) {
    if (!std::isnan(value) && Assign(m_value, Clamp01(value))) UpdateVisuals();
}

void Scrollbar::SetSize(float size) {
    if (!std::isnan(size) && Assign(m_size, Clamp01(size))) UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    // The handle travels only the part of the track it does not cover. With a size of 0.2, a value
    // of 0.5 spans 0.4 to 0.6 and a value of 1 spans 0.8 to 1.
    const float start = m_value * (1 - m_size);
    if (const auto handle = Handle()) AnchorAlongTrack(*handle, start, start + m_size);
}

void Scrollbar::MoveHandleTo(float fraction) {
    // The inverse of `UpdateVisuals`, from the handle's middle: with a size of 0.2, a fraction of
    // 0.7 gives (0.7 - 0.1) / 0.8 = 0.75. Near the ends the result leaves 0 to 1 and `SetValue`
    // clamps it. A handle of size 1 has no room to travel, and the division would be by zero.
    if (m_size < 1) SetValue((fraction - m_size / 2) / (1 - m_size));
}

}  // namespace Brask::Engine
