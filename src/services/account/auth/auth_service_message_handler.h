#pragma once

#include "sdk_bridge/identity/tessel_bridge_keymark_ref_auth_service.h"

namespace Brask {

class ErrorInfo;
class IAuthService;
class IServiceContext;

namespace AuthServiceConstants {
inline constexpr const char* REF_ACCOUNT_ERROR_TITLE = "txt_ref_account_err_title";
inline constexpr const char* REF_ACCOUNT_ERROR_MSG = "txt_ref_account_err_msg";
inline constexpr const char* TXT_PLATFORM_SIGNIN_FAILED_TITLE = "txt_platform_signin_failed_title";
inline constexpr const char* TXT_GOOGLE_SIGNIN_FAILED_MSG = "txt_google_signin_failed_msg";
inline constexpr const char* TXT_GAMECENTER_SIGNIN_FAILED_MSG = "txt_gamecenter_signin_failed_msg";
inline constexpr const char* TXT_PLATFORM_AUTH_FAILED_TITLE = "txt_platform_auth_failed_title";
inline constexpr const char* TXT_GOOGLE_AUTH_FAILED_MSG = "txt_google_auth_failed_msg";
inline constexpr const char* TXT_GAMECENTER_AUTH_FAILED_MSG = "txt_gamecenter_auth_failed_msg";
}  // namespace AuthServiceConstants

/// The record of an SDK error, for the client log.
Ref<ErrorInfo> MakeTesselErrorInfo(const Ref<TesselBridge_Error>& error, const String& description);

/// The authentication service's popups: sign-in errors, and the question that an account conflict raises. While one is
/// up, others are dropped.
class AuthServiceMessageHandler final : public Object {
public:
    using Resolver = Ref<TesselBridge_KeymarkRefAuthResolver>;

    static constexpr const char* BTN_NO = "txt_btn_no";
    static constexpr const char* BTN_YES = "txt_btn_yes";
    static constexpr const char* BTN_OK = "txt_btn_ok";

    AuthServiceMessageHandler(IAuthService& authService, IServiceContext& services);

    /// Takes localization ids.
    void OnTesselError(const Ref<TesselBridge_Error>& error, const String& title, const String& desc);
    void OnRefAuthConflict(const Resolver& resolver);
    // The answers yes and no. Closing the box is a no.
    void OnConflictResoved(const Resolver& resolver);
    void OnConflictIgnored(const Resolver& resolver);
    void ClearPopup();

    Event<const Resolver&> OnRefAuthConflictAuthenticate;
    Event<const Resolver&> OnRefAuthConflictIgnored;

private:
    WeakRef<IAuthService> m_authService;
    WeakRef<IServiceContext> m_services;
    int m_currentPopupId;
};

}  // namespace Brask
