#pragma once

#include "network/stomp/web_socket_subscription_manager.h"

namespace Brask {

namespace Engine {
class WebSocket;
}
class HeartbeatHelper;
class IServiceContext;

/// Hears what happens on a `WebSocketConnection`.
class IWebsocketCallbackHandler : public virtual Object {
public:
    /// Whether the socket may be opened now.
    virtual bool IsReady() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual void OnOpen(WebSocketConnection& connection) = 0;
    virtual void OnMessageReceived(const Bytes& bytes) = 0;
    virtual void OnTextMessageReceived(const String& text) = 0;
    /// The socket closed or failed. Not called for `Disconnect`, nor for an upgrade that was refused with 401.
    virtual void OnClosed(uint16_t code, const String& message) = 0;
};

/// The one socket to the game server. It leaves it to its handler when to connect. Main thread only.
class WebSocketConnection final : public Disposable {
public:
    static constexpr const char* UNKNOWN_ERROR_TXT = "Unknown error";

    /// The handler is held weakly.
    /// `pingSession` keeps the game session alive while the player is idle.
    WebSocketConnection(IServiceContext& services, IWebsocketCallbackHandler& handler, Action pingSession);

    /// An attempt that failed stays `Connecting`.
    WebSocketStatus SocketStatus() const { return m_webSocketStatus; }
    bool IsConnected() const { return m_webSocketStatus.Mode == WebSocketMode::Connected; }
    /// Null until a client configuration has loaded; from then on it never changes.
    const String& WebsocketUri();
    /// In milliseconds; -1 unless connected.
    int Latency() const;
    WebSocketSubscriptionManager& GetSubscriptionManager() const { return *m_subscriptionManager; }

    /// Replaces the present socket.
    void Connect();
    /// Also gives up a socket that is still connecting.
    void Disconnect();

    // These throw `InvalidOperationError` unless connected, and `ArgumentError` for headers that make no frame.
    void SendMessage(ByteSpan bytes);
    void SendConnectFrame(const Ref<SessionData>& session);
    void StompSend(Map<String, String> headers, const String& body);

    Event<WebSocketStatus> OnSocketStatusChanged;

private:
    void OnDispose() override;
    void SetSocketMode(WebSocketMode mode);
    Ref<Engine::WebSocket> CreateSocket();
    void AttachSocket(Ref<Engine::WebSocket> socket);
    void WebSocketOnOpen();
    void WebSocketOnError(const String& error);
    void HandleSocketError(uint16_t code, const String& message);
    void ProcessMessage(const Bytes& bytes);
    void ProcessTextMessage(const String& text);
    void ReportFailedToConnect();
    void DropHeartbeatHelper();

    WeakRef<IServiceContext> m_services;
    Action m_pingSession;
    WeakRef<IWebsocketCallbackHandler> m_handler;
    Ref<WebSocketSubscriptionManager> m_subscriptionManager;
    Ref<Engine::WebSocket> m_websocket;
    Subscriptions m_socketListeners;
    String m_webSocketUri;
    /// From the first open until a socket error, across disconnects.
    Ref<HeartbeatHelper> m_heartbeatHelper;
    WebSocketStatus m_webSocketStatus;
};

}  // namespace Brask
