/*
 * Creates game sessions for accounts, records logins and logouts, and signs the player in again
 * after a stay in the background. A valid answer from the player endpoint updates the account
 * cache, the current session and the local player id before the caller hears of it. The flag
 * m_loggedIn follows the telemetry calls: a successful login event sets it and a logout event
 * clears it. A pause while logged in logs out, and the next resume waits until the SDK is ready
 * and then reauthenticates behind a loading screen.
 */
#include "services/account/auth/login_service.h"

#include "components/messages/session.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/services/telemetry_types.h"
#include "core/numbers.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/time/server_time_util.h"
#include "services/account/auth/brask_account.h"
#include "services/account/auth/session_check.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/tally_events.h"
#include "services/game/preferences/i_user_preference_service.h"

namespace Brask {
namespace {

using namespace TelemetryConstants;
using Outcome = CreateSessionResultData::SessionCreationOutcomeEnum;

// OnPause registers the loading screen under this id and Reauthenticate releases it, so both must
// use the same one.
constexpr TransitionId AccountCheck = TransitionId::LOGIN_CHECK_KIVO_ACCOUNT_STATUS;

/// Null for an outcome that is not about the name.
const char* NameProblem(Outcome outcome) {
    switch (outcome) {
        case Outcome::BlacklistedPlayerName: return "txt_err_create_blacklisted_name";
        case Outcome::DuplicatePlayerName: return "txt_err_create_duplicate_name";
        case Outcome::InvalidPlayerName: return "txt_err_create_invalid_name";
        default: return nullptr;
    }
}

}  // namespace

// Both parts count: an outcome of Success with a missing session, or with an id that
// IsUsableSession refuses, is still invalid. CloneLinkedToClient is accepted like Success.
bool LoginService::IsSessionCreateResultValid(const Ref<CreateSessionResultData>& answer) {
    if (!answer || !IsUsableSession(answer->Session)) return false;
    const Outcome outcome = answer->SessionCreationOutcome;
    return outcome == Outcome::Success || outcome == Outcome::CloneLinkedToClient;
}

LoginService::LoginService(IServiceContext& services, Ref<PlayerRequests> playerRequests)
    : m_services(&services),
      m_authService(services.GetProvider<IAuthService>()),
      m_playerRequests(std::move(playerRequests)),
      m_localPlayerService(services.GetProvider<ILocalPlayerService>()) {
    services.GetProvider<IApplicationManager>()->OnPause += Bind(this, &LoginService::OnPause);
}

void LoginService::CreateAccountLocally(const String& playerName, const String& faction) {
    m_authService->CreateBraskAccountLocally(playerName, faction);
}

// Wraps the other overload, which the one-parameter lambda selects, and reduces the answer to a
// title and a message, both null on success. The captured Ref keeps this service alive until the
// answer arrives.
void LoginService::CreateGameSession(const Ref<BraskAccount>& account, ResultCallback resultCallback) {
    CreateGameSession(account, [=, this, self = Ref(this)](const Ref<CreateSessionResultData>& answer) {
        if (!IsSessionCreateResultValid(answer)) return ReportRefusal(answer, resultCallback);
        // Runs before the login is recorded, so the callback must not rely on IsLoggedIntoGame
        // being true yet.
        resultCallback(nullptr, nullptr);
        GenerateGameLoginTelemetry(SUCCESS, "");
    });
}

void LoginService::CreateGameSession(const Ref<BraskAccount>& account,
                                     AnswerCallback<CreateSessionResultData> callback) {
    TryCreateSession(*account, [=, this, self = Ref(this)](const Ref<CreateSessionResultData>& answer) {
        if (IsSessionCreateResultValid(answer)) {
            // All three updates come before the callback, so that the caller already finds the new
            // session and player id in place. An invalid answer leaves them untouched.
            m_authService->UpdateAccountCacheWithSession(account, answer->Session);
            m_authService->SetCurrentSession(answer->Session);
            m_localPlayerService->SetLocalPlayerId(EntityId::FromString(answer->Session->PlayerId));
        }
        callback(answer);
    });
}

void LoginService::TryCreateSession(const BraskAccount& account, AnswerCallback<CreateSessionResultData> callback) {
    // The caller's copy may date from before the cache was last loaded.
    const auto accounts = m_authService->Accounts();
    const auto found =
        std::ranges::find(accounts, account.BraskSecret, [](const auto& each) { return each->BraskSecret; });
    // Refers into the local list, which must therefore live until the request is made. An account
    // that is not in the list is used as it was passed.
    const BraskAccount& cached = found != accounts.end() ? **found : account;

    const String locale = m_services->GetProvider<IUserPreferenceService>()->GetCurrentLocale();
    m_playerRequests->CreatePlayer(*m_services.Lock(), cached.Username, cached.PersonaId, cached.BraskSecret.Key,
                                   cached.TesselToken, locale,
                                   cached.HasEmail() ? cached.Email : m_authService->Identifier(), cached.Avatar,
                                   cached.Faction, std::move(callback));
}

// A null answer is shown as maintenance, a name problem gets its own text, and anything else the
// general one. For example, DuplicatePlayerName gives "txt_err_create_duplicate_name" and is
// logged as INVALID_CREDENTIALS, while Success with an unusable session gives
// "txt_err_session_creation" and is logged as GAME_SERVER_TIMEOUT, as a null answer is.
void LoginService::ReportRefusal(const Ref<CreateSessionResultData>& answer, const ResultCallback& resultCallback) {
    const char* nameProblem = answer ? NameProblem(answer->SessionCreationOutcome) : nullptr;
    if (answer) {
        resultCallback("txt_general_error_title", nameProblem ? nameProblem : "txt_err_session_creation");
    } else {
        resultCallback("txt_maintenance_mode_message_title", "txt_err_create_maintenance_mode");
    }
    GenerateGameLoginTelemetry(ERROR, nameProblem ? INVALID_CREDENTIALS : GAME_SERVER_TIMEOUT);
}

// More than logging: it also starts the clock for the session length, and with SUCCESS it marks
// the player as logged in and raises OnLoggedInChanged.
void LoginService::GenerateGameLoginTelemetry(const String& status, const String& statusCode) {
    const auto event = Make<TallyLoginEvent>(GAME, status);
    event->setStatusCode(statusCode);
    BraskTelemetryController::Instance().LogEvent(TallyEventNames::LOGIN, event);
    m_gameSessionStart = ServerTimeUtil::Instance().ServerTime();
    if (status == SUCCESS) SetLoggedIn(true);
}

void LoginService::GenerateGameLogoutTelemetry(const String& endReason, const String& statusCode) {
    const auto event = Make<TallyLogoutEvent>(GAME, endReason);
    event->setStatusCode(statusCode);
    const TimeSpan duration = ServerTimeUtil::Instance().ServerTime() - m_gameSessionStart;
    // Whole seconds, with halves going to the even number: 90.5 seconds are sent as 90, and 91.5
    // as 92.
    event->addParameterAsLong(SDUR, ToLong(RoundHalfEven(duration.TotalSeconds())));
    BraskTelemetryController::Instance().LogEvent(TallyEventNames::LOGOUT, event);
    // Listeners hear of a logout only if there was a login, so a second call logs an event but
    // raises nothing.
    if (m_loggedIn) SetLoggedIn(false);
}

void LoginService::SetLoggedIn(bool loggedIn) {
    m_loggedIn = loggedIn;
    OnLoggedInChanged.Raise(loggedIn);
}

void LoginService::OnPause(bool paused) {
    // Requires a login, as the logout below clears m_loggedIn. A repeated pause therefore sends no
    // second logout.
    if (paused && m_loggedIn) {
        m_logInOnResume = true;
        // Reading and clearing the flag in one step gives one reauthentication for each logout by
        // pause. A resume without such a logout does nothing.
        GenerateGameLogoutTelemetry(BACKGROUND, "");
    } else if (!paused && std::exchange(m_logInOnResume, false)) {
        m_services->GetProvider<ITransitionCoordinatorService>()->RegisterLoadingScreenRequest(AccountCheck);
        ReauthenticateWhenReady();
    }
}

// Called directly on resume, and again as the listener for each status update until the SDK is
// READY.
void LoginService::ReauthenticateWhenReady(const TesselBridge_KeymarkService::StatusInfo&) {
    // An event may be stale by the time it arrives, so the SDK is asked afresh.
    if (m_authService->TesselWrapper()->GetKeymarkStatus().status == TesselWrapperBase::StatusInfo::Status::READY) {
        // The listener goes before the reauthentication starts, so that a further READY update
        // cannot start another one.
        if (m_statusListener)
            m_authService->RemoveKeymarkStatusUpdateListener(std::exchange(m_statusListener, nullptr));
        Reauthenticate();
    } else if (!m_statusListener) {
        // Added only when none is waiting, so at most one listener exists at a time.
        m_statusListener =
            m_authService->AddKeymarkStatusUpdateListener(Bind(this, &LoginService::ReauthenticateWhenReady));
    }
}

// Both outcomes release the loading screen; a new way out must do so too, or the screen would stay
// up. The handlers capture the services they need rather than this object.
void LoginService::Reauthenticate() {
    const auto transitions = m_services->GetProvider<ITransitionCoordinatorService>();
    const auto onSuccess = [transitions, auth = m_authService] {
        auth->CheckPlayerLoginReward();
        transitions->UnregisterLoadingScreenRequest(AccountCheck);
    };
    const auto onFailed = [transitions, services = m_services] {
        transitions->UnregisterLoadingScreenRequest(AccountCheck);
        services->GetProvider<INavigationService>()->HandleNavigationRequest("quit_game");
    };
    m_authService->Reauthenticate(onSuccess, onFailed);
}

}  // namespace Brask
