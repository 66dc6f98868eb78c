#pragma once

#include <optional>
#include "core/date_time.h"

#include "core/delegate.h"

namespace Brask {

class IServiceContext;
class WebSocketConnection;

/// Keeps the game session alive while the player is active, and asks an idle player whether to stay.
/// It lives as long as one connection: a pause withdraws the socket's permission, and the disconnect that follows
/// disposes it, so going to the background closes the question and the socket opened on the return starts anew.
class HeartbeatHelper final : public Disposable {
public:
    /// A `timeout` of zero never pings and never asks.
    /// `pingSession` tells the server that the player is still there.
    HeartbeatHelper(IServiceContext& services, WebSocketConnection& connection, TimeSpan timeout, Action pingSession);

    /// Any frame that is sent does a ping's work.
    void ResetTimeout();

private:
    /// Also takes down the question to an idle player: once the session is over there is nothing to keep alive.
    void OnDispose() override;
    void OnUpdate();
    bool IsLoading() const;
    void SendPing();
    void ShowDialog();
    void ConfirmDialogAction();

    WeakRef<IServiceContext> m_services;
    Action m_pingSession;
    WeakRef<WebSocketConnection> m_connection;
    TimeSpan m_timeout;
    DateTime m_pingTime;
    DateTime m_lastUserInteractionTime;
    std::optional<int> m_activePopupId;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
