#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "core/object.h"

namespace Brask {

class IApplicationManager;
class IServiceContext;
class IWebsocketService;
class StompMessage;
class UpdateMessage;
enum class MessageTypes : int32_t;

/// Watches the loading screens. When one has stayed up for `StallSeconds` while nothing that it waits for changed and
/// the player had nothing to tap, it logs a warning that says what that is: the states of the boot flow and of the
/// navigation graphs, the open loading requests, the subscriptions that have had no message yet and the HTTP requests
/// in flight. It repeats the warning every `RepeatSeconds` for as long as the stall lasts. Main thread only; it lives
/// as long as the services.
class LoadingStallReporter final : public Disposable {
public:
    static constexpr double StallSeconds = 10;
    static constexpr double RepeatSeconds = 30;

    LoadingStallReporter(IServiceContext& services, IApplicationManager& application);

    /// What the client waits for now, in one line; empty when no loading screen is up or the player has a button to
    /// tap.
    String DescribeWait();

private:
    void OnDispose() override;
    void OnUpdate();
    void Follow(const Ref<IWebsocketService>& socket);
    void OnMessage(const Ref<StompMessage>& message, const Ref<UpdateMessage>& update, MessageTypes type);
    void OnSocketOpened();

    IServiceContext& m_services;
    WeakRef<IApplicationManager> m_application;
    WeakRef<IWebsocketService> m_socket;
    Subscriptions m_socketSubscriptions;
    /// The subscriptions that have had a message since the socket opened.
    Set<String> m_answered;
    String m_lastWait;
    double m_waitingSince = 0;
    double m_nextCheck = 0;
    double m_nextReport = 0;
};

}  // namespace Brask
