#pragma once

#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// What the SDK knows of the application, the device and the player's ids.
class TesselBridge_ApplicationEnvironment final : public StatelessBinding<TesselBridge_ApplicationEnvironment> {
public:
    static constexpr const char* NOTIFICATION_AGE_COMPLIANCE_REFRESHED = "tessel.notification.age_compliance_refreshed";

    static String GetApplicationBundleId();
    static String GetApplicationName();
    static String GetApplicationVersion();
    static String GetApplicationLanguageCode();
    static void SetApplicationLanguageCode(const String& languageCode);
    static String GetDocumentPath();
    static String GetCachePath();
    static String GetTempPath();
    static String GetCarrier();
    static String GetDeviceString();
    static String GetMACAddress();
    static String GetIPAddress();
    static bool GetIadAttribution();

    /// The minimum age in years; negative when the SDK knows none.
    static int32_t GetAgeCompliance();
    /// Ends with `NOTIFICATION_AGE_COMPLIANCE_REFRESHED`.
    static void RefreshAgeCompliance();

    /// The player's ids by kind ("persona", "hubline", "gamePlayerId").
    static StringMap GetPlayerIdMap();
    static void SetPlayerId(const String& key, const String& playerId);
    static String GetGameSpecifiedPlayerId();
    static void SetGameSpecifiedPlayerId(const String& id);
};

}  // namespace Brask
