/*
 * Keeps the push connection open while it is both requested and permitted, and hands the messages
 * it receives to listeners. Requests, permission changes and due retries meet in
 * OnWebsocketPermissionsChanged, which connects or disconnects. A lost connection arrives in
 * OnClosed, which plans the next attempt, and OnUpdate carries it out when its time has come.
 * Incoming bytes pass through AcceptFrame, the message parser and DropOutOfOrderData before the
 * event is raised. These steps share the failure count, the optional time points and the set of
 * answered subscriptions.
 */
#include "network/stomp/websocket_service.h"

#include "components/messages/alliances.h"
#include "components/messages/fleets.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/clock.h"
#include "core/engine_log.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/connectivity/network_controller.h"
#include "network/errors/i_error_handler_service.h"
#include "network/http/response_handlers.h"
#include "network/messages/message_parser.h"
#include "network/settings/brask_client_config.h"
#include "network/stomp/stomp_utils.h"

namespace Brask {

namespace {

constexpr double DefaultNetworkTimeoutSeconds = 15;
/// "The game server could not be reached."
constexpr const char* UnreachableText = "txt_error_auth_service";
constexpr const char* SessionEndedText = "txt_err_session_ended";
constexpr double FirstRetrySeconds = 0.5;
constexpr double DefaultRetryCapSeconds = 10;

double RetryCapSeconds() {
    return BraskClientConfig::IsLoaded() ? BraskClientConfig::Instance().WebSocketRetryInterval().TotalSeconds()
                                         : DefaultRetryCapSeconds;
}

double NetworkTimeoutSeconds() {
    return BraskClientConfig::IsLoaded() ? BraskClientConfig::Instance().NetworkConnectivityTimeout().TotalSeconds()
                                         : DefaultNetworkTimeoutSeconds;
}

}  // namespace

WebsocketService::WebsocketService(IServiceContext& services, Action pingSession)
    : m_services(&services), m_websocketConnection(Make<WebSocketConnection>(services, *this, std::move(pingSession))) {
    m_websocketConnection->OnSocketStatusChanged += Bind(this, &WebsocketService::DispatchOnSocketStatusChanged);
    m_subscriptions.Add(NetworkController::Instance()->OnWebsocketPermissionsChanged,
                        Bind(this, &WebsocketService::OnWebsocketPermissionsChanged));
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnUpdate, Bind(this, &WebsocketService::OnUpdate));
    // The event tells of later changes; this takes in the permission as it stands now.
    UpdateWebsocketWithCurrentPermissions();
}

void WebsocketService::OnDispose() {
    // Cleared first, together with the subscriptions, so that nothing raised while the connection
    // is torn down can start a new one.
    m_websocketActivated = false;
    m_subscriptions.Clear();
    m_websocketConnection->Dispose();
}

void WebsocketService::RequestConnection() {
    m_websocketActivated = true;
    if (!HasWebsocketConnection()) UpdateWebsocketWithCurrentPermissions();
}

// Forgets the retry, the failures and the network deadline, so that neither a new attempt nor a
// loading screen follows a deliberate end.
void WebsocketService::Disconnect() {
    m_websocketActivated = false;
    m_networkTimeoutAt.reset();
    m_reconnectAt.reset();
    ResetFailures();
    m_openedAt.reset();
    ClearMessageOrderTrackers();
    m_websocketConnection->Disconnect();
}

void WebsocketService::StompSubscribe(const String& subscriptionId, const String& path) {
    m_websocketConnection->GetSubscriptionManager().Subscribe(subscriptionId, path, CurrentSession());
}

void WebsocketService::StompUnsubscribe(const String& subscriptionId) {
    m_websocketConnection->GetSubscriptionManager().Unsubscribe(subscriptionId, CurrentSession());
}

void WebsocketService::StompSend(Map<String, String> headers, const String& body) {
    m_websocketConnection->StompSend(std::move(headers), body);
}

const SubscriptionCounts& WebsocketService::Subscriptions() const {
    return m_websocketConnection->GetSubscriptionManager().GetSubscriptions();
}

Ref<SessionData> WebsocketService::CurrentSession() const {
    return m_services->GetProvider<IAuthService>()->CurrentSession();
}

void WebsocketService::ClearMessageOrderTrackers() {
    m_lastFleetActivitySummaryMessageIdSeen.Clear();
    m_lastAllianceSubscriptionMessageIdSeen.Clear();
}

void WebsocketService::UpdateWebsocketWithCurrentPermissions() {
    OnWebsocketPermissionsChanged(NetworkController::Instance()->IsWebsocketConnectionPermitted());
}

void WebsocketService::OnWebsocketPermissionsChanged(bool allowed) {
    m_websocketConnectionAllowed = allowed;
    // What is decided below takes the place of a waiting retry; without permission none may stay
    // pending.
    m_reconnectAt.reset();
    CheckNetworkTimeout();  // No frames run in the background, so the time may have passed unseen.
    m_networkTimeoutAt.reset();
    if (!m_websocketActivated) return;
    if (!allowed) {
        PerformDisconnect();
        // The trackers are kept over an ordinary reconnect; they start afresh after this loss of
        // permission or after Disconnect.
        ClearMessageOrderTrackers();
    } else if (!HasWebsocketConnection()) {
        PerformConnect();
    }
}

void WebsocketService::PerformConnect() {
    m_websocketConnection->Connect();
    TriggerOnAuthenticated();
}

void WebsocketService::PerformDisconnect() {
    // Set ahead of the early return, so that the deadline also runs when there is no socket left
    // to close.
    m_networkTimeoutAt = Clock::Monotonic() + NetworkTimeoutSeconds();
    if (m_websocketConnection->SocketStatus().Mode == WebSocketMode::Closed) return;
    // Read before Disconnect changes the mode. An attempt that has not opened is closed too, but
    // raises no event, since no connection was lost.
    const bool wasConnected = HasWebsocketConnection();
    m_websocketConnection->Disconnect();
    if (wasConnected) OnWebsocketDisconnected.Raise();
}

void WebsocketService::CheckNetworkTimeout() {
    if (!m_networkTimeoutAt || Clock::Monotonic() < *m_networkTimeoutAt) return;
    // Cleared so that the loading screen is requested once per deadline; OnOpen takes the request
    // back.
    m_networkTimeoutAt.reset();
    m_services->GetProvider<ITransitionCoordinatorService>()->RegisterLoadingScreenRequest(
        TransitionId::VIEW_SERVICE_LOADING);
}

void WebsocketService::OnOpen(WebSocketConnection& connection) {
    m_openedAt = Clock::Monotonic();
    // Answers count per connection: what the last socket confirmed says nothing about this one.
    m_answered.clear();
    // The server expects the SUBSCRIBE frames that these listeners send ahead of the CONNECT frame.
    OnWebsocketOpened.Raise();
    // A listener may have disconnected in the meantime, and SendConnectFrame would then throw.
    if (connection.IsConnected()) connection.SendConnectFrame(CurrentSession());
    m_services->GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(
        TransitionId::VIEW_SERVICE_LOADING);
}

void WebsocketService::OnClosed(uint16_t code, const String&) {
    // The connection may have become healthy since the last OnUpdate. If so, this loss counts as a
    // first failure and is retried at once.
    CheckHealthy();
    m_openedAt.reset();
    if (code == SessionEndedCode) {
        // Trying again with a session that has ended is of no use: the player signs in again.
        OnWebsocketDisconnected.Raise();
        RaiseError(WebSocketErrorType::FailedToConnect, SessionEndedText, false);
        return;
    }
    const double now = Clock::Monotonic();
    if (!m_failingSince) {
        m_failingSince = now;
    } else if (now - *m_failingSince >= UnreachableSeconds && !m_toldUnreachable) {
        // Told once per run of failures, until ResetFailures permits it again.
        m_toldUnreachable = true;
        RaiseError(WebSocketErrorType::FailedToConnect, UnreachableText, false);
    }
    // Comes before ScheduleReconnect, which may connect at once, so that listeners hear of the
    // loss ahead of the new attempt.
    OnWebsocketDisconnected.Raise();
    ScheduleReconnect();
}

// An open connection is healthy once HealthySeconds have passed and each subscription with holders
// has been answered. A server that accepts the socket but stays silent therefore does not clear
// the failures, and the waits keep growing. With no held subscriptions the time alone is enough.
void WebsocketService::CheckHealthy() {
    if (!m_openedAt || Clock::Monotonic() - *m_openedAt < HealthySeconds) return;
    for (const auto& [subscription, holders] : Subscriptions()) {
        if (holders > 0 && !m_answered.contains(subscription.SubscriptionId)) return;
    }
    ResetFailures();
    m_openedAt.reset();  // counted once
}

void WebsocketService::ResetFailures() {
    m_failedConnects = 0;
    m_failingSince.reset();
    m_toldUnreachable = false;
}

void WebsocketService::ScheduleReconnect() {
    const int failures = m_failedConnects++;
    if (failures == 0) return UpdateWebsocketWithCurrentPermissions();
    // The first failure is retried at once. From the second on the wait doubles: 0.5, 1, 2, 4 and
    // 8 seconds, then 10 with the default cap. The random factor spreads out clients that lost the
    // server together, so the fourth failure waits between 1 and 2 seconds. Stopping the exponent
    // at 20 keeps the power small however long the failures go on.
    const double wait = std::min(RetryCapSeconds(), FirstRetrySeconds * std::exp2(std::min(failures - 1, 20)));
    m_reconnectAt = Clock::Monotonic() + wait * std::uniform_real_distribution(0.5, 1.0)(m_jitter);
}

void WebsocketService::OnUpdate() {
    CheckNetworkTimeout();
    CheckHealthy();
    if (!m_reconnectAt || Clock::Monotonic() < *m_reconnectAt) return;
    m_reconnectAt.reset();
    UpdateWebsocketWithCurrentPermissions();
}

// Works per entity: with 7 as the last id seen, 6 is removed, 7 passes again, and 9 passes and
// becomes the new mark. The predicate moves the tracker as it goes, so later components of one
// message are compared with earlier ones.
template <class Component>
void WebsocketService::DropOutOfOrderData(UpdateMessage& message, OrderTracker& tracker) {
    for (const auto& [entityId, update] : message.EntityUpdates) {
        // Has this component type read first, because an entry of PendingData without Data cannot
        // be compared and is kept.
        update->ReadPending(DataTypeMap<Component>::TypeId());
        const auto isOutOfOrder = [&](const Ref<IData>& data) {
            const auto component = data.As<Component>();
            if (!component) return false;
            if (component->MessageId >= tracker.GetOrDefault(entityId)) {
                tracker.Set(entityId, component->MessageId);
                return false;
            }
            if (const auto logger = m_services->TryGetServiceProvider<IClientLoggerService>()) {
                logger->Log(IClientLoggerService::LogLevel::ERROR, OperationErrorCode::Network,
                            String(TypeName<Component>()) + " recieved out of order");
            }
            return true;
        };
        std::erase_if(update->UpdatedData, isOutOfOrder);
        std::erase_if(update->PendingData,
                      [&](const PendingData& pending) { return pending.Data && isOutOfOrder(pending.Data); });
    }
}

void WebsocketService::OnMessageReceived(const Bytes& bytes) {
    const auto frame = AcceptFrame(bytes);
    if (!frame) return;
    // Noted before parsing, so a push whose content fails to parse still shows that its
    // subscription is answered.
    m_answered.insert(frame->GetHeader("subscription"));
    if (const String confirmed = frame->GetHeader("subscription-confirmation"); !confirmed.IsNullOrEmpty())
        m_answered.insert(confirmed);
    // Declared outside the try so that the error text can name the type, or Invalid if parsing
    // failed before setting it.
    MessageTypes type = MessageTypes::Invalid;
    try {
        const auto update = MessageParser::ParseMessage(*frame->ContentAsBytes, type, ComponentReading::AsApplied);
        DropOutOfOrderData<FleetActivitySummaryData>(*update, m_lastFleetActivitySummaryMessageIdSeen);
        DropOutOfOrderData<AllianceSubscriptionData>(*update, m_lastAllianceSubscriptionMessageIdSeen);
        OnStompWebsocketMessageReceived.Raise(frame, update, type);
    } catch (const std::exception& error) {
        m_services->GetProvider<IErrorHandlerService>()->HandleError(Make<WebsocketErrorInfo>(
            WebSocketErrorType::FailedToParseMessage,
            String("An exception was thrown while parsing websocket message: ") + EnumName(type),
            Make<CaughtException>(error)));
    }
}

Ref<StompMessage> WebsocketService::AcceptFrame(const Bytes& bytes) {
    // Only pushes are read. The answer to CONNECT is dropped as no error; any other frame is logged and dropped, and
    // the connection goes on, so that one odd frame cannot start a reconnect on every client.
    const std::string_view text = AsText(bytes);
    // Without a newline, find gives npos and substr takes the whole text, so an empty or cut frame
    // is compared as it is.
    const std::string_view command = text.substr(0, text.find('\n'));
    if (command == "CONNECTED") return nullptr;
    if (command != "MESSAGE") {
        // At most 200 bytes are shown, and the debug format escapes control characters, so a
        // binary frame stays one short log entry.
        const std::string_view shown = text.substr(0, std::min<size_t>(text.size(), 200));
        EngineLog::Warning(text.empty() ? std::string("Dropped an empty frame")
                                        : fmt::format("Dropped a frame that is no push: {:?}", shown));
        return nullptr;
    }
    try {
        auto frame = StompUtils::ParseMessage(bytes);
        // OnMessageReceived dereferences ContentAsBytes, so JSON frames stop here. Maintenance is
        // checked ahead of the version, so a frame that announces it does not raise a version
        // error as well. Refused frames do not touch the universe time.
        if (!frame->IsBinary() || !CheckMaintenanceMode(*frame) || !CheckMinimumVersion(*frame)) return nullptr;
        m_services->GetProvider<IUniverseTimeProvider>()->UpdateUniverseTimeFromServer(*frame);
        return frame;
    } catch (const FormatError& error) {
        EngineLog::Warning(fmt::format("Dropped a pushed frame: {}", error.what()));
        return nullptr;
    } catch (const OutOfRangeError& error) {
        EngineLog::Warning(fmt::format("Dropped a pushed frame: {}", error.what()));  // a version or time too large
        return nullptr;
    }
}

bool WebsocketService::CheckMaintenanceMode(const StompMessage& frame) {
    if (frame.GetHeader("server.maintenance") != "true") return true;
    RaiseError(WebSocketErrorType::MaintenanceMode, MaintenanceModeHandler::MAINTENANCE_MESSAGE, false);
    return false;
}

bool WebsocketService::CheckMinimumVersion(const StompMessage& frame) {
    const String* minimum = frame.Headers.Find(VersionHeaderHandler::MinimumVersionHeader(*m_services.Lock()));
    // A frame that does not state the minimum is refused, as the client's version cannot be
    // compared with anything.
    if (!minimum) {
        RaiseError(WebSocketErrorType::ErrorMessage, "txt_unable_to_read_minimum_version", true);
        return false;
    }
    if (GameVersionManager::CurrentVersion() >= VersionNumber(*minimum)) return true;
    RaiseError(WebSocketErrorType::MinimumVersionNotMet, "txt_minimum_version_not_met", true);
    return false;
}

// textId is a localisation key, translated here so that the error carries finished text. The
// version errors ask for logging to the server; maintenance, an unreachable server and an ended
// session do not.
void WebsocketService::RaiseError(WebSocketErrorType type, std::string_view textId, bool logToServer) {
    const String description = m_services->GetProvider<ILocalizationService>()->Translate(textId);
    m_services->GetProvider<IErrorHandlerService>()->HandleError(
        Make<WebsocketErrorInfo>(type, description, nullptr, logToServer));
}

}  // namespace Brask
