/*
 * Runs one GET on a `CurlWorker` of its own and sleeps between batches of news until one brings
 * the end.
 */
#include "engine/net/blocking_http.h"

#include <condition_variable>
#include <mutex>

#include "engine/net/curl_worker.h"

namespace Brask::Engine {

HttpGetResult HttpGetBlocking(const String& url, TimeSpan timeout) {
    std::mutex mutex;
    std::condition_variable changed;
    bool hasNews = false;
    // Declared after the mutex and the condition, so its destructor joins the thread before they
    // go.
    CurlWorker worker([&](uint64_t) {
        const std::lock_guard lock(mutex);
        hasNews = true;
        changed.notify_one();
    });
    const HttpSettings& settings = HttpSettings::Instance();
    worker.Start(1, {.Url = url,
                     .Method = HttpMethod::Get,
                     .ConnectTimeout = timeout,
                     .Timeout = timeout,
                     .Proxy = settings.Proxy,
                     .TrustedCertificates = settings.TrustedCertificates,
                     .MaxBodySize = HttpRequest::DefaultMaxBodySize});
    HttpGetResult result;
    std::optional<ResponseHead> head;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return hasNews; });
            // Cleared before the news is taken; the other way round, a signal arriving in between
            // would be lost.
            hasNews = false;
        }
        // Called without holding `mutex`: the callback locks it while the worker holds its own
        // lock, and the opposite order could deadlock.
        TransferNews news = worker.TakeNews(1);
        // The head may come in an earlier batch than the end.
        if (news.Head) head = std::move(news.Head);
        if (!news.End) continue;
        result.State = *news.End;
        result.ErrorMessage = news.ErrorMessage;
        if (result.State == HttpRequestState::Finished && head) result.StatusCode = head->StatusCode;
        return result;
    }
}

}  // namespace Brask::Engine
