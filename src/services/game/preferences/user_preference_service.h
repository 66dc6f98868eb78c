/*
 * Keeps the player's settings on the device and holds a copy of the server's bit mask beside them.
 * The on/off getters ask the preferences on each call; only the language and the mask are held in
 * fields. Until `InitializeStoredPlayerSettings` or one of the calls that edit the mask has given
 * it a value, the setters change the device alone.
 */
#pragma once

#include "foundation/persistence/player_prefs_util.h"
#include "foundation/service_context.h"
#include "services/game/preferences/i_user_preference_service.h"

namespace Brask {

class UserPreferenceService final : public IUserPreferenceService {
public:
    explicit UserPreferenceService(IServiceContext& services);

    bool AcceptedTOS() const override { return Prefs::AcceptedTOS(); }
    void SetAcceptedTOS(bool accepted) override { Store(Prefs::AcceptedTOSSetting, accepted, false); }
    bool PlayMusic() const override { return Prefs::GetValue(Prefs::PlayMusicSetting, true); }
    // The fallback must be the one the getter uses. With false here, switching the music off for
    // the first time would look like no change and be dropped.
    void SetPlayMusic(bool play) override { Store(Prefs::PlayMusicSetting, play, true); }
    bool PlaySound() const override { return Prefs::GetValue(Prefs::PlaySoundSetting, true); }
    void SetPlaySound(bool play) override { Store(Prefs::PlaySoundSetting, play, true); }

    bool DisableUsageSharing() const override { return Prefs::DisableUsageSharing(); }
    void SetDisableUsageSharing(bool disable) override;
    bool DisablePromptOnPremiumCurrencySpend() const override;
    void SetDisablePromptOnPremiumCurrencySpend(bool disable) override;
    bool DisablePlayerPushNotifications() const override;
    void SetDisablePlayerPushNotifications(bool disable) override;

    void InitializeStoredPlayerSettings(const Ref<StoredPlayerSettingsData>& storedPlayerSettings) override;
    bool StoredPlayerSettingsInitializing() const override { return m_storedPlayerSettingsInitializing; }
    bool StoredPlayerSettingsInitialized() const override { return m_storedPlayerSettingsInitialized; }
    int GetStoredPlayerPrefs() const override { return m_storedPlayerSettings.value_or(StoredPlayerPrefs::None); }
    // Meant for a single bit: with a mask of 5, 4 gives true and 2 gives false. Before there is a
    // mask, the answer is false.
    bool HasStoredPlayerSetting(int pref) const { return (GetStoredPlayerPrefs() & pref) != 0; }
    // These change the server's copy only here; `SaveStoredPlayerSettings` sends it.
    void SetStoredPlayerPref(int pref) { m_storedPlayerSettings = GetStoredPlayerPrefs() | pref; }
    // Editing an empty mask starts from 0 and leaves it with a value, so from then on
    // `StoreAndUpload` sends changes.
    void RemoveStoredPlayerPref(int pref) { m_storedPlayerSettings = GetStoredPlayerPrefs() & ~pref; }
    void SaveStoredPlayerSettings();

    void EnactUserPreferences(UserPreferenceType preferenceType) override;
    // Only the language is reset, whatever type is passed; the on/off settings keep their values.
    void ResetToDefault(UserPreferenceType) override { ClearPreferredLanguage(); }
    bool SetPreferredLanguage(Language language) override;
    void ClearPreferredLanguage() override;
    Language GetCurrentLanguage() const override { return m_currentLanguage; }
    /// A language that is not supported leaves the present one.
    void SetCurrentLanguage(Language language);

private:
    using Prefs = PlayerPrefsUtil;

    /// Tells whether the value changed.
    static bool Store(const char* key, bool value, bool fallback);
    // `key` and `pref` must name the same setting, or the device and the server's mask drift
    // apart. A missing key counts as false.
    void StoreAndUpload(const char* key, int pref, bool value);
    void ApplyNotificationSetting();

    // Used without a null check, so the context must outlive this object.
    WeakRef<IServiceContext> m_services;
    // After construction this changes only in `SetCurrentLanguage`, and only to a supported
    // language.
    Language m_currentLanguage;
    /// Nothing until the server's copy has been loaded.
    std::optional<int> m_storedPlayerSettings;
    // True only while the server's bits are being copied to the device.
    bool m_storedPlayerSettingsInitializing = false;
    // Never returns to false once set.
    bool m_storedPlayerSettingsInitialized = false;
};

}  // namespace Brask
