/*
 * Gives the account types their field names for JSON, creates account keys, and prints an account
 * with its secrets masked. The names in the Describe methods are the stored form of the data, so
 * renaming one cuts it off from what was saved under the old name.
 */
#include "services/account/auth/brask_account.h"

#include "core/crypto.h"
#include "core/json.h"

namespace Brask {

BraskSecretKey BraskSecretKey::GenerateSecretKey() {
    // A new GUID for each call. Accounts are matched by this key when a session is created.
    return {NewGuid()};
}

void BraskSecretKey::Describe(Fields<BraskSecretKey>& fields) {
    fields.Add("Key", &BraskSecretKey::Key);
}

void BraskAccount::Describe(Fields<BraskAccount>& fields) {
    fields.Add("Username", &BraskAccount::Username);
    fields.Add("PersonaId", &BraskAccount::PersonaId);
    fields.Add("BraskSecret", &BraskAccount::BraskSecret);
    fields.Add("Email", &BraskAccount::Email);
    fields.Add("TesselToken", &BraskAccount::TesselToken);
    fields.Add("BraskId", &BraskAccount::BraskId);
    fields.Add("BraskToken", &BraskAccount::BraskToken);
    fields.Add("Avatar", &BraskAccount::Avatar);
    fields.Add("Faction", &BraskAccount::Faction);
    fields.Add("IsPendingVerification", &BraskAccount::IsPendingVerification);
    fields.Add("InFTUE", &BraskAccount::InFTUE);
}

// The key, name, e-mail, avatar and faction stay, so the account can still be used to create a
// session.
void BraskAccount::EndFTUE() {
    BraskId = nullptr;
    InFTUE = false;
}

String BraskAccount::ToString() const {
    Json json = ToJson(*this);
    // These names must match those in Describe. A secret field that is renamed or added there
    // without a change here would be printed in full.
    for (const char* secret : {"BraskSecret", "TesselToken", "BraskToken"}) json[secret] = "***";
    return PrintJson(json);
}

void AccountCacheData::Describe(Fields<AccountCacheData>& fields) {
    fields.Add("Identifier", &AccountCacheData::Identifier);
    fields.Add("TermsOfServiceAccepted", &AccountCacheData::TermsOfServiceAccepted);
    fields.Add("AutoPlatformLoginAttempted", &AccountCacheData::AutoPlatformLoginAttempted);
    fields.Add("AccountsPerEnvironment", &AccountCacheData::AccountsPerEnvironment);
}

}  // namespace Brask
