#pragma once

#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/timer_models.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {

namespace Engine {
class Slider;
}
class ILocalizationService;
class ITimeProvider;

/// The clock that a time stamp belongs to: the universe's, or the server's.
BRASK_ENUM(TimeType, Galaxy, UTC);
BRASK_ENUM(TimeFormat, Countdown, YearMonthDayTime, YearMonthDayOnly, TimeOfDayOnly, TimeAgo);

/// Shows a moment, given in epoch milliseconds, in the text widget on its object. Only a countdown runs by itself, and
/// only a countdown can be in galaxy time.
class TimerLabelBase : public BraskBinderBase<LongModel> {
public:
    static void Describe(Fields<TimerLabelBase>& fields);

    /// Seconds between refreshes of a countdown.
    float UpdateFrequency = 1;
    TimeType BoundTimeType = TimeType::Galaxy;
    TimeFormat OutputTimeFormat = TimeFormat::Countdown;
    /// A text with one hole, for "5m".
    String TimeAgoFormatStringId = "";

protected:
    void Refresh() override;

private:
    void OnFrame() override;
    void RefreshLabel();
    String CountdownText(const ITimeProvider& clock) const;
    String DateText(const ILocalizationService& localization) const;
    String TimeAgoText(const ILocalizationService& localization) const;

    int64_t m_timeStamp = 0;
    float m_updateTimer = 0;
};

class TimerLabelBinder final : public TimerLabelBase {};
class TimerWorldTextBinder final : public TimerLabelBase {};
class TimerRichTextBinder final : public TimerLabelBase {};

/// Fills a slider while a timer runs.
class TimerSliderBinder final : public BraskBinderBase<BoundedTimerModel> {
public:
    static void Describe(Fields<TimerSliderBinder>& fields);

    Ref<Engine::Slider> Slider;
    /// Not read: the slider always follows the game's clock.
    TimeType BoundTimeType = TimeType::Galaxy;

protected:
    void Refresh() override;

private:
    void OnFrame() override;
    void UpdateSlider();

    int64_t m_startTimeMillis = -1;
};

/// Shows a duration, given in milliseconds, in the text widget on its object.
class TimeSpanLabelBase : public BraskBinderBase<LongModel> {
protected:
    void OnWake() override;
    void Refresh() override;
};

class TimeSpanLabelBinder final : public TimeSpanLabelBase {};
class TimeSpanWorldTextBinder final : public TimeSpanLabelBase {};
class TimeSpanRichTextBinder final : public TimeSpanLabelBase {};

}  // namespace Brask
