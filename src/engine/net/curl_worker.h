#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "engine/net/http.h"

namespace Brask::Engine {

/// A copy of everything that a transfer needs, so that its thread shares nothing with the game.
struct TransferOrder {
    String Url;
    HttpMethod Method = HttpMethod::Get;
    HttpHeaders Headers;
    std::optional<Bytes> Body;
    TimeSpan ConnectTimeout;
    TimeSpan Timeout;
    std::optional<HttpProxy> Proxy;
    String TrustedCertificates;
    bool AcceptsCompression = true;
    /// Negative for no bound.
    int64_t MaxBodySize = -1;
    int64_t LowSpeedBytesPerSecond = 0;
    TimeSpan LowSpeedTime;
    /// The most transfers to this one's scheme, host and port that run at once; later ones wait their turn.
    int MaxPerHost = 8;
    /// Waits ahead of the transfers that are not.
    bool IsUrgent = false;
};

/// The start of the final answer, after any redirects.
struct ResponseHead {
    String Url;
    int StatusCode = 0;
    String Message;
    HttpHeaders Headers;
};

/// What happened to a transfer since it was last asked.
struct TransferNews {
    std::optional<ResponseHead> Head;
    Bytes Data;
    /// Negative when the server announced none.
    int64_t AnnouncedLength = -1;
    std::optional<HttpRequestState> End;
    String ErrorMessage;
};

/// The thread that runs libcurl's multi interface. Its methods may be called from any thread.
///
/// Each host takes at most its orders' `MaxPerHost` transfers at once, over connections that are kept alive and used
/// again; the others wait in the order they were started and begin, time-outs and all, as earlier ones end. So a flood
/// of requests opens a few connections rather than one each, which a server that keeps room for few would cut.
class CurlWorker {
public:
    /// `onNews` is called on the worker's thread when a transfer that had no untaken news gets some.
    explicit CurlWorker(std::function<void(uint64_t transferId)> onNews);
    ~CurlWorker();

    void Start(uint64_t transferId, TransferOrder order);
    void Cancel(uint64_t transferId);
    TransferNews TakeNews(uint64_t transferId);

private:
    class Transfer;

    /// The transfers to one scheme, host and port.
    struct Host {
        int Running = 0;
        std::deque<uint64_t> Waiting;
    };

    void Run();
    void RunCommands();
    void EndFinishedTransfers();
    void Remove(uint64_t transferId);
    void BeginWaiting(const std::string& hostKey);
    void Post(std::function<void()> command);
    void Report(uint64_t transferId, const std::function<void(TransferNews&)>& update);

    std::function<void(uint64_t)> m_onNews;
    void* m_multi;

    // The worker's thread only.
    std::map<uint64_t, std::unique_ptr<Transfer>> m_transfers;
    std::map<std::string, Host> m_hosts;
    bool m_isStopping = false;

    std::mutex m_mutex;
    std::vector<std::function<void()>> m_commands;
    std::map<uint64_t, TransferNews> m_news;

    std::thread m_thread;
};

}  // namespace Brask::Engine
