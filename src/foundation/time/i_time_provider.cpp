/*
 * Derives dates, timers and countdown texts from the single clock value `NowMillis`. The countdown
 * methods go through `SecondsUntil`, and `TimeUtil` does the formatting.
 */
#include "foundation/time/i_time_provider.h"

#include "foundation/time/time_util.h"

namespace Brask {

DateTime ITimeProvider::NowTime() const {
    return DateTime::FromUnixMilliseconds(NowMillis());
}

Ref<TimerInstance> ITimeProvider::CreateTimerInstance(int durationInSeconds) const {
    auto timer = Make<TimerInstance>();
    timer->StartTime = NowMillis();
    timer->DurationInSeconds = durationInSeconds;
    return timer;
}

float ITimeProvider::GetTimeLeft(const TimerInstance& timer, DateTime now) const {
    if (timer.Rush) return 0;
    // A timer of 30 seconds started at 10000 ms ends at 40000 ms; at 45000 ms the result is -5.
    const DateTime end = DateTime::FromUnixMilliseconds(timer.StartTime).AddSeconds(timer.DurationInSeconds);
    return static_cast<float>((end - now).TotalSeconds());
}

String ITimeProvider::TimeString(int timeSeconds) const {
    return TimeUtil::TimeString(timeSeconds);
}

void ITimeProvider::TimeString(GarbageFreeString& text, int timeSeconds) const {
    TimeUtil::TimeString(text, timeSeconds);
}

String ITimeProvider::TimeRemainingString(TimeStamp targetTime) const {
    return TimeString(SecondsUntil(targetTime));
}

void ITimeProvider::TimeRemainingString(GarbageFreeString& text, TimeStamp targetTime) const {
    TimeString(text, SecondsUntil(targetTime));
}

int ITimeProvider::TimeRemainingString(GarbageFreeString& text, TimeStamp targetTime, int previousSeconds) const {
    const int seconds = SecondsUntil(targetTime);
    // For the first call, pass a value such as -1, which `SecondsUntil` never returns, so that the
    // text is written.
    if (seconds != previousSeconds) TimeString(text, seconds);
    return seconds;
}

int ITimeProvider::SecondsUntil(TimeStamp targetTime) const {
    // Part seconds are cut off: 1999 ms left gives 1, and 999 ms already gives 0.
    return std::max(0, ToInt(WrappingSubtract(targetTime.TimeMillis, NowMillis()) / 1000));
}

}  // namespace Brask
