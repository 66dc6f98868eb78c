#pragma once

#include "core/date_time.h"
#include "foundation/util/garbage_free_string.h"

namespace Brask {

/// The compact duration text, and conversions between dates and epoch time.
class TimeUtil {
public:
    static constexpr const char* LOG_TIME_FORMAT = "yyyy/MM/dd HH:mm:ss";
    static constexpr int DefaultTimeUnits = 2;
    static const DateTime EPOCH_START;

    TimeUtil() = delete;

    /// The largest units that are not zero, as in "01w02d" or "45s". Zero is "00s"; a negative duration is empty,
    /// unless it is whole minutes.
    static String TimeString(int timeSeconds, int timeUnits = DefaultTimeUnits);
    static void TimeString(GarbageFreeString& text, int timeSeconds, int timeUnits = DefaultTimeUnits);
    static int StringBuilderSizeFromTimeUnits(int timeUnits, bool includeNullCharacter);

    /// The device's short time of day for a moment in epoch milliseconds.
    static String LocalTimeString(int64_t timeMillis);
    /// The server clock, in `LOG_TIME_FORMAT` with the device culture's separators.
    static String UtcTimeString();

    static DateTime FromTimeStamp(int64_t seconds) { return DateTime::FromUnixSeconds(static_cast<double>(seconds)); }
    static DateTime FromMillisecondsTimeStamp(int64_t millis) { return DateTime::FromUnixMilliseconds(millis); }
    /// These two take a UTC date and round down, also before 1970.
    static int64_t ToTimeStamp(DateTime dateTime);
    static int64_t ToTimeStampMillis(DateTime dateTime);
};

}  // namespace Brask
