/*
 * Writes settings to the device's preferences through `Store` and mirrors three of them to the
 * server through `StoreAndUpload`. Uploads from the setters begin once `m_storedPlayerSettings`
 * holds a bit mask, which `InitializeStoredPlayerSettings` fills from the server's copy and then
 * spreads over the device's values. The language takes a separate path: a saved choice or the
 * system's language goes through `SetCurrentLanguage`, which keeps this service and the
 * localization service in step.
 */
#include "services/game/preferences/user_preference_service.h"

#include "components/messages/players.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/service_context.h"
#include "server_api/endpoints/player_endpoint.h"

namespace Brask {

using namespace LocalizationHelpers;

// Holds the chosen language as the number of its enum value, so renumbering `Language` would
// change what saved choices mean. No key means that the system's language applies.
constexpr const char* LanguageKey = "PreferenceType_Language";

String IUserPreferenceService::GetCurrentLocale() const {
    return GetLocaleForLanguage(GetCurrentLanguage());
}

String IUserPreferenceService::GetCurrentCountryCode() const {
    return GetCountryCode(GetCurrentLanguage());
}

// The localization service must already be registered when this object is built, since the
// starting language is read from it.
UserPreferenceService::UserPreferenceService(IServiceContext& services)
    : m_services(&services), m_currentLanguage(services.GetProvider<ILocalizationService>()->CurrentLanguage()) {}

void UserPreferenceService::SetDisableUsageSharing(bool disable) {
    StoreAndUpload(Prefs::DisableUsageSharingSetting, StoredPlayerPrefs::DisableUsageSharing, disable);
}

bool UserPreferenceService::DisablePromptOnPremiumCurrencySpend() const {
    return Prefs::GetValue(Prefs::DisablePromptOnPremiumCurrencySpendSetting, false);
}

void UserPreferenceService::SetDisablePromptOnPremiumCurrencySpend(bool disable) {
    StoreAndUpload(Prefs::DisablePromptOnPremiumCurrencySpendSetting,
                   StoredPlayerPrefs::DisablePromptOnPremiumCurrencySpend, disable);
}

bool UserPreferenceService::DisablePlayerPushNotifications() const {
    return Prefs::GetValue(Prefs::DisablePushNotificationsSetting, false);
}

void UserPreferenceService::SetDisablePlayerPushNotifications(bool disable) {
    // An unchanged value returns before the notification service is told anything, which is why
    // `InitializeStoredPlayerSettings` applies the setting itself at its end.
    if (disable == DisablePlayerPushNotifications()) return;
    StoreAndUpload(Prefs::DisablePushNotificationsSetting, StoredPlayerPrefs::DisablePushNotifications, disable);
    ApplyNotificationSetting();
}

void UserPreferenceService::InitializeStoredPlayerSettings(const Ref<StoredPlayerSettingsData>& storedPlayerSettings) {
    if (storedPlayerSettings) {
        m_storedPlayerSettingsInitializing = true;
        // The mask must be set before the setters run, because `HasStoredPlayerSetting` reads it.
        // With a mask of 5 (1 + 4), usage sharing and push notifications become disabled and the
        // spending prompt does not. A setter that changes the device's value also sends the mask,
        // whose bit already agrees.
        m_storedPlayerSettings = static_cast<int>(storedPlayerSettings->Settings);
        SetDisableUsageSharing(HasStoredPlayerSetting(StoredPlayerPrefs::DisableUsageSharing));
        SetDisablePromptOnPremiumCurrencySpend(
            HasStoredPlayerSetting(StoredPlayerPrefs::DisablePromptOnPremiumCurrencySpend));
        SetDisablePlayerPushNotifications(HasStoredPlayerSetting(StoredPlayerPrefs::DisablePushNotifications));
        m_storedPlayerSettingsInitializing = false;
    }
    // A null copy counts as initialized too, but it leaves the mask as it was. If that was empty,
    // later changes stay on the device.
    m_storedPlayerSettingsInitialized = true;
    ApplyNotificationSetting();
}

void UserPreferenceService::EnactUserPreferences(UserPreferenceType) {
    // A saved choice returns here, so the chat translation fields below are touched only when the
    // system's language is followed.
    if (Prefs::HasKey(LanguageKey)) return SetCurrentLanguage(static_cast<Language>(Prefs::GetInt(LanguageKey)));
    SetCurrentLanguage(SystemLanguageQuerier::GetSystemLanguage());
    // Takes the language that is really in use: if the system's is not supported,
    // `SetCurrentLanguage` has kept the earlier one.
    ChatTranslationLanguage = m_currentLanguage;
    AutoTranslateChat = true;
}

bool UserPreferenceService::SetPreferredLanguage(Language language) {
    // Checked first, so that an unsupported language is neither saved nor sent.
    if (!m_services->GetProvider<ILocalizationService>()->IsLanguageSupported(language)) return false;
    Prefs::SetValue(LanguageKey, static_cast<int>(language));
    SetCurrentLanguage(language);
    PlayerEndpoint::SetLocale(*m_services.Lock(), GetLocaleForLanguage(language));
    return true;
}

void UserPreferenceService::ClearPreferredLanguage() {
    Prefs::DeleteKey(LanguageKey);
    // The server gets the system's locale at once, while `m_currentLanguage` waits for
    // `EnactUserPreferences`, so the two can differ in between.
    PlayerEndpoint::SetLocale(*m_services.Lock(), GetLocaleForLanguage(SystemLanguageQuerier::GetSystemLanguage()));
}

void UserPreferenceService::SetCurrentLanguage(Language language) {
    const auto localization = m_services->GetProvider<ILocalizationService>();
    if (localization->IsLanguageSupported(language)) m_currentLanguage = language;
    // Passes on the field, not the argument, so the localization service never receives a language
    // it has just refused.
    localization->SetCurrentLanguage(m_currentLanguage);
}

bool UserPreferenceService::Store(const char* key, bool value, bool fallback) {
    // A missing key reads as the fallback, so storing the default over a missing key writes
    // nothing and returns false.
    if (Prefs::GetValue(key, fallback) == value) return false;
    Prefs::SetValue(key, value);
    return true;
}

void UserPreferenceService::StoreAndUpload(const char* key, int pref, bool value) {
    // `Store` stands first so that the device's value is written even when there is no mask to
    // update.
    if (!Store(key, value, false) || !m_storedPlayerSettings) return;
    int& bits = *m_storedPlayerSettings;
    // Changes one bit and keeps the others, including bits that have no constant here, because the
    // whole mask is sent. From 5, setting 2 gives 7, and clearing 1 gives 4.
    bits = value ? bits | pref : bits & ~pref;
    PlayerEndpoint::UpdatePlayerSettings(*m_services.Lock(), bits);
}

void UserPreferenceService::SaveStoredPlayerSettings() {
    PlayerEndpoint::UpdatePlayerSettings(*m_services.Lock(), GetStoredPlayerPrefs());
}

void UserPreferenceService::ApplyNotificationSetting() {
    m_services->GetProvider<ILocalPushNotificationService>()->SetLocalPNsEnabled(!DisablePlayerPushNotifications());
}

}  // namespace Brask
