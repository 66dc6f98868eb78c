#pragma once

#include "core/date_time.h"

namespace Brask {

/// The one source of time: the system's, or one that stands still until a test steps it. Any thread.
class Clock {
public:
    Clock() = delete;

    /// Seconds from an arbitrary start; never goes back.
    static double Monotonic();
    static DateTime UtcNow();
    static DateTime LocalNow() { return UtcNow().ToLocalTime(); }

    static void UseStepped(DateTime start);
    static void UseSystem();
    static bool IsStepped();
    static void Step(double seconds);
};

}  // namespace Brask
