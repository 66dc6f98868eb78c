#pragma once

#include "contracts/services/i_auth_service.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

/// The account entry of the settings: whether the device is signed in to the maker's account, and the way to sign in.
class AccountMenuDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void OnDispose() override;
    void OnLogin();

    Ref<BoolModel> m_loggedIntoHubline = Add<BoolModel>("LoggedIntoHubline");
    Ref<IAuthService> m_authService;
    Ref<IAuthService::StatusUpdateListener> m_statusListener;
};

/// Follows the maker-account identity: logs out after a confirmation, moves the boot flow on once the player has
/// signed in, and warns when a sign-in brings another persona that already has a game.
class AuthDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* ACCOUNT_WARNING_MESSAGE_TEXT = "txt_loginmenu_link_account_restore_body";

    void Initialize(IServiceContext& services) override;

private:
    void OnDispose() override;
    void StatusInfoChanged(const TesselBridge_KeymarkService::StatusInfo& info);
    void ShowAccountWarning(int hqLevel);
    void KeepCurrentAccount();
    void LoadPreviousAccount();
    void ReloadGame();
    void AdvanceBootflow();
    void OnLogout();

    Ref<BoolModel> m_loggedIntoHubline = Add<BoolModel>("LoggedIntoHubline");
    Ref<IAuthService> m_authService;
    Ref<IAuthService::StatusUpdateListener> m_statusListener;
    /// A logout that changes the persona restarts the game, except the one that keeping the current game makes.
    bool m_reloadGameAfterLogout = true;
    /// The warning about another persona's game is pending or shown.
    bool m_showingAccountWarning = false;
};

/// The device platform's account: "LoggedIntoPlatform".
class DeviceAccountMenuModel final : public NamedModelCollection {
public:
    explicit DeviceAccountMenuModel(String name);

    void RefreshLoggedIntoDevice(IAuthService& authService);

private:
    Ref<BoolModel> m_loggedIntoPlatform = Add<BoolModel>("LoggedIntoPlatform");
};

/// Signs in to and out of the device platform's account.
class DeviceAccountMenuDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void OnDispose() override;
    void OnPlatformLogin();
    void OnPlatformLogout();

    Ref<DeviceAccountMenuModel> m_deviceAccountModel = Add<DeviceAccountMenuModel>("DeviceAccount");
    Ref<IAuthService> m_authService;
    Ref<IAuthService::StatusUpdateListener> m_statusListener;
};

}  // namespace Brask
