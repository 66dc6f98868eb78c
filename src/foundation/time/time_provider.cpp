/*
 * Takes game time from the server's clock, but counts full years by the device's local date.
 */
#include "foundation/time/time_provider.h"

#include "core/clock.h"
#include "foundation/time/server_time_util.h"

namespace Brask {

int TimeProvider::GetYearsElapsed(DateTime date) {
    const DateTime now = Clock::LocalNow();
    const int years = now.Year() - date.Year();
    // From 15 June 2000 to 1 March 2020 the years differ by 20, but the anniversary is still
    // ahead, so the result is 19.
    return now < date.AddYears(years) ? years - 1 : years;
}

int64_t TimeProvider::NowMillis() const {
    return ServerTimeUtil::Instance().ServerTimeMillis();
}

double TimeProvider::TimeUntil(TimeStamp timeStamp) const {
    return (DateTime::FromUnixMilliseconds(timeStamp.TimeMillis) - NowTime()).TotalSeconds();
}

}  // namespace Brask
