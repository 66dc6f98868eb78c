/*
 * Owns one socket at a time and turns its events into calls on the handler. Connect drops the
 * previous socket, hooks up a new one and opens it if the handler is ready. Once it is open, the
 * heartbeat helper is made, the mode becomes Connected and the handler is told. STOMP frames go
 * out through SendMessage, which needs both that mode and that helper. Failures and closures by
 * the other side go to the handler, which decides about another attempt.
 */
#include "network/stomp/web_socket_connection.h"

#include "contracts/services/i_auth_service.h"
#include "engine/net/web_socket.h"
#include "foundation/service_context.h"
#include "network/connectivity/network_controller.h"
#include "network/errors/i_error_handler_service.h"
#include "network/http/http_request_utils.h"
#include "network/http/net_stats.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_client_config.h"
#include "network/settings/brask_server_settings.h"
#include "network/stomp/heartbeat_helper.h"
#include "network/stomp/stomp_utils.h"

namespace Brask {

namespace {

constexpr uint16_t AbnormalClosure = 1006;

}  // namespace

WebSocketConnection::WebSocketConnection(IServiceContext& services, IWebsocketCallbackHandler& handler,
                                         Action pingSession)
    : m_services(&services),
      m_pingSession(std::move(pingSession)),
      m_handler(&handler),
      m_subscriptionManager(Make<WebSocketSubscriptionManager>(*this)) {
    // Holds a weak reference, so that this global hook does not keep the connection alive. A later
    // connection replaces the hook with its own.
    Engine::HttpSettings::Instance().OnBeforeQuit = [weak = WeakRef(this)] {
        if (const auto self = weak.Lock()) self->Dispose();
        return true;
    };
}

const String& WebSocketConnection::WebsocketUri() {
    if (m_webSocketUri.IsNull() && BraskClientConfig::IsLoaded()) {
        m_webSocketUri = HTTPRequestUtils::NormalizeUrl(BraskServerSettings::Instance().WebsocketPath());
    }
    return m_webSocketUri;
}

int WebSocketConnection::Latency() const {
    return IsConnected() ? m_websocket->Latency() : -1;
}

void WebSocketConnection::Connect() {
    Disconnect();
    SetSocketMode(WebSocketMode::Connecting);
    // WebsocketUri also fills m_webSocketUri, which CreateSocket reads directly. After this return
    // the mode stays Connecting with no socket, until Connect is called again.
    if (WebsocketUri().IsNull() || !NetworkController::Instance()->DataAllowed()) return;
    try {
        AttachSocket(CreateSocket());
    } catch (const ArgumentError&) {
        // The handler's OnClosed is not called on this path, so the failure is reported without
        // setting off a retry through it.
        return ReportFailedToConnect();
    }
    if (m_handler->IsReady()) m_websocket->Open();
}

void WebSocketConnection::Disconnect() {
    // The idle question belongs to the session that is ending; a new one comes with the next connection.
    DropHeartbeatHelper();
    // The listeners go before the socket is closed, so that its OnClosed cannot reach the handler
    // and pass for a lost connection. The local reference keeps the socket alive until Close has
    // been called.
    const auto socket = m_websocket;
    AttachSocket(nullptr);
    if (socket) socket->Close();
    SetSocketMode(WebSocketMode::Closed);
}

void WebSocketConnection::SendMessage(ByteSpan bytes) {
    if (!IsConnected()) throw InvalidOperationError("Trying to send websocket message, but not connected");
    NetStats::AddUploaded(CountOf(bytes), NetStats::Websocket);
    m_websocket->Send(bytes);
    m_heartbeatHelper->ResetTimeout();
}

void WebSocketConnection::SendConnectFrame(const Ref<SessionData>& session) {
    StompUtils::Headers headers;
    StompUtils::AddSessionHeader(headers, session);
    headers.Add(StompHeaders::ACCEPT_VERSION, "1.2");
    headers.Add(StompHeaders::DEVICE_PLATFORM, Platform::GetPlatformForTracking());
    const auto frame = StompUtils::BuildMessage(StompOperation::CONNECT, headers);
    if (!frame) throw ArgumentError("Stomp connect message was invalid.");
    SendMessage(*frame);
}

// The map is this method's own, so the type and length that BuildMessage adds do not reach the
// caller's.
void WebSocketConnection::StompSend(Map<String, String> headers, const String& body) {
    const auto frame = StompUtils::BuildMessage(StompOperation::SEND, headers, body.View());
    if (!frame) throw ArgumentError("Stomp subscription message was invalid.");
    SendMessage(*frame);
}

void WebSocketConnection::OnDispose() {
    // Done while the socket may still be open, so that the UNSUBSCRIBE frames can go out; after
    // Disconnect, SendMessage would throw.
    m_subscriptionManager->Dispose();
    if (m_websocket) Disconnect();
    DropHeartbeatHelper();
}

void WebSocketConnection::SetSocketMode(WebSocketMode mode) {
    m_webSocketStatus.Mode = mode;
    OnSocketStatusChanged.Raise(m_webSocketStatus);
}

Ref<Engine::WebSocket> WebSocketConnection::CreateSocket() {
    auto socket = Make<Engine::WebSocket>(m_webSocketUri);
    HTTPRequestUtils::AddStandardHeaders(socket->UpgradeHeaders,
                                         m_services->GetProvider<IAuthService>()->CurrentSession(),
                                         m_services->GetProvider<IUserAgentService>()->UserAgent());
    if (BraskServerSettings::Instance().EnableWebsocketCompression)
        socket->Compression = Engine::WebSocketCompression{};
    return socket;
}

void WebSocketConnection::AttachSocket(Ref<Engine::WebSocket> socket) {
    // Also unhooks the old socket when another takes its place, so that late events of a replaced
    // socket are not heard.
    m_socketListeners.Clear();
    m_websocket = std::move(socket);
    if (!m_websocket) return;
    m_socketListeners.Add(m_websocket->OnOpen, Bind(this, &WebSocketConnection::WebSocketOnOpen));
    m_socketListeners.Add(m_websocket->OnError, Bind(this, &WebSocketConnection::WebSocketOnError));
    m_socketListeners.Add(m_websocket->OnClosed, Bind(this, &WebSocketConnection::HandleSocketError));
    m_socketListeners.Add(m_websocket->OnBinary, Bind(this, &WebSocketConnection::ProcessMessage));
    m_socketListeners.Add(m_websocket->OnText, Bind(this, &WebSocketConnection::ProcessTextMessage));
}

void WebSocketConnection::WebSocketOnOpen() {
    const auto& config = BraskClientConfig::Instance();
    if (config.WebSocketHeartbeatInterval() > TimeSpan())
        m_websocket->StartPinging(config.WebSocketHeartbeatInterval());
    // Made before the mode changes, since listeners of the status event and the handler's OnOpen
    // may send at once, and SendMessage uses the helper without a null check.
    if (!m_heartbeatHelper)
        m_heartbeatHelper =
            Make<HeartbeatHelper>(*m_services.Lock(), *this, config.UserSessionHeartbeatInterval(), m_pingSession);
    SetSocketMode(WebSocketMode::Connected);
    m_handler->OnOpen(*this);
}

void WebSocketConnection::WebSocketOnError(const String&) {
    const Ref<Engine::HttpResponse> response = m_websocket->UpgradeResponse();
    // Without an HTTP answer there is no status to pass on. With an answer of 503 the handler gets
    // code 1006 and a text that names the 503.
    if (!response) return HandleSocketError(AbnormalClosure, UNKNOWN_ERROR_TXT);
    // Trying again with a session that was refused is of no use, so the handler is not told.
    if (response->StatusCode == 401) return ReportFailedToConnect();
    HandleSocketError(AbnormalClosure, fmt::format("Status Code from Server: {} and Message: {}", response->StatusCode,
                                                   response->Message));
}

void WebSocketConnection::HandleSocketError(uint16_t code, const String& message) {
    DropHeartbeatHelper();
    // An attempt that never opened keeps the mode Connecting, so no status event is raised for it.
    // The socket stays attached until the next Connect or Disconnect.
    if (IsConnected()) SetSocketMode(WebSocketMode::Closed);
    m_handler->OnClosed(code, message);
}

void WebSocketConnection::ProcessMessage(const Bytes& bytes) {
    NetStats::AddDownloaded(CountOf(bytes), NetStats::Websocket);
    m_handler->OnMessageReceived(bytes);
}

void WebSocketConnection::ProcessTextMessage(const String& text) {
    // Text is counted in UTF-16 units, not in bytes: the letter é counts as 1, though it takes 2
    // bytes in UTF-8.
    NetStats::AddDownloaded(static_cast<int>(Utf16Length(text)), NetStats::Websocket);
    m_handler->OnTextMessageReceived(text);
}

void WebSocketConnection::ReportFailedToConnect() {
    m_services->GetProvider<IErrorHandlerService>()->HandleError(Make<WebsocketErrorInfo>(
        WebSocketErrorType::FailedToConnect, String("Error establishing websocket connection. ") + m_webSocketUri));
}

void WebSocketConnection::DropHeartbeatHelper() {
    // The member is emptied before Dispose runs, so that a call back into this method finds
    // nothing to dispose of twice.
    if (const auto helper = std::exchange(m_heartbeatHelper, nullptr)) helper->Dispose();
}

}  // namespace Brask
