#pragma once

#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_login_service.h"
#include "core/date_time.h"
#include "foundation/service_context.h"
#include "server_api/requests/player_requests.h"
#include "services/account/auth/brask_account.h"

namespace Brask {

class LoginService final : public ILoginService {
public:
    /// Where the account screens stood in linking, verifying or creating an account, with the account it concerns.
    struct LoginStateAndKey {
        BRASK_NESTED_ENUM(LoginState, DEFAULT, LINK, VERIFY, LOGIN_EXISTING, CREATE_BRASK_ACCOUNT, ERROR);

        LoginStateAndKey(BraskSecretKey key, LoginState state) : State(state), AccountKey(std::move(key)) {}
        explicit LoginStateAndKey(LoginState state) : State(state) {}
        void SetState(LoginState state, BraskSecretKey key) {
            State = state;
            AccountKey = std::move(key);
        }

        LoginState State = LoginState::DEFAULT;
        std::optional<BraskSecretKey> AccountKey;
    };

    /// It has a session, and its outcome is a success.
    static bool IsSessionCreateResultValid(const Ref<CreateSessionResultData>& answer);

    LoginService(IServiceContext& services, Ref<PlayerRequests> playerRequests);

    void CreateAccountLocally(const String& playerName, const String& faction) override;
    void CreateGameSession(const Ref<BraskAccount>& account, ResultCallback resultCallback) override;
    /// Makes the session the current one when the answer is valid, and hands on every answer, null included.
    void CreateGameSession(const Ref<BraskAccount>& account, AnswerCallback<CreateSessionResultData> callback);
    bool IsLoggedIntoGame() const override { return m_loggedIn; }
    bool LoggedIn() const { return m_loggedIn; }
    void GenerateGameLoginTelemetry(const String& status, const String& statusCode) override;
    void GenerateGameLogoutTelemetry(const String& endReason, const String& statusCode) override;
    /// Logs out for the background, and back in, behind a loading screen, on the return.
    void OnPause(bool paused);
    void Reauthenticate();

private:
    void TryCreateSession(const BraskAccount& account, AnswerCallback<CreateSessionResultData> callback);
    void ReportRefusal(const Ref<CreateSessionResultData>& answer, const ResultCallback& resultCallback);
    void SetLoggedIn(bool loggedIn);
    void ReauthenticateWhenReady(const TesselBridge_KeymarkService::StatusInfo& = {});

    WeakRef<IServiceContext> m_services;
    Ref<IAuthService> m_authService;
    Ref<PlayerRequests> m_playerRequests;
    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<IAuthService::StatusUpdateListener> m_statusListener;
    DateTime m_gameSessionStart;
    bool m_logInOnResume = false;
    bool m_loggedIn = false;
};

}  // namespace Brask
