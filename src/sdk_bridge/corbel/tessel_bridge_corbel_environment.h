#pragma once

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// The ids and addresses under which the server platform knows this device and application.
class TesselBridge_CorbelEnvironment final : public StatelessBinding<TesselBridge_CorbelEnvironment> {
public:
    static constexpr const char* CORBEL_ENVIRONMENT_NOTIFICATION_STARTUP_REQUESTS_STARTED =
        "tessel.environment.notification.startup_requests_started";
    static constexpr const char* CORBEL_ENVIRONMENT_NOTIFICATION_STARTUP_REQUESTS_FINISHED =
        "tessel.environment.notification.startup_requests_finished";
    static constexpr const char* CORBEL_ENVIRONMENT_NOTIFICATION_STARTUP_ENVIRONMENT_DATA_CHANGED =
        "tessel.environment.notification.startup_environment_data_changed";
    static constexpr const char* CORBEL_ENVIRONMENT_NOTIFICATION_APP_VERSION_CHECK_FINISHED =
        "tessel.environment.notification.app_version_check_finished";
    static constexpr const char* CORBEL_ENVIRONMENT_NOTIFICATION_RESTORED_FROM_PERSISTENT =
        "tessel.environment.notification.restored_from_persistent";

    enum class NetworkConnectionType : int32_t {
        NETWORK_CONNECTION_UNKNOWN,
        NETWORK_CONNECTION_NONE,
        NETWORK_CONNECTION_WIFI,
        NETWORK_CONNECTION_WIRELESS
    };
    enum class CorbelAppVersionCheckResult : int32_t {
        CORBEL_APP_VERSION_OK,
        CORBEL_APP_VERSION_UPDATE_RECOMMENDED,
        CORBEL_APP_VERSION_UPDATE_REQUIRED
    };

    static String GetKivoDeviceId();
    static String GetCorbelId();
    static String GetSellId();
    static String GetProductId();
    static String GetKivoHardwareId();
    static String GetServerUrlWithKey(const String& key);
    static CorbelAppVersionCheckResult GetLatestAppVersionCheckResult();
    static bool IsDataAvailable();
    static bool IsUpdateInProgress();
    static Ref<TesselBridge_Error> CheckAndInitiateCorbelEnvironmentUpdate();
};

/// The player's user id on the server platform.
class TesselBridge_CorbelIdManager final : public StatelessBinding<TesselBridge_CorbelIdManager> {
public:
    static constexpr const char* NOTIFICATION_CORBEL_ID_CHANGED =
        "tessel.corbelidmanager.notification.corbel_id_changed";
    static constexpr const char* NOTIFICATION_ANONYMOUS_CORBEL_ID_CHANGED =
        "tessel.corbelidmanager.notification.anonymous_corbel_id_changed";

    static String GetCorbelId();
    static String GetAnonymousCorbelId();
    static Ref<TesselBridge_Error> Login(const String& userCorbelId, const String& authenticatorIdentifier);
    static Ref<TesselBridge_Error> Logout(const String& authenticatorIdentifier);
};

/// The failure codes of the id manager.
struct TesselBridge_CorbelIdManagerError {
    enum class Code : int32_t {
        AUTHENTICATOR_CONFLICT = 5000,
        UNEXPECTED_LOGIN_STATE,
        INVALID_ID,
        MISSING_AUTHENTICATOR
    };
};

}  // namespace Brask
