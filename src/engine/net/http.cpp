/*
 * Handles the game's side of HTTP requests. `HttpClient` gives a sent request a number, hands a
 * copy of its settings to the `CurlWorker` and keeps it in `m_requests` until it ends. News comes
 * back as that number alone, posted to the main-thread queue, where `Collect` takes the news and
 * `Deliver` turns it into a response, progress and callbacks. `End` is the way out for finished,
 * failed and aborted requests, while `DropAll` lets go of them without a callback.
 */
#include "engine/net/http.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/net/curl_worker.h"
#include "engine/platform/main_thread_queue.h"

namespace Brask::Engine {
namespace {

bool IsUnderWay(const HttpRequest& request) {
    return request.State() == HttpRequestState::Queued || request.State() == HttpRequestState::Processing;
}

Ref<HttpResponse> MakeResponse(ResponseHead head) {
    auto response = Make<HttpResponse>(head.StatusCode);
    response->Message = std::move(head.Message);
    static_cast<HttpHeaders&>(*response) = std::move(head.Headers);
    return response;
}

}  // namespace

HttpSettings& HttpSettings::Instance() {
    return Global<HttpSettings>::Get();
}

String HttpMethodName(HttpMethod method) {
    return ToUpper(EnumName(method));
}

HttpResponse::HttpResponse(int statusCode, std::string_view body)
    : StatusCode(statusCode), Data(body.begin(), body.end()), BodySize(std::ssize(body)) {}

HttpRequest::HttpRequest(String url, HttpMethod method, Callback onFinished)
    : m_url(std::move(url)), m_currentUrl(m_url), m_method(method) {
    Callbacks.Add(std::move(onFinished));
}

void HttpRequest::Send() {
    if (m_state != HttpRequestState::Initial) throw InvalidOperationError("A request can be sent only once");
    HttpClient::Instance().Send(*this);
}

void HttpRequest::Abort() {
    if (IsUnderWay(*this)) HttpClient::Instance().Abort(*this);
}

HttpClient& HttpClient::Instance() {
    return Global<HttpClient>::Get();
}

bool HttpClient::Quit() {
    const auto mayQuit = HttpSettings::Instance().OnBeforeQuit;
    if (mayQuit && !mayQuit.IsExpired() && !mayQuit()) return false;
    if (HttpClient* client = Global<HttpClient>::TryGet()) client->DropAll();
    return true;
}

// The queue is captured up front, so the worker's thread does not look it up.
HttpClient::HttpClient()
    : m_worker(std::make_unique<CurlWorker>(
          [queue = MainThreadQueue::Instance()](uint64_t transferId) { PostCollect(*queue, transferId); })) {}

HttpClient::~HttpClient() {
    DropAll();
}

// Carries the number rather than the request, and looks up the client only when it runs, as both
// may be gone by then.
void HttpClient::PostCollect(MainThreadQueue& queue, uint64_t transferId) {
    queue.Post([transferId] {
        if (HttpClient* client = Global<HttpClient>::TryGet()) client->Collect(transferId);
    });
}

void HttpClient::Send(HttpRequest& request) {
    const HttpSettings& settings = HttpSettings::Instance();
    request.m_state = HttpRequestState::Queued;
    // Numbers count up rather than being reused, so a late `Collect` does not meet a newer
    // request.
    request.m_transferId = ++m_lastTransferId;
    m_requests.Add(request.m_transferId, &request);
    m_worker->Start(request.m_transferId, {.Url = request.m_url,
                                           .Method = request.m_method,
                                           .Headers = request,
                                           .Body = request.RawData,
                                           .ConnectTimeout = request.ConnectTimeout,
                                           .Timeout = request.Timeout,
                                           .Proxy = settings.Proxy,
                                           .TrustedCertificates = settings.TrustedCertificates,
                                           .AcceptsCompression = request.StreamFragmentSize == 0,
                                           .MaxBodySize = request.MaxBodySize,
                                           .LowSpeedBytesPerSecond = settings.LowSpeedBytesPerSecond,
                                           .LowSpeedTime = settings.LowSpeedTime,
                                           .MaxPerHost = settings.MaxRequestsPerHost,
                                           .IsUrgent = request.IsUrgent});
}

// The state changes at once, but the callbacks run later, from the queue. A cancelled transfer may
// never report an end, so the `Collect` that leads to `End` is posted here.
void HttpClient::Abort(HttpRequest& request) {
    request.m_state = HttpRequestState::Aborted;
    request.m_errorMessage = "The request was aborted";
    m_worker->Cancel(request.m_transferId);
    PostCollect(*MainThreadQueue::Instance(), request.m_transferId);
}

void HttpClient::DropAll() {
    // The map is emptied first, so a `Collect` still in the queue finds nothing.
    for (const auto& [transferId, request] : std::exchange(m_requests, {})) {
        m_worker->Cancel(transferId);
        request->m_state = HttpRequestState::Aborted;
        request->Callbacks.Clear();
        request->OnProgress = nullptr;
    }
}

void HttpClient::Collect(uint64_t transferId) {
    // Taken even when the request is gone, or the worker would keep the news.
    TransferNews news = m_worker->TakeNews(transferId);
    const Ref<HttpRequest> request = m_requests.GetOrDefault(transferId);
    if (!request) return;
    if (IsUnderWay(*request)) {
        Deliver(request, std::move(news));
    } else {
        // Aborted meanwhile: the news is discarded, and the callbacks still hear of the end.
        End(request);
    }
}

void HttpClient::Deliver(const Ref<HttpRequest>& request, TransferNews news) {
    request->m_state = HttpRequestState::Processing;
    if (news.Head) {
        request->m_currentUrl = news.Head->Url;
        request->m_response = MakeResponse(std::move(*news.Head));
    }
    if (!news.Data.empty()) {
        AppendBody(*request, news.Data);
        const int64_t received = request->m_response->BodySize;
        // The total is never below what has arrived: 500 bytes without an announced length (-1)
        // count as 500 of 500, and a decompressed body may outgrow the announced length.
        CatchAndLog("HTTP progress",
                    [&] { request->OnProgress(request, received, std::max(received, news.AnnouncedLength)); });
        // The progress callback may have aborted the request; `End` then comes from the `Collect`
        // that `Abort` posted.
        if (!IsUnderWay(*request)) return;
    }

    if (news.End) {
        request->m_state = *news.End;
        request->m_errorMessage = std::move(news.ErrorMessage);
        End(request);
    } else if (request->m_response && !request->m_response->Fragments.empty()) {
        // A streaming request hears of full fragments before its end, so its callbacks can run
        // several times.
        request->Callbacks.Raise(request, request->m_response);
    }
}

void HttpClient::AppendBody(HttpRequest& request, ByteSpan data) {
    HttpResponse& response = *request.m_response;
    response.BodySize += std::ssize(data);
    if (request.StreamFragmentSize == 0) {
        response.Data.insert(response.Data.end(), data.begin(), data.end());
        return;
    }
    // Cuts the bytes into pieces of exactly the fragment size. With size 4 and 3 bytes left over,
    // 10 new bytes are split as 1, 4, 4 and 1: three full fragments, while the last byte waits for
    // the next call or for `End`.
    Bytes& fragment = request.m_partialFragment;
    while (!data.empty()) {
        const ByteSpan part = data.first(std::min(data.size(), request.StreamFragmentSize - fragment.size()));
        fragment.insert(fragment.end(), part.begin(), part.end());
        data = data.subspan(part.size());
        if (fragment.size() == request.StreamFragmentSize) response.Fragments.push_back(std::exchange(fragment, {}));
    }
}

void HttpClient::End(const Ref<HttpRequest>& request) {
    // Removed before the callbacks run, so another `Collect` for this number does nothing.
    m_requests.Remove(request->m_transferId);
    Bytes lastFragment = std::move(request->m_partialFragment);
    if (request->m_state == HttpRequestState::Finished) {
        // The last piece may be shorter than the fragment size.
        if (!lastFragment.empty()) request->m_response->Fragments.push_back(std::move(lastFragment));
        request->m_response->IsStreamingFinished = true;
    } else {
        // A request that did not finish passes on no response, even if parts of one arrived.
        request->m_response = nullptr;
    }
    CatchAndLog("HTTP callback", [&] { request->Callbacks.Raise(request, request->m_response); });
    // The callbacks usually hold whatever holds the request.
    request->Callbacks.Clear();
    request->OnProgress = nullptr;
}

}  // namespace Brask::Engine
