#include "sdk_bridge/tessel_bridge_life_cycle_helper.h"

#include "core/engine_log.h"
#include "core/format.h"
#include "core/json.h"
#include "engine/scene/scene_object.h"
#include "sdk_bridge/tessel_bridge_application_configuration.h"
#include "sdk_bridge/tessel_bridge_base.h"
#include "sdk_bridge/tessel_bridge_log.h"

namespace Brask {
namespace {

void Trace(const String& message) {
    TesselBridge_Log::LOGVS("[Engine] TesselBridge_LifeCycleHelper", message);
}

void Suspend() {
    Trace("OnPause(): Suspending...");
    TesselBridge_ApplicationLifeCycle::NotifyApplicationSuspend();
}

}  // namespace

void TesselBridge_LifeCycleHelper::Describe(Fields<TesselBridge_LifeCycleHelper>& fields) {
    using Self = TesselBridge_LifeCycleHelper;
    fields.Base<Component>()
        .Add("bundleId", &Self::m_bundleId)
        .Add("appName", &Self::m_appName)
        .Add("appVersion", &Self::m_appVersion)
        .Add("serverEnvironment", &Self::m_serverEnvironment)
        .Add("releaseType", &Self::m_releaseType)
        .Add("companyName", &Self::m_companyName)
        .Add("defaultTrackingEnableFlag", &Self::m_defaultTrackingEnableFlag)
        .Add("defaultTrackingPostFlag", &Self::m_defaultTrackingPostFlag)
        .Add("storagePath", &Self::m_storagePath)
        .Add("logLevel", &Self::m_logLevel)
        .Add("logFile", &Self::m_logFile)
        .Add("logMaxFileSize", &Self::m_logMaxFileSize)
        .Add("tallyLintLevel", &Self::m_tallyLintLevel);
}

Json TesselBridge_LifeCycleHelper::BuildConfiguration() const {
    using Keys = TesselBridge_ApplicationConfiguration;
    Json configuration = Json::object();
    const auto always = [&](const char* key, const String& value) { configuration[key] = value.Str(); };
    const auto ifSet = [&](const char* key, const String& value) {
        if (!value.IsNullOrEmpty()) always(key, value);
    };
    always(Keys::TESSEL_CONFIG_APP_BUNDLE_ID, m_bundleId);
    always(Keys::TESSEL_CONFIG_APP_NAME, m_appName);
    always(Keys::TESSEL_CONFIG_APP_VERSION, m_appVersion);
    always(Keys::TESSEL_CONFIG_SERVER_ENV, m_serverEnvironment);
    ifSet(Keys::TESSEL_CONFIG_RELEASE_TYPE, m_releaseType);
    ifSet(Keys::TESSEL_CONFIG_COMPANY_NAME, m_companyName);
    always(Keys::TESSEL_CONFIG_DEFAULT_TRACKING_ENABLE_FLAG, m_defaultTrackingEnableFlag);
    always(Keys::TESSEL_CONFIG_DEFAULT_TRACKING_POST_FLAG, m_defaultTrackingPostFlag);
    ifSet(Keys::TESSEL_CONFIG_STORAGE_PATH, m_storagePath);
    ifSet(Keys::TESSEL_CONFIG_LOG_LEVEL, m_logLevel);
    ifSet(Keys::TESSEL_CONFIG_LOG_FILE, m_logFile);
    if (m_logMaxFileSize != -1) configuration[Keys::TESSEL_CONFIG_LOG_MAX_FILE_SIZE] = m_logMaxFileSize;
    ifSet(Keys::TESSEL_CONFIG_TALLY_LINT_LEVEL, m_tallyLintLevel);
    return configuration;
}

void TesselBridge_LifeCycleHelper::OnWake() {
    GetSceneObject()->KeepAcrossSceneLoads();
    TesselBridge_ModuleLoader::LoadBase();
    TesselBridge_ApplicationConfiguration::LoadConfig(PrintJson(BuildConfiguration()));
    TesselBridge_ModuleLoader::LoadTracking2();
    TesselBridge_ModuleLoader::LoadSocialConnector();
    TesselBridge_ModuleLoader::LoadKeymark2();
    TesselBridge_ModuleLoader::LoadMessaging();
    TesselBridge_ModuleLoader::LoadFriends2();
    TesselBridge_ApplicationLifeCycle::NotifyApplicationLaunch();
}

void TesselBridge_LifeCycleHelper::OnFocusChanged(bool focused) {
    Trace(Format("OnFocusChanged(): {0}", focused));
    OnPause(!focused);
}

void TesselBridge_LifeCycleHelper::OnPauseChanged(bool paused) {
    Trace(Format("OnPauseChanged(): {0}", paused));
    OnPause(paused);
}

void TesselBridge_LifeCycleHelper::OnQuitting() {
    Trace("OnQuitting()");
    m_suspendThread = {};  // Joins it.
    TesselBridge_ApplicationLifeCycle::NotifyApplicationQuit();
}

void TesselBridge_LifeCycleHelper::OnPause(bool paused) {
    if (std::exchange(m_paused, paused) == paused) return;
    if (paused) {
        Trace("OnPause(): Suspend scheduled on thread");
        m_suspendThread = std::jthread([] { CatchAndLog("Suspending the SDK", Suspend); });
    } else {
        Trace("OnPause(): Resuming...");
        TesselBridge_ApplicationLifeCycle::NotifyApplicationResume();
    }
}

}  // namespace Brask
