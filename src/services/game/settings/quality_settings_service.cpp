/*
 * Turns the quality name in the client configuration into an engine level. Construction only
 * subscribes to configuration updates, so the level first changes at the next update or at a
 * direct call. UpdateQualitySettings then works from the configuration and the names held since
 * construction.
 */
#include "services/game/settings/quality_settings_service.h"

#include <algorithm>

#include "components/messages/client_config.h"
#include "engine/assets/quality_settings.h"
#include "network/settings/brask_client_config.h"

namespace Brask {

QualitySettingsService::QualitySettingsService(IServiceContext&) : m_qualityNames(Engine::QualitySettings::Names()) {
    m_subscriptions.Add(BraskClientConfig::Instance().OnConfigUpdate,
                        Bind(this, &QualitySettingsService::UpdateQualitySettings));
}

void QualitySettingsService::UpdateQualitySettings() {
    const auto& config = BraskClientConfig::Instance();
    // The device record is asked for only when a configuration is held.
    const auto device = config.GetConfigData() ? config.DeviceConfigData() : nullptr;
    const String wanted =
        device && !device->QualitySetting.IsNullOrEmpty() ? device->QualitySetting : String(DefaultQualityLevel);
    const auto found = std::ranges::find(m_qualityNames, wanted);
    // A name the engine does not know leaves the level as it is; the default is not tried instead.
    if (found == m_qualityNames.end()) return;
    // The position in the list is the level: with "Low", "MinSpec", "High", the name "MinSpec"
    // gives 1.
    const int level = static_cast<int>(found - m_qualityNames.begin());
    if (level != Engine::QualitySettings::GetQualityLevel()) Engine::QualitySettings::SetQualityLevel(level);
}

}  // namespace Brask
