#pragma once

#include "core/date_time.h"
#include "core/delegate.h"

namespace Brask {

/// The server's clock. Each ping answer sets it; between answers it runs on real time, and before the first on the
/// device's date. Main thread only.
class ServerTimeUtil {
public:
    static ServerTimeUtil& Instance();

    ServerTimeUtil();

    /// In epoch milliseconds.
    void UpdateServerTime(int64_t serverTime);
    /// From a ping answer: the server's time in epoch milliseconds, and whether it found the device's offset good. An
    /// answer that finds the offset bad still sets the clock.
    void UpdateServerTimeFromPing(int64_t serverUtcTime, bool isTimeOffsetOk);

    int64_t ServerTimeMillis() const;
    int64_t ServerTimeSeconds() const { return ServerTimeMillis() / 1000; }
    DateTime ServerTime() const { return DateTime::FromUnixMilliseconds(ServerTimeMillis()); }
    bool IsInitialized() const { return m_isInitialized; }
    bool IsOffsetOk() const { return m_isOffsetOk; }

    /// One of these follows each ping answer, by whether the server found the offset good.
    Event<> OnSuccess;
    Event<> OnFailure;

private:
    int64_t m_serverTime = 0;
    double m_lastSecondsSinceStartup = 0;
    bool m_isInitialized = false;
    bool m_isOffsetOk = true;
};

}  // namespace Brask
