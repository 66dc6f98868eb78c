#pragma once

#include "core/delegate.h"

namespace Brask {

class IServiceContext;

/// Puts the engine at the quality level that the server names for this device in the client configuration, and at
/// "MinSpec" while it names none.
class IQualitySettingsService : public virtual Object {
public:
    /// Runs again on every update of the client configuration.
    virtual void UpdateQualitySettings() = 0;
};

class QualitySettingsService final : public IQualitySettingsService, public Disposable {
public:
    static constexpr const char* DefaultQualityLevel = "MinSpec";

    explicit QualitySettingsService(IServiceContext& services);

    void UpdateQualitySettings() override;

private:
    void OnDispose() override { m_subscriptions.Clear(); }

    /// The engine's levels, as they were at construction.
    std::vector<String> m_qualityNames;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
