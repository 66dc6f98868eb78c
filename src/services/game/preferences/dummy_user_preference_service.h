/*
 * Keeps each on/off setting in a field of its own, so a getter returns what its setter last
 * received, for as long as the object lives. The methods for the language and for the server's
 * copy ignore their arguments and give fixed answers.
 */
#pragma once

#include "services/game/preferences/i_user_preference_service.h"

namespace Brask {

/// Settings that live in memory only, for a client without a player: English, nothing stored, nothing sent.
class DummyUserPreferenceService final : public IUserPreferenceService {
public:
    bool AcceptedTOS() const override { return m_acceptedTOS; }
    void SetAcceptedTOS(bool accepted) override { m_acceptedTOS = accepted; }
    bool PlayMusic() const override { return m_playMusic; }
    void SetPlayMusic(bool play) override { m_playMusic = play; }
    bool PlaySound() const override { return m_playSound; }
    void SetPlaySound(bool play) override { m_playSound = play; }
    bool DisableUsageSharing() const override { return m_disableUsageSharing; }
    void SetDisableUsageSharing(bool disable) override { m_disableUsageSharing = disable; }
    bool DisablePromptOnPremiumCurrencySpend() const override { return m_disablePrompt; }
    void SetDisablePromptOnPremiumCurrencySpend(bool disable) override { m_disablePrompt = disable; }
    bool DisablePlayerPushNotifications() const override { return m_disablePushNotifications; }
    void SetDisablePlayerPushNotifications(bool disable) override { m_disablePushNotifications = disable; }

    void InitializeStoredPlayerSettings(const Ref<StoredPlayerSettingsData>&) override {}
    // Both flags stay false even after `InitializeStoredPlayerSettings`, so code that waits for
    // the stored settings to be initialized would never go on with this service.
    bool StoredPlayerSettingsInitializing() const override { return false; }
    bool StoredPlayerSettingsInitialized() const override { return false; }
    int GetStoredPlayerPrefs() const override { return StoredPlayerPrefs::None; }

    void EnactUserPreferences(UserPreferenceType) override {}
    void ResetToDefault(UserPreferenceType) override {}
    // Even English is refused here, and `GetCurrentLanguage` does not change.
    bool SetPreferredLanguage(Language) override { return false; }
    void ClearPreferredLanguage() override {}
    Language GetCurrentLanguage() const override { return Language::English; }

private:
    bool m_acceptedTOS = false;
    // Music and sound start switched on, which matches the fallback of true that
    // `UserPreferenceService` uses for a key that was never stored.
    bool m_playMusic = true;
    bool m_playSound = true;
    bool m_disableUsageSharing = false;
    bool m_disablePrompt = false;
    bool m_disablePushNotifications = false;
};

}  // namespace Brask
