/*
 * Drives the boot flow as a table of named transitions, each leading to one child step. Steps ask
 * to move on through `Advance`, which goes there directly, holds the name back while a logout is
 * pending, or makes a detour through the sign-in check. Errors that reach `OnEvent` become a
 * single retry box, and its button leads to `boot_reset`. The sign-in and sign-out buttons only
 * set flags that the next `Advance` reads, so a press does not break off the running step.
 */
#include "boot/flow/bootflow_state.h"

#include "boot/flow/authentication_steps.h"
#include "boot/flow/client_config_state.h"
#include "boot/flow/content_steps.h"
#include "boot/flow/side_steps.h"
#include "boot/flow/startup_steps.h"
#include "boot/flow/ui_steps.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_popup_manager.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "contracts/ui/popup_types.h"
#include "contracts/ui/ui_layer_types.h"
#include "core/global.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/http/game_server_request.h"
#include "network/settings/brask_client_config.h"
#include "server_api/endpoints/operation.h"
#include "states/state.h"
#include "states/state_event.h"

namespace Brask {
namespace {

constexpr const char* LoginAction = "BootflowLogin";
constexpr const char* LogoutAction = "BootflowLogout";
constexpr const char* CheckAuthentication = "enter_check_authentication";
constexpr const char* LoginCompleted = "bootflow_login_completed";
constexpr const char* HeartbeatPath = "/ping/sessionV2";

}  // namespace

Ref<Engine::SceneOperation> BootflowStateUtils::UnloadBootflowUIScene() {
    const auto scene = Engine::Scenes::Find(BootflowStateConstants::BOOT_UI_SCENE);
    return scene ? Engine::Scenes::UnloadAsync(scene) : nullptr;
}

// One weak reference for the whole program, with this class as its key. It is handed out by
// reference so that callers can set it, and it does not keep the object alive.
WeakRef<Engine::SceneObject>& BootflowState::BootflowUIRoot() {
    return Global<WeakRef<Engine::SceneObject>, BootflowState>::Get();
}

// Returns the step so that a second transition name can be bound to the same object, as the
// constructor does for `LoginCompleted`.
template <class Step>
Ref<Step> BootflowState::AddStep(std::string_view transition) {
    auto step = Make<Step>(*this);
    AddTransition(transition, step);
    return step;
}

// The steps are made once and entered again after a retry, so their fields keep their values
// unless `OnEnter` sets them. The names must match the strings that the steps pass to `Advance`.
BootflowState::BootflowState(State& parent) : HierarchicalState(parent) {
    AddStep<ClientRequirementState>("enter_client_requirement_check");
    AddStep<InitalUserMessagingState>("initial_user_messaging");
    AddStep<LegalMenuState>("enter_legal_menu");
    AddStep<ClientConfigState>("enter_client_config");
    AddStep<CoppaSetupBootState>("enter_coppa_setup_state");
    AddStep<BootResetState>("boot_reset");
    AddStep<CheckAuthenticationState>(CheckAuthentication);
    // A completed sign-in leads to the content set-up until `DivertThroughLogin` points this name
    // at another step.
    AddTransition(LoginCompleted, AddStep<DlcSetupState>("enter_dlc_setup"));
    AddStep<DlcValidateState>("enter_dlc_validate");
    AddStep<UiSetupState>("enter_ui_setup");
    AddStep<FinalUiSetupState>("enter_final_ui_setup");
    AddStep<ForcedUpdateBootState>("forced_update");
    AddStep<MaintenanceModeBootState>("maintenance_mode");
    SetDefaultTransition("enter_load_bootflow_ui", Make<LoadBootflowUiState>(*this));
}

void BootflowState::OnEnter() {
    // The configuration step finds out whether this client is too old; the heartbeat must not get there first.
    GameServerRequest::AddCustomErrorHandlerResult(HeartbeatPath, HandlerResult::Continue);
    m_whileEntered.Add([] { GameServerRequest::RemoveCustomErrorHandlerResult(HeartbeatPath); });

    const auto auth = Services().GetProvider<IAuthService>();
    const auto listener = auth->AddKeymarkStatusUpdateListener([self = WeakRef(this)](const auto&) {
        if (self) self->OnKeymarkUpdate();
    });
    m_whileEntered.Add([auth, listener] { auth->RemoveKeymarkStatusUpdateListener(listener); });

    const auto actions = Services().GetProvider<IUIActionRegistry>();
    // As the player stands now, rather than both on until the first status update: a sign-out offered to a player
    // who is signed out would hold the boot's next step for an update that need not come.
    ShowSignInStatus();
    m_whileEntered.Add(actions->Subscribe(LoginAction, Action(Bind(this, &BootflowState::BootflowLoginPressed))));
    m_whileEntered.Add(actions->Subscribe(LogoutAction, Action(Bind(this, &BootflowState::BootflowLogoutPressed))));
}

void BootflowState::OnLeave() {
    m_whileEntered.Clear();
    // The id is taken out before the box is closed, so the state no longer counts a box as
    // showing.
    if (const auto popup = std::exchange(m_currentPopup, std::nullopt)) {
        Services().GetProvider<IUIPopupService>()->DeactivatePopup(UILayerId::GlobalPopupLayer, *popup);
    }
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(TransitionId::BOOTFLOW);
    SetActionValid(LoginAction, false);
    SetActionValid(LogoutAction, false);
}

// A pending logout comes before a requested sign-in. While it lasts only the name is kept, and a
// later call replaces an earlier one; `OnKeymarkUpdate` takes the transition.
void BootflowState::Advance(const String& transitionName) {
    if (m_waitingLogout) {
        m_nextTransition = transitionName;
    } else if (m_interruptBootflowForLogin) {
        DivertThroughLogin(transitionName);
    } else {
        DoTransition(transitionName);
    }
    if (transitionName == CheckAuthentication) {
        SetActionValid(LoginAction, false);
        DisableLogoutAfterAuthenticationIfNeeded();
    }
}

// Makes the sign-in a detour. If the player asked for it while the configuration loaded, the
// step's `Advance("enter_coppa_setup_state")` arrives here: `LoginCompleted` is pointed at the age
// step and the flow enters the sign-in check. Completing the sign-in then leads to the age step,
// where the flow was going anyway. An unknown name throws.
void BootflowState::DivertThroughLogin(const String& transitionName) {
    TryRemoveTransition(LoginCompleted);
    const auto destination = TryGetTransitionState(transitionName);
    if (!destination) throw InvalidOperationError("Could not find requested state");
    AddTransition(LoginCompleted, destination);
    DoTransition(CheckAuthentication);
    m_interruptBootflowForLogin = false;
}

void BootflowState::DisableLogoutAfterAuthenticationIfNeeded() {
    if (BraskClientConfig::Instance().ForceHublineAuthentication()) m_canLogout = false;
}

bool BootflowState::OnEvent(const Ref<StateEvent>& stateEvent) {
    // Tested before the general error case, so that a maintenance or update notice changes the
    // state and opens no retry box.
    if (const auto notice = IsUserFacingServerError(stateEvent)) {
        DoTransition(notice.GoToMaintenance ? "maintenance_mode" : "forced_update");
    } else if (const auto error = stateEvent.As<ErrorEvent>()) {
        // While a box is showing, further errors are swallowed: they are neither shown nor
        // reported. One failure that brings others with it thus gives one box and one report.
        if (m_currentPopup) return true;
        ShowErrorPopup(ERROR_BOOT, error->ErrorInfo->Description);
        Report(error->ErrorInfo);
    } else if (stateEvent.Is<Restart>()) {
        Retry();
    } else if (stateEvent.Is<Reset>()) {
        ResetPopup();
    } else {
        return false;
    }
    return true;
}

void BootflowState::ShowErrorPopup(const String& title, const String& message) {
    if (m_currentPopup) return;
    const int popup = Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = title,
        .Message = PopupText::Plain(message),
        .Options = {{RETRY_BTN, Bind(this, &BootflowState::Retry), true}},
        .Position = PopupPosition::NextInLine,
    });
    // Without a valid id no box counts as showing, so the next error may try again.
    if (popup != IPopupManager::INVALID_ID) m_currentPopup = popup;
}

void BootflowState::Report(const Ref<ErrorInfo>& info) {
    Services().GetProvider<IErrorHandlerService>()->GenerateErrorTelemetry(info);
    Services().GetProvider<IClientLoggerService>()->Log(info);
}

// Forgets the box first, since a remembered id would suppress the errors of the next run. The
// transition bypasses `Advance`, so neither a pending logout nor a requested sign-in delays the
// restart.
void BootflowState::Retry() {
    ResetPopup();
    DoTransition("boot_reset");
}

void BootflowState::OnKeymarkUpdate() {
    // The flag is cleared by the first update, whether or not a step has finished meanwhile. With
    // no name held back the current step is still running, and its own `Advance` will move the
    // flow on.
    if (std::exchange(m_waitingLogout, false) && !m_nextTransition.IsNullOrEmpty()) DoTransition(m_nextTransition);
    ShowSignInStatus();
}

void BootflowState::ShowSignInStatus() {
    const bool isSignedIn = Services().GetProvider<IAuthService>()->IsLoggedIntoHubline();
    SetActionValid(LoginAction, !isSignedIn);
    // Signed out, the sign-out is turned off. Signed in with `m_canLogout` set, it is turned on.
    // Signed in without it, the action keeps the state it had.
    if (!isSignedIn || m_canLogout) SetActionValid(LogoutAction, isSignedIn);
}

void BootflowState::BootflowLoginPressed() {
    SetActionValid(LoginAction, false);
    m_interruptBootflowForLogin = true;
}

void BootflowState::BootflowLogoutPressed() {
    SetActionValid(LogoutAction, false);
    // Emptied so that a name left from an earlier logout is not taken again. Both fields are set
    // before `Logout`, because a status update that came during that call would already read them.
    m_nextTransition = {};
    m_waitingLogout = true;
    Services().GetProvider<IAuthService>()->Logout();
}

void BootflowState::SetActionValid(std::string_view action, bool isValid) {
    Services().GetProvider<IUIActionRegistry>()->SetActionContext(
        action, isValid ? ActionContextValue::Valid : ActionContextValue::Invalid);
}

}  // namespace Brask
