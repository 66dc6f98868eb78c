/*
 * Connects the game and the SDK to the telemetry pipeline that Initialize builds. Events of the
 * game go through LogEvent to the gateway and its three forwarders, while events of the SDK come
 * back through a tracker to OnSdkEvent, which hands a chosen few straight to the Norland
 * forwarder. OnClientConfigUpdated turns consent and configuration into the state of the gateway,
 * two forwarders and the sender. The custom keys hold the session id and the facts that an upload
 * reads. Initialize has to run before the configuration handler, which uses those parts directly.
 */
#include "services/account/telemetry/brask_telemetry_controller.h"

#include "contracts/services/i_local_player_service.h"
#include "contracts/services/telemetry_types.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "foundation/service_context.h"
#include "network/http/i_http_request_service.h"
#include "network/settings/brask_client_config.h"
#include "sdk_bridge/corbel/tessel_bridge_corbel_environment.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_service.h"
#include "sdk_bridge/tessel_bridge_application_environment.h"
#include "sdk_bridge/tracking/i_tessel_tracker.h"
#include "sdk_bridge/tracking/tessel_bridge_tracking_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/telemetry/norland.h"

namespace Brask {

using namespace TelemetryConstants;
using Environment = TesselBridge_ApplicationEnvironment;

/// Hears every event that the SDK logs, the game's own included.
class BraskTelemetryController::BraskTesselTracker final : public ITesselTracker {
public:
    void onSetDefaultEnableState(bool, bool) override {}
    void onSetEnable(bool) override {}
    void onSetPostEnable(bool) override {}
    void onSetContextAttribute(const String&, const Json&) override {}
    String onLogEvent(const Json& eventData) override {
        // The tracker keeps no reference to the controller: the controller owns the tracker, and a
        // Ref back would make a cycle.
        Instance().OnSdkEvent(eventData);
        return "";
    }
};

BraskTelemetryController& BraskTelemetryController::Instance() {
    auto& instance = Global<Ref<BraskTelemetryController>>::Get();
    // The slot stays empty until Make returns, so the constructor must not call Instance, or it
    // would build a second object without end.
    if (!instance) instance = Make<BraskTelemetryController>();
    return *instance;
}

BraskTelemetryController::BraskTelemetryController() : m_braskTracker(Make<BraskTesselTracker>()) {
    EngineLog::Info("Initializing TelemetryController");
}

BraskTelemetryController::~BraskTelemetryController() = default;

void BraskTelemetryController::Initialize() {
    BraskClientConfig::Instance().OnConfigUpdate += Bind(this, &BraskTelemetryController::OnClientConfigUpdated);
    const auto queue = Make<SessionLogger>();
    queue->InitializeWithRootFolder(NORLAND_FOLDER);
    // The map and the sender share this one queue: what the forwarder finds by type and appends to
    // is what the sender uploads.
    AddPersistantQueueForTelemetryType(queue, NorlandTelemetryEvent::TelemetryType);
    m_norlandSender = Make<NorlandSessionSender>(queue);

    m_tesselForwarder = Make<TesselForwardingTelemetryService>();
    m_norlandForwarder = Make<NorlandForwardingTelemetryService>();
    m_telemetryService = Make<TelemetryGateway>();
    m_telemetryService->AddForwarder(m_tesselForwarder);
    m_telemetryService->AddForwarder(m_norlandForwarder);
    m_telemetryService->AddForwarder(Make<CrashReportTelemetryService>());
    // The gateway starts switched off, and OnClientConfigUpdated switches it on once there is
    // consent.
    m_telemetryService->SetEnable(false);

    RefreshSessionId();
    TesselBridge_KeymarkService::AddStatusUpdateListener(
        Bind(this, &BraskTelemetryController::KeymarkServiceStatusEventHandler));
    // An empty value is not stored, so BuildRequest finds no such key and leaves the field out of
    // the envelope.
    const auto addIfKnown = [this](const char* key, const String& value) {
        if (!value.IsNullOrEmpty()) AddCustomKey(key, value);
    };
    addIfKnown(KIVODEVICEID, TesselBridge_CorbelEnvironment::GetKivoDeviceId());
    addIfKnown(TITLE_ID, TesselBridge_CorbelEnvironment::GetSellId());
    addIfKnown(LOCATION, Environment::GetApplicationLanguageCode());
    TesselBridge_TrackingService::registerTracker(m_braskTracker);
}

void BraskTelemetryController::KeymarkServiceStatusEventHandler(const TesselBridge_KeymarkService::StatusInfo&) {
    ResetGlobalContext();
}

void BraskTelemetryController::AddPersistantQueueForTelemetryType(Ref<SessionLogger> queue, const String& type) {
    m_persistantQueues.Set(type, std::move(queue));
}

Ref<SessionLogger> BraskTelemetryController::GetPersistanceQueueForTelemetryType(const String& type) const {
    return m_persistantQueues.GetOrDefault(type);
}

void BraskTelemetryController::SetServices(IServiceContext& services) {
    if (m_norlandSender) m_norlandSender->HTTPRequestService = services.TryGetServiceProvider<IHTTPRequestService>();
    // Drops the subscription to the earlier player service first, so that a second call does not
    // leave two handlers.
    m_localPlayer.Clear();
    if (const auto player = services.TryGetServiceProvider<ILocalPlayerService>()) {
        m_localPlayer.Add(player->LocalPlayerIdSet, Bind(this, &BraskTelemetryController::OnLocalPlayerIdSet));
    }
}

void BraskTelemetryController::OnLocalPlayerIdSet(const EntityId& id) {
    SetGamePlayerID(id.ToString());
}

void BraskTelemetryController::LogEvent(const String& eventName, const Ref<TallyEvent>& event) {
    if (m_telemetryService) m_telemetryService->LogEvent(Make<TelemetryEvent>(eventName, event));
}

bool BraskTelemetryController::GetCustomKey(std::string_view key, String& value) const {
    // The value is overwritten even for an unknown key. The result tells a missing key from one
    // stored empty, as SID is after ClearSession.
    value = m_customParameterMap.GetOrDefault(key);
    return m_customParameterMap.Find(key) != nullptr;
}

// An empty SID counts as unknown, so the SDK is asked again on each call until it gives an id.
String BraskTelemetryController::GetSessionId() {
    const String id = m_customParameterMap.GetOrDefault(SID);
    return id.IsNullOrEmpty() ? RefreshSessionId() : id;
}

String BraskTelemetryController::RefreshSessionId() {
    const String id = TesselBridge_TrackingService::GetSessionId();
    AddCustomKey(SID, id);
    return id;
}

void BraskTelemetryController::ClearSession() {
    AddCustomKey(SID, "");
    NorlandTelemetryEvent::ResetStepCounter();
}

void BraskTelemetryController::SetGamePlayerID(const String& id) {
    AddCustomKey(GAME_PLAYER_ID, id);
    if (m_telemetryService) Environment::SetGameSpecifiedPlayerId(id);
    // Comes after the environment has the id, because the next context is built from its player id
    // map.
    ResetGlobalContext();
}

// Returns the cached text until ResetGlobalContext makes it null. A user id "u1" gives gid "0",
// pid "u1", pidt "corbel" and pidm; without a user id, pid and pidt are absent.
String BraskTelemetryController::GetGlobalTesselContext() {
    if (!m_globalContext.IsNull()) return m_globalContext;
    Json context;
    context["gid"] = "0";
    if (const String userId = TesselBridge_CorbelEnvironment::GetCorbelId(); !userId.IsNullOrEmpty()) {
        context["pid"] = userId;
        context["pidt"] = "corbel";
    }
    context["pidm"] = ToJson(Environment::GetPlayerIdMap());
    return m_globalContext = PrintJson(context);
}

StringMap BraskTelemetryController::GetAccountDictionary() const {
    StringMap accounts{{"cor_id", TesselBridge_CorbelEnvironment::GetCorbelId()}};
    const StringMap ids = Environment::GetPlayerIdMap();
    for (const auto& [name, kind] :
         {std::pair{"pers_id", "persona"}, {"hub_id", "hubline"}, {"account_id", GAME_PLAYER_ID}}) {
        // A kind that the map lacks adds nothing, so the result may hold cor_id alone.
        if (const String* id = ids.Find(kind)) accounts.Add(name, *id);
    }
    return accounts;
}

void BraskTelemetryController::RefreshUsageSharingConsent() {
    if (m_telemetryService && BraskClientConfig::IsLoaded()) OnClientConfigUpdated();
}

void BraskTelemetryController::OnClientConfigUpdated() {
    const auto& config = BraskClientConfig::Instance();
    const bool consent = HasUsageSharingConsent();
    if (consent != m_telemetryService->IsEnabled()) m_telemetryService->SetEnable(consent);
    m_norlandForwarder->SetEnable(consent && config.NorlandForwarderEnabled());
    m_tesselForwarder->SetEnable(consent && config.TallyForwarderEnabled());
    // Posting by the SDK follows the forwarder: consent with the tally flag off gives false here.
    TesselBridge_TrackingService::SetPostEnable(m_tesselForwarder->IsEnabled());

    // Without a configured size the queue keeps its present limit, at first 50000 bytes.
    if (const auto size = config.NorlandPersistentBufferSize()) {
        GetPersistanceQueueForTelemetryType(NorlandTelemetryEvent::TelemetryType)->SetMaxLogSize(*size);
    }
    m_norlandSender->SetTimeOut(config.NorlandSenderTimeout());
    m_norlandSender->SetEnable(consent && config.NorlandSenderEnabled());
}

// A start renews the session before its event is stored and an end clears it afterwards, so both
// events fall within the session they bound.
void BraskTelemetryController::OnSdkEvent(const Json& eventData) {
    if (!eventData.is_object() || !m_norlandForwarder) return;
    const auto event = Make<TelemetryEvent>(eventData);
    const String& name = event->EventName;
    // A missing key yields a null Json, which equals no string.
    const auto has = [&](const char* key, const char* value) { return eventData.value(key, Json()) == value; };

    const bool isStart = name == TallyEventNames::BOOT_START;
    const bool isEnd = name == TallyEventNames::BOOT_END;
    // A start with the status "update_source" continues the session: the id and the step counter
    // stay as they are.
    if (isStart && !has(STATUS, "update_source")) {
        ClearSession();
        RefreshSessionId();
    }
    // The game's own events come back through here; the gateway has stored those already.
    const bool isSignIn = (name == TallyEventNames::LOGIN || name == TallyEventNames::LOGOUT) && !has(TYPE, GAME);
    const bool isPush = name == TallyEventNames::MESSAGE && has(TYPE, PN);
    // This path goes round the gateway, so consent is checked here.
    if ((isStart || isEnd || isSignIn || isPush) && HasUsageSharingConsent()) m_norlandForwarder->LogEvent(event);
    if (isEnd) ClearSession();
}

}  // namespace Brask
