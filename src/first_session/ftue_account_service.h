#pragma once

#include "contracts/first_session/i_ftue_account_service.h"

namespace Brask {

class IAuthService;
class ILocalPlayerService;
class IPersistentDataService;
class IServiceContext;

/// What the first-session account file holds.
class FTUEAccountCacheData final : public Object {
public:
    static void Describe(Fields<FTUEAccountCacheData>& fields);

    /// By server address, then by user name.
    Map<String, Map<String, Ref<FTUEAccount>>> AccountsPerEnvironment;
};

/// The first-session accounts of the device, in a small JSON file of the persistent data folder. The server
/// environment is fixed at construction, so switching servers switches to another set of accounts.
class FTUEAccountService final : public IFTUEAccountService {
public:
    static constexpr const char* FTUE_CACHE_FILENAME = "brask_ftue_account_cache";

    FTUEAccountService(IServiceContext& services, String currentServerEnvironment);

    const Map<String, Ref<FTUEAccount>>& Accounts() const override;
    Ref<FTUEAccount> GetCurrentFTUEAccount() const override { return m_currentAccount; }
    void ClearCurrentFTUEAccount() override { m_currentAccount = nullptr; }
    void RemoveFTUEAccount(const String& username) override;
    Ref<FTUEAccount> CreateFTUEAccount(const String& playerName) override;
    void SaveFTUEAccountCacheToDisk() override;
    void ClearFTUEAccountCache() override;
    void SetupFTUEForAccount(const Ref<BraskAccount>& account) override;
    void SaveFTUEStateToDisk(const Ref<FTUEPlayerContent>& playerContent,
                             const Ref<FTUEGalaxyContent>& galaxyContent) override;
    void GetFTUEStateData(Ref<FTUEPlayerContent>& playerContent, Ref<FTUEGalaxyContent>& galaxyContent) override;

    /// The saved world as its two JSON texts: what `SaveFTUEStateToDisk` stores and `GetFTUEStateData` parses.
    void SaveFTUEStateTexts(String playerData, String galaxyData);
    void GetFTUEStateTexts(String& playerData, String& galaxyData) const;

private:
    void LoadFTUEAccountCacheFromDisk();
    Map<String, Ref<FTUEAccount>>& CurrentAccounts();
    Ref<FTUEAccount> PopulateFTUEAccountDetailsForPlayer(const BraskAccount& account);

    Ref<FTUEAccountCacheData> m_accountCacheData;
    String m_currentServerEnvironment;
    Ref<IPersistentDataService> m_persistentDataService;
    Ref<ILocalPlayerService> m_localPlayerService;
    WeakRef<IServiceContext> m_services;
    Ref<FTUEAccount> m_currentAccount;
};

}  // namespace Brask
