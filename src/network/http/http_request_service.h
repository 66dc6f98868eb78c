#pragma once

#include <deque>

#include "components/forward.h"
#include "network/http/i_http_request_serializer.h"
#include "network/http/i_http_request_service.h"

namespace Brask {

class IServiceContext;

/// Writes request bodies as indented JSON.
class JsonHttpRequestSerializer final : public IHttpRequestSerializer {
public:
    void Serialize(Engine::HttpRequest& request, const Json& body) override;
    void SerializeRaw(Engine::HttpRequest& request, const String& body) override;
};

/// See `IHTTPRequestService`. The standard headers are added as a request leaves, so one that waited carries the
/// session of that moment. Nothing is retried. The HTTP client keeps a few requests to the server under way at once and
/// the rest waiting behind them, in order (`HttpSettings::MaxRequestsPerHost`), so the whole queue may go out at once.
class HTTPRequestService final : public IHTTPRequestService, public Disposable {
public:
    /// The milliseconds without permission after which waiting requests fail.
    static constexpr int PendingRequestTimeLimit = 5000;

    /// A request behind the response handlers, unsent and without the standard headers.
    static Ref<Engine::HttpRequest> BasicRequest(IServiceContext& services, const String& endPoint,
                                                 Engine::HttpMethod methodType, const NameValueCollection& urlParams,
                                                 const NameValueCollection& headers,
                                                 OnRequestFinishedDelegate finishedCallback,
                                                 OnRequestErrorDelegate errorCallback,
                                                 OnRequestFailedDelegate failedCallback);
    /// The same, with its traffic counted.
    static Ref<Engine::HttpRequest> CreateRequestAdvanced(IServiceContext& services, const String& endPoint,
                                                          Engine::HttpMethod methodType,
                                                          const NameValueCollection& urlParams,
                                                          const NameValueCollection& headers,
                                                          OnRequestFinishedDelegate finishedCallback,
                                                          OnRequestErrorDelegate errorCallback,
                                                          OnRequestFailedDelegate failedCallback);

    explicit HTTPRequestService(IServiceContext& services);

    void SendRequest(const String& endPoint, Engine::HttpMethod methodType, const NameValueCollection& urlParams,
                     const NameValueCollection& headers, OnRequestFinishedDelegate finishedCallback,
                     OnRequestErrorDelegate errorCallback, OnRequestFailedDelegate failedCallback) override;
    void SendRequestWithBody(const String& endPoint, Engine::HttpMethod methodType,
                             const NameValueCollection& urlParams, const NameValueCollection& headers,
                             OnRequestFinishedDelegate finishedCallback, OnRequestErrorDelegate errorCallback,
                             OnRequestFailedDelegate failedCallback, const Json& requestBody) override;
    void SendRequestWithRawBody(const String& endPoint, Engine::HttpMethod methodType,
                                const NameValueCollection& urlParams, const NameValueCollection& headers,
                                OnRequestFinishedDelegate finishedCallback, OnRequestErrorDelegate errorCallback,
                                OnRequestFailedDelegate failedCallback, const String& requestBody) override;
    void DefaultRequestFailedHandler(const Ref<Engine::HttpRequest>& request) override;

private:
    struct PendingRequest {
        Ref<Engine::HttpRequest> Request;
        OnRequestFailedDelegate OnFailed;
    };

    PendingRequest Prepare(const String& endPoint, Engine::HttpMethod methodType, const NameValueCollection& urlParams,
                           const NameValueCollection& headers, OnRequestFinishedDelegate finishedCallback,
                           OnRequestErrorDelegate errorCallback, OnRequestFailedDelegate failedCallback);
    void SendOrQueueRequest(PendingRequest pending);
    void SendRequestInternal(const PendingRequest& pending);
    void DropPendingRequests();
    void OnUpdate();
    void OnPause(bool paused);
    void OnGameServerRequestPermissionsChanged(bool allowed);
    void OnDispose() override;

    WeakRef<IServiceContext> m_services;
    Ref<IHttpRequestSerializer> m_serializer;
    bool m_requestsPermitted = false;
    int64_t m_requestsDisallowedTime = 0;
    std::deque<PendingRequest> m_pendingRequests;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
