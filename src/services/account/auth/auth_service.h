#pragma once

#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/service_context.h"
#include "services/account/auth/auth_service_message_handler.h"
#include "services/account/auth/brask_account.h"
#include "services/game/preferences/persistent_data_service.h"

namespace Brask {

/// Its account cache is one file, sealed by the device's key store.
class AuthService final : public IAuthService, public virtual IDisposable {
public:
    using StatusInfo = TesselBridge_KeymarkService::StatusInfo;
    using Resolver = Ref<TesselBridge_KeymarkRefAuthResolver>;
    /// Is given null for a success.
    using OnRegisterEmail = Delegate<void(std::exception_ptr)>;

    static constexpr const char* AccountCacheFile = "brask_account_cache";

    /// Throws for any error of the SDK.
    static void HandleError(const Ref<TesselBridge_Error>& error);

    /// Starts the SDK's anonymous identity.
    AuthService(IServiceContext& services, Ref<TesselWrapperBase> tessel, String serverAddress,
                const String& tesselSecret);
    ~AuthService() override;
    void Dispose() override;

    bool IsReady() const override { return m_isReady; }
    /// `READY` once it has been so.
    StatusInfo::Status TesselStatus() const { return m_tesselStatus; }
    Ref<IPlatformLogin> PlatformLogin() const override;
    Ref<TesselWrapperBase> TesselWrapper() const override;
    String GetActivePersonaId() const override;
    bool IsLoggedIntoHubline() const override;
    bool IsLoggedIntoHublineAndReady() const;
    Ref<StatusUpdateListener> AddKeymarkStatusUpdateListener(
        const TesselBridge_KeymarkService::StatusUpdateCallback& callback) override;
    void RemoveKeymarkStatusUpdateListener(const Ref<StatusUpdateListener>& listener) override;
    bool HasAttemptedAutoPlatformLogin() const override;
    void AttemptAutoPlatformLogin() override;

    Ref<SessionData> CurrentSession() const override;
    void SetCurrentSession(Ref<SessionData> session) override;
    void LoginWithKivoAccount(LoginCallback onSuccess, Action onUserNotExists, LoginCallback onPlayerTOSStatusNotActive,
                              LoginErrorCallback onLoginError) override;
    void Reauthenticate(Action onSuccess, Action onFailed) override;
    void Logout() override;
    void CheckPlayerLoginReward() override;
    String EmailAddress() const override { return m_emailAddress; }
    void SetEmailAddress(String address) override { m_emailAddress = std::move(address); }
    /// Registers an e-mail address for a cached account.
    void LinkNewAccount(const BraskSecretKey& accountSecret, const String& email, OnRegisterEmail callback);
    /// Nothing to do: the cache lives in one file on the device, and no copy of it is kept elsewhere.
    void RecoverAccountCacheFromKeychain() {}

    std::vector<Ref<BraskAccount>> Accounts() const override;
    bool HasAccountData() const override { return !Accounts().empty(); }
    Ref<BraskAccount> GetAccountWithUsername(const String& username) const override;
    Ref<BraskAccount> GetCurrentAccountWithSession(const Ref<SessionData>& session) const;
    Ref<BraskAccount> CreateBraskAccountLocally(const String& playerName, const String& faction) override;
    void UpdateAccountCacheWithSession(const Ref<BraskAccount>& account, const Ref<SessionData>& session) override;
    void UpdateAccountAvatar(const Ref<BraskAccount>& account, const String& avatar) override;
    void SaveAccountCacheToDisk() override;
    void ClearAccountCache() override;
    String Identifier() const override { return m_accountCacheData ? m_accountCacheData->Identifier : String(); }
    void SetIdentifier(String identifier) override { Cache().Identifier = std::move(identifier); }
    void ClearIdentifier() override;

    /// The launch extra that starts new players without the first session, as if they had finished it.
    static constexpr const char* SKIP_FIRST_SESSION = "skip_first_session";
    bool IsFTUEEnabled() const override;
    bool IsCurrentUserInFTUE() override;
    Ref<BraskAccount> CreateFTUEAccountLocally(const String& faction) override;
    Ref<BraskAccount> GetCurrentFTUEAccount() const override;
    void RemoveFTUEAccount() override;

    bool AutoResolveConflict() const override { return m_autoResolveConflict; }
    void SetAutoResolveConflict(bool autoResolve) override { m_autoResolveConflict = autoResolve; }
    bool HasAuthConflict() const override { return m_hasAuthConflict; }
    void ClearAuthConflict() override { m_hasAuthConflict = false; }
    void ResolveTesselConflict(const Resolver& resolver) override;
    void AddRefAuthConflictAuthenticateCallback(const ConflictCallback& callback) override {
        m_authServiceMessageHandler->OnRefAuthConflictAuthenticate += callback;
    }
    void RemoveRefAuthConflictAuthenticateCallback(const ConflictCallback& callback) override {
        m_authServiceMessageHandler->OnRefAuthConflictAuthenticate -= callback;
    }
    void AddRefAuthConflictIgnoreCallback(const ConflictCallback& callback) override {
        m_authServiceMessageHandler->OnRefAuthConflictIgnored += callback;
    }
    void RemoveRefAuthConflictIgnoreCallback(const ConflictCallback& callback) override {
        m_authServiceMessageHandler->OnRefAuthConflictIgnored -= callback;
    }

private:
    void OnStatusUpdate(const StatusInfo& info);
    void HandlePlatformError(const Ref<TesselBridge_Error>& error);
    void OnTesselConflict(const Resolver& resolver);
    void ReportLoginError(int httpStatus, const LoginErrorCallback& onLoginError);
    void RememberPlayerOfUnansweredAccount(const LoginResponseData& answer);

    void LoadAccountCache();
    // These two load the cache if need be, so that an early change does not overwrite the file.
    AccountCacheData& Cache();
    BraskAccounts& CachedAccounts() { return Cache().AccountsPerEnvironment.GetOrAdd(m_currentServerEnvironment); }
    Ref<BraskAccount> FindAccount(const std::function<bool(const BraskAccount&)>& matches) const;
    Ref<BraskAccount> CreateAccount(const String& playerName, const String& faction, bool inFTUE);

    Ref<TesselWrapperBase> m_tessel;
    Ref<IPersistentDataService> m_persistence;
    Ref<ILocalPlayerService> m_localPlayerService;
    WeakRef<IServiceContext> m_services;
    String m_tesselSecret;
    Ref<IPlatformLogin> m_platformLogin;
    Ref<AuthServiceMessageHandler> m_authServiceMessageHandler;
    Ref<StatusUpdateListener> m_statusListener;
    String m_currentServerEnvironment;
    Ref<AccountCacheData> m_accountCacheData;
    Ref<SessionData> m_currentSession;
    String m_emailAddress;
    StatusInfo::Status m_tesselStatus = StatusInfo::Status::UNAVAILABLE;
    bool m_isReady = false;
    bool m_currentAccountInFTUE = false;
    bool m_hasAuthConflict = false;
    bool m_autoResolveConflict = false;
};

}  // namespace Brask
