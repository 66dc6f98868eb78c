#pragma once

#include "sdk_bridge/messaging/tessel_bridge_messaging_service.h"

namespace Brask {

/// The messaging connection on its own, without channels.
class TesselBridge_MessagingConnectionService final : public StatelessBinding<TesselBridge_MessagingConnectionService> {
public:
    struct DisconnectedListener final : ListenerHandle {};
    using ConnectCallback = Delegate<void(const Ref<TesselBridge_Error>& error)>;
    using DisconnectedCallback = Delegate<void(TesselBridge_MessagingService::DisconnectionReason disconnectionReason)>;

    static void Connect(const ConnectCallback& callback);
    static void Disconnect();
    static void Reconnect(const ConnectCallback& callback);
    static Ref<DisconnectedListener> AddDisconnectedListener(const DisconnectedCallback& callback);
    /// Unlike the other removals this one reaches the SDK every time, so remove each listener once.
    static void RemoveDisconnectedListener(const Ref<DisconnectedListener>& listener);
};

}  // namespace Brask
