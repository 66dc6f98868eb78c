#pragma once

#include "core/string.h"

namespace Brask {

/// Typed access to the device's preference store. Every write saves the store at once; deleting does not. A bool is
/// stored as 1 or 0, and is true only for exactly 1.
class PlayerPrefsUtil {
public:
    static constexpr const char* AcceptedTOSSetting = "AcceptedTOS";
    static constexpr const char* DisableUsageSharingSetting = "DisableUsageSharingSetting";
    static constexpr const char* PlaySoundSetting = "PlaySoundSetting";
    static constexpr const char* PlayMusicSetting = "PlayMusicSetting";
    static constexpr const char* DisablePushNotificationsSetting = "DisablePushNotificationsSetting";
    static constexpr const char* DisablePromptOnPremiumCurrencySpendSetting =
        "DisablePromptOnPremiumCurrencySpendSetting";

    PlayerPrefsUtil() = delete;

    static bool AcceptedTOS() { return GetValue(AcceptedTOSSetting, false); }
    static void SetAcceptedTOS(bool accepted) { SetValue(AcceptedTOSSetting, accepted); }
    static bool DisableUsageSharing() { return GetValue(DisableUsageSharingSetting, false); }

    static bool GetValue(std::string_view key, bool fallback) { return GetValue(key, fallback ? 1 : 0) == 1; }
    static int GetValue(std::string_view key, int fallback);
    static float GetValue(std::string_view key, float fallback);
    static String GetValue(std::string_view key, const String& fallback);
    static String GetValue(std::string_view key, const char* fallback) { return GetValue(key, String(fallback)); }
    static int GetInt(std::string_view key) { return GetValue(key, 0); }
    static float GetFloat(std::string_view key) { return GetValue(key, 0.0f); }
    static String GetString(std::string_view key) { return GetValue(key, ""); }

    static void SetValue(std::string_view key, bool value) { SetValue(key, value ? 1 : 0); }
    static void SetValue(std::string_view key, int value);
    static void SetValue(std::string_view key, float value);
    static void SetValue(std::string_view key, const String& value);
    static void SetValue(std::string_view key, const char* value) { SetValue(key, String(value)); }

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};

}  // namespace Brask
