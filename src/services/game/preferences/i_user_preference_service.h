#pragma once

#include "components/forward.h"
#include "core/object.h"
#include "foundation/localization/language.h"

namespace Brask {

BRASK_ENUM(UserPreferenceType, PreferenceType_All, PreferenceType_Language);

/// The bits of the settings that follow the account.
struct StoredPlayerPrefs {
    static constexpr int None = 0;
    static constexpr int DisableUsageSharing = 1;
    static constexpr int DisablePromptOnPremiumCurrencySpend = 2;
    static constexpr int DisablePushNotifications = 4;
};

/// The player's settings. Main thread only.
class IUserPreferenceService : public virtual Object {
public:
    // These stay on the device.
    virtual bool AcceptedTOS() const = 0;
    virtual void SetAcceptedTOS(bool accepted) = 0;
    virtual bool PlayMusic() const = 0;
    virtual void SetPlayMusic(bool play) = 0;
    virtual bool PlaySound() const = 0;
    virtual void SetPlaySound(bool play) = 0;

    // These are also kept on the server, once its copy has been loaded.
    virtual bool DisableUsageSharing() const = 0;
    virtual void SetDisableUsageSharing(bool disable) = 0;
    virtual bool DisablePromptOnPremiumCurrencySpend() const = 0;
    virtual void SetDisablePromptOnPremiumCurrencySpend(bool disable) = 0;
    virtual bool DisablePlayerPushNotifications() const = 0;
    virtual void SetDisablePlayerPushNotifications(bool disable) = 0;

    /// The server's copy wins over the device's. It may be null.
    virtual void InitializeStoredPlayerSettings(const Ref<StoredPlayerSettingsData>& storedPlayerSettings) = 0;
    virtual bool StoredPlayerSettingsInitializing() const = 0;
    virtual bool StoredPlayerSettingsInitialized() const = 0;
    virtual int GetStoredPlayerPrefs() const = 0;

    /// Switches to the chosen language, or else to the device's.
    virtual void EnactUserPreferences(UserPreferenceType preferenceType) = 0;
    virtual void ResetToDefault(UserPreferenceType preferenceType) = 0;
    /// False for a language that is not supported.
    virtual bool SetPreferredLanguage(Language language) = 0;
    /// The present language stays until the preferences are next enacted.
    virtual void ClearPreferredLanguage() = 0;
    virtual Language GetCurrentLanguage() const = 0;
    String GetCurrentLocale() const;
    String GetCurrentCountryCode() const;

    // Not saved.
    Language ChatTranslationLanguage = Language::English;
    bool AutoTranslateChat = false;
};

}  // namespace Brask
