#pragma once

#include "sdk_bridge/identity/tessel_bridge_keymark_service.h"
#include "sdk_bridge/tracking/i_tessel_tracker.h"
#include "services/account/telemetry/telemetry_gateway.h"

namespace Brask {

class EntityId;
class IServiceContext;
class NorlandForwardingTelemetryService;
class NorlandSessionSender;
class SessionLogger;

/// Builds the telemetry pipeline, and switches its parts at each update of the client configuration. Nothing is
/// collected or sent for a player who is under age or has refused usage sharing. Main thread only.
class BraskTelemetryController final : public Object {
public:
    static BraskTelemetryController& Instance();

    BraskTelemetryController();
    ~BraskTelemetryController() override;

    void Initialize();
    /// Also follows the local player, whose id every event carries.
    void SetServices(IServiceContext& services);

    /// Null before `Initialize`.
    Ref<ITelemetryService> GetTelemetryService() const { return m_telemetryService; }
    /// Switches the senders by the player's consent at once, rather than at the next configuration.
    void RefreshUsageSharingConsent();
    /// Logs through that service, if there is one.
    void LogEvent(const String& eventName, const Ref<TallyEvent>& event);

    /// Facts that events and uploads carry: the session id, the galaxy, the faction and so on.
    const StringMap& CustomKeys() const { return m_customParameterMap; }
    void AddCustomKey(const String& key, const String& value) { m_customParameterMap.Set(key, value); }
    bool GetCustomKey(std::string_view key, String& value) const;

    /// The id of the SDK's tracking session; empty while it has none.
    String GetSessionId();
    String RefreshSessionId();
    void ClearSession();

    void SetGamePlayerID(const String& id);
    /// The player's ids, as the JSON that heads each stored file.
    String GetGlobalTesselContext();
    void ResetGlobalContext() { m_globalContext = nullptr; }
    /// The same ids, by the names of purchase telemetry.
    StringMap GetAccountDictionary() const;

    /// The queue on the device that events of a kind are stored in.
    void AddPersistantQueueForTelemetryType(Ref<SessionLogger> queue, const String& type);
    Ref<SessionLogger> GetPersistanceQueueForTelemetryType(const String& type) const;

private:
    class BraskTesselTracker;

    void OnClientConfigUpdated();
    /// Any change of the identity may change the player's ids.
    void KeymarkServiceStatusEventHandler(const TesselBridge_KeymarkService::StatusInfo& statusInfo);
    void OnLocalPlayerIdSet(const EntityId& id);
    void OnSdkEvent(const Json& eventData);

    StringMap m_customParameterMap;
    Ref<TelemetryGateway> m_telemetryService;
    Ref<TesselForwardingTelemetryService> m_tesselForwarder;
    Ref<NorlandForwardingTelemetryService> m_norlandForwarder;
    Ref<NorlandSessionSender> m_norlandSender;
    Map<String, Ref<SessionLogger>> m_persistantQueues;
    Ref<ITesselTracker> m_braskTracker;
    String m_globalContext;
    Subscriptions m_localPlayer;
};

}  // namespace Brask
