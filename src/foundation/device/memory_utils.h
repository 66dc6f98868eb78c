#pragma once

#include "core/delegate.h"

namespace Brask {

/// Passes the engine's low-memory warnings on, once for each burst. The first use must be on the main thread; after
/// that, callbacks may be added and removed on any.
class MemoryUtils {
public:
    /// A warning this soon after the one before is counted, but not passed on.
    static constexpr double MinNotificationIntervalSeconds = 15;

    MemoryUtils() = delete;

    static void RegisterLowMemoryCallback(Action callback);
    static void UnRegisterLowMemoryCallback(const Action& callback);
    /// Registers, and returns what unregisters: for `Subscriptions::Add`.
    [[nodiscard]] static Action Subscribe(Action callback);
    static void TriggerLowMemory();
    static int NumberOfLowMemoryWarnings();
};

}  // namespace Brask
