/*
 * Signs in to Google Play through the SDK's bridge, and reports a failure in the client log and in
 * a message box. The sign-in state is not kept here but asked of the SDK each time.
 */
#include "services/account/auth/platform_logins.h"

#include "contracts/services/i_client_logger_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "sdk_bridge/identity/tessel_bridge_google_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {

void GooglePlayLogin::Login() {
    // A player who fails the age check is also signed out, which ends a sign-in from earlier.
    if (!TesselUtil::Instance().IsCoppaCompliant()) return Logout();
    TesselBridge_GoogleService::Login({}, Bind(this, &GooglePlayLogin::OnLoginComplete));
}

void GooglePlayLogin::Logout() {
    TesselBridge_GoogleService::Logout();
}

bool GooglePlayLogin::IsLoggedIn() const {
    return TesselBridge_GoogleService::GetState() == TesselBridge_GoogleService::State::LOGGED_IN;
}

bool GooglePlayLogin::IsLoggedInAndAuthenticated() const {
    // A Google sign-in alone is not enough: the SDK must also list Google among the authenticators
    // of its own identity.
    return IsLoggedIn() && TesselUtil::Instance().GetLoggedInAuthenticators().Contains("AUTHENTICATOR_GOOGLE");
}

String GooglePlayLogin::ErrorDomain() const {
    return TesselBridge_GoogleError::TESSEL_GOOGLE_ERROR_DOMAIN;
}

void GooglePlayLogin::OnLoginComplete(const Json&, const Ref<TesselBridge_Error>& error) {
    // Success and a sign-in that was not attempted both end here, without a log entry or a popup.
    if (!error || error->IsNull() || !TesselBridge_Error::IsFailure(error->GetCause())) return;
    const String reason = error->GetReason();
    m_serviceContext->GetProvider<IClientLoggerService>()->Log(
        MakeTesselErrorInfo(error, reason.IsNullOrEmpty() ? DEFAULT_TESSEL_ERROR : reason));
    m_serviceContext->GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = AuthServiceConstants::TXT_PLATFORM_SIGNIN_FAILED_TITLE,
        .Message = SignInFailedMsg(),
        .Options = {{"txt_btn_ok"}},
        .Position = PopupPosition::NextInLine,
    });
}

}  // namespace Brask
