/*
 * Sends a SUBSCRIBE frame for the first holder of a subscription and an UNSUBSCRIBE for the last,
 * through the connection that owns this object. The counts are keyed by id and session together.
 * An entry that falls to zero stays in the map: a later Subscribe finds the zero and sends again,
 * and OnDispose still visits it.
 */
#include "network/stomp/web_socket_subscription_manager.h"

#include "network/stomp/stomp_utils.h"
#include "network/stomp/web_socket_connection.h"

namespace Brask {

// Held weakly, because the connection owns this object and a strong reference back would keep both
// alive.
WebSocketSubscriptionManager::WebSocketSubscriptionManager(WebSocketConnection& connection)
    : m_connection(&connection) {}

void WebSocketSubscriptionManager::Subscribe(const String& subscriptionId, const String& path,
                                             const Ref<SessionData>& session) {
    const SubscriptionData key{subscriptionId, session};
    const int count = m_connectionCount.GetOrDefault(key);
    // Two calls for one id and session send one frame and leave a count of 2. The path is not part
    // of the key, so the second call's path is not used.
    if (count == 0) DoSubscribe(subscriptionId, path, session);
    m_connectionCount.Set(key, count + 1);
}

void WebSocketSubscriptionManager::Unsubscribe(const String& subscriptionId, const Ref<SessionData>& session) {
    int* count = m_connectionCount.Find({subscriptionId, session});
    // A surplus call, or one under another session than the one that subscribed, changes nothing,
    // and the count cannot fall below zero.
    if (!count || *count == 0) return;
    if (--*count == 0 && m_connection->IsConnected()) DoUnsubscribe(subscriptionId, session);
}

void WebSocketSubscriptionManager::OnDispose() {
    try {
        for (const auto& [pair, count] : m_connectionCount) DoUnsubscribe(pair.SubscriptionId, pair.Session);
    } catch (const InvalidOperationError&) {
        // The socket is down: the server ended its side of every view with it.
    }
}

void WebSocketSubscriptionManager::DoSubscribe(const String& subscriptionId, const String& path,
                                               const Ref<SessionData>& session) {
    StompUtils::Headers headers;
    StompUtils::AddSessionHeader(headers, session);
    headers.Add(StompHeaders::IDENTIFIER, subscriptionId);
    headers.Add(StompHeaders::DESTINATION, path);
    StompUtils::AddVersionHeaders(headers);
    const auto frame = StompUtils::BuildMessage(StompOperation::SUBSCRIBE, headers);
    if (!frame) throw ArgumentError("Stomp subscription message was invalid.");
    m_connection->SendMessage(*frame);
}

void WebSocketSubscriptionManager::DoUnsubscribe(const String& subscriptionId, const Ref<SessionData>& session) {
    StompUtils::Headers headers;
    StompUtils::AddSessionHeader(headers, session);
    headers.Add(StompHeaders::IDENTIFIER, subscriptionId);
    const auto frame = StompUtils::BuildMessage(StompOperation::UNSUBSCRIBE, headers);
    if (!frame) throw ArgumentError("Stomp unsubscribe message was invalid.");
    m_connection->SendMessage(*frame);
}

}  // namespace Brask
