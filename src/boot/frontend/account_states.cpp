/*
 * These navigation states route the player by first-session account and manage what covers the
 * screen around login. The account checks decide at once in OnEnter, while the other states set a
 * flag there and poll in OnUpdate until a panel is displayed or authentication is ready. They meet
 * the boot flow through the shared BootflowUIRoot reference, which may be empty by then.
 */
#include "boot/frontend/account_states.h"

#include "boot/flow/bootflow_state.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "core/fields.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"

namespace Brask {

void FTUEAccountCheckState::OnEnter() {
    const auto account = Services().GetProvider<IAuthService>()->GetCurrentFTUEAccount();
    if (!account) return DoTransition("advance");
    Services().GetProvider<IFTUEAccountService>()->SetupFTUEForAccount(account);
    DoTransition("enter_gamestate_loading");
}

void FTUEEndAccountCheckState::OnEnter() {
    const bool hasAccount = Services().GetProvider<IFTUEAccountService>()->GetCurrentFTUEAccount() != nullptr;
    DoTransition(hasAccount ? "advance" : "enter_profile_creation_flow");
}

void LoginLoadingRemoverState::Describe(Fields<LoginLoadingRemoverState>& fields) {
    fields.Base<HierarchicalNavigationState>()
        .Add("PanelName", &LoginLoadingRemoverState::m_panelName)
        .Add("DeactiveOnly", &LoginLoadingRemoverState::m_deactiveOnly);
}

void LoginLoadingRemoverState::OnEnter() {
    // Without a boot UI there is nothing to remove, and OnUpdate stays idle.
    m_updateNeeded = static_cast<bool>(BootflowState::BootflowUIRoot());
}

// Spreads the removal over two updates. If update 10 finds the panel displayed, it only sets
// m_removePanel; update 11 takes the flag and removes the boot UI. The panel thus has a frame to
// be drawn before what lies behind it goes.
void LoginLoadingRemoverState::OnUpdate(float /*deltaTime*/) {
    if (std::exchange(m_removePanel, false)) {
        RemoveBootUI();
        m_updateNeeded = false;
    } else if (m_updateNeeded) {
        m_removePanel = Services().GetProvider<IUIPanelService>()->IsPanelDisplayed(m_panelName);
    }
}

void LoginLoadingRemoverState::RemoveBootUI() const {
    // The root may have been destroyed since OnEnter, so it is looked up again here.
    const auto root = BootflowState::BootflowUIRoot().Lock();
    if (!root) return;
    if (m_deactiveOnly) return root->SetActive(false);
    BootflowStateUtils::UnloadBootflowUIScene();
}

void LoginPageState::OnEnter() {
    if (Services().GetProvider<IAuthService>()->IsReady()) return;
    Services().GetProvider<ITransitionCoordinatorService>()->RegisterLoadingScreenRequest(TransitionId::AUTH_SETUP);
    m_isShowingLoadingScreen = true;
}

// The flag ties the release to the request made in OnEnter: if the service was ready on entry, no
// request was made and none is withdrawn.
void LoginPageState::OnUpdate(float /*deltaTime*/) {
    if (!m_isShowingLoadingScreen || !Services().GetProvider<IAuthService>()->IsReady()) return;
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(TransitionId::AUTH_SETUP);
    m_isShowingLoadingScreen = false;
}

}  // namespace Brask
