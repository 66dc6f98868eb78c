/*
 * Checks the account on entry and logs in once no auth conflict stands in the way. The login's
 * answers then choose the transition: a known player goes to the game's loading, a new one to the
 * first session or profile creation, and inactive terms put a popup in between. Both ways forward
 * refresh the client config first and check that the state is still entered before they move the
 * graph. Leaving undoes what entering and logging in registered.
 */
#include "boot/frontend/login_check_state.h"

#include "boot/flow/bootflow_state.h"
#include "components/messages/session.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/ui_layer_types.h"
#include "core/routine.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/http/game_server_request.h"
#include "network/settings/brask_client_config.h"
#include "services/game/platform/system_status_service.h"
#include "services/game/settings/client_config_service.h"

namespace Brask {
namespace {

constexpr TransitionId LoadingScreen = TransitionId::LOGIN_CHECK_KIVO_ACCOUNT_STATUS;

}  // namespace

void LoginCheckState::OnEnter() {
    const auto auth = Services().GetProvider<IAuthService>();
    // Kept in a local so that the removal below passes the same callback that was added. Ignoring
    // the conflict resumes the login that the last line of this method held back.
    const IAuthService::ConflictCallback onIgnored = [self = WeakRef(this)](const auto&...) {
        if (self) self->ResolveWithNoConflict();
    };
    auth->AddRefAuthConflictIgnoreCallback(onIgnored);
    m_whileEntered.Add([auth, onIgnored] { auth->RemoveRefAuthConflictIgnoreCallback(onIgnored); });
    Services().GetProvider<ITransitionCoordinatorService>()->RegisterLoadingScreenRequest(LoadingScreen);

    // Forced sign-in matters only while the player is not logged in. With the setting on, a
    // logged-in player without a conflict goes straight to the login; one who is not logged in is
    // sent to resolve first.
    const bool mustSignIn = BraskClientConfig::Instance().ForceHublineAuthentication() && !auth->IsLoggedIntoHubline();
    auth->HasAuthConflict() || mustSignIn ? auth->ResolveTesselConflict(nullptr) : ResolveWithNoConflict();
}

void LoginCheckState::OnLeave() {
    m_whileEntered.Clear();
    HideLoadingScreen();
    Services().GetProvider<ISystemStatusService>()->SetActivityState("");
    BootflowStateUtils::UnloadBootflowUIScene();
    GameServerRequest::RemoveCustomErrorHandlerResult(PLAYER_ENDPOINT);
}

void LoginCheckState::ResolveWithNoConflict() {
    Services().GetProvider<ISystemStatusService>()->SetActivityState("Checking user status");
    // Set before the request starts, so that it already applies when an answer comes. `OnLeave`
    // removes it for the same endpoint.
    GameServerRequest::AddCustomErrorHandlerResult(PLAYER_ENDPOINT, HandlerResult::Continue);
    // This method can run again after an ignored conflict, and a flag left from an earlier attempt
    // would make `OnAnswer` drop the new answer.
    m_isUpToPopup = false;
    const auto onError = [self = WeakRef(this), application = Services().GetProvider<IApplicationManager>()](
                             const String&, const String&) {
        // The error is not reported here but from a stepped task, which can let frames pass first.
        application->StartSteppedTask(ReportErrorUnlessLeft(self));
    };
    Services().GetProvider<IAuthService>()->LoginWithKivoAccount(
        Bind(this, &LoginCheckState::OnAnswer), Bind(this, &LoginCheckState::OnUserNotExists),
        Bind(this, &LoginCheckState::OnTermsNotActive), onError);
}

// While the popup is up, its own callbacks lead to success or error, so an answer must not start
// the transition as well.
void LoginCheckState::OnAnswer(const Ref<LoginResponseData>&) {
    if (!m_isUpToPopup) OnLoginSuccess();
}

void LoginCheckState::OnUserNotExists() {
    const bool hasFirstSession = Services().GetProvider<IAuthService>()->IsFTUEEnabled();
    HandleNewAccountStateProgression(hasFirstSession ? "enter_ftue_flow" : "enter_profile_creation_flow");
}

void LoginCheckState::OnTermsNotActive(const Ref<LoginResponseData>& answer) {
    // Set before the popup opens, so that an answer arriving from then on is already held back.
    m_isUpToPopup = true;
    Services().GetProvider<IUIPopupService>()->ActivateBannedPlayerPopup(
        UILayerId::GlobalPopupLayer, answer->PlayerTOSState, Bind(this, &LoginCheckState::OnLoginError),
        Bind(this, &LoginCheckState::OnLoginSuccess));
}

void LoginCheckState::OnLoginSuccess() {
    Services().GetProvider<IClientConfigService>()->RefreshClientConfig([self = Ref(this)](const auto&...) {
        // The refresh can end after the player has moved on, and the strong reference keeps the
        // object valid for this check.
        if (self->IsEntered()) self->DoTransition("enter_gamestate_loading");
    });
}

void LoginCheckState::HandleNewAccountStateProgression(const String& stateToTransitionTo) {
    Services().GetProvider<IClientConfigService>()->RefreshClientConfig(
        [self = Ref(this), stateToTransitionTo](const auto&...) {
            if (!self->IsEntered()) return;
            // Read inside the callback so that the refreshed config decides. A new player bound
            // for "enter_ftue_flow" goes to "maintenance_mode" instead if the server is closed.
            const bool isClosed = BraskClientConfig::Instance().GlobalServerMaintenanceModeEnabled();
            self->DoTransition(isClosed ? "maintenance_mode" : stateToTransitionTo);
            self->HideLoadingScreen();
        });
}

// The weak reference is passed by value, so the coroutine owns its copy across both waits. It is
// locked only afterwards, so the waiting does not keep the state alive.
Routine LoginCheckState::ReportErrorUnlessLeft(WeakRef<LoginCheckState> state) {
    co_await NextFrame();
    co_await NextFrame();
    if (const auto entered = state.Lock(); entered && entered->IsEntered()) entered->OnLoginError();
}

void LoginCheckState::OnLoginError() {
    const String text =
        Services().GetProvider<ILocalizationService>()->Translate(BootflowStateConstants::AUTH_SERVICE_ERROR);
    Services().GetProvider<IErrorHandlerService>()->HandleError(
        Make<GenericErrorInfo>(ErrorPriority::Fatal, text, nullptr, true));
}

void LoginCheckState::HideLoadingScreen() {
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(LoadingScreen);
}

}  // namespace Brask
