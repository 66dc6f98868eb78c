#pragma once

#include "contracts/services/i_login_service.h"
#include "core/date_time.h"
#include "foundation/service_context.h"
#include "server_api/requests/player_requests.h"

namespace Brask {

class LoginService final : public ILoginService {
public:
    /// It has a session, and its outcome is a success.
    static bool IsSessionCreateResultValid(const Ref<CreateSessionResultData>& answer);

    LoginService(IServiceContext& services, Ref<PlayerRequests> playerRequests);

    void CreateAccountLocally(const String& playerName, const String& faction) override;
    void CreateGameSession(const Ref<BraskAccount>& account, ResultCallback resultCallback) override;
    bool IsLoggedIntoGame() const override { return m_loggedIn; }
    void GenerateGameLoginTelemetry(const String& status, const String& statusCode) override;
    void GenerateGameLogoutTelemetry(const String& endReason, const String& statusCode) override;

private:
    void TryCreateSession(const BraskAccount& account, AnswerCallback<CreateSessionResultData> callback);
    void ReportRefusal(const Ref<CreateSessionResultData>& answer, const ResultCallback& resultCallback);
    void SetLoggedIn(bool loggedIn);
    void OnPause(bool paused);
    void ReauthenticateWhenReady(const TesselBridge_KeymarkService::StatusInfo& = {});
    void Reauthenticate();

    WeakRef<IServiceContext> m_services;
    Ref<IAuthService> m_authService;
    Ref<PlayerRequests> m_playerRequests;
    Ref<IAuthService::StatusUpdateListener> m_statusListener;
    DateTime m_gameSessionStart;
    bool m_logInOnResume = false;
    bool m_loggedIn = false;
};

}  // namespace Brask
