#pragma once

#include "components/forward.h"
#include "core/date_time.h"
#include "core/delegate.h"

namespace Brask {

namespace Engine {
class HttpResponse;
}
class IServiceContext;
class IWebsocketService;

/// Pings the game server to learn whether it answers, and what its time is. The pings need no permission, which is how
/// a lost server is found again. Traffic on the WebSocket puts the next one off.
class NetworkHeartbeat final : public Disposable {
public:
    static constexpr const char* PING_ENDPOINT = "/ping/sessionV2";
    // In seconds, until the client configuration says otherwise.
    static constexpr int MAX_SECS_BETWEEN_BEATS = 300;
    static constexpr int DEFAULT_TIMEOUT = 30;
    static constexpr int DEFAULT_ON_ERROR_TIMOUT = 2;

    explicit NetworkHeartbeat(IServiceContext& services);

    /// Pings at once.
    void Start();
    void Stop();
    /// Reads the intervals from the client configuration.
    void UpdateTimeout();
    void AddWebsocketListeners(IWebsocketService& socket);
    void RemoveWebsocketListeners() { m_websocketListeners.Clear(); }

    /// Null before the first answer.
    const Ref<PingResponseV2Data>& LastResponse() const { return m_lastResponse; }
    bool LastRequestSuccedded() const { return m_success; }
    /// The last failure was a ping left unanswered: still open when the next was due, or ended by the HTTP client's
    /// time-out. The server may only be slow then, which is not the same as refusing the connection.
    bool HasTimedOut() const { return m_hasTimedOut; }

    Event<> OnSuccess;
    /// At most once for each ping: it failed, found the server unavailable, or was unanswered when the next was due.
    Event<NetworkHeartbeat&> OnFailure;

private:
    void OnDispose() override;
    void OnUpdate();
    void OnPause(bool pause);
    void ResetTimeout(bool resetMaxHeartbeatTime);
    void SendHeartbeat();
    void OnRequestSuccess(int ping, const Engine::HttpResponse& response);
    void OnRequestFailed(int ping, bool timedOut = false);

    WeakRef<IServiceContext> m_services;
    TimeSpan m_timeout = TimeSpan::FromSeconds(DEFAULT_TIMEOUT);
    TimeSpan m_errorTimeout = TimeSpan::FromSeconds(DEFAULT_ON_ERROR_TIMOUT);
    TimeSpan m_maxTimeBetweenPings = TimeSpan::FromSeconds(MAX_SECS_BETWEEN_BEATS);
    DateTime m_heartbeatTime;
    DateTime m_maxNextHeartbeatTime;
    bool m_running = false;
    /// False from the sending of a ping until an answer finds the server available.
    bool m_success = true;
    bool m_hasTimedOut = false;
    /// The number of the latest ping, and whether its outcome is still open.
    int m_lastPing = 0;
    bool m_isAwaitingAnswer = false;
    Ref<PingResponseV2Data> m_lastResponse;
    Subscriptions m_subscriptions;
    Subscriptions m_websocketListeners;
};

}  // namespace Brask
