/*
 * Carries out HTTP transfers on one thread that works the libcurl handles. Calls from other
 * threads become queued commands, which `Run` executes between rounds of libcurl work, so the
 * tables of transfers and hosts need no lock. Results go the other way: libcurl's callbacks merge
 * into one `TransferNews` per transfer, which the caller takes after being told. A transfer first
 * waits in its host's queue, then runs, reports its end and is removed, which lets the next one
 * begin.
 */
#include "engine/net/curl_worker.h"

#include <curl/curl.h>

namespace Brask::Engine {
namespace {

constexpr long MaxRedirects = 10;
constexpr int IdleWaitMilliseconds = 10'000;

/// At least 1, since 0 means "no limit" to libcurl.
// The option takes a long, which holds any span in milliseconds.
long ToMilliseconds(TimeSpan span) {
    static_assert(sizeof(long) == sizeof(int64_t));
    return std::max<int64_t>(span.Ticks() / TimeSpan::TicksPerMillisecond, 1);
}

/// The scheme, host and port of a URL, by which transfers share connections; empty when it cannot be read, so that
/// such transfers, which fail at once, still wait their turn together.
std::string HostKeyOf(const String& url) {
    CURLU* parsed = curl_url();
    std::string key;
    if (curl_url_set(parsed, CURLUPART_URL, url.CStr(), 0) == CURLUE_OK) {
        // The default port is filled in, so a URL that leaves out port 80 shares its key with one
        // that spells it out.
        for (const auto [part, flags] : {std::pair{CURLUPART_SCHEME, 0u}, std::pair{CURLUPART_HOST, 0u},
                                         std::pair{CURLUPART_PORT, unsigned{CURLU_DEFAULT_PORT}}}) {
            char* text = nullptr;
            if (curl_url_get(parsed, part, &text, flags) == CURLUE_OK) key.append(text).push_back(' ');
            curl_free(text);
        }
    }
    curl_url_cleanup(parsed);
    return ToLower(key).Str();
}

CURLM* MakeMulti() {
    static std::once_flag initialized;
    std::call_once(initialized, curl_global_init, CURL_GLOBAL_DEFAULT);
    return curl_multi_init();
}

}  // namespace

/// One easy handle, which is part of the multi handle from `Begin` for as long as this lives.
class CurlWorker::Transfer {
public:
    // The handle keeps plain pointers to this object, its error buffer and its body, so a transfer
    // must stay at one address; the worker holds it by unique_ptr.
    Transfer(CurlWorker& worker, uint64_t id, TransferOrder order)
        : m_worker(worker), m_id(id), m_order(std::move(order)), m_hostKey(HostKeyOf(m_order.Url)) {
        SetUpConnection();
        SetUpMethod();
        SetUpHeaders();
        Set(CURLOPT_PRIVATE, this);
        Set(CURLOPT_ERRORBUFFER, m_error.data());
        Set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeaderLine);
        Set(CURLOPT_HEADERDATA, this);
        Set(CURLOPT_WRITEFUNCTION, &Transfer::OnBodyPart);
        Set(CURLOPT_WRITEDATA, this);
    }

    ~Transfer() {
        // libcurl wants a handle out of the multi handle before it is cleaned up, and the header
        // list must outlive the handle that uses it.
        if (m_isRunning) curl_multi_remove_handle(m_worker.m_multi, m_handle);
        curl_easy_cleanup(m_handle);
        curl_slist_free_all(m_headerList);
    }

    uint64_t Id() const { return m_id; }
    const std::string& HostKey() const { return m_hostKey; }
    // A limit of 0 would leave the host's queue waiting for ever.
    int MaxPerHost() const { return std::max(m_order.MaxPerHost, 1); }
    bool IsRunning() const { return m_isRunning; }
    bool IsUrgent() const { return m_order.IsUrgent; }

    /// Its time-outs count from here.
    void Begin() {
        m_isRunning = true;
        curl_multi_add_handle(m_worker.m_multi, m_handle);
    }

    // Success adds the head here too, since an answer without a body never reaches `OnBodyPart`.
    // Going over the size bound gives a mere write error in libcurl, so that case gets a message
    // of its own.
    void ReportEnd(CURLcode result) {
        m_worker.Report(m_id, [&](TransferNews& news) {
            news.End = EndState(result);
            if (result == CURLE_OK) {
                AddHead(news);
            } else if (m_isTooLarge) {
                news.ErrorMessage = fmt::format("The answer is larger than the {} bytes allowed", m_order.MaxBodySize);
            } else {
                news.ErrorMessage = m_error[0] ? m_error.data() : curl_easy_strerror(result);
            }
        });
    }

private:
    // libcurl reads the value from variable arguments by the option's type, so `value` must have
    // exactly that type: long for switches and small numbers, curl_off_t for large sizes.
    template <class T>
    void Set(CURLoption option, T value) {
        curl_easy_setopt(m_handle, option, value);
    }

    template <class T>
    T Info(CURLINFO info) const {
        T value{};
        curl_easy_getinfo(m_handle, info, &value);
        return value;
    }

    void SetUpConnection() {
        Set(CURLOPT_URL, m_order.Url.CStr());
        Set(CURLOPT_PATH_AS_IS, 1L);
        Set(CURLOPT_PROTOCOLS_STR, "http,https");
        // A transfer that began over https may not be redirected to plain http.
        Set(CURLOPT_REDIR_PROTOCOLS_STR, ToLower(m_order.Url).StartsWith("https:") ? "https" : "http,https");
        Set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(m_order.ConnectTimeout));
        Set(CURLOPT_TIMEOUT_MS, ToMilliseconds(m_order.Timeout));
        if (m_order.LowSpeedBytesPerSecond > 0) {
            Set(CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_order.LowSpeedBytesPerSecond));
            // Whole seconds, at least 1: 0.4 s would truncate to 0, which turns the check off.
            Set(CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(m_order.LowSpeedTime.TotalSeconds())));
        }
        Set(CURLOPT_NOPROXY, "");
        Set(CURLOPT_PROXY, m_order.Proxy ? m_order.Proxy->Host.CStr() : "");
        Set(CURLOPT_PROXYPORT, long{m_order.Proxy ? m_order.Proxy->Port : 0});
        // Otherwise a proxy's reply to CONNECT would reach `ReadHeaderLine` like an answer from
        // the server.
        Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (const String& pem = m_order.TrustedCertificates; !pem.IsNullOrEmpty()) {
            curl_blob certificates{const_cast<char*>(pem.CStr()), pem.Size(), CURL_BLOB_COPY};
            Set(CURLOPT_CAINFO_BLOB, &certificates);
            Set(CURLOPT_CAPATH, nullptr);
        }
    }

    void SetUpMethod() {
        const HttpMethod method = m_order.Method;
        const bool onlyReads = method == HttpMethod::Get || method == HttpMethod::Head;
        Set(CURLOPT_CUSTOMREQUEST, HttpMethodName(method).CStr());
        // Other methods get the redirect itself as their answer, so a request that may change
        // something is not repeated elsewhere.
        Set(CURLOPT_FOLLOWLOCATION, long{onlyReads});
        Set(CURLOPT_MAXREDIRS, MaxRedirects);
        if (method == HttpMethod::Head) {
            Set(CURLOPT_NOBODY, 1L);
        } else if (m_order.Body || !onlyReads) {
            const std::string_view body = m_order.Body && !m_order.Body->empty() ? AsText(*m_order.Body) : "";
            // The size is given because a body can contain zero bytes. libcurl does not copy the
            // body, so it has to stay in `m_order`.
            Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            Set(CURLOPT_POSTFIELDS, body.data());
        }
    }

    void SetUpHeaders() {
        // To libcurl "Name;" is a header without a value, and "Name:" removes one that it would add itself.
        for (const auto& [name, value] : m_order.Headers.HeaderLines()) {
            AddHeaderLine(value.IsNullOrEmpty() ? name + ";" : name + ": " + value);
        }
        // With a body, libcurl would add a form content type by itself, and for larger ones an
        // Expect header that can delay them.
        for (const char* name : {"Content-Type", "Expect"}) {
            if (!m_order.Headers.HasHeader(name)) AddHeaderLine(String(name) + ":");
        }
        Set(CURLOPT_HTTPHEADER, m_headerList);
        if (m_order.AcceptsCompression) Set(CURLOPT_ACCEPT_ENCODING, "gzip");
    }

    void AddHeaderLine(const String& line) { m_headerList = curl_slist_append(m_headerList, line.CStr()); }

    static size_t OnHeaderLine(char* data, size_t, size_t size, void* self) {
        static_cast<Transfer*>(self)->ReadHeaderLine({data, size});
        return size;
    }

    // Returning anything but `size` ends the transfer. With a bound of 100, parts of 60 and 50
    // bytes make 110, so the second is refused although the first has been reported; exactly 100
    // would pass.
    static size_t OnBodyPart(char* data, size_t, size_t size, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        // Counted after decompression, so a small compressed answer cannot grow without bound.
        transfer.m_received += static_cast<int64_t>(size);
        if (transfer.m_order.MaxBodySize >= 0 && transfer.m_received > transfer.m_order.MaxBodySize) {
            transfer.m_isTooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        transfer.m_worker.Report(transfer.m_id, [&](TransferNews& news) {
            // The head goes first, so whoever takes the news has a response to put the bytes in.
            transfer.AddHead(news);
            news.Data.insert(news.Data.end(), data, data + size);
        });
        return size;
    }

    void ReadHeaderLine(std::string_view line) {
        if (line.starts_with("HTTP/")) {  // A redirect or an interim answer is followed by another status line.
            // In "HTTP/1.1 404 Not Found" the second space, at index 12, starts the reason;
            // without one the message is empty.
            const size_t reason = line.find(' ', line.find(' ') + 1);
            m_head = {.Message = reason == line.npos ? "" : Trim(line.substr(reason))};
        } else if (const size_t colon = line.find(':');
                   colon != line.npos && HttpHeaders::IsValidName(line.substr(0, colon))) {
            m_head.Headers.AddHeader(line.substr(0, colon), line.substr(colon + 1));
        }
    }

    void AddHead(TransferNews& news) {
        // Set again on later calls, because taking the news puts it back to -1.
        news.AnnouncedLength = Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
        if (std::exchange(m_isHeadReported, true)) return;
        m_head.StatusCode = static_cast<int>(Info<long>(CURLINFO_RESPONSE_CODE));
        m_head.Url = Info<long>(CURLINFO_REDIRECT_COUNT) > 0 ? Info<const char*>(CURLINFO_EFFECTIVE_URL) : m_order.Url;
        news.Head = std::move(m_head);
    }

    // A time-out before any request bytes went out counts as a failure to connect.
    HttpRequestState EndState(CURLcode result) const {
        if (result == CURLE_OK) return HttpRequestState::Finished;
        if (result != CURLE_OPERATION_TIMEDOUT) return HttpRequestState::Error;
        const bool wasSent = Info<long>(CURLINFO_REQUEST_SIZE) > 0;
        return wasSent ? HttpRequestState::TimedOut : HttpRequestState::ConnectionTimedOut;
    }

    CurlWorker& m_worker;
    uint64_t m_id;
    TransferOrder m_order;
    std::string m_hostKey;
    bool m_isRunning = false;
    CURL* m_handle = curl_easy_init();
    curl_slist* m_headerList = nullptr;
    std::array<char, CURL_ERROR_SIZE> m_error{};
    ResponseHead m_head;
    bool m_isHeadReported = false;
    int64_t m_received = 0;
    bool m_isTooLarge = false;
};

// `m_thread` is the last member, so the others exist before `Run` uses them.
CurlWorker::CurlWorker(std::function<void(uint64_t)> onNews)
    : m_onNews(std::move(onNews)), m_multi(MakeMulti()), m_thread(&CurlWorker::Run, this) {}

// Stopping goes through the queue, so earlier commands still run and the flag stays with one
// thread. Only after the join may this thread touch the transfers, and they must leave the multi
// handle before it is cleaned up.
CurlWorker::~CurlWorker() {
    Post([this] { m_isStopping = true; });
    m_thread.join();
    m_transfers.clear();
    curl_multi_cleanup(m_multi);
}

void CurlWorker::Start(uint64_t transferId, TransferOrder order) {
    Post([this, transferId, order = std::move(order)]() mutable {
        auto transfer = std::make_unique<Transfer>(*this, transferId, std::move(order));
        const std::string hostKey = transfer->HostKey();
        std::deque<uint64_t>& waiting = m_hosts[hostKey].Waiting;
        // An urgent transfer goes before the first that is not, hence behind other urgent ones:
        // with 1 urgent and 2 not, an urgent 3 makes the order 1, 3, 2.
        const auto place =
            transfer->IsUrgent()
                ? std::ranges::find_if(waiting,
                                       [this](uint64_t waitingId) { return !m_transfers.at(waitingId)->IsUrgent(); })
                : waiting.end();
        waiting.insert(place, transferId);
        m_transfers[transferId] = std::move(transfer);
        BeginWaiting(hostKey);
    });
}

// An id that has already ended is ignored. News reported earlier stays until `TakeNews` fetches
// it.
void CurlWorker::Cancel(uint64_t transferId) {
    Post([this, transferId] { Remove(transferId); });
}

// Removing the entry is what makes the next report call `m_onNews` again. With nothing to take,
// the result is empty news.
TransferNews CurlWorker::TakeNews(uint64_t transferId) {
    std::scoped_lock lock(m_mutex);
    auto entry = m_news.extract(transferId);
    return entry ? std::move(entry.mapped()) : TransferNews();
}

// A wake-up sent before the poll begins makes it return at once, so a command queued between
// `RunCommands` and the poll is not held up.
void CurlWorker::Post(std::function<void()> command) {
    std::scoped_lock lock(m_mutex);
    m_commands.push_back(std::move(command));
    curl_multi_wakeup(m_multi);
}

// Updates made before the news is taken merge into one entry: three body parts cause one call of
// `m_onNews`. That call runs with the mutex held, so it must not use this worker's methods, which
// would lock it again.
void CurlWorker::Report(uint64_t transferId, const std::function<void(TransferNews&)>& update) {
    std::scoped_lock lock(m_mutex);
    const auto [entry, isFirst] = m_news.try_emplace(transferId);
    update(entry->second);
    if (isFirst) m_onNews(transferId);
}

void CurlWorker::Run() {
    for (RunCommands(); !m_isStopping; RunCommands()) {
        int running = 0;
        curl_multi_perform(m_multi, &running);
        EndFinishedTransfers();
        curl_multi_poll(m_multi, nullptr, 0, IdleWaitMilliseconds, nullptr);
    }
}

void CurlWorker::RunCommands() {
    std::vector<std::function<void()>> commands;
    {
        std::scoped_lock lock(m_mutex);
        commands.swap(m_commands);
    }
    for (const auto& command : commands) command();
}

void CurlWorker::EndFinishedTransfers() {
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        // `Remove` destroys the transfer and may invalidate the message, so the result is reported
        // first.
        transfer->ReportEnd(message->data.result);
        Remove(transfer->Id());
    }
}

void CurlWorker::Remove(uint64_t transferId) {
    const auto entry = m_transfers.find(transferId);
    if (entry == m_transfers.end()) return;
    // A copy, since the transfer that owns the key is erased before its last use.
    const std::string hostKey = entry->second->HostKey();
    Host& host = m_hosts[hostKey];
    if (entry->second->IsRunning()) {
        --host.Running;
    } else {
        std::erase(host.Waiting, transferId);
    }
    // Ended first, so that its connection is free for the next one.
    m_transfers.erase(entry);
    BeginWaiting(hostKey);
}

// Begins transfers from the front until the limit of the next one is reached. With a limit of 2,
// one running and 5 and 6 waiting, 5 begins and 6 stays. A front transfer that has to wait holds
// back those behind it, even ones with higher limits.
void CurlWorker::BeginWaiting(const std::string& hostKey) {
    const auto entry = m_hosts.find(hostKey);
    Host& host = entry->second;
    while (!host.Waiting.empty()) {
        Transfer& next = *m_transfers.at(host.Waiting.front());
        if (host.Running >= next.MaxPerHost()) return;
        host.Waiting.pop_front();
        ++host.Running;
        next.Begin();
    }
    // Idle hosts are dropped so that the map does not keep growing; `host` must not be used after
    // this.
    if (host.Running == 0) m_hosts.erase(entry);
}

}  // namespace Brask::Engine
