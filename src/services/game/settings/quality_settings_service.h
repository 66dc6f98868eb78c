#pragma once

#include "core/delegate.h"

namespace Brask {

class IServiceContext;

/// Keeps the engine at the quality level that the server's client configuration names for this device.
class IQualitySettingsService : public virtual Object {
public:
    virtual void UpdateQualitySettings() = 0;
};

class QualitySettingsService final : public IQualitySettingsService {
public:
    static constexpr const char* DEFAULT_QUALITY = "MinSpec";

    /// Follows every new client configuration.
    explicit QualitySettingsService(IServiceContext& services);

    /// The configuration's "QualitySetting", or "MinSpec"; a name that the engine lacks changes nothing.
    void UpdateQualitySettings() override;

private:
    std::vector<String> m_qualityLevels;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
