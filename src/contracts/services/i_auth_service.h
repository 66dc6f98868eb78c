#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "core/delegate.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_ref_auth_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_service.h"

namespace Brask {

class BraskAccount;
class IPlatformLogin;
class TesselWrapperBase;

/// Knows who the player is: the SDK's identity, the accounts made on this device, and the game session that every
/// request carries. Whatever changes the account cache saves it. Main thread only.
class IAuthService : public virtual Object {
public:
    using ConflictCallback = TesselBridge_KeymarkRefAuthService::RefAuthResolverCallback;
    using LoginCallback = Delegate<void(const Ref<LoginResponseData>&)>;
    /// Both texts are localization ids.
    using LoginErrorCallback = Delegate<void(const String& title, const String& message)>;
    using StatusUpdateListener = TesselBridge_KeymarkService::StatusUpdateListener;

    /// Carries `IsReady`, for every identity status but `AUTHENTICATING`.
    Event<bool> OnAuthServiceReady;

    virtual bool IsReady() const = 0;
    virtual Ref<IPlatformLogin> PlatformLogin() const = 0;
    virtual Ref<TesselWrapperBase> TesselWrapper() const = 0;
    /// Null until the first login; logging out does not clear it.
    virtual Ref<SessionData> CurrentSession() const = 0;
    virtual void SetCurrentSession(Ref<SessionData> session) = 0;
    /// As typed on the login screen.
    virtual String EmailAddress() const = 0;
    virtual void SetEmailAddress(String address) = 0;
    /// Whether an account conflict opens its popup at once.
    virtual bool AutoResolveConflict() const = 0;
    virtual void SetAutoResolveConflict(bool autoResolve) = 0;
    virtual bool HasAuthConflict() const = 0;

    /// Those of the current server; none until the SDK is ready.
    virtual std::vector<Ref<BraskAccount>> Accounts() const = 0;
    virtual Ref<BraskAccount> CreateBraskAccountLocally(const String& playerName, const String& faction) = 0;
    virtual Ref<BraskAccount> CreateFTUEAccountLocally(const String& faction) = 0;
    virtual void SaveAccountCacheToDisk() = 0;
    virtual void ClearAccountCache() = 0;
    virtual void Logout() = 0;
    virtual String GetActivePersonaId() const = 0;
    virtual void UpdateAccountCacheWithSession(const Ref<BraskAccount>& account, const Ref<SessionData>& session) = 0;
    virtual void UpdateAccountAvatar(const Ref<BraskAccount>& account, const String& avatar) = 0;
    virtual Ref<BraskAccount> GetAccountWithUsername(const String& username) const = 0;
    virtual Ref<BraskAccount> GetCurrentFTUEAccount() const = 0;
    virtual bool IsLoggedIntoHubline() const = 0;

    virtual Ref<StatusUpdateListener> AddKeymarkStatusUpdateListener(
        const TesselBridge_KeymarkService::StatusUpdateCallback& callback) = 0;
    virtual void RemoveKeymarkStatusUpdateListener(const Ref<StatusUpdateListener>& listener) = 0;
    virtual void AddRefAuthConflictAuthenticateCallback(const ConflictCallback& callback) = 0;
    virtual void RemoveRefAuthConflictAuthenticateCallback(const ConflictCallback& callback) = 0;
    virtual void AddRefAuthConflictIgnoreCallback(const ConflictCallback& callback) = 0;
    virtual void RemoveRefAuthConflictIgnoreCallback(const ConflictCallback& callback) = 0;

    /// A warned player reaches `onPlayerTOSStatusNotActive` and then `onSuccess`.
    virtual void LoginWithKivoAccount(LoginCallback onSuccess, Action onUserNotExists,
                                      LoginCallback onPlayerTOSStatusNotActive, LoginErrorCallback onLoginError) = 0;
    /// The e-mail address that the player logged in with on this device; null after a logout.
    virtual String Identifier() const = 0;
    virtual void SetIdentifier(String identifier) = 0;
    virtual void ClearIdentifier() = 0;
    virtual bool HasAccountData() const = 0;
    /// Gets a new session for the present player.
    virtual void Reauthenticate(Action onSuccess, Action onFailed) = 0;
    virtual bool IsCurrentUserInFTUE() = 0;
    virtual bool IsFTUEEnabled() const = 0;
    virtual void RemoveFTUEAccount() = 0;
    virtual void CheckPlayerLoginReward() = 0;
    virtual void ClearAuthConflict() = 0;
    /// The resolver may be null.
    virtual void ResolveTesselConflict(const Ref<TesselBridge_KeymarkRefAuthResolver>& resolver) = 0;
    virtual bool HasAttemptedAutoPlatformLogin() const = 0;
    virtual void AttemptAutoPlatformLogin() = 0;
};

}  // namespace Brask
