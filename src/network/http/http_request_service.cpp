/*
 * Builds game-server requests and sends them, or holds them while the network does not permit any.
 * The send methods meet in `Prepare`, which makes the request, and `SendOrQueueRequest`, which
 * reads `m_requestsPermitted` to send it at once or put it in `m_pendingRequests`. `OnUpdate`
 * empties that queue once a frame: it sends the entries when permission is back and fails them
 * when it has been away too long. Both ways of sending end in `SendRequestInternal`, so the
 * standard headers are added in one place. A pause or disposal drops the queue without calling the
 * failure callbacks kept in it.
 */
#include "network/http/http_request_service.h"

#include "contracts/services/i_auth_service.h"
#include "core/numbers.h"
#include "engine/scene/time.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/logging/log.h"
#include "foundation/service_context.h"
#include "network/connectivity/network_controller.h"
#include "network/errors/i_error_handler_service.h"
#include "network/http/game_server_request.h"
#include "network/http/http_request_utils.h"
#include "network/http/net_stats.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_server_settings.h"

namespace Brask {

namespace {

using Engine::HttpMethod;
using Engine::HttpRequest;
using Engine::HttpResponse;

/// Routes an outcome to the one callback that fits it best.
HttpRequest::Callback GenerateDelegate(OnRequestFinishedDelegate finished, OnRequestErrorDelegate error,
                                       OnRequestFailedDelegate failed) {
    // The tests fall through when a callback is empty. Without `failed`, a missing response goes
    // to `error`; without `error` too, it goes to `finished`, which then gets a null response. In
    // the same way an unsuccessful answer reaches `finished` when `error` is empty.
    return [=](const Ref<HttpRequest>& request, const Ref<HttpResponse>& response) {
        if (!response && failed) {
            failed(request);
        } else if ((!response || !response->IsSuccess()) && error) {
            error(request, response);
        } else {
            finished(request, response);
        }
    };
}

// JSON null becomes a null text rather than the word "null", so that `SerializeRaw` can tell "no
// body" from a body.
String TextOf(const Json& body) {
    return body.is_null() ? String() : PrintJson(body, JsonStyle::Indented);
}

// Ends a request that was never sent, whose own callbacks therefore will not run. It leaves the
// tracker first, so a callback that sends a new request finds the old one gone. `onFailed` is not
// empty here, because `Prepare` fills in a default.
void GiveUp(const Ref<HttpRequest>& request, const OnRequestFailedDelegate& onFailed) {
    GameServerRequestTracker::RemoveRequest(request);
    onFailed(request);
}

}  // namespace

void JsonHttpRequestSerializer::Serialize(HttpRequest& request, const Json& body) {
    SerializeRaw(request, TextOf(body));
}

void JsonHttpRequestSerializer::SerializeRaw(HttpRequest& request, const String& body) {
    request.SetHeader("Content-Type", "application/json");
    // The test is for null and not for length: an empty text still sets `RawData`, to zero bytes.
    if (!body.IsNull()) request.RawData = Bytes(body.Str().begin(), body.Str().end());
}

Ref<HttpRequest> HTTPRequestService::BasicRequest(IServiceContext& services, const String& endPoint,
                                                  HttpMethod methodType, const NameValueCollection& urlParams,
                                                  const NameValueCollection& headers,
                                                  OnRequestFinishedDelegate finishedCallback,
                                                  OnRequestErrorDelegate errorCallback,
                                                  OnRequestFailedDelegate failedCallback) {
    // Checked before anything is created, so a bad header of the caller throws out of the send
    // method itself and leaves no request behind. A bad standard header is found only on sending
    // and ends in the failure callback instead.
    for (const auto& [name, value] : headers) HTTPRequestUtils::CheckHeaderValue(name, value);
    // Joining may double the slash between address and endpoint, which normalizing removes again:
    // a path "//a/../b" becomes "/b".
    String url = HTTPRequestUtils::NormalizeUrl(BraskServerSettings::Instance().RestServerAddress() + endPoint);
    if (!urlParams.empty()) url = UrlUtil::AttachParameters(url, urlParams);

    auto request = GameServerRequest::Create(services, std::move(url), methodType,
                                             GenerateDelegate(finishedCallback, errorCallback, failedCallback));
    for (const auto& [name, value] : headers) request->AddHeader(name, value);
    return request;
}

// Whoever calls this directly has to send the request too, as the heartbeat does, and so passes by
// the permission queue and `AddStandardHeaders`.
Ref<HttpRequest> HTTPRequestService::CreateRequestAdvanced(IServiceContext& services, const String& endPoint,
                                                           HttpMethod methodType, const NameValueCollection& urlParams,
                                                           const NameValueCollection& headers,
                                                           OnRequestFinishedDelegate finishedCallback,
                                                           OnRequestErrorDelegate errorCallback,
                                                           OnRequestFailedDelegate failedCallback) {
    auto request = BasicRequest(services, endPoint, methodType, urlParams, headers, finishedCallback, errorCallback,
                                failedCallback);
    NetStats::RegisterHttpTrafficMonitor(*request);
    return request;
}

HTTPRequestService::HTTPRequestService(IServiceContext& services)
    : m_services(&services), m_serializer(services.GetProvider<IHttpRequestSerializer>()) {
    const auto application = services.GetProvider<IApplicationManager>();
    const auto network = NetworkController::Instance();
    // The event tells only of later changes. Without this first reading the flag would keep its
    // initial false, and requests would wait until the event is raised.
    m_requestsPermitted = network->IsGameServerRequestPermitted();
    m_subscriptions.Add(application->OnUpdate, Bind(this, &HTTPRequestService::OnUpdate));
    m_subscriptions.Add(application->OnPause, Bind(this, &HTTPRequestService::OnPause));
    m_subscriptions.Add(network->OnGameServerRequestPermissionsChanged,
                        Bind(this, &HTTPRequestService::OnGameServerRequestPermissionsChanged));
}

void HTTPRequestService::SendRequest(const String& endPoint, HttpMethod methodType,
                                     const NameValueCollection& urlParams, const NameValueCollection& headers,
                                     OnRequestFinishedDelegate finishedCallback, OnRequestErrorDelegate errorCallback,
                                     OnRequestFailedDelegate failedCallback) {
    SendOrQueueRequest(
        Prepare(endPoint, methodType, urlParams, headers, finishedCallback, errorCallback, failedCallback));
}

void HTTPRequestService::SendRequestWithBody(const String& endPoint, HttpMethod methodType,
                                             const NameValueCollection& urlParams, const NameValueCollection& headers,
                                             OnRequestFinishedDelegate finishedCallback,
                                             OnRequestErrorDelegate errorCallback,
                                             OnRequestFailedDelegate failedCallback, const Json& requestBody) {
    SendRequestWithRawBody(endPoint, methodType, urlParams, headers, finishedCallback, errorCallback, failedCallback,
                           TextOf(requestBody));
}

void HTTPRequestService::SendRequestWithRawBody(const String& endPoint, HttpMethod methodType,
                                                const NameValueCollection& urlParams,
                                                const NameValueCollection& headers,
                                                OnRequestFinishedDelegate finishedCallback,
                                                OnRequestErrorDelegate errorCallback,
                                                OnRequestFailedDelegate failedCallback, const String& requestBody) {
    PendingRequest pending =
        Prepare(endPoint, methodType, urlParams, headers, finishedCallback, errorCallback, failedCallback);
    // The body is written before the request may be queued, so a waiting request keeps the body it
    // was given, while its session headers are those of the time of sending.
    m_serializer->SerializeRaw(*pending.Request, requestBody);
    SendOrQueueRequest(std::move(pending));
}

void HTTPRequestService::DefaultRequestFailedHandler(const Ref<HttpRequest>& request) {
    // The null test comes first because `MayLogFailureToServer` needs a request to look at. A null
    // request counts as one whose failure may be logged.
    const auto error = Make<RestErrorInfo>(RestInfoErrorType::RequestFailed, RestErrorInfo::DefaultDescription, request,
                                           ErrorPriority::NetworkDown, nullptr,
                                           !request || HTTPRequestUtils::MayLogFailureToServer(*request));
    // A request that got no answer at all met a server that is gone, which comes back by itself: the OK leaves the
    // player where they are, as that of the outage's own box does, rather than loading a game that cannot load now.
    error->Passes = true;
    m_services->GetProvider<IErrorHandlerService>()->HandleError(error);
}

HTTPRequestService::PendingRequest HTTPRequestService::Prepare(const String& endPoint, HttpMethod methodType,
                                                               const NameValueCollection& urlParams,
                                                               const NameValueCollection& headers,
                                                               OnRequestFinishedDelegate finishedCallback,
                                                               OnRequestErrorDelegate errorCallback,
                                                               OnRequestFailedDelegate failedCallback) {
    // Must come before the request is built, since the callback is used twice: inside the response
    // handler, for a request that got no answer, and as `OnFailed`, for one that was given up
    // unsent.
    if (!failedCallback) failedCallback = Bind(this, &HTTPRequestService::DefaultRequestFailedHandler);
    return {CreateRequestAdvanced(*m_services.Lock(), endPoint, methodType, urlParams, headers, finishedCallback,
                                  errorCallback, failedCallback),
            failedCallback};
}

// A permitted request is handled before this returns, so when a standard header is refused, the
// failure callback runs while the caller is still inside its send method.
void HTTPRequestService::SendOrQueueRequest(PendingRequest pending) {
    if (m_requestsPermitted) return SendRequestInternal(pending);
    m_pendingRequests.push_back(std::move(pending));
}

void HTTPRequestService::SendRequestInternal(const PendingRequest& pending) {
    // A queued request is sent from `OnUpdate`, where its caller can no longer catch anything. The
    // error is therefore turned into a log entry and the failure callback, and the loop there goes
    // on with the next request.
    try {
        HTTPRequestUtils::AddStandardHeaders(*pending.Request,
                                             m_services->GetProvider<IAuthService>()->CurrentSession(),
                                             m_services->GetProvider<IUserAgentService>()->UserAgent());
    } catch (const ArgumentError& error) {
        Log::Warning(LogGroups::Http, "A request was not sent: {0}", error.Message());
        return GiveUp(pending.Request, pending.OnFailed);
    }
    pending.Request->Send();
}

// The exchange empties the member before the first removal, so the loop walks a queue that nothing
// else can change. Unlike `GiveUp`, this does not call `OnFailed`.
void HTTPRequestService::DropPendingRequests() {
    for (const auto& pending : std::exchange(m_pendingRequests, {}))
        GameServerRequestTracker::RemoveRequest(pending.Request);
}

void HTTPRequestService::OnUpdate() {
    if (!m_requestsPermitted) {
        // Measures how long permission has been missing, not how long a request has waited. With
        // frames of 0.25 s the sum is 5000 after 20 frames, which still returns, and 5250 after
        // the 21st, which goes on to fail the queue. The sum stays above the limit until the
        // permission event resets it, so a request queued later in the same outage fails at the
        // next update.
        m_requestsDisallowedTime += ToInt(Engine::Time::DeltaTime() * 1000);
        if (m_requestsDisallowedTime <= PendingRequestTimeLimit) return;
    }
    // What a failure callback queues waits for the next frame, or a caller that retries would never let this one end.
    for (size_t left = m_pendingRequests.size(); left > 0 && !m_pendingRequests.empty(); --left) {
        // Taken out of the queue before any callback runs, because a callback may queue another
        // request or cause the queue to be dropped. The latter is also why the loop tests for an
        // empty queue besides counting down.
        const PendingRequest pending = std::move(m_pendingRequests.front());
        m_pendingRequests.pop_front();
        if (m_requestsPermitted) {
            SendRequestInternal(pending);
        } else {
            GiveUp(pending.Request, pending.OnFailed);
        }
    }
}

void HTTPRequestService::OnPause(bool paused) {
    if (!paused) return;
    // Waiting requests leave the tracker first, so that it no longer holds them when it expires
    // the active ones.
    DropPendingRequests();
    GameServerRequestTracker::ExpireAllActiveRequests();
}

void HTTPRequestService::OnGameServerRequestPermissionsChanged(bool allowed) {
    m_requestsPermitted = allowed;
    // Gives the next outage the full time limit. The queue is not sent from here but by the next
    // `OnUpdate`.
    m_requestsDisallowedTime = 0;
}

void HTTPRequestService::OnDispose() {
    // Unsubscribing first makes sure that no update or pause event reaches the queue once it has
    // been dropped.
    m_subscriptions.Clear();
    DropPendingRequests();
}

}  // namespace Brask
