/*
 * Keeps the account models in step with the sign-in state and carries out the account actions. The
 * three providers work alike: each takes the auth service, subscribes its actions, registers a
 * status listener, reads the state once by hand, and removes the listener on disposal.
 * AuthDataProvider does more: its listener sorts each status update into moving the boot flow on,
 * restarting the game or asking the player which account to keep.
 */
#include "screens/profile/frontend/account_menu_providers.h"

#include "components/messages/session.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_login_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "screens/profile/frontend/sign_in_providers.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/requests/outcomes.h"
#include "services/account/auth/i_platform_login.h"
#include "services/game/ui/popup_utils.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/popups/notice_popups.h"

namespace Brask {

using Generated::Endpoint::PlayerEndpoint;

namespace {

// Wraps a callback that needs no status details into a listener. The returned reference must be
// kept, because the same one is needed to remove the listener again.
Ref<IAuthService::StatusUpdateListener> ListenToIdentity(IAuthService& auth, Action onChange) {
    return auth.AddKeymarkStatusUpdateListener(
        [onChange](const TesselBridge_KeymarkService::StatusInfo&) { onChange(); });
}

}  // namespace

void AccountMenuDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_authService = services.GetProvider<IAuthService>();
    m_subscriptions.Add(services.GetProvider<IUIActionRegistry>()->Subscribe(
        "Login", Action(Bind(this, &AccountMenuDataProvider::OnLogin))));
    // The listener holds only a weak reference, so the auth service does not keep a closed screen
    // alive, and an update that comes too late does nothing.
    m_statusListener = ListenToIdentity(*m_authService, [self = WeakRef(this)] {
        if (self) self->m_loggedIntoHubline->SetValue(self->m_authService->IsLoggedIntoHubline());
    });
    // The listener reports later updates only, so the present state is read here; otherwise the
    // model would show its default until the next update.
    m_loggedIntoHubline->SetValue(m_authService->IsLoggedIntoHubline());
}

void AccountMenuDataProvider::OnLogin() {
    Services().GetProvider<ILoginService>()->GenerateGameLoginTelemetry("normal", "");
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_global_kivologin_flow");
}

void AccountMenuDataProvider::OnDispose() {
    // Removed before the base class disposes the models that the listener writes to. The exchange
    // empties the member, so a second call removes nothing, and if Initialize never ran the auth
    // service is not touched.
    if (m_statusListener) m_authService->RemoveKeymarkStatusUpdateListener(std::exchange(m_statusListener, nullptr));
    BraskUIDataProviderBase::OnDispose();
}

void AuthDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_authService = services.GetProvider<IAuthService>();
    m_subscriptions.Add(services.GetProvider<IUIActionRegistry>()->Subscribe(
        "Logout", Action(Bind(this, &AuthDataProvider::OnLogout))));
    m_statusListener = m_authService->AddKeymarkStatusUpdateListener(
        [self = WeakRef(this)](const TesselBridge_KeymarkService::StatusInfo& info) {
            if (self) self->StatusInfoChanged(info);
        });
    m_loggedIntoHubline->SetValue(m_authService->IsLoggedIntoHubline());
}

// Sorts an update by two questions: did the persona change, and is the player signed in now.
// Unchanged and signed in moves the boot flow on; changed and signed out restarts the game;
// changed and signed in leads to the account warning. Unchanged and signed out only updates the
// model.
void AuthDataProvider::StatusInfoChanged(const TesselBridge_KeymarkService::StatusInfo& info) {
    const bool signedIn = m_authService->IsLoggedIntoHubline();
    m_loggedIntoHubline->SetValue(signedIn);
    if (!info.hasPersonaIdChanged) {
        // While the warning is pending or shown, the boot flow waits for the player's answer
        // instead of moving on with the next update.
        if (signedIn && !m_showingAccountWarning) AdvanceBootflow();
        return;
    }
    if (!signedIn) {
        if (m_reloadGameAfterLogout) return ReloadGame();
        // With the flag off, this one logout passes without a restart. The flag is set again at
        // once, so that the next logout restarts the game as usual.
        m_reloadGameAfterLogout = true;
        return;
    }
    // Set before the request goes out, because further updates may come while the answer is under
    // way, and they must not advance the boot flow.
    m_showingAccountWarning = true;
    const auto onAnswer = [self = Ref(this)](const Ref<GetHQLevelForPersonaIdResponseData>& answer) {
        self->ShowAccountWarning(answer ? answer->HqLevel : 1);
    };
    // Without an answer the player is still asked, so that the boot flow is not held up for good.
    const RequestCallback onError = [self = Ref(this)](const auto&) { self->ShowAccountWarning(1); };
    // The error callback is handed over twice, directly and through ReportFailure, so both ways of
    // failing end in the warning with level 1.
    PlayerEndpoint::GetHQLevelForPersonaId(Services(), m_authService->GetActivePersonaId(), onAnswer, onError,
                                           ReportFailure(Services(), onError));
}

void AuthDataProvider::ShowAccountWarning(int hqLevel) {
    // An answer that comes after the screen closed, or after the player has already chosen, opens
    // no popup.
    if (IsDisposed() || !m_showingAccountWarning) return;
    auto details = Make<AccountConflictPopupInitializationData>();
    details->KeepCurrentAccountAction = [self = Ref(this)] { self->KeepCurrentAccount(); };
    details->LoadPreviousAccountAction = [self = Ref(this)] { self->LoadPreviousAccount(); };
    // The level in the text is at least 1: an answer of 12 shows 12, an answer of 0 shows 1.
    details->Message =
        Services().GetProvider<ILocalizationService>()->Translate(ACCOUNT_WARNING_MESSAGE_TEXT, {std::max(hqLevel, 1)});
    Services().GetProvider<IUIPopupService>()->ActivatePopup("KivoIDLinkingRestore", UILayerId::GlobalPopupLayer,
                                                             details, PopupPosition::Active);
}

void AuthDataProvider::KeepCurrentAccount() {
    m_authService->Logout();
    m_reloadGameAfterLogout = false;
    AdvanceBootflow();
    // Cleared last, so that a status update raised during the steps above does not advance the
    // boot flow a second time.
    m_showingAccountWarning = false;
}

void AuthDataProvider::LoadPreviousAccount() {
    ReloadGame();
    AdvanceBootflow();
    m_showingAccountWarning = false;
}

void AuthDataProvider::ReloadGame() {
    if (const auto navigation = Services().TryGetServiceProvider<INavigationService>()) {
        navigation->HandleNavigationRequest("quit_game");
    }
}

// Does nothing outside the login step of the boot flow, so callers need not check where the player
// is.
void AuthDataProvider::AdvanceBootflow() {
    if (FrontendNavigation::IsInBootflowLogin(Services())) {
        FrontendNavigation::DoTransition(Services(), "bootflow_login_completed");
    }
}

void AuthDataProvider::OnLogout() {
    // A player on an anonymous account has no e-mail sign-in to leave: logging out takes them back to the login
    // page, which the sign-out of an e-mail account reaches through the identity change.
    const bool signedIn = m_authService->IsLoggedIntoHubline();
    // The sign-in state is read before the popup opens and captured, since after Logout it could
    // no longer tell the two cases apart. It picks the texts and decides whether the restart is
    // made here or left to StatusInfoChanged.
    PopupUtils::ShowConfirmPopup(
        Services(),
        [self = Ref(this), signedIn] {
            self->Services().GetProvider<ILoginService>()->GenerateGameLogoutTelemetry("normal", "");
            self->m_authService->Logout();
            if (!signedIn) self->ReloadGame();
        },
        signedIn ? "txt_ui_KivoID_logout_text" : "txt_ui_game_logout_text",
        signedIn ? "txt_ui_KivoID_logout_title" : "txt_ui_game_logout_title");
}

void AuthDataProvider::OnDispose() {
    if (m_statusListener) m_authService->RemoveKeymarkStatusUpdateListener(std::exchange(m_statusListener, nullptr));
    BraskUIDataProviderBase::OnDispose();
}

DeviceAccountMenuModel::DeviceAccountMenuModel(String name) : NamedModelCollection(std::move(name)) {}

void DeviceAccountMenuModel::RefreshLoggedIntoDevice(IAuthService& authService) {
    const auto platform = authService.PlatformLogin();
    // A device without a platform login counts as signed out.
    m_loggedIntoPlatform->SetValue(platform && platform->IsLoggedInAndAuthenticated());
}

void DeviceAccountMenuDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_authService = services.GetProvider<IAuthService>();
    const auto actions = services.GetProvider<IUIActionRegistry>();
    m_subscriptions.Add(
        actions->Subscribe("PlatformLogin", Action(Bind(this, &DeviceAccountMenuDataProvider::OnPlatformLogin))));
    m_subscriptions.Add(
        actions->Subscribe("PlatformLogout", Action(Bind(this, &DeviceAccountMenuDataProvider::OnPlatformLogout))));
    m_statusListener = ListenToIdentity(*m_authService, [self = WeakRef(this)] {
        if (self) self->m_deviceAccountModel->RefreshLoggedIntoDevice(*self->m_authService);
    });
    m_deviceAccountModel->RefreshLoggedIntoDevice(*m_authService);
}

void DeviceAccountMenuDataProvider::OnPlatformLogin() {
    m_authService->PlatformLogin()->Login();
    // Reads the state again right after the call, without waiting for a status update.
    m_deviceAccountModel->RefreshLoggedIntoDevice(*m_authService);
}

void DeviceAccountMenuDataProvider::OnPlatformLogout() {
    PopupUtils::ShowConfirmPopup(
        Services(),
        [self = Ref(this)] {
            self->m_authService->PlatformLogin()->Logout();
            self->m_deviceAccountModel->RefreshLoggedIntoDevice(*self->m_authService);
        },
        "txt_ui_googleplay_logout_text", "txt_ui_googleplay_logout_title");
}

void DeviceAccountMenuDataProvider::OnDispose() {
    if (m_statusListener) m_authService->RemoveKeymarkStatusUpdateListener(std::exchange(m_statusListener, nullptr));
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
