#pragma once

#include "core/date_time.h"
#include "foundation/time/time_stamp.h"

namespace Brask {

class GarbageFreeString;
class StompMessage;

/// The clock that every timer, countdown and journey of the game uses. A clock only has to say `NowMillis`. Main
/// thread only.
class ITimeProvider : public virtual Object {
public:
    /// In epoch milliseconds.
    virtual int64_t NowMillis() const = 0;
    virtual double GetTimeMultiplier() const { return 1.0; }
    TimeStamp Now() const { return TimeStamp(NowMillis()); }
    DateTime NowTime() const;

    Ref<TimerInstance> CreateTimerInstance(int durationInSeconds) const;
    /// In seconds: negative once past, 0 when rushed.
    float GetTimeLeft(const TimerInstance& timer) const { return GetTimeLeft(timer, NowTime()); }
    float GetTimeLeft(const TimerInstance& timer, DateTime now) const;
    bool HasTimerElapsed(const TimerInstance& timer) const { return GetTimeLeft(timer) <= 0; }
    bool HasTimerElapsed(const TimerInstance& timer, DateTime now) const { return GetTimeLeft(timer, now) <= 0; }

    /// Two units, as in "01h30m".
    String TimeString(int timeSeconds) const;
    void TimeString(GarbageFreeString& text, int timeSeconds) const;
    /// "00s" once the time is past.
    String TimeRemainingString(TimeStamp targetTime) const;
    void TimeRemainingString(GarbageFreeString& text, TimeStamp targetTime) const;
    /// Returns the seconds left, and rewrites the text only when they differ from `previousSeconds`.
    int TimeRemainingString(GarbageFreeString& text, TimeStamp targetTime, int previousSeconds) const;

private:
    int SecondsUntil(TimeStamp targetTime) const;
};

/// How the network layer sets the universe's clock.
class IUniverseTimeProvider : public virtual Object {
public:
    /// The universe time was `universeTime` at the server time `updateTimestamp`; all are in milliseconds.
    virtual void SetUniverseTime(int64_t universeTime, int64_t updateTimestamp, int64_t currentServerTimestamp) = 0;
    /// Does nothing unless the message has all three time headers. One that is no number throws `FormatError`.
    virtual void UpdateUniverseTimeFromServer(const StompMessage& message) = 0;
};

}  // namespace Brask
