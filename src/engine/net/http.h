#pragma once

#include <optional>

#include "core/containers.h"
#include "core/date_time.h"
#include "core/delegate.h"
#include "core/enum.h"
#include "engine/net/http_headers.h"

// The HTTP client. Transfers run on a thread of their own, on real time; everything here is for the main thread, where
// the callbacks arrive through `MainThreadQueue`. It keeps no cookies, logs nothing and always verifies TLS.

namespace Brask::Engine {

/// An HTTP proxy.
struct HttpProxy {
    String Host;
    int Port = 0;
};

/// What holds for every request and WebSocket made from now on.
struct HttpSettings {
    static HttpSettings& Instance();

    TimeSpan ConnectTimeout = TimeSpan::FromSeconds(20);
    /// Of a whole exchange, a streamed body included.
    TimeSpan RequestTimeout = TimeSpan::FromSeconds(60);
    /// A transfer slower than `LowSpeedBytesPerSecond` for `LowSpeedTime` ends, whatever its time-out: no declared
    /// size can hold a stalled download for days.
    int64_t LowSpeedBytesPerSecond = 1024;
    TimeSpan LowSpeedTime = TimeSpan::FromSeconds(60);
    /// The most requests to one scheme, host and port that are under way at once, over connections kept alive; the
    /// rest wait, in the order they were sent, and their time-outs start when they leave. A few more than the usual
    /// six, since the platform's held polls take places too.
    int MaxRequestsPerHost = 8;
    /// The environment's proxy variables are not read.
    std::optional<HttpProxy> Proxy;
    /// PEM certificates to trust in place of the system's; empty for the system's.
    String TrustedCertificates;
    /// Called by `HttpClient::Quit`; its answer tells whether quitting may go on.
    Delegate<bool()> OnBeforeQuit;
};

BRASK_ENUM(HttpMethod, Get, Head, Post, Put, Delete, Patch);
/// "GET", "POST" and so on.
String HttpMethodName(HttpMethod method);

/// `Finished` means that a whole answer arrived, whatever its status.
BRASK_ENUM(HttpRequestState, Initial, Queued, Processing, Finished, Error, Aborted, ConnectionTimedOut, TimedOut);

/// A server's answer.
class HttpResponse final : public Object, public HttpHeaders {
public:
    HttpResponse() = default;
    explicit HttpResponse(int statusCode, std::string_view body = {});

    /// 200 to 299, and 304.
    bool IsSuccess() const { return (StatusCode >= 200 && StatusCode < 300) || StatusCode == 304; }
    String DataAsText() const { return AsText(Data); }
    /// Hands over the fragments that arrived since the last call.
    std::vector<Bytes> TakeStreamedFragments() { return std::exchange(Fragments, {}); }

    int StatusCode = 0;
    /// The reason phrase of the status line.
    String Message;
    /// The body; empty when it is streamed.
    Bytes Data;
    std::vector<Bytes> Fragments;
    bool IsStreamingFinished = false;
    /// The size of the body so far, streamed or not.
    int64_t BodySize = 0;
};

/// One request. Fill it in and `Send` it; the client holds it until it has ended, and then drops its callbacks.
class HttpRequest final : public Object, public HttpHeaders {
public:
    using Callback = Delegate<void(const Ref<HttpRequest>&, const Ref<HttpResponse>&)>;

    /// The path and query of `url` are sent exactly as given.
    explicit HttpRequest(String url, HttpMethod method = HttpMethod::Get, Callback onFinished = nullptr);

    const String& Url() const { return m_url; }
    /// The address after redirects. Only a GET or HEAD follows them, and never takes "Authorization" elsewhere.
    const String& CurrentUrl() const { return m_currentUrl; }
    HttpRequestState State() const { return m_state; }
    /// Null until the answer has begun to arrive, and again after a failure.
    const Ref<HttpResponse>& Response() const { return m_response; }
    /// Why no answer arrived.
    const String& ErrorMessage() const { return m_errorMessage; }

    /// Never calls back before it returns. Throws `InvalidOperationError` when the request was sent before.
    void Send();
    /// Ends the request, unless it has ended already. The state is `Aborted` at once; `Callbacks` follow next frame.
    void Abort();

    /// The body, which any method may carry.
    std::optional<Bytes> RawData;
    TimeSpan ConnectTimeout = HttpSettings::Instance().ConnectTimeout;
    TimeSpan Timeout = HttpSettings::Instance().RequestTimeout;
    /// The most bytes of body, after decompression, that the answer may have; a larger one ends the request in
    /// `Error`. Negative for no bound.
    int64_t MaxBodySize = DefaultMaxBodySize;
    static constexpr int64_t DefaultMaxBodySize = 4 << 20;
    /// Waits for its host ahead of the requests that are not, for one that tells whether the server can be reached and
    /// so must not wait behind a flood of others.
    bool IsUrgent = false;
    /// Above zero, the body arrives in fragments of this size instead of being kept.
    size_t StreamFragmentSize = 0;

    /// Raised at the end, with a null response in every state but `Finished`. A streamed request also raises it, in
    /// the state `Processing`, for each batch of fragments.
    Event<const Ref<HttpRequest>&, const Ref<HttpResponse>&> Callbacks;
    /// The body's bytes so far and its announced length; at most once a frame. Without an announced length, the second
    /// is the same as the first.
    Delegate<void(const Ref<HttpRequest>&, int64_t received, int64_t total)> OnProgress;

private:
    friend class HttpClient;

    String m_url;
    String m_currentUrl;
    HttpMethod m_method;
    HttpRequestState m_state = HttpRequestState::Initial;
    Ref<HttpResponse> m_response;
    String m_errorMessage;
    uint64_t m_transferId = 0;
    Bytes m_partialFragment;
};

class CurlWorker;
class MainThreadQueue;
struct TransferNews;

/// Owns the requests under way and the thread that carries them.
class HttpClient {
public:
    static HttpClient& Instance();
    /// Asks `HttpSettings::OnBeforeQuit`, and unless that refuses drops every request without calling back.
    static bool Quit();

    HttpClient();
    ~HttpClient();

    /// The requests that were sent and have not called back for the last time.
    int PendingCount() const { return m_requests.Count(); }

private:
    friend class HttpRequest;

    void Send(HttpRequest& request);
    void Abort(HttpRequest& request);
    void DropAll();
    static void PostCollect(MainThreadQueue& queue, uint64_t transferId);
    void Collect(uint64_t transferId);
    void Deliver(const Ref<HttpRequest>& request, TransferNews news);
    static void AppendBody(HttpRequest& request, ByteSpan data);
    void End(const Ref<HttpRequest>& request);

    Map<uint64_t, Ref<HttpRequest>> m_requests;
    uint64_t m_lastTransferId = 0;
    std::unique_ptr<CurlWorker> m_worker;
};

}  // namespace Brask::Engine
