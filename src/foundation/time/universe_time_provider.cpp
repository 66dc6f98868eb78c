/*
 * Keeps a running clock between announcements from the server. An announcement stores a universe
 * time, the server timestamp it belongs to and a target offset for the server clock. Each frame
 * then refreshes the shared clock reading and moves the current offset towards the target, and
 * `NowMillis` works out the time from these values without changing them.
 */
#include "foundation/time/universe_time_provider.h"

#include "core/global.h"
#include "foundation/network/stomp_message_types.h"
#include "foundation/time/server_time_util.h"

namespace Brask {

using FrameTime = Global<int64_t, UniverseTimeProvider>;

int64_t UniverseTimeProvider::TimeSinceEpoch() {
    return FrameTime::Get();
}

void UniverseTimeProvider::SetTimeSinceEpoch(int64_t millis) {
    FrameTime::Get() = millis;
}

UniverseTimeProvider::UniverseTimeProvider(IApplicationManager& applicationManager)
    : m_applicationManager(&applicationManager) {
    SetTimeSinceEpoch(ServerTimeUtil::Instance().ServerTimeMillis());  // Or it would be 1970 until the next frame.
    applicationManager.AddExecutable(this);
    applicationManager.OnQuit.Add(Bind(this, &UniverseTimeProvider::UnSubscribe));
}

void UniverseTimeProvider::UnSubscribe() {
    // The manager is held weakly; once it is gone there is nothing left to unregister from.
    const auto applicationManager = m_applicationManager.Lock();
    if (!applicationManager) return;
    applicationManager->OnQuit.Remove(Bind(this, &UniverseTimeProvider::UnSubscribe));
    applicationManager->RemoveExecutable(this);
}

// With universe time 5000 announced for timestamp 1000, a frame reading of 1200 and an offset of
// 100, the server is at 1300 and the result is 5300.
int64_t UniverseTimeProvider::NowMillis() const {
    const int64_t serverNow = WrappingAdd(TimeSinceEpoch(), m_serverTimeOffsetCurrent);
    return WrappingAdd(m_universeTime, WrappingSubtract(serverNow, m_updateAtTimestamp));
}

void UniverseTimeProvider::SetUniverseTime(int64_t universeTime, int64_t updateTimestamp,
                                           int64_t currentServerTimestamp) {
    m_universeTime = universeTime;
    m_updateAtTimestamp = updateTimestamp;
    // `Execute` leaves this alone while there is no gap, so without the reset its first step would
    // count the idle time as elapsed.
    m_clientTimeUpdateTimestamp = TimeSinceEpoch();
    m_serverTimeOffsetTarget = WrappingSubtract(currentServerTimestamp, TimeSinceEpoch());
    // A current offset of 0 counts as not yet set, so the target is then taken over at once,
    // whatever the gap.
    const bool isFirst = m_serverTimeOffsetCurrent == 0;
    if (isFirst || std::abs(OffsetGap()) > MAX_SMOOTH_OFFSET) m_serverTimeOffsetCurrent = m_serverTimeOffsetTarget;
}

void UniverseTimeProvider::UpdateUniverseTimeFromServer(const StompMessage& message) {
    const String* universeTime = message.Headers.Find(UNIVERSE_TIME_HEADER);
    const String* updateTimestamp = message.Headers.Find(TIME_UPDATE_TIMESTAMP_HEADER);
    const String* serverTime = message.Headers.Find(SERVER_TIME_HEADER);
    // A message that lacks one of the headers leaves the clock as it was.
    if (!universeTime || !updateTimestamp || !serverTime) return;
    SetUniverseTime(ParseLong(*universeTime), ParseLong(*updateTimestamp), ParseLong(*serverTime));
}

void UniverseTimeProvider::Execute() {
    // This comes before the early return because `NowMillis` needs a fresh reading even when no
    // correction is under way.
    SetTimeSinceEpoch(ServerTimeUtil::Instance().ServerTimeMillis());
    if (m_serverTimeOffsetCurrent == m_serverTimeOffsetTarget) return;

    // A ping answer may set the server clock back; that is no time to smooth with.
    const int64_t elapsed = std::max<int64_t>(0, WrappingSubtract(TimeSinceEpoch(), m_clientTimeUpdateTimestamp));
    const int64_t gap = WrappingSubtract(m_serverTimeOffsetTarget, m_serverTimeOffsetCurrent);
    // After 16 ms, a gap of -100 takes off 16, which cancels the time that passed, and a gap of
    // 100 adds 8. `std::clamp` needs ordered bounds, hence the elapsed time that is never
    // negative.
    m_serverTimeOffsetCurrent += std::clamp(gap, -elapsed, elapsed / 2);
    m_clientTimeUpdateTimestamp = TimeSinceEpoch();
}

double UniverseTimeProvider::OffsetGap() const {
    return static_cast<double>(m_serverTimeOffsetTarget) - static_cast<double>(m_serverTimeOffsetCurrent);
}

}  // namespace Brask
