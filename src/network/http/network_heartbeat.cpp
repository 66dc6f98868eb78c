/*
 * Pings the server and reports through `OnSuccess` and `OnFailure` whether it can be reached.
 * `OnUpdate` sends the next ping at the earlier of two times: `m_heartbeatTime`, which socket
 * messages put off, and `m_maxNextHeartbeatTime`, which they leave alone, so a busy socket cannot
 * hold pings back for good. `m_success` and `m_isAwaitingAnswer` steer how `ResetTimeout` sets the
 * first of them. The pings do not go through the request service's queue.
 */
#include "network/http/network_heartbeat.h"

#include "components/messages/session.h"
#include "core/clock.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/server_time_util.h"
#include "network/http/http_request_service.h"
#include "network/settings/brask_client_config.h"
#include "network/stomp/i_websocket_service.h"

namespace Brask {

NetworkHeartbeat::NetworkHeartbeat(IServiceContext& services) : m_services(&services) {
    const auto application = services.GetProvider<IApplicationManager>();
    m_subscriptions.Add(application->OnUpdate, Bind(this, &NetworkHeartbeat::OnUpdate));
    m_subscriptions.Add(application->OnPause, Bind(this, &NetworkHeartbeat::OnPause));
}

void NetworkHeartbeat::Start() {
    m_running = true;
    m_success = true;
    SendHeartbeat();
}

// A ping under way is not cancelled, and its answer still raises an event. Its failure may also
// set the due times again, so it is `m_running` that keeps `OnUpdate` quiet.
void NetworkHeartbeat::Stop() {
    m_running = false;
    m_heartbeatTime = m_maxNextHeartbeatTime = DateTime::MaxValue();
}

void NetworkHeartbeat::UpdateTimeout() {
    const auto seconds = [](const char* key, int fallback) {
        return TimeSpan::FromSeconds(BraskClientConfig::Instance().GetFeatureConfigInt(key, fallback));
    };
    const TimeSpan interval = seconds(BraskClientConfig::FeatureHeartbeatInterval, DEFAULT_TIMEOUT);
    const TimeSpan errorInterval = seconds(BraskClientConfig::FeatureHeartbeatErrorInterval, DEFAULT_ON_ERROR_TIMOUT);
    const TimeSpan maxInterval = seconds(BraskClientConfig::FeatureHeartbeatMaxInterval, MAX_SECS_BETWEEN_BEATS);
    // Without this, calling the method again with the same settings would put off the next ping
    // each time.
    if (interval == m_timeout && errorInterval == m_errorTimeout && maxInterval == m_maxTimeBetweenPings) return;
    m_timeout = interval;
    m_errorTimeout = errorInterval;
    m_maxTimeBetweenPings = maxInterval;
    ResetTimeout(true);
}

void NetworkHeartbeat::AddWebsocketListeners(IWebsocketService& socket) {
    RemoveWebsocketListeners();
    // The weak reference keeps the socket's listeners from holding the heartbeat alive.
    const auto putOff = [weak = WeakRef(this)](const auto&...) {
        if (const auto self = weak.Lock()) self->ResetTimeout(false);
    };
    m_websocketListeners.Add(socket.OnStompWebsocketMessageReceived, putOff);
    m_websocketListeners.Add(socket.OnTextWebsocketMessageReceived, putOff);
}

void NetworkHeartbeat::OnDispose() {
    Stop();
    m_subscriptions.Clear();
    RemoveWebsocketListeners();
}

void NetworkHeartbeat::OnUpdate() {
    if (!m_running || Clock::UtcNow() < std::min(m_heartbeatTime, m_maxNextHeartbeatTime)) return;
    // A ping still unanswered at the due time has timed out. Its flag is cleared before
    // `SendHeartbeat`, so that `ResetTimeout` starts a fresh error interval instead of extending
    // the old deadline.
    m_hasTimedOut = std::exchange(m_isAwaitingAnswer, false);
    if (m_hasTimedOut) OnFailure.Raise(*this);
    SendHeartbeat();
}

void NetworkHeartbeat::OnPause(bool pause) {
    pause ? Stop() : Start();
}

void NetworkHeartbeat::ResetTimeout(bool resetMaxHeartbeatTime) {
    const DateTime now = Clock::UtcNow();
    if (m_success) {
        // An interval of zero or less turns the regular ping off and leaves only the maximum
        // interval.
        m_heartbeatTime = m_timeout > TimeSpan() ? now + m_timeout : DateTime::MaxValue();
    } else if (m_isAwaitingAnswer) {
        // The due time is also the deadline of the ping that is under way, which nothing may cut short.
        m_heartbeatTime = std::max(m_heartbeatTime, now + m_errorTimeout);
    } else {
        m_heartbeatTime = now + m_errorTimeout;
    }
    if (resetMaxHeartbeatTime) m_maxNextHeartbeatTime = now + m_maxTimeBetweenPings;
}

void NetworkHeartbeat::SendHeartbeat() {
    // Has to run before `m_success` is cleared: after a success the new ping gets the normal
    // interval to be answered, after a failure the error interval.
    ResetTimeout(true);
    m_success = false;
    m_isAwaitingAnswer = true;
    const int ping = ++m_lastPing;

    // The response can be dereferenced because a failure callback is passed as well, which takes
    // the calls without a response.
    const auto onAnswer = [self = Ref(this), ping](const auto&, const Ref<Engine::HttpResponse>& response) {
        self->OnRequestSuccess(ping, *response);
    };
    const auto onError = [self = Ref(this), ping](const auto&...) { self->OnRequestFailed(ping); };
    const auto onFailed = [self = Ref(this), ping](const Ref<Engine::HttpRequest>& request) {
        using enum Engine::HttpRequestState;
        self->OnRequestFailed(ping,
                              request && (request->State() == TimedOut || request->State() == ConnectionTimedOut));
    };
    const auto request = HTTPRequestService::CreateRequestAdvanced(
        *m_services.Lock(), PING_ENDPOINT, Engine::HttpMethod::Post, {}, {}, onAnswer, onError, onFailed);
    const auto body = Make<PingRequestData>();
    body->ClientUTCTime = Clock::UtcNow().ToUnixMilliseconds();
    m_services->GetProvider<IHttpRequestSerializer>()->Serialize(*request, ToJson(body));
    // A server busy with a flood of requests from this client can still be reached.
    request->IsUrgent = true;
    request->Send();
}

// An unreadable body or a server that is not `Available` counts as a failure, which
// `OnRequestFailed` ignores if a newer ping has gone out since.
void NetworkHeartbeat::OnRequestSuccess(int ping, const Engine::HttpResponse& response) {
    if (IsDisposed()) return;
    Ref<PingResponseV2Data> answer;
    if (!m_services->GetProvider<IHttpRequestSerializer>()->TryDeserialize(response, answer))
        return OnRequestFailed(ping);
    m_lastResponse = answer;
    if (answer) ServerTimeUtil::Instance().UpdateServerTimeFromPing(answer->ServerUTCTime, answer->TimeOffsetOK);
    if (!answer->Available) return OnRequestFailed(ping);
    // A late answer counts too, or a server that is slower than the error interval would never be found again.
    m_success = true;
    m_hasTimedOut = false;
    // Keeps `OnUpdate` from taking the ping for a timed-out one. The due times are not reset here.
    m_isAwaitingAnswer = false;
    OnSuccess.Raise();
}

void NetworkHeartbeat::OnRequestFailed(int ping, bool timedOut) {
    // A late failure of an older ping says nothing about the one now under way.
    if (IsDisposed() || ping != m_lastPing) return;
    m_success = false;
    m_hasTimedOut = timedOut;
    m_isAwaitingAnswer = false;
    // Reads the flags set above: with both false the next ping comes one error interval from now.
    // The event follows last, so listeners see the finished state.
    ResetTimeout(true);
    OnFailure.Raise(*this);
}

}  // namespace Brask
