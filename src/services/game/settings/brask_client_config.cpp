/*
 * Shares one client configuration across the program. SetConfigFromServer replaces the whole
 * record and then announces it through OnConfigUpdate. The getters read whichever record is held
 * when they are called.
 */
#include "services/game/settings/brask_client_config.h"

#include "core/global.h"
#include "foundation/logging/game_state_logger.h"

namespace Brask {

BraskClientConfig& BraskClientConfig::Instance() {
    return Global<BraskClientConfig>::Get();
}

bool BraskClientConfig::IsLoaded() {
    return Instance().m_config != nullptr;
}

// The record must not be null. Its DLC server is logged before the move empties the reference, and
// the event comes last so that listeners read the new values.
void BraskClientConfig::SetConfigFromServer(Ref<ClientConfigData> record) {
    GameStateLogger::SetKeyValue("current_dlc_url", record->DlcServer);
    m_config = std::move(record);
    OnConfigUpdate.Raise();
}

// The default serves both when no record is held and when the record lacks the key.
bool BraskClientConfig::IsFeatureEnabled(std::string_view key, bool defaultValue) const {
    return m_config ? m_config->FeatureSwitches.GetOrDefault(key, defaultValue) : defaultValue;
}

int BraskClientConfig::GetFeatureConfigInt(std::string_view key, int defaultValue) const {
    return m_config ? m_config->FeatureConfigInt.GetOrDefault(key, defaultValue) : defaultValue;
}

float BraskClientConfig::GetFeatureConfigFloat(std::string_view key, float defaultValue) const {
    return m_config ? m_config->FeatureConfigFloat.GetOrDefault(key, defaultValue) : defaultValue;
}

String BraskClientConfig::GetFeatureConfigString(std::string_view key, String defaultValue) const {
    return m_config ? m_config->FeatureConfigString.GetOrDefault(key, defaultValue) : defaultValue;
}

// No slash is put between the parts: a base of "base/" gives "base/Android/".
String BraskClientConfig::DlcPlatformUrl() const {
    return DlcUrl() + "Android/";
}

}  // namespace Brask
