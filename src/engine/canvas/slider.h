#pragma once

#include "engine/canvas/selectable.h"
#include "engine/canvas/widget_event.h"

namespace Brask::Engine {

/// The way in which the value of a slider or a scrollbar grows.
BRASK_ENUM(SlideDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom);

/// What sliders and scrollbars share: a handle that is dragged along its parent, the track.
class TrackWidget : public Selectable, public IDragHandler {
public:
    static void Describe(Fields<TrackWidget>& fields);

    SlideDirection Direction() const { return m_direction; }
    void SetDirection(SlideDirection direction);
    Ref<RectTransform> Handle() const { return m_handle.Lock(); }

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    bool UsesDragThreshold() const override { return false; }

    /// "OnValueChanged" in content. Setting a differing value from code raises it too, before the setter returns.
    WidgetEvent<float> ValueChanged;

protected:
    virtual void UpdateVisuals() = 0;
    /// The handle's middle was put at this fraction of the track.
    virtual void MoveHandleTo(float fraction) = 0;
    virtual Ref<RectTransform> Track() const;
    /// Anchors a part to a stretch of its parent, given in fractions along the direction.
    void AnchorAlongTrack(RectTransform& part, float from, float to) const;

    void OnEnable() override;
    void OnFieldsAnimated() override;

private:
    int TrackAxis() const;
    bool IsReversed() const;

    SlideDirection m_direction = SlideDirection::LeftToRight;
    WeakRef<RectTransform> m_handle;
    /// From the handle's middle to where it was grabbed, along the track.
    float m_grabOffset = 0;
};

/// A value between two limits, shown by a handle, a fill or both. A fill that is a filled image has its amount set; any
/// other is stretched over its parent.
class Slider : public TrackWidget {
public:
    static void Describe(Fields<Slider>& fields);

    float GetValue() const { return m_value; }
    /// Kept between the limits.
    void SetValue(float value);
    float NormalizedValue() const;
    void SetMinValue(float value);
    float MaxValue() const { return m_maxValue; }
    void SetMaxValue(float value);

protected:
    void UpdateVisuals() override;
    void MoveHandleTo(float fraction) override;
    Ref<RectTransform> Track() const override;

private:
    void OnRangeChanged();

    WeakRef<RectTransform> m_fill;
    float m_value = 0;
    float m_minValue = 0;
    float m_maxValue = 1;
    bool m_wholeNumbers = false;
};

/// A position from 0 to 1, shown by a handle that covers a part of its track.
class Scrollbar : public TrackWidget {
public:
    static void Describe(Fields<Scrollbar>& fields);

    void SetValue(float value);
    /// The same without raising `ValueChanged`, for whoever the scrollbar mirrors.
    void ShowValue(float value);
    /// The handle's share of the track.
    void SetSize(float size);

protected:
    void UpdateVisuals() override;
    void MoveHandleTo(float fraction) override;

private:
    float m_value = 0;
    float m_size = 0.2f;
};

}  // namespace Brask::Engine
