/*
 * Declares how the game starts push registration, either enabled or disabled with a reason, and
 * how it asks for the current status. Results of a start come through the delegates, whose calls
 * are queued for the main thread, so they do not arrive as return values.
 */
#pragma once

#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// Registers the device for remote push messages. Any of the callbacks may be absent.
class TesselBridge_PushWisp final : public StatelessBinding<TesselBridge_PushWisp> {
public:
    // The SDK receives the number, not the name: `OPT_OUT` is 0 and `REGISTER_FAILURE` is 2.
    // Reordering these or inserting one in the middle would change what existing callers send.
    enum class DisabledReason : int32_t { OPT_OUT, GAME_SERVER, REGISTER_FAILURE };
    using OnRegistrationSuccessDelegate = Delegate<void(int32_t statusCode, const String& registrationToken)>;
    using OnConnectionErrorDelegate = Delegate<void(int32_t statusCode, const String& errorMessage)>;
    using OnTrackingSuccessDelegate = Delegate<void(int32_t statusCode, const String& trackingData)>;
    using OnGetInAppSuccessDelegate = Delegate<void(int32_t statusCode, const String& inAppNotificationData)>;

    /// Ends in either the registration success or the connection error.
    static void Start(const String& userAlias, double dateOfBirth, bool sandbox,
                      const OnRegistrationSuccessDelegate& registrationSuccess = {},
                      const OnConnectionErrorDelegate& connectionError = {},
                      const OnTrackingSuccessDelegate& trackingSuccess = {},
                      const OnGetInAppSuccessDelegate& getInAppSuccess = {});
    // Unlike `Start`, this has no default delegates; pass an empty one for an answer that is not
    // wanted.
    static void StartDisabled(const String& userAlias, double dateOfBirth, DisabledReason disabledReason, bool sandbox,
                              const OnRegistrationSuccessDelegate& registrationSuccess,
                              const OnConnectionErrorDelegate& connectionError,
                              const OnTrackingSuccessDelegate& trackingSuccess,
                              const OnGetInAppSuccessDelegate& getInAppSuccess);
    static bool getRegistrationStatus();
    static String getDisableStatus();
};

}  // namespace Brask
