#pragma once

#include "contracts/services/i_auth_service.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"

namespace Brask {

class BraskAccount;
class ILoginService;
class IUIActionRegistry;
class ITransitionCoordinatorService;
class INavigationService;

/// The splash screen of the live game: whether the device is signed in to the maker's account, and "Play", which logs
/// that account in to the game server and sends the player on.
class SplashScreenUIDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void OnDispose() override;
    void RefreshLoggedIntoHubline();
    void OnPlay();

    Ref<BoolModel> m_loggedIntoHubline;
    /// Always false: there is no play without an account.
    Ref<BoolModel> m_anonPlayAllowed;
    Ref<IAuthService> m_authService;
    Ref<IAuthService::StatusUpdateListener> m_statusListener;
    Ref<ITransitionCoordinatorService> m_transitionService;
    Ref<INavigationService> m_navigationService;
};

/// One game account cached on this device, in the account picker.
class UserAccountSummaryModel final : public ModelBase {
public:
    UserAccountSummaryModel() : ModelBase("") {}

    const Ref<BraskAccount>& Account() const { return m_account; }
    void SetData(Ref<BraskAccount> account);

private:
    Ref<BraskAccount> m_account;
    Ref<StringModel> m_name = Add<StringModel>("Name");
};

/// The account picker: the game accounts of this server that are cached on the device, a session for the chosen one,
/// and a new account.
class LoginMenuDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    /// For the test automation, after the menu has gone on to a new account by itself: answers that the user is new.
    static bool TAFAnswerNoStoredAccount(const String& userName, const String& prefixToUse);
    /// For the test automation: plays the account called `userName`, else the last whose name starts with
    /// `prefixToUse`, else starts a new account.
    bool TAFLoginAsOrCreateNewDialog(const String& userName, const String& prefixToUse);

private:
    // Raised on an account's row.
    void OnPlay(const Ref<ModelBase>& model);
    void PlayDominion(const Ref<ModelBase>& model) { PlayAs(model, "Dominion"); }
    void PlayCommonwealth(const Ref<ModelBase>& model) { PlayAs(model, "Insurgency"); }
    void PlayAs(const Ref<ModelBase>& model, const char* faction);
    void OnShowDetails(const Ref<ModelBase>& model);
    void OnUpdate();
    void FillAccountList();
    void StartNewAccount();
    void OnClearCache();
    void Play(const Ref<UserAccountSummaryModel>& element);
    void CreateGameSession(const Ref<BraskAccount>& account);
    void OnSessionResult(const String& errorTitle, const String& errorMessage);
    void Advance();
    void ShowDetails(const BraskAccount& account) const;

    Ref<ListModelCollection> m_userAccountSummaryModels;
    Ref<ILoginService> m_loginService;
    Ref<IAuthService> m_authService;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<ITransitionCoordinatorService> m_transitionCoordinatorService;
    /// A session is being made.
    bool m_isBusy = false;
    std::vector<Ref<BraskAccount>> m_sourceAccounts;
    /// The list is filled once the account cache is ready.
    bool m_bWaitingForAuthService = false;
};

}  // namespace Brask
