/*
 * Keeps text widgets and a slider in step with times held by models. A refresh stores the model's
 * time stamp, and OnFrame then redraws countdowns and the slider from that stored value without
 * asking the model again. Remaining and elapsed time is measured from server time, except that
 * galaxy countdowns and the slider ask the game's clock. The labels write through ShowText, which
 * touches the widget only when the text differs.
 */
#include "ui/binding/binders/timer_binders.h"

#include "contracts/ui/i_localization_service.h"
#include "core/fields.h"
#include "core/format.h"
#include "core/numbers.h"
#include "engine/canvas/slider.h"
#include "engine/canvas/text_widget.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/server_time_util.h"
#include "foundation/time/time_util.h"
#include "ui/presentation/canvasless/canvasless_controllers.h"

namespace Brask {
namespace {

// An unchanged text stops here, so a countdown that redraws often neither sets the widget again
// nor notifies the controller.
void ShowText(const Engine::Component& binder, const String& text) {
    const auto label = binder.GetComponent<Engine::TextWidget>();
    if (!label || label->Text() == text) return;
    label->SetText(text);
    if (const auto controller = binder.GetComponent<CanvaslessUITextController>()) controller->OnTextChanged();
}

// Positive for a moment to come, negative for one gone by: a stamp of 4'000 at server time 10'000
// gives -6'000.
int64_t MillisUntil(int64_t utcTimeStamp) {
    return WrappingSubtract(utcTimeStamp, ServerTimeUtil::Instance().ServerTimeMillis());
}

// Countdown and TimeAgo have no pattern and would throw; RefreshLabel sends both elsewhere before
// it asks for a date.
std::string_view DatePatternId(TimeFormat format) {
    switch (format) {
        case TimeFormat::YearMonthDayTime: return "txt_time_daymonthyear_hourminutes";
        case TimeFormat::YearMonthDayOnly: return "txt_time_daymonthyear";
        case TimeFormat::TimeOfDayOnly: return "txt_time_hourminutes";
        default: throw OutOfRangeError(fmt::format("Unknown time format {}", EnumName(format)));
    }
}

}  // namespace

void TimerLabelBase::Describe(Fields<TimerLabelBase>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("UpdateFrequency", &TimerLabelBase::UpdateFrequency)
        .Add("BoundTimeType", &TimerLabelBase::BoundTimeType)
        .Add("OutputTimeFormat", &TimerLabelBase::OutputTimeFormat)
        .Add("TimeAgoFormatStringId", &TimerLabelBase::TimeAgoFormatStringId);
}

void TimerLabelBase::Refresh() {
    m_timeStamp = DataContext()->AsLong();
    RefreshLabel();
}

void TimerLabelBase::OnFrame() {
    if (OutputTimeFormat != TimeFormat::Countdown) return;
    // RefreshLabel restarts the timer. With an UpdateFrequency of 1 and frames of 0.25 seconds,
    // every fourth frame redraws.
    m_updateTimer -= Engine::Time::DeltaTime();
    if (m_updateTimer <= 0) RefreshLabel();
}

void TimerLabelBase::RefreshLabel() {
    const auto clock = FetchService<ITimeProvider>();
    // Leaves the timer as it is, so a countdown that finds no clock tries again on the next frame.
    if (!clock) return;
    m_updateTimer = UpdateFrequency;
    const bool isCountdown = OutputTimeFormat == TimeFormat::Countdown;
    // UTC goes with every format, galaxy time with a countdown only. BoundTimeType starts as
    // Galaxy, so a date or "time ago" label must be set to UTC or it throws here.
    if (BoundTimeType != TimeType::UTC && !(isCountdown && BoundTimeType == TimeType::Galaxy)) {
        throw OutOfRangeError(
            fmt::format("{} cannot be shown in {} time", EnumName(OutputTimeFormat), EnumName(BoundTimeType)));
    }
    if (isCountdown) return ShowText(*this, CountdownText(*clock));
    const auto localization = Services()->GetProvider<ILocalizationService>();
    ShowText(*this, OutputTimeFormat == TimeFormat::TimeAgo ? TimeAgoText(*localization) : DateText(*localization));
}

String TimerLabelBase::CountdownText(const ITimeProvider& clock) const {
    if (BoundTimeType == TimeType::Galaxy) return clock.TimeRemainingString(TimeStamp(m_timeStamp));
    // Whole seconds, rounded down while time remains: 1'900 ms left counts as 1. A stamp already
    // past stays at 0 instead of going negative.
    return TimeUtil::TimeString(std::max(ToInt(MillisUntil(m_timeStamp) / 1000), 0));
}

String TimerLabelBase::DateText(const ILocalizationService& localization) const {
    // The pattern is itself a translated text, so each language can order the parts of a date in
    // its own way.
    return FormatValue(DateTime::FromUnixMilliseconds(m_timeStamp).ToLocalTime(),
                       localization.Translate(DatePatternId(OutputTimeFormat)), localization.CurrentCultureInfo());
}

String TimerLabelBase::TimeAgoText(const ILocalizationService& localization) const {
    // Minutes in each unit, largest first. The loop takes the first unit that fits, so another
    // order would show weeks as minutes.
    static constexpr std::pair<int64_t, const char*> Units[] = {
        {7 * 24 * 60, "txt_time_weeks"}, {24 * 60, "txt_time_days"}, {60, "txt_time_hours"}, {1, "txt_time_minutes"}};
    // The division drops part minutes: 90 seconds ago gives 1. For 3'000 minutes, weeks (10'080)
    // are too long and days (1'440) fit, so the number shown is 3'000 / 1'440 = 2.
    const int64_t minutesAgo = -(MillisUntil(m_timeStamp) / 60'000);
    for (const auto& [minutes, suffixId] : Units) {
        if (minutesAgo < minutes) continue;
        if (TimeAgoFormatStringId.IsNullOrEmpty()) return "";
        return localization.Translate(TimeAgoFormatStringId,
                                      {FormatValue(minutesAgo / minutes) + localization.Translate(suffixId)});
    }
    // Reached below one full minute, and also for a stamp in the future, whose minutesAgo is zero
    // or negative.
    return localization.Translate("txt_time_justnow");
}

void TimerSliderBinder::Describe(Fields<TimerSliderBinder>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("Slider", &TimerSliderBinder::Slider)
        .Add("BoundTimeType", &TimerSliderBinder::BoundTimeType);
}

void TimerSliderBinder::Refresh() {
    m_startTimeMillis = DataContext()->StartTimestamp();
    if (!Slider) return;
    // The range is set before the value, so that UpdateSlider places the value within the new
    // timer's bounds.
    Slider->SetMinValue(0);
    Slider->SetMaxValue(static_cast<float>(DataContext()->Duration()));
    UpdateSlider();
}

void TimerSliderBinder::OnFrame() {
    // The start is -1 until the first refresh, which keeps the slider still until then.
    // UpdateSlider relies on its callers to have checked Slider.
    if (Slider && m_startTimeMillis >= 0) UpdateSlider();
}

void TimerSliderBinder::UpdateSlider() {
    const auto clock = FetchService<ITimeProvider>();
    // Subtracts as integers and converts only the difference, because a float cannot hold every
    // whole number above 16'777'216. With a start of 5'000 and a clock at 8'000 the slider gets
    // 3'000.
    if (clock) Slider->SetValue(static_cast<float>(WrappingSubtract(clock->NowMillis(), m_startTimeMillis)));
}

void TimeSpanLabelBase::OnWake() {
    SmartBinderBase::OnWake();
    // Draws once without waiting for a model, so an unbound label starts with the text for zero.
    Refresh();
}

void TimeSpanLabelBase::Refresh() {
    ShowText(*this, TimeUtil::TimeString(IsBound() ? ToInt(DataContext()->AsLong() / 1000) : 0));
}

}  // namespace Brask
