/*
 * Keeps the server's time as a base value plus the monotonic time elapsed since it was set, so
 * changing the device's date later does not shift it.
 */
#include "foundation/time/server_time_util.h"

#include "core/clock.h"
#include "core/global.h"
#include "core/numbers.h"

namespace Brask {

ServerTimeUtil& ServerTimeUtil::Instance() {
    return Global<ServerTimeUtil>::Get();
}

ServerTimeUtil::ServerTimeUtil() {
    UpdateServerTime(Clock::UtcNow().ToUnixMilliseconds());
}

void ServerTimeUtil::UpdateServerTime(int64_t serverTime) {
    m_isInitialized = true;
    m_lastSecondsSinceStartup = Clock::Monotonic();
    m_serverTime = serverTime;
}

void ServerTimeUtil::UpdateServerTimeFromPing(int64_t serverUtcTime, bool isTimeOffsetOk) {
    // Set before the events, so that listeners see the new verdict together with the new time.
    m_isOffsetOk = isTimeOffsetOk;
    UpdateServerTime(serverUtcTime);
    m_isOffsetOk ? OnSuccess.Raise() : OnFailure.Raise();
}

int64_t ServerTimeUtil::ServerTimeMillis() const {
    // Rounding to microseconds first keeps a difference like 1.000999999 s from losing a
    // millisecond: it gives 1001, not 1000.
    const auto elapsedMicros = std::llround((Clock::Monotonic() - m_lastSecondsSinceStartup) * 1e6);
    return WrappingAdd(m_serverTime, elapsedMicros / 1000);
}

}  // namespace Brask
