#pragma once

#include "core/fields.h"

namespace Brask {

/// Which game server and galaxy to talk to, and how. It comes from the asset "brask_server_settings", then from
/// `ClientSettingsOverride`; the player's choice of galaxy is kept for each server in "galaxy.config".
class BraskServerSettings final : public Object {
public:
    static constexpr const char* GALAXY_LIST_KEY = ".galaxyList";
    static constexpr const char* GALAXY_DEFAULT_KEY = ".default";
    static constexpr const char* NO_PREF_GALAXY_ID = "--- no preference ---";
    static constexpr const char* GALAXY_CONFIG_FILE = "galaxy.config";
    static constexpr const char* WEBSOCKET_PATH_STRING = "/websocket";
    static constexpr const char* LocalHost = "127.0.0.1:8080";
    static constexpr const char* ALPHA_SERVER = "alpha.brask.example";

    static BraskServerSettings& Instance();
    static void Describe(Fields<BraskServerSettings>& fields);

    /// Host and port, without a scheme.
    String CurrentServerAddress() const { return ServerAddress.IsNullOrEmpty() ? LocalHost : ServerAddress; }
    void SetCurrentServerAddress(String address);
    bool UseSecureRequests() const { return m_useSecureRequestsValue; }
    void SetUseSecureRequests(bool useSecureRequests);

    String RestServerAddress() const { return HTTPProtocol + CurrentServerAddress() + "/"; }
    String WebsocketAddress() const { return WebsocketProtocol + CurrentServerAddress() + "/"; }
    /// The server expects the doubled slash.
    String WebsocketPath() const { return WebsocketAddress() + WEBSOCKET_PATH_STRING; }

    const String& CurrentGalaxyId() const { return GalaxyId; }
    void SetCurrentGalaxyId(String galaxyId);
    /// "" for no preference.
    String PreferredGalaxyId() const { return GalaxyId == NO_PREF_GALAXY_ID ? "" : GalaxyId; }
    std::vector<String> CurrentGalaxyIdList() const;
    void LoadGalaxyConfig();
    /// Writes after the frame's work.
    void SaveGalaxyData();

    String ServerAddress = LocalHost;
    /// Offered on the developer start screen.
    std::vector<String> AddressList;
    String GalaxyId = NO_PREF_GALAXY_ID;
    bool EnableWebsocketCompression = true;
    bool DoAutoRefresh = true;
    float AdditionalDebugDownloadTime = 0;
    String WebsocketProtocol;
    String HTTPProtocol;
    Map<String, std::vector<String>> GalaxyDictionary;
    Map<String, std::vector<String>> DefaultGalaxyDictionary;

private:
    void Initialize();

    bool m_useSecureRequestsValue = true;
};

}  // namespace Brask
