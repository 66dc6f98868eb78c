/*
 * The boot flow's early steps run from loading the boot scene, through the disk and server checks,
 * to a one-time notice and the terms of service. Steps that wait on asynchronous work poll it in
 * OnUpdate, while steps that wait on the player are resumed by a bound callback. Each step leaves
 * by naming a transition, and the members that track a pass are mostly reset in OnEnter because a
 * restart can enter the same step again.
 */
#include "boot/flow/startup_steps.h"

#include "boot/flow/bootflow_state.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_layer_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/i_ui_root_setup.h"
#include "contracts/ui/message_box_types.h"
#include "contracts/ui/popup_types.h"
#include "contracts/ui/ui_layer_types.h"
#include "engine/assets/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/device/disk_space_utils.h"
#include "foundation/device/game_version_manager.h"
#include "network/connectivity/network_controller.h"
#include "network/errors/error_info.h"
#include "network/settings/brask_client_config.h"
#include "network/settings/brask_server_settings.h"
#include "sdk_bridge/tessel_bridge_network.h"
#include "services/account/auth/i_platform_login.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/game/preferences/i_user_preference_service.h"

namespace Brask {

void LoadBootflowUiState::OnEnter() {
    m_bootflowUnloadOperation = nullptr;
    m_bootflowLoadOperation = nullptr;
    m_isDone = false;
}

// Polls a small sequence: unload any old scene, load the new one, then set it up once. The load
// operation is created only after the unload is done, so two copies of the boot scene never
// overlap here. A null unload operation means there is nothing to wait for, and loading starts in
// the same frame.
void LoadBootflowUiState::OnUpdate(float /*deltaTime*/) {
    if (m_isDone) return;
    if (!m_bootflowLoadOperation) {
        // The scene may be left over from an earlier pass.
        if (!m_bootflowUnloadOperation) m_bootflowUnloadOperation = BootflowStateUtils::UnloadBootflowUIScene();
        if (m_bootflowUnloadOperation && !m_bootflowUnloadOperation->IsDone()) return;
        m_bootflowLoadOperation = Engine::Scenes::LoadAsync(
            Engine::Resources::FindScene(BootflowStateConstants::BOOT_UI_SCENE), Engine::LoadSceneMode::Additive);
    }
    if (!m_bootflowLoadOperation->Succeeded()) return;

    // Set before the transition so that a further update cannot register the UI or advance a
    // second time.
    m_isDone = true;
    InitializeBootflowUI();
    Advance("enter_client_requirement_check");
    Get<ITransitionCoordinatorService>()->RegisterLoadingScreenRequest(TransitionId::BOOTFLOW);
}

void LoadBootflowUiState::InitializeBootflowUI() {
    const auto root = Engine::SceneObject::Find("BootflowUIRoot");
    // Stored before the null test, so a root that is not found also replaces the reference kept
    // from an earlier pass.
    BootflowState::BootflowUIRoot() = root;
    if (!root) return;
    Get<IUIRootSetup>()->RegisterBootflowRoot(*root);
}

bool LoadBootflowUiState::OnEvent(const Ref<StateEvent>& stateEvent) {
    return !IsUserFacingServerError(stateEvent) && ReportQuietly(stateEvent);
}

void ClientRequirementState::OnEnter() {
    m_awareOfError = false;
    m_hasMinimumRequiredSpace = DiskSpaceUtils::HasMinimumRequiredSpace();
    CheckNetworkConnectivity();
}

void ClientRequirementState::CheckNetworkConnectivity() {
    // Raised before the request goes out, so that even a callback that ran at once would be the
    // last to write the flag.
    m_checkingForNetworkConnectivity = true;
    TesselBridge_Network::SendGetRequest(BraskServerSettings::Instance().RestServerAddress() + HEALTH_URL,
                                         Bind(this, &ClientRequirementState::NetworkConnectivityCallback));
}

void ClientRequirementState::NetworkConnectivityCallback(const Ref<TesselBridge_NetworkConnectionHandle>& connection) {
    const auto response = connection ? connection->GetResponse() : nullptr;
    // A missing connection, a missing response and any status but 200 count alike as no
    // connectivity; a 503, for example, gives false.
    m_hasNetworkConnectivity = response && response->GetStatusCode() == 200;
    m_checkingForNetworkConnectivity = false;
}

// Nothing is decided until strings are available, because the errors are given as text keys. The
// order sets which message wins: a full disk is reported before a missing network. While the
// request is pending and no earlier answer was good, no branch fires and the step waits. Once a
// 503 has come in, both flags are false and NETWORK_FAILURE_MSG is raised.
void ClientRequirementState::OnUpdate(float /*deltaTime*/) {
    if (m_awareOfError || !Get<ILocalizationService>()->HasStringsAvailable()) return;
    if (!m_hasMinimumRequiredSpace) return TriggerError(DISK_SPACE_ERROR_MSG);
    if (!NetworkController::Instance()->NetworkAvailable()) return TriggerError(NETWORK_ERROR_MSG);
    if (m_hasNetworkConnectivity) return Advance("initial_user_messaging");
    if (!m_checkingForNetworkConnectivity) TriggerError(NETWORK_FAILURE_MSG);
}

void ClientRequirementState::TriggerError(std::string_view messageKey) {
    // Stops OnUpdate from raising the same error each frame; only OnEnter lowers it again.
    m_awareOfError = true;
    RaiseError(messageKey);
}

void InitalUserMessagingState::OnEnter() {
    if (m_seenThisSession || !GameVersionManager::IsFreshInstall()) return Continue();
    WaitOnPlayer();
    Get<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = TXT_WIP_HEADER,
        .Message = TXT_WIP_BODY,
        .Options = {{TXT_WIP_ACCEPT, Bind(this, &InitalUserMessagingState::Continue)}},
        .Position = PopupPosition::NextInLine,
        .BackButton = AndroidBackButtonPopupResponse::Suspend,
    });
}

// Serves both as the direct way on and as the message box's button, so the seen flag is set on
// either path and a later pass in the same session skips the notice.
void InitalUserMessagingState::Continue() {
    m_seenThisSession = true;
    Advance("enter_client_config");
}

void LegalMenuState::OnEnter() {
    if (Get<IUserPreferenceService>()->AcceptedTOS()) return AdvanceToNextState();
    ListenTo("AcceptTOS", Bind(this, &LegalMenuState::OnTermsOfServiceAccepted));
    ShowPanel("LoginLegalMenu", "LoginTermsOfServiceDataProvider");
}

void LegalMenuState::OnTermsOfServiceAccepted() {
    Get<IUserPreferenceService>()->SetAcceptedTOS(true);
    AdvanceToNextState();
}

// Reached at once when the terms were accepted before, and otherwise from the button. The
// automatic login needs a COPPA-compliant wrapper, a player who is not logged in and no earlier
// attempt. Its outcome does not affect the choice below, which rests on the client configuration
// alone.
void LegalMenuState::AdvanceToNextState() {
    const auto auth = Get<IAuthService>();
    if (auth->TesselWrapper()->IsCoppaCompliant() && !auth->PlatformLogin()->IsLoggedIn() &&
        !auth->HasAttemptedAutoPlatformLogin()) {
        auth->AttemptAutoPlatformLogin();
    }
    const bool mustSignIn = BraskClientConfig::Instance().ForceHublineAuthentication();
    DoTransition(mustSignIn ? "enter_check_authentication" : "enter_dlc_setup");
}

}  // namespace Brask
