/*
 * Lists names of configuration keys and reads values by name. The type of the variable that the
 * caller passes selects the overload, and the returned flag tells whether the name is known, which
 * the value alone cannot show.
 */
#pragma once

#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// The SDK's start-up configuration.
class TesselBridge_ApplicationConfiguration final : public StatelessBinding<TesselBridge_ApplicationConfiguration> {
public:
    static constexpr const char* TESSEL_CONFIG_APP_BUNDLE_ID = "ApplicationBundleId";
    static constexpr const char* TESSEL_CONFIG_APP_NAME = "ApplicationName";
    static constexpr const char* TESSEL_CONFIG_APP_VERSION = "ApplicationVersion";
    // The text does not follow the constant's name here, so search for `TesselConfiguration` when
    // tracing this key.
    static constexpr const char* TESSEL_CONFIG_SERVER_ENV = "TesselConfiguration";
    static constexpr const char* TESSEL_CONFIG_RELEASE_TYPE = "ReleaseType";
    static constexpr const char* TESSEL_CONFIG_COMPANY_NAME = "CompanyName";
    static constexpr const char* TESSEL_CONFIG_DEFAULT_TRACKING_ENABLE_FLAG = "DefaultTrackingEnableFlag";
    // This key carries the `Tessel` prefix, unlike the enable flag above.
    static constexpr const char* TESSEL_CONFIG_DEFAULT_TRACKING_POST_FLAG = "TesselDefaultTrackingPostFlag";
    static constexpr const char* TESSEL_CONFIG_STORAGE_PATH = "StoragePath";
    static constexpr const char* TESSEL_CONFIG_LOG_LEVEL = "LogLevel";
    static constexpr const char* TESSEL_CONFIG_LOG_FILE = "LogFile";
    static constexpr const char* TESSEL_CONFIG_LOG_MAX_FILE_SIZE = "LogMaxFileSize";
    static constexpr const char* TESSEL_CONFIG_TALLY_LINT_LEVEL = "TesselTallyLintLevel";

    /// Does nothing on this platform, where the modules are configured before their first entry is called.
    static void LoadConfig(const String& /*json*/) {}

    /// Each returns whether the SDK knows `name`.
    static bool GetConfigValue(const String& name, int32_t& value);
    // The reference must match the variable's type exactly: a `float` or an `int64_t` does not
    // compile, so read into a `double` or an `int32_t` and convert afterwards.
    static bool GetConfigValue(const String& name, double& value);
    static bool GetConfigValue(const String& name, bool& value);
    static bool GetConfigValue(const String& name, String& value);
};

}  // namespace Brask
