/*
 * Starts the push service by handing the SDK the user's data and four callbacks, and reads its
 * status back. `Call` pins each callback and passes a bridge function with it, so answers reach
 * the delegates on the main thread.
 */
#include "sdk_bridge/notifications/tessel_bridge_push_wisp.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

void TesselBridge_PushWisp::Start(const String& userAlias, double dateOfBirth, bool sandbox,
                                  const OnRegistrationSuccessDelegate& registrationSuccess,
                                  const OnConnectionErrorDelegate& connectionError,
                                  const OnTrackingSuccessDelegate& trackingSuccess,
                                  const OnGetInAppSuccessDelegate& getInAppSuccess) {
    // Each delegate becomes two native arguments, so these seven values reach the entry as eleven.
    // An absent delegate still fills both places, and its answers are dropped.
    Call(TesselBridge_PushWisp_start, userAlias, dateOfBirth, sandbox, registrationSuccess, connectionError,
         trackingSuccess, getInAppSuccess);
}

void TesselBridge_PushWisp::StartDisabled(const String& userAlias, double dateOfBirth, DisabledReason disabledReason,
                                          bool sandbox, const OnRegistrationSuccessDelegate& registrationSuccess,
                                          const OnConnectionErrorDelegate& connectionError,
                                          const OnTrackingSuccessDelegate& trackingSuccess,
                                          const OnGetInAppSuccessDelegate& getInAppSuccess) {
    // `disabledReason` crosses as its number, so `GAME_SERVER` arrives as 1. With one more plain
    // value than `Start`, the entry takes twelve arguments.
    Call(TesselBridge_PushWisp_startDisabled, userAlias, dateOfBirth, disabledReason, sandbox, registrationSuccess,
         connectionError, trackingSuccess, getInAppSuccess);
}

bool TesselBridge_PushWisp::getRegistrationStatus() {
    return Call<bool>(TesselBridge_PushWisp_getRegistrationStatus);
}

String TesselBridge_PushWisp::getDisableStatus() {
    return Call<String>(TesselBridge_PushWisp_getDisableStatus);
}

}  // namespace Brask
