/*
 * Turns durations into compact text and dates into epoch counts. Both `TimeString` overloads use
 * one formatter that fills a stack buffer; they differ in whether the result goes into a new
 * string or into the caller's reusable one. The two epoch conversions share a division that
 * differs only in its unit.
 */
#include "foundation/time/time_util.h"

#include "core/format.h"
#include "engine/platform/device.h"
#include "foundation/time/server_time_util.h"

namespace Brask {
namespace {

constexpr int SecondsInDay = 86400;

/// On the stack: countdowns call this every frame.
fmt::memory_buffer DurationText(int seconds, int maxUnits) {
    const int days = seconds / SecondsInDay;
    // Each value is what the next larger unit leaves over, and only weeks are unbounded: 777600
    // seconds are 9 days, so "01w02d".
    const std::pair<int, char> units[] = {
        {days / 7, 'w'}, {days % 7, 'd'}, {seconds / 3600 % 24, 'h'}, {seconds / 60 % 60, 'm'}, {seconds % 60, 's'}};

    fmt::memory_buffer text;
    int written = 0;
    for (const auto& [value, letter] : units) {
        // A zero unit is skipped without using up a place, so 3605 seconds with two units give
        // "01h05s".
        if (value <= 0 || written >= maxUnits) continue;
        fmt::format_to(std::back_inserter(text), "{:02}{}", value, letter);
        ++written;
    }
    // Remainders keep the sign of a negative duration, so -120 passes this test and -61 leaves the
    // text empty.
    if (written == 0 && seconds % 60 == 0) text.append(std::string_view("00s"));
    return text;
}

// Each date is divided before the subtraction: 1.5 seconds before the epoch gives -2, where
// dividing the difference would give -1.
int64_t WholeUnitsSinceEpoch(DateTime dateTime, int64_t ticksPerUnit) {
    // Ticks are never negative and the epoch is a whole second, so this rounds down.
    return dateTime.Ticks() / ticksPerUnit - TimeUtil::EPOCH_START.Ticks() / ticksPerUnit;
}

}  // namespace

const DateTime TimeUtil::EPOCH_START = DateTime::UnixEpoch();

String TimeUtil::TimeString(int timeSeconds, int timeUnits) {
    return fmt::to_string(DurationText(timeSeconds, timeUnits));
}

void TimeUtil::TimeString(GarbageFreeString& text, int timeSeconds, int timeUnits) {
    const auto duration = DurationText(timeSeconds, timeUnits);
    // A thousand weeks take more than the usual three characters.
    text.StartChange(std::max<int>(StringBuilderSizeFromTimeUnits(timeUnits, true), duration.size()));
    text.Append({duration.data(), duration.size()});
    text.EndChange();
}

// Two digits and a letter for each unit: two units with the null character need 7.
int TimeUtil::StringBuilderSizeFromTimeUnits(int timeUnits, bool includeNullCharacter) {
    return timeUnits * 3 + (includeNullCharacter ? 1 : 0);
}

String TimeUtil::LocalTimeString(int64_t timeMillis) {
    return FromMillisecondsTimeStamp(timeMillis).ToLocalTime().ToString("t", Engine::Device::CurrentCulture());
}

String TimeUtil::UtcTimeString() {
    return ServerTimeUtil::Instance().ServerTime().ToString(LOG_TIME_FORMAT, Engine::Device::CurrentCulture());
}

int64_t TimeUtil::ToTimeStamp(DateTime dateTime) {
    return WholeUnitsSinceEpoch(dateTime, TimeSpan::TicksPerSecond);
}

int64_t TimeUtil::ToTimeStampMillis(DateTime dateTime) {
    return WholeUnitsSinceEpoch(dateTime, TimeSpan::TicksPerMillisecond);
}

}  // namespace Brask
