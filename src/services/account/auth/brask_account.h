#pragma once

#include "core/containers.h"
#include "core/fields.h"

namespace Brask {

/// Identifies a locally created account to the server. Never log it.
struct BraskSecretKey {
    static BraskSecretKey GenerateSecretKey();
    static void Describe(Fields<BraskSecretKey>& fields);

    bool operator==(const BraskSecretKey&) const = default;

    String Key;
};

/// A game account that was created on this device.
class BraskAccount final : public Object {
public:
    static void Describe(Fields<BraskAccount>& fields);

    BraskAccount() = default;
    BraskAccount(BraskSecretKey secret, String personaId)
        : PersonaId(std::move(personaId)), BraskSecret(std::move(secret)) {}

    bool HasEmail() const { return !Email.IsNullOrEmpty(); }
    bool HasUsername() const { return !Username.IsNullOrEmpty(); }
    void EndFTUE();
    /// As JSON, with the key and the tokens masked.
    String ToString() const override;

    String Username;
    /// The SDK's persona and access token at the time of creation.
    String PersonaId;
    BraskSecretKey BraskSecret;
    String Email;
    String TesselToken;
    /// The player id and the token of its last game session.
    String BraskId;
    String BraskToken;
    String Avatar;
    String Faction;
    /// An e-mail registration was sent, and is not confirmed yet.
    bool IsPendingVerification = false;
    /// It belongs to the offline first session.
    bool InFTUE = false;
};

/// The four facts of an account that the server would need to make a player of it. The game sends none: players are
/// made from the creation request of the player endpoint.
struct CreateKivoAccount {
    CreateKivoAccount(String displayName, String personaId, String braskSecret, String tesselToken)
        : DisplayName(std::move(displayName)),
          PersonaId(std::move(personaId)),
          BraskSecret(std::move(braskSecret)),
          TesselToken(std::move(tesselToken)) {}

    String DisplayName;
    String PersonaId;
    String BraskSecret;
    String TesselToken;
};

/// Accounts by the text of their key.
using BraskAccounts = Map<String, Ref<BraskAccount>>;

/// What the account cache file holds.
class AccountCacheData final : public Object {
public:
    static void Describe(Fields<AccountCacheData>& fields);

    /// The e-mail address that is signed in on this device.
    String Identifier;
    bool TermsOfServiceAccepted = false;
    bool AutoPlatformLoginAttempted = false;
    /// By game server address.
    Map<String, BraskAccounts> AccountsPerEnvironment;
};

}  // namespace Brask
