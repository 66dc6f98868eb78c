#pragma once

#include <thread>

#include "engine/scene/component.h"
#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// Placed in the first scene: hands the SDK its start-up configuration and tells it of focus, pause and quit.
class TesselBridge_LifeCycleHelper final : public Engine::Component {
public:
    static void Describe(Fields<TesselBridge_LifeCycleHelper>& fields);

    /// The start-up configuration. Optional settings that the scene left empty are not in it.
    Json BuildConfiguration() const;

private:
    void OnWake() override;
    void OnFocusChanged(bool focused) override;
    void OnPauseChanged(bool paused) override;
    void OnQuitting() override;
    void OnPause(bool paused);

    String m_bundleId = "";
    String m_appName = "";
    String m_appVersion = "";
    String m_serverEnvironment = "";
    String m_releaseType;
    String m_companyName;
    String m_defaultTrackingEnableFlag = "";
    String m_defaultTrackingPostFlag = "";
    String m_storagePath;
    String m_logLevel;
    String m_logFile;
    int32_t m_logMaxFileSize = -1;
    String m_tallyLintLevel;

    bool m_paused = false;
    std::jthread m_suspendThread;
};

}  // namespace Brask
