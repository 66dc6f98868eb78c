#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "core/delegate.h"
#include "core/enum.h"
#include "foundation/network/stomp_message_types.h"
#include "network/messages/message_types.h"

namespace Brask {

class UpdateMessage;

BRASK_ENUM(WebSocketMode, Closed, Connecting, Connected);

struct WebSocketStatus {
    WebSocketMode Mode = WebSocketMode::Closed;
};

/// A subscription id within one game session. Sessions are compared by identity.
struct SubscriptionData {
    struct Hash {
        size_t operator()(const SubscriptionData& key) const { return std::hash<String>()(key.SubscriptionId); }
    };
    bool operator==(const SubscriptionData&) const = default;

    String SubscriptionId;
    Ref<SessionData> Session;
};

/// The holders of each subscription.
using SubscriptionCounts = Map<SubscriptionData, int, SubscriptionData::Hash>;

/// The push channel. It is registered for the length of a game session. Main thread only.
class IWebsocketService : public virtual Object {
public:
    /// An attempt to connect has begun.
    Event<> OnAuthenticated;
    /// With the type of the frame's last record.
    Event<const Ref<StompMessage>&, const Ref<UpdateMessage>&, MessageTypes> OnStompWebsocketMessageReceived;
    Event<const String&> OnTextWebsocketMessageReceived;
    Event<> OnWebsocketOpened;
    /// Not raised by `Disconnect`.
    Event<> OnWebsocketDisconnected;
    Event<WebSocketStatus> OnSocketStatusChanged;

    virtual bool HasWebsocketConnection() const = 0;
    virtual WebSocketStatus SocketStatus() const {
        return {HasWebsocketConnection() ? WebSocketMode::Connected : WebSocketMode::Closed};
    }
    virtual bool SupportsLogging() const = 0;
    /// In milliseconds; -1 without a connection.
    virtual int Latency() const = 0;

    /// Keeps the socket open whenever the network permits it, until `Disconnect`.
    virtual void RequestConnection() = 0;
    virtual void Disconnect() = 0;

    /// This and `StompSend` throw `InvalidOperationError` without a connection.
    virtual void StompSubscribe(const String& subscriptionId, const String& path) = 0;
    /// Without a connection it only lets go of the subscription, which ended with the socket.
    virtual void StompUnsubscribe(const String& subscriptionId) = 0;
    virtual void StompSend(Map<String, String> headers, const String& body) = 0;
    virtual const SubscriptionCounts& Subscriptions() const = 0;
};

}  // namespace Brask
