#include "services/game/settings/quality_settings_service.h"

#include "components/messages/client_config.h"
#include "engine/render/quality_settings.h"
#include "services/game/settings/brask_client_config.h"

namespace Brask {

QualitySettingsService::QualitySettingsService(IServiceContext&) : m_qualityLevels(Engine::QualitySettings::Names()) {
    m_subscriptions.Add(BraskClientConfig::Instance().OnConfigUpdate,
                        Bind(this, &QualitySettingsService::UpdateQualitySettings));
}

void QualitySettingsService::UpdateQualitySettings() {
    const auto& config = BraskClientConfig::Instance().GetConfigData();
    const auto device = config ? config->DeviceConfig : nullptr;
    const String wanted =
        device && !device->QualitySetting.IsNullOrEmpty() ? device->QualitySetting : String(DEFAULT_QUALITY);
    const auto found = std::ranges::find(m_qualityLevels, wanted);
    if (found == m_qualityLevels.end()) return;
    const int level = static_cast<int>(found - m_qualityLevels.begin());
    if (level != Engine::QualitySettings::GetQualityLevel()) Engine::QualitySettings::SetQualityLevel(level);
}

}  // namespace Brask
