#pragma once

#include "network/stomp/i_websocket_service.h"

namespace Brask {

class WebSocketConnection;

/// Counts the holders of each subscription, so that only the first subscribes and only the last unsubscribes. The
/// counts outlive the socket. Disposed with its connection, it unsubscribes every pair it recorded.
class WebSocketSubscriptionManager final : public Disposable {
public:
    explicit WebSocketSubscriptionManager(WebSocketConnection& connection);

    /// Throws, and counts nothing, when its frame cannot be sent.
    void Subscribe(const String& subscriptionId, const String& path, const Ref<SessionData>& session);
    /// While the socket is down it only counts.
    void Unsubscribe(const String& subscriptionId, const Ref<SessionData>& session);
    const SubscriptionCounts& GetSubscriptions() const { return m_connectionCount; }

private:
    /// Sends an UNSUBSCRIBE for every recorded pair, whatever its count, in the order recorded, until one cannot be
    /// sent.
    void OnDispose() override;
    void DoSubscribe(const String& subscriptionId, const String& path, const Ref<SessionData>& session);
    void DoUnsubscribe(const String& subscriptionId, const Ref<SessionData>& session);

    WeakRef<WebSocketConnection> m_connection;
    SubscriptionCounts m_connectionCount;
};

}  // namespace Brask
