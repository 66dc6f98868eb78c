#pragma once

#include "foundation/time/i_time_provider.h"

namespace Brask {

/// A time provider straight on the server's clock, and the common time conversions.
class TimeProvider : public ITimeProvider {
public:
    static constexpr int SECONDS_IN_MINUTE = 60;
    static constexpr int MINUTES_IN_HOUR = 60;
    static constexpr int SECONDS_IN_HOUR = SECONDS_IN_MINUTE * MINUTES_IN_HOUR;
    static constexpr int MILLISECONDS_IN_SECOND = 1000;

    // These cut toward zero.
    static int64_t SecondsToMillis(float seconds) { return ToLong(MILLISECONDS_IN_SECOND * seconds); }
    static float MillisToSeconds(int64_t millis) { return static_cast<float>(millis) / MILLISECONDS_IN_SECOND; }
    static int64_t DateTimeToEpochMillis(DateTime date) { return date.ToUnixMilliseconds(); }
    static int64_t DateTimeToEpoch(DateTime date) { return date.ToUnixSeconds(); }
    static TimeStamp DateTimeToTimeStamp(DateTime date) { return TimeStamp(DateTimeToEpochMillis(date)); }
    /// Full years up to the device's local date.
    static int GetYearsElapsed(DateTime date);

    int64_t NowMillis() const override;
    /// In seconds; negative when it is past.
    double TimeUntil(TimeStamp timeStamp) const;
    bool IsTimeStampInPast(TimeStamp timeStamp) const { return TimeUntil(timeStamp) <= 0; }
    double SecondsSince(int64_t timeMillis) const { return -TimeUntil(TimeStamp(timeMillis)); }

protected:
    TimeProvider() = default;
};

class LocalTimeProvider final : public TimeProvider {};

}  // namespace Brask
