#pragma once

#include <set>

#include <random>

#include "network/stomp/web_socket_connection.h"

namespace Brask {

enum class WebSocketErrorType : int32_t;

/// The live push channel. It connects whenever it is wanted and permitted, again after a close (at once the first
/// time after a healthy connection, then backing off), and turns each pushed frame that passes the maintenance and
/// version checks into an `UpdateMessage`.
///
/// A connection is healthy once it has stayed up `HealthySeconds` and each of its subscriptions has been answered; one
/// that closes before is a failure, as a refused upgrade is. Failures that go on for `UnreachableSeconds` show that
/// the game server could not be reached.
class WebsocketService final : public IWebsocketService, public IWebsocketCallbackHandler, public Disposable {
public:
    /// `pingSession` keeps the game session alive while the player is idle.
    WebsocketService(IServiceContext& services, Action pingSession);

    bool HasWebsocketConnection() const override { return m_websocketConnection->IsConnected(); }
    WebSocketStatus SocketStatus() const override { return m_websocketConnection->SocketStatus(); }
    bool SupportsLogging() const override { return true; }
    int Latency() const override { return m_websocketConnection->Latency(); }
    void RequestConnection() override;
    void Disconnect() override;
    void StompSubscribe(const String& subscriptionId, const String& path) override;
    void StompUnsubscribe(const String& subscriptionId) override;
    void StompSend(Map<String, String> headers, const String& body) override;
    const SubscriptionCounts& Subscriptions() const override;

    static constexpr double HealthySeconds = 30;
    /// The close code of a server that ended the socket's session (it expired, or later sign-ins closed it): the
    /// player is told, and no reconnect follows.
    static constexpr uint16_t SessionEndedCode = 4001;
    static constexpr double UnreachableSeconds = 100;

    bool IsReady() const override { return m_websocketConnectionAllowed; }
    bool IsInitialized() const override { return m_websocketActivated; }
    void OnOpen(WebSocketConnection& connection) override;
    void OnMessageReceived(const Bytes& bytes) override;
    void OnTextMessageReceived(const String& text) override { OnTextWebsocketMessageReceived.Raise(text); }
    void OnClosed(uint16_t code, const String& message) override;

    void TriggerOnAuthenticated() { OnAuthenticated.Raise(); }
    void ClearMessageOrderTrackers();

private:
    /// The highest message id that was seen, by entity id.
    using OrderTracker = Map<String, int64_t>;

    void OnDispose() override;
    Ref<SessionData> CurrentSession() const;
    void DispatchOnSocketStatusChanged(WebSocketStatus status) { OnSocketStatusChanged.Raise(status); }
    void UpdateWebsocketWithCurrentPermissions();
    void OnWebsocketPermissionsChanged(bool allowed);
    void PerformConnect();
    void PerformDisconnect();
    void CheckNetworkTimeout();
    /// After a connection closes: at once the first time, then after a wait that doubles with each failure, with
    /// jitter, up to the client configuration's retry interval. A storm of closes would otherwise have every client
    /// reconnect many times a second for as long as the cause lasts.
    void ScheduleReconnect();
    /// Counts the open connection as healthy once it is: the next close reconnects at once again.
    void CheckHealthy();
    /// Forgets the failures.
    void ResetFailures();
    void OnUpdate();

    /// Null for a frame that is to be ignored.
    Ref<StompMessage> AcceptFrame(const Bytes& bytes);
    bool CheckMaintenanceMode(const StompMessage& frame);
    bool CheckMinimumVersion(const StompMessage& frame);
    template <class Component>
    void DropOutOfOrderData(UpdateMessage& message, OrderTracker& tracker);
    void RaiseError(WebSocketErrorType type, std::string_view textId, bool logToServer);

    WeakRef<IServiceContext> m_services;
    Ref<WebSocketConnection> m_websocketConnection;
    bool m_websocketConnectionAllowed = false;
    bool m_websocketActivated = false;
    /// When a loading screen covers the game if the permission has not come back, on the monotonic clock.
    std::optional<double> m_networkTimeoutAt;
    std::optional<double> m_reconnectAt;
    /// Closes since the last healthy connection.
    int m_failedConnects = 0;
    /// When the open connection opened, and the subscriptions that it has answered.
    std::optional<double> m_openedAt;
    std::set<String> m_answered;
    /// When the first failure since the last healthy connection was, and whether the player was told of it.
    std::optional<double> m_failingSince;
    bool m_toldUnreachable = false;
    /// Apart from the game's shared random source, whose sequence it would disturb.
    std::minstd_rand m_jitter{std::random_device{}()};
    OrderTracker m_lastFleetActivitySummaryMessageIdSeen;
    OrderTracker m_lastAllianceSubscriptionMessageIdSeen;
    Brask::Subscriptions m_subscriptions;
};

}  // namespace Brask
