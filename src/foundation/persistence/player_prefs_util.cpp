#include "foundation/persistence/player_prefs_util.h"

#include "engine/platform/device.h"

namespace Brask {

using Engine::Device;

int PlayerPrefsUtil::GetValue(std::string_view key, int fallback) {
    return Device::Preferences().GetInt(key, fallback);
}

float PlayerPrefsUtil::GetValue(std::string_view key, float fallback) {
    return Device::Preferences().GetFloat(key, fallback);
}

String PlayerPrefsUtil::GetValue(std::string_view key, const String& fallback) {
    return Device::Preferences().GetString(key, fallback);
}

void PlayerPrefsUtil::SetValue(std::string_view key, int value) {
    Device::Preferences().SetInt(key, value);
    Device::Preferences().Save();
}

void PlayerPrefsUtil::SetValue(std::string_view key, float value) {
    Device::Preferences().SetFloat(key, value);
    Device::Preferences().Save();
}

void PlayerPrefsUtil::SetValue(std::string_view key, const String& value) {
    Device::Preferences().SetString(key, value);
    Device::Preferences().Save();
}

bool PlayerPrefsUtil::HasKey(std::string_view key) {
    return Device::Preferences().HasKey(key);
}

void PlayerPrefsUtil::DeleteKey(std::string_view key) {
    Device::Preferences().DeleteKey(key);
}

void PlayerPrefsUtil::DeleteAll() {
    Device::Preferences().DeleteAll();
}

}  // namespace Brask
