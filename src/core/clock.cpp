/*
 * Gives the time from one of two sources, picked by an atomic flag at each reading: the system's
 * clocks, or two stored counts that stand still between steps. A switch carries monotonic time on
 * from where it was, while UTC takes the new source's value at once.
 */
#include "core/clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

#include "core/numbers.h"

namespace Brask {
namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, TimeSpan::TicksPerSecond>>;

std::atomic<bool> g_isStepped = false;
std::atomic<int64_t> g_steppedMonotonic = 0;
std::atomic<int64_t> g_steppedUtc = 0;
std::atomic<int64_t> g_systemOffset = 0;  // Keeps monotonic time from jumping when a stepped clock is given up.

template <class SystemClock>
int64_t TicksOf() {
    return std::chrono::duration_cast<Ticks>(SystemClock::now().time_since_epoch()).count();
}

int64_t SteadyTicks() {
    static const int64_t start = TicksOf<std::chrono::steady_clock>();
    return TicksOf<std::chrono::steady_clock>() - start;
}

int64_t MonotonicTicks() {
    return g_isStepped ? g_steppedMonotonic.load() : SteadyTicks() + g_systemOffset;
}

}  // namespace

double Clock::Monotonic() {
    return TimeSpan(MonotonicTicks()).TotalSeconds();
}

DateTime Clock::UtcNow() {
    return g_isStepped ? DateTime(g_steppedUtc)
                       : DateTime::UnixEpoch() + TimeSpan(TicksOf<std::chrono::system_clock>());
}

void Clock::UseStepped(DateTime start) {
    // From a whole second, so that sums of steps come out the same in every run.
    g_steppedMonotonic = ToLong(std::ceil(Monotonic())) * TimeSpan::TicksPerSecond;
    g_steppedUtc = start.Ticks();
    // Set last, so that a thread that sees the flag also finds both starting counts in place.
    g_isStepped = true;
}

void Clock::UseSystem() {
    // Must come before the flag is cleared, while `MonotonicTicks` still gives the stepped time.
    // Stepped to 20 s with the steady clock at 15 s, the offset becomes 5 s and time goes on from
    // 20.
    g_systemOffset = MonotonicTicks() - SteadyTicks();
    g_isStepped = false;
}

bool Clock::IsStepped() {
    return g_isStepped;
}

void Clock::Step(double seconds) {
    if (!g_isStepped) throw InvalidOperationError("Only a stepped clock can be stepped.");
    const int64_t ticks = ToLong(std::round(seconds * TimeSpan::TicksPerSecond));
    g_steppedMonotonic += ticks;
    g_steppedUtc += ticks;
}

}  // namespace Brask
