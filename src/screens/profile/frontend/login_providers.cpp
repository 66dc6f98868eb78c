/*
 * Backs the two ways into the game: a splash screen that logs in with the signed-in account, and a
 * menu that lists the stored accounts. On the splash screen OnPlay starts the login and one of
 * four callbacks finishes it. In the menu Play checks the chosen account, CreateGameSession starts
 * the session, and Advance navigates on; with no stored account the menu goes straight to making
 * one. Both hold a loading screen request while they work, and the paths that end the wait must
 * release it.
 */
#include "screens/profile/frontend/login_providers.h"

#include "components/messages/session.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_login_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/json.h"
#include "foundation/automation/taf_brask.h"
#include "network/settings/brask_client_config.h"
#include "services/account/auth/brask_account.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/tally_events.h"
#include "services/game/settings/client_config_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

// OnPlay registers this request and its callbacks release it, so both sides have to use the same
// id.
constexpr TransitionId CheckingAccount = TransitionId::LOGIN_CHECK_KIVO_ACCOUNT_STATUS;

}  // namespace

void SplashScreenUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_loggedIntoHubline = Add<BoolModel>("LoggedIntoHubline");
    m_anonPlayAllowed = Add<BoolModel>("AnonPlayAllowed");
    const auto actions = services.GetProvider<IUIActionRegistry>();
    // Captures the service rather than the provider, so the action does not depend on members that
    // are set further down.
    m_subscriptions.Add(
        actions->Subscribe("Logout", Action([auth = services.GetProvider<IAuthService>()] { auth->Logout(); })));
    m_subscriptions.Add(actions->Subscribe("Play", Action(Bind(this, &SplashScreenUIDataProvider::OnPlay))));
    TAFBrask::RespondGameEvent(GameEvent::LoginReady);  // the page where a login begins
    m_authService = services.GetProvider<IAuthService>();
    m_transitionService = services.GetProvider<ITransitionCoordinatorService>();
    m_navigationService = services.GetProvider<INavigationService>();
    m_statusListener = m_authService->AddKeymarkStatusUpdateListener(
        [self = WeakRef(this)](const TesselBridge_KeymarkService::StatusInfo&) {
            if (self) self->RefreshLoggedIntoHubline();
        });
    // Shows the present state, as the listener reports only what happens from now on. It needs
    // m_authService, which is set above.
    RefreshLoggedIntoHubline();
}

void SplashScreenUIDataProvider::RefreshLoggedIntoHubline() {
    m_loggedIntoHubline->SetValue(m_authService->IsLoggedIntoHubline());
}

// Puts up the loading screen and starts the login. Each outcome has its own callback: enter the
// game, go on to create an account, show the ban popup, or show the error. The callbacks hold
// strong references, so the provider lives until the login has been answered.
void SplashScreenUIDataProvider::OnPlay() {
    m_transitionService->RegisterLoadingScreenRequest(CheckingAccount);
    // A warned player is answered twice, by the warning and by the login itself; the game loads only once.
    auto hasEntered = std::make_shared<bool>(false);
    const auto enterGame = [self = Ref(this), hasEntered] {
        // The flag is shared because the lambda is copied into several callbacks, and all copies
        // must see the same value. The first call reads false, sets true and goes on; a second
        // call reads true and returns, without navigating or releasing again.
        if (std::exchange(*hasEntered, true)) return;
        self->m_navigationService->HandleNavigationRequest("enter_gamestate_loading");
        self->m_transitionService->UnregisterLoadingScreenRequest(CheckingAccount);
    };
    // For the outcomes that leave the player on this page: it takes the loading screen away
    // without navigating.
    const auto release = [self = Ref(this)] {
        self->m_transitionService->UnregisterLoadingScreenRequest(CheckingAccount);
    };
    const auto onSuccess = [enterGame](const Ref<LoginResponseData>&) { enterGame(); };
    const auto onUserNotExists = [self = Ref(this)] {
        const String target = self->m_authService->IsFTUEEnabled() ? "enter_ftue_flow" : "enter_profile_creation_flow";
        // The client config is fetched again first, so that the maintenance switch read in the
        // callback is current. A new player is then sent to the maintenance page instead of the
        // account creation. The loading screen stays until that navigation has been requested.
        self->Services().GetProvider<IClientConfigService>()->RefreshClientConfig([self, target](const auto&...) {
            const bool isClosed = BraskClientConfig::Instance().GlobalServerMaintenanceModeEnabled();
            self->m_navigationService->HandleNavigationRequest(isClosed ? String("maintenance_mode") : target);
            self->m_transitionService->UnregisterLoadingScreenRequest(CheckingAccount);
        });
    };
    const auto onNotActive = [self = Ref(this), enterGame, release](const Ref<LoginResponseData>& response) {
        // The popup gets both ways out: one gives the page back to the player, the other enters
        // the game. A missing response is passed on as no terms state.
        self->Services().GetProvider<IUIPopupService>()->ActivateBannedPlayerPopup(
            UILayerId::GlobalPopupLayer, response ? response->PlayerTOSState : nullptr, release, enterGame);
    };
    const auto onError = [self = Ref(this), release](const String& title, const String& message) {
        // The loading screen request is released when the message box closes, not when it opens.
        self->Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
            {.Title = title, .Message = message, .CloseAction = release});
    };
    m_authService->LoginWithKivoAccount(onSuccess, onUserNotExists, onNotActive, onError);
}

void SplashScreenUIDataProvider::OnDispose() {
    if (m_statusListener) m_authService->RemoveKeymarkStatusUpdateListener(std::exchange(m_statusListener, nullptr));
    BraskUIDataProviderBase::OnDispose();
}

// Also serves to refill an existing row. A null account is allowed and shows an empty name, so
// users of Account() have to check it.
void UserAccountSummaryModel::SetData(Ref<BraskAccount> account) {
    m_account = std::move(account);
    m_name->SetValue(m_account ? m_account->Username : String());
}

void LoginMenuDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Play", Bind(this, &LoginMenuDataProvider::OnPlay));
    HandleAction("PlayDominion", Bind(this, &LoginMenuDataProvider::PlayDominion));
    HandleAction("PlayCommonwealth", Bind(this, &LoginMenuDataProvider::PlayCommonwealth));
    HandleAction("CopyId", Action([] {}));  // Taken, and does nothing.
    HandleAction("ShowDetails", Bind(this, &LoginMenuDataProvider::OnShowDetails));
    m_loginService = services.GetProvider<ILoginService>();
    m_authService = services.GetProvider<IAuthService>();
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_transitionCoordinatorService = services.GetProvider<ITransitionCoordinatorService>();
    m_userAccountSummaryModels = Add<ListModelCollection>("UserAccounts");
    // Needs the auth service and the list model from the lines above. It can already navigate away
    // from here, when there is no stored account.
    FillAccountList();
    Add<BoolModel>("IsDebugEnabled");

    m_subscriptions.Add(
        m_actionRegistry->Subscribe("CreateNewAccount", Action(Bind(this, &LoginMenuDataProvider::StartNewAccount))));
    m_subscriptions.Add(m_actionRegistry->Subscribe("DebugLogout", Action([auth = m_authService] { auth->Logout(); })));
    m_subscriptions.Add(
        m_actionRegistry->Subscribe("DebugClearCache", Action(Bind(this, &LoginMenuDataProvider::OnClearCache))));
    m_subscriptions.Add(UIDataProviderDispatcher::UpdateEvent(), Bind(this, &LoginMenuDataProvider::OnUpdate));
    // Kept in a variable because removing the hook takes the same listener that was added. The
    // removal is stored with the subscriptions, so it goes when they do.
    const AutomationPoint<const String&, const String&>::Listener hook =
        Bind(this, &LoginMenuDataProvider::TAFLoginAsOrCreateNewDialog);
    TAFBrask::OnLoginAsOrCreateNewDialog.Add(hook);
    m_subscriptions.Add([hook] { TAFBrask::OnLoginAsOrCreateNewDialog.Remove(hook); });
}

void LoginMenuDataProvider::OnUpdate() {
    if (m_bWaitingForAuthService && m_authService->IsReady()) {
        // Cleared before the refill, because FillAccountList sets it again if the service turns
        // out not to be ready.
        m_bWaitingForAuthService = false;
        FillAccountList();
    }
}

// Rebuilds the rows from the stored accounts. While the auth service is not ready it empties the
// list and leaves a mark for OnUpdate, which tries again each update. An empty list before that
// point therefore does not start a new account.
void LoginMenuDataProvider::FillAccountList() {
    if (!m_authService->IsReady()) {
        m_bWaitingForAuthService = true;
        m_userAccountSummaryModels->Clear();
        return;
    }
    m_sourceAccounts = m_authService->Accounts();
    // The first callback refills a row that exists, the second makes a new one. Both read
    // m_sourceAccounts by index, so it may be cleared only after SetRange has returned.
    m_userAccountSummaryModels->SetRange<UserAccountSummaryModel>(
        CountOf(m_sourceAccounts),
        [this](const Ref<UserAccountSummaryModel>& element, int i) { element->SetData(At(m_sourceAccounts, i)); },
        [this](int i) {
            auto element = Make<UserAccountSummaryModel>();
            element->SetData(At(m_sourceAccounts, i));
            return element;
        });
    m_sourceAccounts.clear();
    if (m_userAccountSummaryModels->Count() > 0) return;
    // The menu goes on to a new account and closes, and with it its own hook; a test that asks still hears so.
    TAFBrask::OnLoginAsOrCreateNewDialog.Remove(&TAFAnswerNoStoredAccount);
    // Removing before adding keeps a single registration, even when the list is found empty
    // several times, as after repeated "DebugClearCache".
    TAFBrask::OnLoginAsOrCreateNewDialog.Add(&TAFAnswerNoStoredAccount);
    StartNewAccount();
}

// Static, so it can outlive the menu that registered it. It takes itself off the list first and so
// answers one request only.
bool LoginMenuDataProvider::TAFAnswerNoStoredAccount(const String&, const String&) {
    TAFBrask::OnLoginAsOrCreateNewDialog.Remove(&TAFAnswerNoStoredAccount);
    TAFBrask::RespondLoginAsOrCreateNewDialog(false);
    return true;
}

void LoginMenuDataProvider::StartNewAccount() {
    const auto navigation = Services().GetProvider<INavigationService>();
    if (!m_authService->IsFTUEEnabled())
        return void(navigation->HandleNavigationRequest("enter_profile_creation_flow"));
    // An earlier first-session account is dropped before the flow begins, so the new one does not
    // meet the old one.
    m_authService->RemoveFTUEAccount();
    navigation->HandleNavigationRequest("enter_ftue_flow");
}

void LoginMenuDataProvider::OnClearCache() {
    m_authService->ClearAccountCache();
    Services().GetProvider<IFTUEAccountService>()->ClearFTUEAccountCache();
    // With the caches emptied the list is read again, which can lead on to StartNewAccount.
    FillAccountList();
}

void LoginMenuDataProvider::OnPlay(const Ref<ModelBase>& model) {
    if (const auto element = model ? model->Cast<UserAccountSummaryModel>() : nullptr) Play(element);
}

void LoginMenuDataProvider::PlayAs(const Ref<ModelBase>& model, const char* faction) {
    const auto element = model ? model->Cast<UserAccountSummaryModel>() : nullptr;
    if (!element || !element->Account()) return;
    // Set before Play, which refuses an account that has neither a BraskId nor a faction. The
    // change is made on the row's own account object.
    element->Account()->Faction = faction;
    Play(element);
}

void LoginMenuDataProvider::OnShowDetails(const Ref<ModelBase>& model) {
    const auto element = model ? model->Cast<UserAccountSummaryModel>() : nullptr;
    if (element && element->Account()) ShowDetails(*element->Account());
}

// An account with a BraskId goes straight to its session. One without it needs a faction first,
// and without one nothing happens; with one, the session is started and a telemetry event is
// logged.
void LoginMenuDataProvider::Play(const Ref<UserAccountSummaryModel>& element) {
    const auto account = element->Account();
    if (!account) return;
    if (!account->BraskId.IsNull()) return CreateGameSession(account);
    if (account->Faction.IsNullOrEmpty()) return;
    CreateGameSession(account);
    auto event = Make<TallyAccountEvent>(TallyAccountEvent::Type::TENTATIVE, "game");
    event->setStatusCode("success");
    BraskTelemetryController::Instance().LogEvent("account", event);
}

void LoginMenuDataProvider::CreateGameSession(const Ref<BraskAccount>& account) {
    const auto popups = Services().GetProvider<IUIPopupService>();
    // A second press while a session is being made gets a message instead of a second request.
    if (m_isBusy) {
        popups->ActivateGenericMessageBox(
            {.Title = PopupText::Plain("Busy"), .Message = PopupText::Plain("Please try again.")});
        return;
    }
    m_isBusy = true;
    m_transitionCoordinatorService->RegisterLoadingScreenRequest(TransitionId::LOGIN_CREATE_SESSION);
    // A first-session account is set up locally and needs no session from the login service, so it
    // advances at once.
    if (m_authService->IsFTUEEnabled() && account->InFTUE) {
        Services().GetProvider<IFTUEAccountService>()->SetupFTUEForAccount(account);
        return Advance();
    }
    m_loginService->CreateGameSession(account, [self = Ref(this)](const String& title, const String& message) {
        self->OnSessionResult(title, message);
    });
}

// An empty message means success, whatever the title says. On an error the menu can be used again,
// but the loading screen request stays until the player closes the box; that action holds the
// coordinator itself and does not need the menu.
void LoginMenuDataProvider::OnSessionResult(const String& errorTitle, const String& errorMessage) {
    m_isBusy = false;
    if (errorMessage.IsNullOrEmpty()) return Advance();
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Title = errorTitle,
         .Message = errorMessage,
         .ShowCloseButton = true,
         .CloseAction = [transitions = m_transitionCoordinatorService] {
             transitions->UnregisterLoadingScreenRequest(TransitionId::LOGIN_CREATE_SESSION);
         }});
}

// Trades the request made in CreateGameSession for the one that covers the way into the galaxy.
// That second request is not released here and still stands after the menu has handed over.
void LoginMenuDataProvider::Advance() {
    m_transitionCoordinatorService->UnregisterLoadingScreenRequest(TransitionId::LOGIN_CREATE_SESSION);
    m_transitionCoordinatorService->RegisterLoadingScreenRequest(TransitionId::LOGIN_TO_GALAXY);
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("advance");
}

void LoginMenuDataProvider::ShowDetails(const BraskAccount& account) const {
    // Field by field, so that the key and the tokens can never be shown.
    const Json details{{"Username", account.Username.Str()},
                       {"PersonaId", account.PersonaId.Str()},
                       {"Email", account.Email.Str()},
                       {"BraskId", account.BraskId.Str()},
                       {"Avatar", account.Avatar.Str()},
                       {"Faction", account.Faction.Str()},
                       {"IsPendingVerification", account.IsPendingVerification},
                       {"InFTUE", account.InFTUE}};
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Title = PopupText::Plain("Details"), .Message = PopupText::Plain(String(details.dump(2)))});
}

// Picks an account for an automated login: an exact name first, else the last one with the prefix,
// else a new account. With "bot_1", "bot_2" and "bot_7" stored and the prefix "bot_", asking for
// "bot_2" plays "bot_2", and asking for "bot_5" plays "bot_7". The response is true when a stored
// account was chosen and false when not.
bool LoginMenuDataProvider::TAFLoginAsOrCreateNewDialog(const String& userName, const String& prefixToUse) {
    // With no stored account the menu starts the account creation by itself.
    if (m_userAccountSummaryModels->Count() == 0) {
        TAFBrask::RespondLoginAsOrCreateNewDialog(false);
        return true;
    }
    Ref<UserAccountSummaryModel> lastWithPrefix;
    for (const auto& item : m_userAccountSummaryModels->GetIndexedModels()) {
        const auto element = item.CastTo<UserAccountSummaryModel>();
        // Rows without an account are passed over, as they have no name to compare.
        if (!element || !element->Account()) continue;
        const String& name = element->Account()->Username;
        if (name == userName) {
            Play(element);
            TAFBrask::RespondLoginAsOrCreateNewDialog(true);
            return true;
        }
        // Remembered only, as an exact match may still follow; each later match replaces the one
        // before.
        if (name.StartsWith(prefixToUse)) lastWithPrefix = element;
    }
    lastWithPrefix ? Play(lastWithPrefix) : StartNewAccount();
    TAFBrask::RespondLoginAsOrCreateNewDialog(lastWithPrefix.Get() != nullptr);
    return true;
}

}  // namespace Brask
