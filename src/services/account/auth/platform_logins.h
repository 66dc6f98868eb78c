#pragma once

#include "foundation/service_context.h"
#include "services/account/auth/auth_service_message_handler.h"
#include "services/account/auth/i_platform_login.h"

namespace Brask {

/// Never signs in a player who is under age. Each failed sign-in shows a popup of its own.
class GooglePlayLogin final : public IPlatformLogin {
public:
    static constexpr const char* DEFAULT_TESSEL_ERROR = "An error has occured while logging into GooglePlay";

    explicit GooglePlayLogin(IServiceContext& services) : m_serviceContext(&services) {}

    void Login() override;
    void Logout() override;
    bool IsLoggedIn() const override;
    bool IsLoggedInAndAuthenticated() const override;
    String Description() const override { return "Google Play"; }
    String ErrorDomain() const override;
    String AuthFailedMsg() const override { return AuthServiceConstants::TXT_GOOGLE_AUTH_FAILED_MSG; }
    String SignInFailedMsg() const override { return AuthServiceConstants::TXT_GOOGLE_SIGNIN_FAILED_MSG; }

    /// The SDK's answer to `Login`. An error without a failing cause means that no sign-in was attempted.
    void OnLoginComplete(const Json& data, const Ref<TesselBridge_Error>& error);

private:
    WeakRef<IServiceContext> m_serviceContext;
};

/// For a run without any platform.
class EditorPlatformLogin final : public IPlatformLogin {
public:
    void Login() override { m_loggedIn = true; }
    void Logout() override { m_loggedIn = false; }
    bool IsLoggedIn() const override { return m_loggedIn; }
    bool IsLoggedInAndAuthenticated() const override { return m_loggedIn; }
    String Description() const override { return "Editor"; }
    String ErrorDomain() const override { return "TesselEditor"; }
    String AuthFailedMsg() const override { return "Unabled to authenticate account"; }
    String SignInFailedMsg() const override { return "Unabled to sign in to platform. "; }

private:
    bool m_loggedIn = false;
};

}  // namespace Brask
