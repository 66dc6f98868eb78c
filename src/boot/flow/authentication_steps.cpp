/*
 * Takes the boot flow through the age rules, the login check and the login menus. Each state waits
 * for an outside answer or for the player, then moves on by a named transition. Listeners are kept
 * in m_whileEntered, which the handlers clear before acting, so that one answer moves the flow
 * once. The login menus are not part of the flow until CheckAuthenticationState adds them.
 */
#include "boot/flow/authentication_steps.h"

#include "boot/flow/bootflow_state.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "foundation/persistence/persistent_data.h"
#include "network/settings/brask_client_config.h"
#include "sdk_bridge/notifications/tessel_bridge_notification_center.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {
namespace {

// One login screen: the transition that leads to it, its panel and the class that supplies the
// panel's data.
struct LoginMenu {
    const char* Transition;
    const char* Panel;
    const char* Provider;
};

// The first entry is the one EnterLoginFlow opens, so its place matters; the others are just made
// reachable.
constexpr LoginMenu LoginMenus[] = {
    {"enter_login_authentication", "LoginAuthenticationMenu", "LoginAuthenticationDataProvider"},
    {"email_whitelist_failure", "LoginAuthenticationRejectedMenu", "LoginAuthenticationRejectedDataProvider"},
    {"email_whitelist_success", "LoginKivoVerificationMenu", "KivoLoginOTPInputUIDataProvider"},
};

}  // namespace

void CoppaSetupBootState::OnEnter() {
    // A refresh that failed does not hold the flow up, so the notification's contents do not matter.
    const auto listener = Make<TesselBridge_NotificationListener>([self = WeakRef(this)](const auto&...) {
        // The listener can outlive the state, hence the weak reference and this check.
        if (self) self->RulesRefreshed();
    });
    const Ref tessel(&TesselUtil::Instance());
    // Registered before the refresh starts, so that a quick answer is not missed.
    tessel->RegisterNotificationListener("tessel.notification.age_compliance_refreshed", listener);
    m_whileEntered.Add([tessel, listener] { tessel->RemoveNotificationListener(listener); });
    tessel->RefreshAgeCompliance();
}

void CoppaSetupBootState::RulesRefreshed() {
    m_whileEntered.Clear();
    // The birthdate is asked for when the rule is on and none is known. With the rule off, or a
    // birthdate present, the legal menu comes next.
    if (BraskClientConfig::Instance().CoppaEnabled() && !TesselUtil::Instance().HasPlayerBirthdate()) {
        ShowPanel("CoppaInput", "CoppaSetupDataProvider");
    } else {
        DoTransition("enter_legal_menu");
    }
}

void CheckAuthenticationState::OnEnter() {
    SetActivity("Checking Authentication");
    HideAuthLoadingScreen();
    const auto auth = Get<IAuthService>();
    // A service that is already ready is handled at once, without waiting for its event.
    if (auth->IsReady()) return OnAuthServiceReady(true);
    m_whileEntered.Add(auth->OnAuthServiceReady, Bind(this, &CheckAuthenticationState::OnAuthServiceReady));
}

void CheckAuthenticationState::OnLeave() {
    BootStep::OnLeave();
    HideAuthLoadingScreen();
    SetActivity("");
}

void CheckAuthenticationState::OnAuthServiceReady(bool isReady) {
    m_whileEntered.Clear();
    if (!isReady) return RaiseError(BootflowStateConstants::AUTH_SERVICE_ERROR);
    const auto auth = Get<IAuthService>();
    if (auth->IsLoggedIntoHubline()) return DoTransition("enter_dlc_setup");
    // Any leftover session and the cached account are removed before the menus open, so that login
    // does not start from old account data.
    auth->Logout();
    PersistentData::Delete("brask_account_cache");
    EnterLoginFlow();
}

void CheckAuthenticationState::EnterLoginFlow() {
    const auto bootflow = Parent();
    for (const auto& menu : LoginMenus) {
        // The flow can come through here again after a restart, so a transition from an earlier
        // pass is removed before it is added anew.
        bootflow->TryRemoveTransition(menu.Transition);
        bootflow->AddTransition(menu.Transition, Make<BootflowLoginUIState>(*bootflow, menu.Panel, menu.Provider));
    }
    DoTransition(LoginMenus[0].Transition);
}

void CheckAuthenticationState::HideAuthLoadingScreen() {
    Get<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(TransitionId::AUTH_SETUP);
}

BootflowLoginUIState::BootflowLoginUIState(BootflowState& parent, String panelId, String providerClass)
    : BootStep(parent), m_panelId(std::move(panelId)), m_providerClass(std::move(providerClass)) {}

bool BootflowLoginUIState::OnEvent(const Ref<StateEvent>& stateEvent) {
    // Other events are reported as not handled. A restart goes back to the client configuration
    // step, not just to the login check.
    if (!stateEvent.Is<Restart>()) return false;
    DoTransition("enter_client_config");
    return true;
}

}  // namespace Brask
