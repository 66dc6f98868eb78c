#pragma once

#include <functional>

namespace Brask {

class IServiceContext;

/// Decides, while the game state loads, whether the player is in the offline first session, and then starts and later
/// stops the first-session service.
class FTUEController {
public:
    using CheckCallback = std::function<void(bool isFTUE)>;

    FTUEController() = delete;

    /// On a first-session user, registers a started `IFTUEService` before it calls back with true.
    static void CheckAndInitializeFTUE(IServiceContext& services, CheckCallback callback);
    /// Calls back at once.
    static void CheckIsFTUE(IServiceContext& services, const CheckCallback& callback);
    /// Stops and unregisters the service, if one is registered.
    static void StopFTUE(IServiceContext& services);
};

}  // namespace Brask
