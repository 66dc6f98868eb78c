/*
 * Keeps the first-session accounts in one cache object, grouped by server environment and then by
 * user name, and writes that whole object back after a change to the accounts or their saved
 * world. SetupFTUEForAccount picks the current account and opens a local session for it. The state
 * methods then read and write the world of that account, so they have nothing to work on before it
 * is set.
 */
#include "first_session/ftue_account_service.h"

#include "components/messages/session.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "core/crypto.h"
#include "core/engine_log.h"
#include "core/json.h"
#include "foundation/entity/entity_id.h"
#include "foundation/service_context.h"
#include "services/account/auth/brask_account.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "services/game/preferences/persistent_data_service.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask {

void FTUEAccount::Describe(Fields<FTUEAccount>& fields) {
    fields.Add("Username", &FTUEAccount::Username);
    fields.Add("UserId", &FTUEAccount::UserId);
    fields.Add("Avatar", &FTUEAccount::Avatar);
    fields.Add("Faction", &FTUEAccount::Faction);
    fields.Add("PlayerData", &FTUEAccount::PlayerData);
    fields.Add("GalaxyData", &FTUEAccount::GalaxyData);
}

String FTUEAccount::ToString() const {
    return PrintJson(ToJson(*this));
}

void FTUEAccountCacheData::Describe(Fields<FTUEAccountCacheData>& fields) {
    fields.Add("AccountsPerEnvironment", &FTUEAccountCacheData::AccountsPerEnvironment);
}

// The load in the body uses both the persistent data service and the environment name, so these
// members must be initialized first.
FTUEAccountService::FTUEAccountService(IServiceContext& services, String currentServerEnvironment)
    : m_currentServerEnvironment(std::move(currentServerEnvironment)),
      m_persistentDataService(services.GetProvider<IPersistentDataService>()),
      m_localPlayerService(services.GetProvider<ILocalPlayerService>()),
      m_services(&services) {
    LoadFTUEAccountCacheFromDisk();
}

void FTUEAccountService::LoadFTUEAccountCacheFromDisk() {
    try {
        const bool exists = m_persistentDataService->Load(FTUE_CACHE_FILENAME, m_accountCacheData);
        // A file that is there but does not read as accounts is as good as lost; say so, and start without it.
        if (exists && !m_accountCacheData)
            EngineLog::Error("The first-session account cache could not be read and starts empty");
    } catch (const std::exception& error) {
        // A damaged file would stop the application from starting; its accounts are lost instead.
        EngineLog::Error("The first-session account cache could not be read and starts empty: " + DescribeError(error));
        // Drops whatever the failed load may have left behind, so that the check below builds an
        // empty cache.
        m_accountCacheData = nullptr;
    }
    // Also covers a first start without a file, which logs no error. From here on the cache is
    // never null, and the other methods rely on that.
    if (!m_accountCacheData) m_accountCacheData = Make<FTUEAccountCacheData>();
    // Only in memory: the file is written by the next change.
    m_accountCacheData->AccountsPerEnvironment.GetOrAdd(m_currentServerEnvironment);
}

// Returns a reference into the cache itself, so changes made through it are part of the next save.
Map<String, Ref<FTUEAccount>>& FTUEAccountService::CurrentAccounts() {
    return m_accountCacheData->AccountsPerEnvironment.GetOrAdd(m_currentServerEnvironment);
}

// The cast is needed because GetOrAdd can insert. The constructor has already added this
// environment's entry, so a read finds it and changes nothing.
const Map<String, Ref<FTUEAccount>>& FTUEAccountService::Accounts() const {
    return const_cast<FTUEAccountService*>(this)->CurrentAccounts();
}

void FTUEAccountService::RemoveFTUEAccount(const String& username) {
    // Without this, a later state save would go to an account that is no longer in the cache.
    if (m_currentAccount && m_currentAccount->Username == username) m_currentAccount = nullptr;
    CurrentAccounts().Remove(username);
    SaveFTUEAccountCacheToDisk();
}

// Each call makes a new account with a new id, even for a name that is already known;
// SetupFTUEForAccount therefore looks the name up first.
Ref<FTUEAccount> FTUEAccountService::CreateFTUEAccount(const String& playerName) {
    auto account = Make<FTUEAccount>();
    account->Username = playerName;
    account->UserId = NewGuid();
    CurrentAccounts().Set(playerName, account);
    SaveFTUEAccountCacheToDisk();
    return account;
}

void FTUEAccountService::SaveFTUEAccountCacheToDisk() {
    m_persistentDataService->Write(FTUE_CACHE_FILENAME, *m_accountCacheData);
}

// Empties the current environment only; accounts of other servers stay in the cache and are
// written back with it.
void FTUEAccountService::ClearFTUEAccountCache() {
    CurrentAccounts().Clear();
    SaveFTUEAccountCacheToDisk();
}

Ref<FTUEAccount> FTUEAccountService::PopulateFTUEAccountDetailsForPlayer(const BraskAccount& account) {
    auto created = CreateFTUEAccount(account.Username);
    created->Avatar = account.Avatar;
    created->Faction = account.Faction;
    // CreateFTUEAccount saved the account before the avatar and faction were set, so it takes a
    // second write to store them.
    SaveFTUEAccountCacheToDisk();
    return created;
}

// Must run while the service context is alive. The session is made on the device, and its player
// id is the first-session UserId, the same id that becomes the local player's below.
void FTUEAccountService::SetupFTUEForAccount(const Ref<BraskAccount>& account) {
    auto ftueAccount = CurrentAccounts().GetOrDefault(account->Username);
    if (!ftueAccount) ftueAccount = PopulateFTUEAccountDetailsForPlayer(*account);

    const Ref<IServiceContext> services = m_services.Lock();
    auto session = Make<SessionData>();
    session->Id = NewGuid();
    session->PlayerId = ftueAccount->UserId;
    session->Locale = services->GetProvider<IUserPreferenceService>()->GetCurrentLocale();
    const auto auth = services->GetProvider<IAuthService>();
    auth->UpdateAccountCacheWithSession(account, session);
    auth->SetCurrentSession(session);

    m_currentAccount = ftueAccount;
    m_localPlayerService->SetLocalPlayerId(EntityId(ftueAccount->UserId));
}

// Without a current account the texts are dropped, though the cache is still written.
void FTUEAccountService::SaveFTUEStateTexts(String playerData, String galaxyData) {
    if (m_currentAccount) {
        m_currentAccount->PlayerData = std::move(playerData);
        m_currentAccount->GalaxyData = std::move(galaxyData);
    }
    SaveFTUEAccountCacheToDisk();
}

void FTUEAccountService::GetFTUEStateTexts(String& playerData, String& galaxyData) const {
    playerData = m_currentAccount ? m_currentAccount->PlayerData : String();
    galaxyData = m_currentAccount ? m_currentAccount->GalaxyData : String();
}

// A null content is stored as an empty text and replaces what was saved before; GetFTUEStateData
// gives it back as null.
void FTUEAccountService::SaveFTUEStateToDisk(const Ref<FTUEPlayerContent>& playerContent,
                                             const Ref<FTUEGalaxyContent>& galaxyContent) {
    String playerData = playerContent ? PrintJson(ToJson(*playerContent)) : String();
    String galaxyData = galaxyContent ? PrintJson(ToJson(*galaxyContent)) : String();
    SaveFTUEStateTexts(std::move(playerData), std::move(galaxyData));
}

void FTUEAccountService::GetFTUEStateData(Ref<FTUEPlayerContent>& playerContent,
                                          Ref<FTUEGalaxyContent>& galaxyContent) {
    // Cleared first, so an empty text or a failed parse never leaves the caller's old content in
    // place. The player is parsed first: if the galaxy text throws, playerContent is already
    // filled.
    playerContent = nullptr;
    galaxyContent = nullptr;
    String playerData, galaxyData;
    GetFTUEStateTexts(playerData, galaxyData);
    // A text that does not parse throws; the caller decides whether to start afresh.
    if (!playerData.IsNullOrEmpty()) playerContent = FromJson<Ref<FTUEPlayerContent>>(ParseJson(playerData.View()));
    if (!galaxyData.IsNullOrEmpty()) galaxyContent = FromJson<Ref<FTUEGalaxyContent>>(ParseJson(galaxyData.View()));
}

}  // namespace Brask
