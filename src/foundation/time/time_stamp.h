#pragma once

#include "core/containers.h"
#include "core/numbers.h"
#include "core/object.h"

namespace Brask {

/// A moment, in milliseconds since 1970-01-01 00:00 UTC.
struct TimeStamp {
    TimeStamp() = default;
    constexpr explicit TimeStamp(int64_t timeMillis) : TimeMillis(timeMillis) {}

    TimeStamp operator+(int64_t millis) const { return TimeStamp(WrappingAdd(TimeMillis, millis)); }
    TimeStamp operator+(TimeStamp other) const { return *this + other.TimeMillis; }
    int CompareTo(TimeStamp other) const { return Compare(TimeMillis, other.TimeMillis); }
    auto operator<=>(const TimeStamp&) const = default;

    int64_t TimeMillis = 0;
};

/// A countdown on a time provider's clock.
class TimerInstance final : public Object {
public:
    Ref<TimerInstance> Clone() const { return Make<TimerInstance>(*this); }

    /// In epoch milliseconds.
    int64_t StartTime = 0;
    int DurationInSeconds = 0;
    /// A rushed timer counts as finished.
    bool Rush = false;
};

}  // namespace Brask
