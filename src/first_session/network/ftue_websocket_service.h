#pragma once

#include "contracts/first_session/i_ftue_service.h"
#include "network/stomp/i_websocket_service.h"

namespace Brask {

class IServiceContext;

/// The push channel of the offline first session. There is no socket: it receives the frames of the first-session
/// service and passes them through the same parsing as the live channel, so that the view service, the entity store
/// and the processors run unchanged. It sends nothing.
class FTUEWebsocketService final : public IWebsocketService, public IFTUESubscriber {
public:
    explicit FTUEWebsocketService(IServiceContext& services) : m_services(&services) {}

    bool HasWebsocketConnection() const override { return m_hasWebsocketConnection; }
    bool SupportsLogging() const override { return false; }
    int Latency() const override { return -1; }
    void RequestConnection() override;
    void Disconnect() override;
    /// The first session has no server to send to: these three throw `NotSupportedError`.
    void StompSubscribe(const String& subscriptionId, const String& path) override;
    void StompUnsubscribe(const String& subscriptionId) override;
    void StompSend(Map<String, String> headers, const String& body) override;
    const SubscriptionCounts& Subscriptions() const override { return m_noSubscriptions; }

    void OnFTUEMessageReceived(const Bytes& bytes) override;
    void OnFTUETextMessageReceived(const String& text) override { OnTextWebsocketMessageReceived.Raise(text); }

private:
    WeakRef<IServiceContext> m_services;
    bool m_hasWebsocketConnection = false;
    const SubscriptionCounts m_noSubscriptions;
};

}  // namespace Brask
