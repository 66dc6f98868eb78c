#pragma once

#include "core/containers.h"
#include "core/fields.h"
#include "core/object.h"
#include "core/string.h"

namespace Brask {

class BraskAccount;
class FTUEGalaxyContent;
class FTUEPlayerContent;

/// The account of a player who is still in the offline first session. It exists only on this device, keyed by its
/// user name, and carries the saved local world so that an interrupted first session resumes where it was saved.
class FTUEAccount final : public Object {
public:
    static void Describe(Fields<FTUEAccount>& fields);
    /// As JSON.
    String ToString() const override;

    String Username;
    /// The local player's id: a GUID made when the account is created.
    String UserId;
    String Avatar;
    /// "Dominion" or "Insurgency".
    String Faction;
    /// JSON text of the saved `FTUEPlayerContent`; null before the first save.
    String PlayerData;
    /// JSON text of the saved `FTUEGalaxyContent`; null before the first save.
    String GalaxyData;
};

/// Keeps the first-session accounts of the current server environment in a small persistent file, and gives the
/// current one a locally made game session. Lives as long as the application state; main thread only.
class IFTUEAccountService : public virtual Object {
public:
    /// The accounts of the current environment, by user name.
    virtual const Map<String, Ref<FTUEAccount>>& Accounts() const = 0;
    virtual Ref<FTUEAccount> GetCurrentFTUEAccount() const = 0;
    virtual void ClearCurrentFTUEAccount() = 0;
    /// Absent names are ignored; the cache is written either way.
    virtual void RemoveFTUEAccount(const String& username) = 0;
    virtual Ref<FTUEAccount> CreateFTUEAccount(const String& playerName) = 0;
    virtual void SaveFTUEAccountCacheToDisk() = 0;
    /// Empties the current environment only; the current account stays current in memory.
    virtual void ClearFTUEAccountCache() = 0;
    /// Makes the first-session account of `account` current (creating it if need be), gives it a new local session
    /// and makes its player the local player.
    virtual void SetupFTUEForAccount(const Ref<BraskAccount>& account) = 0;
    virtual void SaveFTUEStateToDisk(const Ref<FTUEPlayerContent>& playerContent,
                                     const Ref<FTUEGalaxyContent>& galaxyContent) = 0;
    /// Both null without a current account; each null where nothing was saved.
    virtual void GetFTUEStateData(Ref<FTUEPlayerContent>& playerContent, Ref<FTUEGalaxyContent>& galaxyContent) = 0;
};

}  // namespace Brask
