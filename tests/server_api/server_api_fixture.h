/*
 * Replaces the network in server API tests with a log that the test plays back by hand. HTTP calls
 * and STOMP frames are appended to one `Log`, and nothing ends until the test picks an entry by
 * index and answers, refuses, times out or drops it. The fixture registers one transport under
 * three interfaces, so code that resolves any of them writes to the same log.
 */
#pragma once

#include "foundation/service_context.h"
#include "network/http/i_http_request_serializer.h"
#include "network/http/i_http_request_service.h"
#include "network/view/i_view_service_basic.h"
#include "server_api/callbacks.h"
#include "support/engine_fixture.h"

namespace Brask {

/// Stands where the network would, so that a test decides how and in which order requests end.
class RecordingTransport final : public IHTTPRequestService, public IHttpRequestSerializer, public IViewServiceBasic {
public:
    /// A request or frame.
    struct Sent {
        /// The verb or command, the path, then any headers.
        String Line;
        String Body;
        OnRequestFinishedDelegate OnFinished = nullptr;
        OnRequestErrorDelegate OnError = nullptr;
        OnRequestFailedDelegate OnFailed = nullptr;
    };

    // The index counts frames as well as requests: after one `Subscribe`, the first HTTP request
    // is entry 1. The callback gets a null request, so code under test can rely on the response
    // alone.
    void Answer(int index, std::string_view json) {
        End(index).OnFinished(nullptr, Make<Engine::HttpResponse>(200, json));
    }
    void Refuse(int index) { End(index).OnError(nullptr, Make<Engine::HttpResponse>(500)); }
    // A request sent without its own failure callback falls back to the default handler, which
    // shows up in `NetworkDownCount`.
    void TimeOut(int index) {
        const auto onFailed = End(index).OnFailed;
        onFailed ? onFailed(nullptr) : DefaultRequestFailedHandler(nullptr);
    }
    /// Lets go of the callbacks without running one.
    void Drop(int index) { End(index); }

    void SendRequest(const String& endPoint, Engine::HttpMethod method, const NameValueCollection& urlParams,
                     const NameValueCollection& headers, OnRequestFinishedDelegate onFinished,
                     OnRequestErrorDelegate onError, OnRequestFailedDelegate onFailed) override {
        // A null body marks a request sent without one, as distinct from an empty JSON body.
        SendRequestWithRawBody(endPoint, method, urlParams, headers, onFinished, onError, onFailed, nullptr);
    }
    void SendRequestWithBody(const String& endPoint, Engine::HttpMethod method, const NameValueCollection& urlParams,
                             const NameValueCollection& headers, OnRequestFinishedDelegate onFinished,
                             OnRequestErrorDelegate onError, OnRequestFailedDelegate onFailed,
                             const Json& body) override {
        SendRequestWithRawBody(endPoint, method, urlParams, headers, onFinished, onError, onFailed, PrintJson(body));
    }
    void SendRequestWithRawBody(const String& endPoint, Engine::HttpMethod method, const NameValueCollection& urlParams,
                                const NameValueCollection& headers, OnRequestFinishedDelegate onFinished,
                                OnRequestErrorDelegate onError, OnRequestFailedDelegate onFailed,
                                const String& body) override {
        String line = HttpMethodName(method) + " " + UrlUtil::AttachParameters(endPoint, urlParams);
        // A header `A` with value `1` adds " A:1", in the order in which the collection yields its
        // headers.
        for (const auto& [name, value] : headers) line += fmt::format(" {}:{}", name, value);
        Log.push_back({line, body, onFinished, onError, onFailed});
    }
    void DefaultRequestFailedHandler(const Ref<Engine::HttpRequest>&) override { ++NetworkDownCount; }
    void Serialize(Engine::HttpRequest&, const Json&) override {}
    void SerializeRaw(Engine::HttpRequest&, const String&) override {}

    void Subscribe(const String& id, const String& path, const String& identifier) override {
        Log.push_back({fmt::format("SUBSCRIBE {} {} as {}", id, path, identifier), nullptr});
    }
    void Unsubscribe(const String& id, const String& identifier) override {
        Log.push_back({fmt::format("UNSUBSCRIBE {} as {}", id, identifier), nullptr});
    }
    void StompSend(const String& path, const String& body, const String& identifier) override {
        // Parsing and printing again gives the body the same layout as in `SendRequestWithBody`,
        // so expectations do not depend on the sender's spacing.
        Log.push_back(
            {fmt::format("SEND {} as {}", path, identifier), body.IsNull() ? body : PrintJson(ParseJson(body))});
    }

    std::vector<Sent> Log;
    int NetworkDownCount = 0;

private:
    // The entry keeps its line and body but loses its callbacks, so later indexes stay valid and a
    // request ends once. The callbacks are moved out before they run, because one that sends
    // another request can make `Log` reallocate.
    Sent End(int index) {
        Sent& sent = At(Log, index);
        return std::exchange(sent, Sent{sent.Line, sent.Body});
    }
};

/// A service registry whose network is a `RecordingTransport`.
class ServerApiFixture : public EngineFixture {
protected:
    const Ref<ServiceContext> m_services = Make<ServiceContext>();
    // Declared after `m_services`, which its initializer uses.
    const Ref<RecordingTransport> m_net =
        m_services->Register<IHTTPRequestService, IHttpRequestSerializer, IViewServiceBasic>(
            Make<RecordingTransport>());
};

}  // namespace Brask
