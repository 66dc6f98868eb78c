#include "devserver/http_server.h"

#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "core/string.h"
#include "engine/net/transport_stream.h"

namespace Brask::DevServer {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;
using Engine::TransportStream;
using namespace std::chrono_literals;

/// A request's body as text that grows as its bytes arrive: a string body would reserve the length that the request
/// announces before a byte of it has come, which the budget then could not count as it is.
struct GrowingBody {
    using value_type = std::string;

    static uint64_t size(const value_type& body) { return body.size(); }

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& body) : m_body(body) {}
        void init(const boost::optional<uint64_t>&, beast::error_code& error) { error = {}; }
        template <class Buffers>
        size_t put(const Buffers& buffers, beast::error_code& error) {
            size_t taken = 0;
            for (const auto& buffer : beast::buffers_range_ref(buffers)) {
                m_body.append(static_cast<const char*>(buffer.data()), buffer.size());
                taken += buffer.size();
            }
            error = {};
            return taken;
        }
        void finish(beast::error_code& error) { error = {}; }

    private:
        value_type& m_body;
    };
};

using WireRequest = http::request<GrowingBody>;
using RequestParser = http::request_parser<GrowingBody>;

constexpr uint64_t MaxRequestBodyBytes = 16 << 20;
/// What a kept-alive connection may hold unused between requests.
constexpr size_t MaxIdleBufferBytes = 64 << 10;
constexpr uint32_t MaxRequestHeaderBytes = 64 << 10;
/// The descriptors that are kept for what else the server opens (the stores' files, a file being answered), and the
/// fewest places that a server takes whatever its descriptor limit.
constexpr size_t ReservedDescriptors = 16;
constexpr size_t MinimumPlaces = 8;
/// How long the accept loop rests when the process has no descriptor left.
constexpr std::chrono::milliseconds AcceptBackOff{100};
/// How much of a WebSocket message is read at a time, so that what it holds is counted as it grows.
constexpr size_t SocketReadBytes = 64 << 10;
/// How much of an answer is written at a time, so that a peer that takes it is seen to move; an answer from a file is
/// read from disk as much at a time.
constexpr size_t AnswerWriteBytes = 64 << 10;
/// How long a connection that is answered before its request's body has arrived goes on reading it, unkept, so that
/// closing with unread bytes does not reset the connection before the peer has read the answer.
constexpr std::chrono::milliseconds LingerTime{2'000};
/// What connections must have given back before the allocator is asked to hand its free memory back to the system.
constexpr size_t TrimAfterBytes = 16 << 20;
constexpr uint16_t PolicyViolation = 1008;
constexpr uint16_t TryAgainLater = 1013;

/// Runs a handler so that its failure ends neither the connection nor the server.
template <class Handler, class... Arguments>
void CallGuarded(const Handler& handler, const Arguments&... arguments) {
    try {
        if (handler) {
            handler(arguments...);
        }
    } catch (const std::exception& error) {
        std::cerr << "devserver: a handler failed: " << error.what() << '\n';
    }
}

/// Ends a coroutine. Network errors are how connections normally end; anything else is worth a line.
void ReportFailure(const std::exception_ptr& failure) {
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const boost::system::system_error&) {
        return;
    } catch (const std::exception& error) {
        std::cerr << "devserver: a connection failed: " << error.what() << '\n';
    }
}

Request ToRequest(const WireRequest& wire) {
    Request request;
    request.Method = wire.method_string();
    request.Target = wire.target();
    request.Body = wire.body();
    for (const auto& field : wire) {
        request.Headers.emplace_back(field.name_string(), field.value());
    }
    return request;
}

/// The head of an answer; `length` is that of a body sent from a file.
std::string SerializeHead(const Response& response, bool keepAlive, std::optional<uint64_t> length = std::nullopt) {
    http::response<http::empty_body> head;
    head.result(static_cast<unsigned>(response.Status));
    for (const auto& [name, value] : response.Headers) {
        head.insert(name, value);
    }
    head.content_length(length ? *length : response.Body.size());
    head.keep_alive(keepAlive);
    return (std::ostringstream() << head.base()).str();
}

/// What is wrong with a request that the parser refused, in our words.
std::string_view WhyUnreadable(const beast::error_code& error) {
    switch (static_cast<http::error>(error.value())) {
        case http::error::bad_method: return "its method is not a token";
        case http::error::bad_target: return "its target is malformed";
        case http::error::bad_version: return "it is not HTTP/1.0 or HTTP/1.1";
        case http::error::bad_field: return "a header's name is malformed";
        case http::error::bad_value: return "a header's value is malformed";
        case http::error::bad_content_length: return "its Content-Length is malformed";
        case http::error::multiple_content_length: return "it has more than one Content-Length";
        case http::error::bad_transfer_encoding: return "its Transfer-Encoding is malformed";
        case http::error::bad_chunk:
        case http::error::bad_chunk_extension: return "a chunk of its body is malformed";
        case http::error::bad_line_ending: return "a line does not end in CR LF";
        case http::error::bad_obs_fold: return "a header is folded over lines";
        default: return "it is not an HTTP request";
    }
}

/// The answer to a request that cannot be read, by what went wrong; nothing when the peer simply went away.
std::optional<Response> AnswerToUnreadable(const beast::error_code& error) {
    if (error == http::error::body_limit) return Response::Text("The request's body is too large.", 413);
    if (error == http::error::header_limit) return Response::Text("The request's header is too large.", 431);
    if (error.category() == http::make_error_code(http::error::body_limit).category()) {  // any other parse error
        return error == http::error::end_of_stream || error == http::error::partial_message
                   ? std::nullopt
                   : std::optional(
                         Response::Text(fmt::format("The request cannot be read: {}.", WhyUnreadable(error)), 400));
    }
    return std::nullopt;
}

/// The answer that refuses the transfer codings of a request, or nothing when it has none or only "chunked". A
/// request whose last coding is not "chunked" has no length of its own; one with other codings before it needs a
/// decoder that this server does not have.
std::optional<Response> RefusedTransferCoding(const RequestParser& parser) {
    const auto& header = parser.get();
    const auto found = header.find(http::field::transfer_encoding);
    if (found == header.end()) return std::nullopt;
    std::string codings(found->value());
    std::erase_if(codings, [](unsigned char each) { return std::isspace(each); });
    std::ranges::transform(codings, codings.begin(), [](unsigned char each) { return std::tolower(each); });
    if (codings == "chunked") return std::nullopt;
    if (!codings.ends_with(",chunked")) return Response::Text("A request's last transfer coding must be chunked.", 400);
    return Response::Text("The dev server reads no transfer coding but chunked.", 501);
}

bool IsLoopbackHost(std::string_view host) {
    if (host.starts_with('[')) {
        const size_t end = host.find(']');
        return end != host.npos && host.substr(1, end - 1) == "::1" && (end + 1 == host.size() || host[end + 1] == ':');
    }
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    boost::system::error_code error;
    const auto address = asio::ip::make_address_v4(host, error);
    return !error && address.is_loopback();
}

/// Only programs on this machine may talk to the server, and no web page: a page's script may reach loopback through
/// a host name that it controls (which then stands in the Host header), or post to it across sites (and its browser
/// then says so in Origin). The game's client sends no Origin.
std::optional<Response> RefusedPeer(const Request& request) {
    if (!request.HasHeader("Host")) return Response::Text("An HTTP/1.1 request needs a Host.", 400);
    if (!IsLoopbackHost(request.Header("Host"))) {
        return Response::Text("The dev server answers only for 127.0.0.1 and localhost.", 421);
    }
    if (request.HasHeader("Origin")) return Response::Text("The dev server does not serve web pages.", 403);
    return std::nullopt;
}

/// The answer to a request that the server has no memory left for.
Response Busy(std::string text) {
    Response busy = Response::Text(std::move(text), 503);
    busy.Headers.emplace_back("Retry-After", "1");
    return busy;
}

/// The answer to a connection that gives its place to another, or finds none.
Response NoRoom() {
    return Busy("The dev server has no room for another connection; try again in a moment.");
}

/// What the connections hold in memory together, against `ServerLimits::MaxHeldBytes`. Freed memory stays with the
/// allocator for the process to use again, so once connections have given back enough it is asked to hand its free
/// memory back to the system. Server thread only.
class MemoryBudget {
public:
    MemoryBudget(asio::io_context& io, size_t limit) : m_io(io), m_limit(limit) {}

    size_t Held() const { return m_held; }

    /// Asked, when a share would pass the bound, to cut other connections until `bytes` more fit; `asker` is the
    /// share that asks, which is spared.
    std::function<void(size_t bytes, const void* asker)> MakeRoom;

    /// Changes a share from `from` to `to` bytes, making room first when that would pass the bound; false, changing
    /// nothing, when it still would.
    bool Change(size_t from, size_t to, const void* asker) {
        if (to > from && m_held - from + to > m_limit && MakeRoom) MakeRoom(m_held - from + to - m_limit, asker);
        if (to > from && m_held - from + to > m_limit) return false;
        m_held = m_held - from + to;
        if (to < from) GaveBack(from - to);
        return true;
    }

private:
    void GaveBack(size_t bytes) {
        m_givenBack += bytes;
        if (m_givenBack < TrimAfterBytes || m_isTrimPosted) return;
        m_isTrimPosted = true;
        // Later, once the buffers of the share that shrank have been freed.
        asio::post(m_io, [this] {
            m_isTrimPosted = false;
            m_givenBack = 0;
            malloc_trim(0);
        });
    }

    asio::io_context& m_io;
    const size_t m_limit;
    size_t m_held = 0;
    size_t m_givenBack = 0;
    bool m_isTrimPosted = false;
};

/// One connection's share of the memory budget, given back when it ends.
class BudgetShare {
public:
    explicit BudgetShare(MemoryBudget& budget) : m_budget(budget) {}
    ~BudgetShare() { m_budget.Change(m_bytes, 0, this); }
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;

    size_t Bytes() const { return m_bytes; }
    /// False, keeping the share as it was, when the budget has not that much left, even once room is made.
    bool SetTo(size_t bytes) {
        if (!m_budget.Change(m_bytes, bytes, this)) return false;
        m_bytes = bytes;
        return true;
    }

private:
    MemoryBudget& m_budget;
    size_t m_bytes = 0;
};

class Connection;

/// The places that WebSockets take, by owner (`ServerLimits`). Server thread only.
class SocketPlaces {
public:
    explicit SocketPlaces(const ServerLimits& limits) : m_limits(limits) {}

    /// Gives the connection a place as its owner's newest socket. When the owner holds all of its own, its oldest is
    /// closed and gives up its place. False when every place that sockets may take is taken.
    bool Take(const std::shared_ptr<Connection>& connection, const std::string& owner);
    /// Gives up the connection's place, if it still has one.
    void Leave(const std::weak_ptr<Connection>& connection, const std::string& owner);
    size_t Count() const { return m_count; }

private:
    const ServerLimits& m_limits;
    /// Each owner's sockets, oldest first.
    std::map<std::string, std::deque<std::weak_ptr<Connection>>> m_owners;
    size_t m_count = 0;
};

/// Settles the answers that await it in rounds: the first answer of a round posts the router's settling step, which
/// waits in the queue while more answers join the round (up to `MaxHops` times), and so does once what all of their
/// handlers left; then the round's answers leave. Server thread only.
class Settler {
public:
    Settler(asio::io_context& io, const Router& routes) : m_io(io), m_routes(routes) {}

    awaitable<Response> Settled(Response answer) {
        answer.AwaitsSettling = false;
        if (!m_round) {
            m_round = std::make_shared<Round>(m_io);
            asio::post(m_io, [this] { Settle(); });
        }
        const std::shared_ptr<Round> round = m_round;
        ++round->Joined;
        beast::error_code ignored;
        co_await round->Done.async_wait(asio::redirect_error(use_awaitable, ignored));
        co_return round->Failure ? Router::Unsettled(answer, *round->Failure) : std::move(answer);
    }

private:
    /// How often the settling step goes back to the end of the queue for answers that are about to join.
    static constexpr int MaxHops = 8;

    struct Round {
        explicit Round(asio::io_context& io) : Done(io, asio::steady_timer::time_point::max()) {}
        asio::steady_timer Done;
        std::optional<std::runtime_error> Failure;
        /// How many answers joined it, and how many had when the step last looked.
        int Joined = 0;
        int Seen = 0;
        int Hops = 0;
    };

    void Settle() {
        if (m_round->Joined > m_round->Seen && m_round->Hops < MaxHops) {
            m_round->Seen = m_round->Joined;
            ++m_round->Hops;
            asio::post(m_io, [this] { Settle(); });
            return;
        }
        const std::shared_ptr<Round> round = std::exchange(m_round, nullptr);
        try {
            m_routes.Settle();
        } catch (const std::exception& failure) {
            std::cerr << "devserver: the answers of a round could not be settled: " << failure.what() << "\n";
            round->Failure.emplace(failure.what());
        }
        round->Done.cancel();
    }

    asio::io_context& m_io;
    const Router& m_routes;
    std::shared_ptr<Round> m_round;
};

/// Something that keeps the server's thread busy until it is cancelled.
class Activity {
public:
    virtual ~Activity() = default;
    virtual void Cancel() = 0;
};

/// One accepted TCP connection: a run of HTTP exchanges, of which the last may turn it into a WebSocket.
class Connection final : public Activity, public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, const Router& routes, Settler& settler, const ServerLimits& limits,
               MemoryBudget& budget, SocketPlaces& places)
        : m_socket(std::move(socket)),
          m_delay(m_socket.get_executor()),
          m_deadline(m_socket.get_executor()),
          m_heartbeat(m_socket.get_executor()),
          m_routes(routes),
          m_settler(settler),
          m_limits(limits),
          m_share(budget),
          m_places(places),
          m_waitingSince(std::chrono::steady_clock::now()) {}

    /// What a connection waits for, while it waits.
    enum class Wait {
        None,
        /// A request, of which nothing or a part has come: from its accept on, its handshake included, and between
        /// the requests of a kept-alive connection.
        Request,
        /// The rest of a request's body.
        Body,
        /// The time to send the answer that it holds (a poll that waits for news).
        HeldAnswer,
        /// Its peer to take its leave, once answered.
        Leave,
    };

    awaitable<void> Serve(asio::ssl::context* tls);

    void Cancel() override {
        m_isCut = true;
        m_delay.cancel();
        m_deadline.cancel();
        m_heartbeat.cancel();
        Stream().Abort();
        // What it holds is freed as its work ends, a moment later; the budget has it back at once.
        m_share.SetTo(0);
    }

    /// What it holds against the budget, and when bytes last moved to or from its peer.
    size_t HeldBytes() const { return m_share.Bytes(); }
    std::chrono::steady_clock::time_point LastMoved() const { return m_lastMoved; }
    bool IsSocket() const { return m_isSocket; }
    bool Holds(const void* share) const { return share == &m_share; }

    /// Since when it has waited for a request that has not arrived whole (from its accept on, its handshake
    /// included), or for its peer to take its leave; nothing while it serves one, or a socket. One whose peer has
    /// gone waits only for its work to end.
    std::optional<std::chrono::steady_clock::time_point> WaitingSince() const { return m_waitingSince; }
    Wait WaitsFor() const { return m_wait; }
    /// What its peer has sent that is not read yet.
    size_t UnreadBytes() {
        beast::error_code error;
        return Stream().Tcp().available(error);
    }
    /// Whether bytes of its request have come: read in part, or waiting to be read.
    bool HasRequestBytes() { return m_buffer.size() > 0 || UnreadBytes() > 0; }
    /// Whether it writes an answer.
    bool IsAnswering() const { return m_answerBytes > 0; }
    /// Whether the server has cut it, on its time-out or to make room. Its place is free from then on, though the
    /// work that it had begun takes a moment more to end.
    bool IsCut() const { return m_isCut; }

    /// Gives up its place to a newcomer, and says so: a request that has not come whole is answered with 503 (over
    /// TLS, where its handshake may not be done, it is cut), a held answer is sent as it stands, and a connection that
    /// has had its answer, or does not take it, is cut.
    void GiveUpPlace() {
        m_givesUpPlace = true;
        if ((m_wait == Wait::Request || m_wait == Wait::Body) && !m_usesTls) {
            beast::error_code ignored;
            Stream().Tcp().cancel(ignored);
        } else if (m_wait == Wait::HeldAnswer) {
            m_delay.cancel();
        } else {
            Cancel();
        }
    }

    /// Tells a connection for which no place is left that there is none, and lets it go.
    awaitable<void> TurnAway() {
        m_givesUpPlace = true;
        co_await Write(NoRoom(), false);
        co_await Linger();
    }

    void Send(std::string data, bool isText) {
        if (m_closeReason) return;
        m_outboxBytes += data.size();
        if (m_outboxBytes > m_limits.MaxOutboxBytes || !Account()) {
            m_outboxBytes -= data.size();
            std::cerr << "devserver: a WebSocket peer stopped reading, or its pushes do not fit in memory; its "
                         "connection is cut\n";
            return Cancel();
        }
        m_outbox.push_back({std::move(data), isText});
        StartWriting();
    }

    void Close(uint16_t code, const std::string& reason) {
        if (!m_closeReason) {
            m_closeReason.emplace(static_cast<websocket::close_code>(code),
                                  reason.substr(0, websocket::reason_string::static_capacity));
            // It waits only for its peer to take its leave, and may be cut to make room meanwhile.
            WaitFor(Wait::Leave);
            StartWriting();
        }
    }

private:
    struct Outgoing {
        std::string Data;
        bool IsText;
    };

    TransportStream& Stream() { return m_socket.next_layer(); }
    /// Aborts the connection unless `StopDeadline` comes first.
    void StartDeadline(std::chrono::milliseconds timeout);
    void StopDeadline() {
        ++m_deadlines;
        m_deadline.cancel();
    }
    /// Counts what the connection holds against the budget; false, counting what it did, when that does not fit.
    bool Account() { return !m_isCut && m_share.SetTo(m_readBytes + m_outboxBytes + m_answerBytes); }
    void Moved() { m_lastMoved = std::chrono::steady_clock::now(); }
    void WaitFor(Wait what) {
        m_wait = what;
        m_waitingSince = std::chrono::steady_clock::now();
    }
    void StopWaiting() {
        m_wait = Wait::None;
        m_waitingSince.reset();
    }
    /// Reads the head of a request; answers and returns false when it cannot be read.
    awaitable<bool> ReadHead(beast::flat_buffer& buffer, RequestParser& parser);
    /// Reads the body, counting it as it comes; answers and returns false when it cannot be read or kept.
    awaitable<bool> ReadBody(beast::flat_buffer& buffer, RequestParser& parser);
    /// Returns whether the connection may carry another request.
    awaitable<bool> Write(Response response, bool keepAlive);
    /// Sends a refusal of a request whose body has not been read, and closes.
    awaitable<void> Refuse(Response refusal, const RequestParser& parser);
    awaitable<void> Linger();
    /// Holds an answer for `time`; false when the connection gave up its place meanwhile, or had already.
    awaitable<bool> Hold(std::chrono::steady_clock::duration time);
    awaitable<void> WaitForPeerToLeave();
    awaitable<void> ServeSocket(WireRequest wire, Request request, SocketHandlers handlers);
    /// Pings the peer of a socket, and cuts it when it answers none for a heartbeat.
    awaitable<void> Heartbeat();
    void StartWriting();
    awaitable<void> WriteOutbox();

    websocket::stream<TransportStream> m_socket;
    asio::steady_timer m_delay;
    asio::steady_timer m_deadline;
    /// Counts the deadlines set and stopped. A deadline that ran out while the thread was busy has its handler queued
    /// already, and cancelling the timer no longer stops it; by this count the handler sees that it was stopped.
    uint64_t m_deadlines = 0;
    asio::steady_timer m_heartbeat;
    /// The pings sent since the peer last answered one.
    int m_unansweredPings = 0;
    const Router& m_routes;
    Settler& m_settler;
    const ServerLimits& m_limits;
    BudgetShare m_share;
    /// What is counted against the budget: the buffers that requests and messages are read into, with their bodies,
    /// and the outbox.
    size_t m_readBytes = 0;
    size_t m_outboxBytes = 0;
    /// The answer being written: its head and body, or the piece of its file that is read.
    size_t m_answerBytes = 0;
    std::chrono::steady_clock::time_point m_lastMoved = std::chrono::steady_clock::now();
    bool m_isSocket = false;
    SocketPlaces& m_places;
    std::deque<Outgoing> m_outbox;
    std::optional<websocket::close_reason> m_closeReason;
    bool m_isWriting = false;
    bool m_isCut = false;
    bool m_usesTls = false;
    /// Set once it gives up its place (`GiveUpPlace`): it is answered as such, and carries no further request.
    bool m_givesUpPlace = false;
    /// What requests are read into.
    beast::flat_buffer m_buffer;
    Wait m_wait = Wait::Request;
    std::optional<std::chrono::steady_clock::time_point> m_waitingSince;
};

/// The handlers' view of a WebSocket. It may be kept, and called from any thread, beyond the life of the server.
class Session final : public SocketSession {
public:
    Session(std::weak_ptr<Connection> connection, asio::any_io_executor executor, Request request)
        : m_connection(std::move(connection)), m_executor(std::move(executor)), m_request(std::move(request)) {}

    const Request& UpgradeRequest() const override { return m_request; }

    void SendBinary(std::string data) override {
        Post([data = std::move(data)](Connection& connection) mutable { connection.Send(std::move(data), false); });
    }

    void SendText(std::string text) override {
        Post([text = std::move(text)](Connection& connection) mutable { connection.Send(std::move(text), true); });
    }

    void Close(uint16_t code, std::string reason) override {
        Post([code, reason = std::move(reason)](Connection& connection) { connection.Close(code, reason); });
    }

    void Drop() override { Post(&Connection::Cancel); }

    void Detach() {
        const std::lock_guard lock(m_mutex);
        m_executor = nullptr;
    }

private:
    void Post(std::function<void(Connection&)> action) {
        const std::lock_guard lock(m_mutex);
        if (m_executor) {
            asio::post(m_executor, [weak = m_connection, action = std::move(action)] {
                if (const auto connection = weak.lock()) {
                    action(*connection);
                }
            });
        }
    }

    std::mutex m_mutex;
    std::weak_ptr<Connection> m_connection;
    asio::any_io_executor m_executor;
    Request m_request;
};

awaitable<void> Connection::Serve(asio::ssl::context* tls) {
    Stream().Tcp().set_option(tcp::no_delay(true));
    if (tls) {
        m_usesTls = true;
        // One that gave up its place before it began is told nothing: that would take a handshake.
        if (m_givesUpPlace) {
            Cancel();
            co_return;
        }
        Stream().EnableTls(*tls);
        co_await Stream().Handshake(beast::role_type::server, use_awaitable);
    }

    beast::flat_buffer& buffer = m_buffer;
    for (bool keepAlive = true; keepAlive && !m_givesUpPlace;) {
        RequestParser parser;
        parser.body_limit(MaxRequestBodyBytes);
        parser.header_limit(MaxRequestHeaderBytes);
        StartDeadline(m_limits.RequestTimeout);
        if (!co_await ReadHead(buffer, parser)) co_return;
        Request request = ToRequest(parser.get());
        if (std::optional<Response> refusal = m_limits.OnlyLocalPrograms ? RefusedPeer(request) : std::nullopt) {
            co_await Refuse(std::move(*refusal), parser);
            co_return;
        }

        auto handlers = websocket::is_upgrade(parser.get()) ? m_routes.FindSocket(request) : std::nullopt;
        if (handlers) {
            StopDeadline();
            co_await ServeSocket(parser.release(), std::move(request), std::move(*handlers));
            co_return;
        }
        // What is refused whatever the body holds is answered before the body is read, or kept.
        if (std::optional<Response> refusal = m_routes.Screen(request)) {
            // A small body is read all the same, so that the connection can carry on; a large one is left unread.
            const auto announced = parser.content_length();
            if (!parser.is_done() && announced && *announced <= MaxIdleBufferBytes &&
                !co_await ReadBody(buffer, parser)) {
                co_return;
            }
            StopDeadline();
            if (!parser.is_done()) {
                co_await Refuse(std::move(*refusal), parser);
                co_return;
            }
            keepAlive = co_await Write(std::move(*refusal), parser.get().keep_alive());
            continue;
        }
        if (!co_await ReadBody(buffer, parser)) co_return;
        request.Body = std::move(parser.get().body());
        Response answer = m_routes.AnswerScreened(std::move(request));
        // The body has gone with the request; a kept-alive connection holds no more than a small buffer between
        // requests.
        if (buffer.size() == 0 && buffer.capacity() > MaxIdleBufferBytes) buffer.shrink_to_fit();
        m_readBytes = buffer.capacity();
        Account();
        if (answer.AwaitsSettling) answer = co_await m_settler.Settled(std::move(answer));
        keepAlive = co_await Write(std::move(answer), parser.get().keep_alive());
    }
}

void Connection::StartDeadline(std::chrono::milliseconds timeout) {
    const uint64_t deadline = ++m_deadlines;
    m_deadline.expires_after(timeout);
    m_deadline.async_wait([weak = weak_from_this(), deadline](beast::error_code error) {
        if (const auto self = weak.lock(); self && !error && self->m_deadlines == deadline) self->Cancel();
    });
}

awaitable<bool> Connection::ReadHead(beast::flat_buffer& buffer, RequestParser& parser) {
    WaitFor(Wait::Request);
    beast::error_code error;
    // One that gave up its place before it began to read (a busy server accepts several at once) reads nothing.
    if (!m_givesUpPlace) {
        co_await http::async_read_header(Stream(), buffer, parser, asio::redirect_error(use_awaitable, error));
    }
    std::optional<Response> refusal;
    if (m_givesUpPlace && (error || !parser.is_header_done())) {
        co_await Refuse(NoRoom(), parser);
        co_return false;
    }
    if (!error) {
        StopWaiting();
        Moved();
        refusal = RefusedTransferCoding(parser);
        m_readBytes = buffer.capacity();
        if (!refusal && !Account()) refusal = Busy("The dev server holds all the requests it may for now.");
        if (refusal) co_await Refuse(std::move(*refusal), parser);
        co_return !refusal;
    }
    StopDeadline();
    if (std::optional<Response> unreadable = AnswerToUnreadable(error)) co_await Write(std::move(*unreadable), false);
    co_return false;
}

awaitable<bool> Connection::ReadBody(beast::flat_buffer& buffer, RequestParser& parser) {
    // The body is counted as it arrives, whatever length it announces.
    const auto fits = [&] {
        m_readBytes = buffer.capacity() + parser.get().body().capacity();
        return Account();
    };
    std::optional<Response> refusal;
    beast::error_code error;
    WaitFor(Wait::Body);
    while (!refusal && !parser.is_done()) {
        if (m_givesUpPlace) {
            refusal = NoRoom();
            break;
        }
        if (!fits()) {
            refusal = Busy("The dev server holds as many requests' bodies as it may for now.");
            break;
        }
        co_await http::async_read_some(Stream(), buffer, parser, asio::redirect_error(use_awaitable, error));
        if (error) {
            if (m_givesUpPlace) refusal = NoRoom();
            break;
        }
        Moved();
    }
    StopWaiting();
    StopDeadline();
    if (refusal) {
        co_await Refuse(std::move(*refusal), parser);
        co_return false;
    }
    if (error) {
        if (std::optional<Response> unreadable = AnswerToUnreadable(error))
            co_await Refuse(std::move(*unreadable), parser);
        co_return false;
    }
    fits();  // a body that has come in whole is kept until it is answered, whatever it grew to in its last chunk
    co_return true;
}

awaitable<void> Connection::Refuse(Response refusal, const RequestParser& parser) {
    StopDeadline();
    co_await Write(std::move(refusal), false);
    if (!parser.is_done()) co_await Linger();
}

awaitable<void> Connection::Linger() {
    beast::error_code error;
    Stream().Tcp().shutdown(tcp::socket::shutdown_send, error);
    StartDeadline(LingerTime);
    WaitFor(Wait::Leave);
    std::array<char, 4096> ignored{};
    for (size_t drained = 0; !error && drained < MaxRequestBodyBytes;) {
        drained +=
            co_await Stream().Tcp().async_read_some(asio::buffer(ignored), asio::redirect_error(use_awaitable, error));
    }
    StopDeadline();
}

awaitable<bool> Connection::Write(Response response, bool keepAlive) {
    // A held answer waits, and may give up its place meanwhile (`GiveUpPlace`): it is then sent at once, as it stands.
    if (response.Awaited || response.Delay.count() > 0) WaitFor(Wait::HeldAnswer);
    if (response.Awaited) {
        constexpr std::chrono::milliseconds AskEvery{50};
        const auto until = std::chrono::steady_clock::now() + response.Delay;
        response.Delay = {};
        for (auto left = until - std::chrono::steady_clock::now(); left.count() > 0;
             left = until - std::chrono::steady_clock::now()) {
            if (!co_await Hold(std::min<std::chrono::steady_clock::duration>(AskEvery, left))) break;
            if (std::optional<Response> ready = response.Awaited()) {
                // What the filters added to the held answer (the minimum version, for one) holds for this one too.
                for (auto& [name, value] : response.Headers) {
                    const auto same = [&](const auto& header) { return EqualsIgnoreCase(header.first, name); };
                    if (std::ranges::none_of(ready->Headers, same)) ready->Headers.emplace_back(name, value);
                }
                response = std::move(*ready);
                break;
            }
        }
        response.Awaited = nullptr;
    }
    if (response.Delay.count() > 0) co_await Hold(response.Delay);
    if (m_givesUpPlace) keepAlive = false;
    StopWaiting();

    std::ifstream file;
    if (!response.BodyFile.empty()) {
        file.open(response.BodyFile, std::ios::binary);
        if (!file.is_open()) response = Response::Text("No such file", 404);
    }
    const bool isFromFile = file.is_open();
    // An answer counts against the budget while it is written, as what it holds: its head and body, or the piece of
    // its file that is read at a time. One that does not fit even once room is made is refused as busy.
    const auto held = [&](const Response& answer) {
        return SerializeHead(answer, keepAlive).size() + (isFromFile ? AnswerWriteBytes : answer.Body.size());
    };
    m_answerBytes = held(response);
    if (!Account()) {
        file.close();
        response = Busy("The dev server holds as many answers as it may for now.");
        m_answerBytes = held(response);
        Account();
    }
    const Fault fault = response.InjectedFault;
    if (fault != Fault::Stall && fault != Fault::Drop) {
        const uint64_t size = file.is_open() ? response.BodyFileSize : response.Body.size();
        const std::string head =
            SerializeHead(response, keepAlive, file.is_open() ? std::optional(size) : std::nullopt);
        const uint64_t length = fault == Fault::None ? size : size / 2;
        // A peer that does not take its answer holds its place no longer than a request may take to arrive, and may
        // be cut meanwhile, as one that moves least, to make room.
        StartDeadline(m_limits.RequestTimeout);
        co_await asio::async_write(Stream(), asio::buffer(head), use_awaitable);
        Moved();
        std::string piece;
        for (uint64_t written = 0; written < length;) {
            const size_t count = static_cast<size_t>(std::min<uint64_t>(AnswerWriteBytes, length - written));
            asio::const_buffer out;
            if (file.is_open()) {
                piece.resize(count);
                if (!file.read(piece.data(), static_cast<std::streamsize>(count))) {
                    // The file shrank since its length was announced: the answer cannot be finished.
                    std::cerr << "devserver: the file " << response.BodyFile << " changed while it was sent\n";
                    Cancel();
                    co_return false;
                }
                out = asio::buffer(piece);
            } else {
                out = asio::buffer(response.Body.data() + written, count);
            }
            co_await asio::async_write(Stream(), out, use_awaitable);
            Moved();
            written += count;
        }
        StopDeadline();
    }
    m_answerBytes = 0;
    Account();
    if (fault == Fault::Stall || fault == Fault::StallMidBody) {
        WaitFor(Wait::Leave);
        co_await WaitForPeerToLeave();
    }
    co_return keepAlive&& fault == Fault::None;
}

awaitable<bool> Connection::Hold(std::chrono::steady_clock::duration time) {
    if (m_givesUpPlace) co_return false;
    beast::error_code error;
    m_delay.expires_after(time);
    co_await m_delay.async_wait(asio::redirect_error(use_awaitable, error));
    if (error && !m_givesUpPlace) throw boost::system::system_error(error);
    co_return !error;
}

awaitable<void> Connection::WaitForPeerToLeave() {
    std::array<char, 256> ignored{};
    for (beast::error_code error; !error;) {
        co_await Stream().Tcp().async_read_some(asio::buffer(ignored), asio::redirect_error(use_awaitable, error));
    }
}

awaitable<void> Connection::ServeSocket(WireRequest wire, Request request, SocketHandlers handlers) {
    if (std::optional<Response> refusal = m_routes.Refusal(handlers, request)) {
        co_await Write(std::move(*refusal), false);
        co_return;
    }
    const std::string owner = handlers.Owner ? handlers.Owner(request) : request.Header("Authorization");
    if (!m_places.Take(shared_from_this(), owner)) {
        co_await Write(Busy("The dev server has no room for another push connection."), false);
        co_return;
    }
    m_isSocket = true;
    struct Place {
        SocketPlaces& Places;
        std::weak_ptr<Connection> Holder;
        const std::string& Owner;
        ~Place() { Places.Leave(Holder, Owner); }
    } const place{m_places, weak_from_this(), owner};

    websocket::permessage_deflate deflate;
    deflate.server_enable = true;
    m_socket.set_option(deflate);
    // A peer that does not answer the pings is cut after the heartbeat's time (`Heartbeat`), whatever else it sends;
    // so is one that floods it with frames too large to keep.
    auto timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    m_socket.set_option(timeout);
    m_socket.control_callback([this](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::pong) m_unansweredPings = 0;
    });
    m_socket.read_message_max(MaxRequestBodyBytes);
    co_await m_socket.async_accept(wire, use_awaitable);
    wire = {};
    asio::co_spawn(m_socket.get_executor(), Heartbeat(),
                   [self = shared_from_this()](const std::exception_ptr& failure) { ReportFailure(failure); });

    const auto session = std::make_shared<Session>(weak_from_this(), m_socket.get_executor(), std::move(request));
    CallGuarded(handlers.OnOpen, session);
    beast::error_code error;
    beast::flat_buffer message;
    while (!error) {
        co_await m_socket.async_read_some(message, SocketReadBytes, asio::redirect_error(use_awaitable, error));
        if (error) break;
        Moved();
        m_readBytes = message.capacity();
        if (m_closeReason || !Account()) {
            // A message that does not fit is not kept, nor is anything that follows once the socket is closing.
            message = beast::flat_buffer();
            m_readBytes = 0;
            Account();
            Close(TryAgainLater, "The dev server holds as much as it may; try again later.");
            continue;
        }
        if (m_socket.is_message_done()) {
            const std::string data = beast::buffers_to_string(message.data());
            message = beast::flat_buffer();
            m_readBytes = 0;
            Account();
            CallGuarded(handlers.OnMessage, session, data, m_socket.got_text());
        }
    }
    session->Detach();
    const uint16_t code = m_socket.reason().code;
    CallGuarded(handlers.OnClosed, session, code != 0 ? code : uint16_t{websocket::close_code::abnormal});
}

awaitable<void> Connection::Heartbeat() {
    // A ping goes out every half heartbeat; a peer that has answered neither of the last two when the next is due has
    // let a whole heartbeat pass since the first of them, and is cut.
    const auto half = std::max<std::chrono::steady_clock::duration>(m_limits.SocketHeartbeat / 2, 1ms);
    beast::error_code error;
    while (!m_isCut && !m_closeReason) {
        if (m_unansweredPings >= 2) {
            std::cerr << "devserver: a WebSocket peer answered no ping for a heartbeat; its connection is cut\n";
            Cancel();
            co_return;
        }
        ++m_unansweredPings;
        co_await m_socket.async_ping({}, asio::redirect_error(use_awaitable, error));
        if (error) co_return;
        m_heartbeat.expires_after(half);
        co_await m_heartbeat.async_wait(asio::redirect_error(use_awaitable, error));
        if (error) co_return;
    }
}

void Connection::StartWriting() {
    if (!std::exchange(m_isWriting, true)) {
        asio::co_spawn(m_socket.get_executor(), WriteOutbox(),
                       [self = shared_from_this()](const std::exception_ptr& failure) { ReportFailure(failure); });
    }
}

awaitable<void> Connection::WriteOutbox() {
    for (; !m_outbox.empty(); m_outbox.pop_front()) {
        m_socket.text(m_outbox.front().IsText);
        co_await m_socket.async_write(asio::buffer(m_outbox.front().Data), use_awaitable);
        Moved();
        m_outboxBytes -= m_outbox.front().Data.size();
        Account();
    }
    if (m_closeReason) {
        co_await m_socket.async_close(*m_closeReason, use_awaitable);
    }
    m_isWriting = false;
}

bool SocketPlaces::Take(const std::shared_ptr<Connection>& connection, const std::string& owner) {
    if (m_limits.MaxSocketsPerOwner == 0 || m_limits.MaxSockets == 0) return false;
    const auto giveUpOldest = [&](std::deque<std::weak_ptr<Connection>>& sockets, const char* reason) {
        const std::shared_ptr<Connection> oldest = sockets.front().lock();
        sockets.pop_front();
        --m_count;
        if (oldest) oldest->Close(PolicyViolation, reason);
    };
    std::deque<std::weak_ptr<Connection>>& held = m_owners[owner];
    if (!held.empty() && held.size() >= m_limits.MaxSocketsPerOwner) {
        giveUpOldest(held, "A newer push connection of the player took its place.");
    }
    if (m_count >= m_limits.MaxSockets) {
        // However many owners a caller makes, it cannot keep the places: the owner that holds the most gives up its
        // oldest, which is the newcomer's own when none holds more than it does.
        auto most = m_owners.end();
        for (auto each = m_owners.begin(); each != m_owners.end(); ++each) {
            if (each->first == owner || each->second.empty()) continue;
            if (most == m_owners.end() || each->second.size() > most->second.size()) most = each;
        }
        if (most != m_owners.end() && most->second.size() > held.size()) {
            giveUpOldest(most->second, "The dev server gave the push connection's place to another player.");
            if (most->second.empty()) m_owners.erase(most);
        } else if (!held.empty()) {
            giveUpOldest(held, "A newer push connection of the player took its place.");
        } else if (most != m_owners.end()) {
            giveUpOldest(most->second, "The dev server gave the push connection's place to another player.");
            if (most->second.empty()) m_owners.erase(most);
        }
    }
    held.push_back(connection);
    ++m_count;
    return true;
}

void SocketPlaces::Leave(const std::weak_ptr<Connection>& connection, const std::string& owner) {
    const auto found = m_owners.find(owner);
    if (found == m_owners.end()) return;
    const auto same = [&](const std::weak_ptr<Connection>& each) {
        return !each.owner_before(connection) && !connection.owner_before(each);
    };
    if (std::erase_if(found->second, same) > 0) --m_count;
    if (found->second.empty()) m_owners.erase(found);
}

/// The limits, with places for no more connections than the process has descriptors left for: each takes one, and the
/// stores and the files being answered need some of their own. Past that an accept would fail, and the connections
/// that wait would keep every newcomer out.
ServerLimits FittedToDescriptors(ServerLimits limits) {
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == RLIM_INFINITY) return limits;
    std::error_code error;
    size_t open = 0;
    for (auto each = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && each != std::filesystem::directory_iterator(); each.increment(error)) {
        ++open;
    }
    const size_t left =
        descriptors.rlim_cur > open + ReservedDescriptors ? descriptors.rlim_cur - open - ReservedDescriptors : 0;
    const size_t places = std::max<size_t>(left, MinimumPlaces);
    if (places >= limits.MaxConnections) return limits;
    // Sockets keep their share of the places, and the rest stays for requests.
    limits.MaxSockets = limits.MaxSockets * places / limits.MaxConnections;
    limits.MaxConnections = places;
    return limits;
}

/// Whether an accept failed because the process or the system has no descriptor left.
bool IsOutOfDescriptors(const beast::error_code& error) {
    return error == asio::error::no_descriptors || error.value() == ENFILE;
}

/// A pending `HttpServer::After`.
class Alarm final : public Activity {
public:
    Alarm(asio::io_context& io, std::chrono::milliseconds delay) : Timer(io, delay) {}
    void Cancel() override { Timer.cancel(); }

    asio::steady_timer Timer;
};

}  // namespace

/// The listening socket, the thread and everything that runs on it.
class HttpServer::Transport {
public:
    Transport(const Router& routes, const std::optional<TlsIdentity>& identity, ServerLimits limits)
        : m_routes(routes), m_limits(FittedToDescriptors(limits)) {
        m_budget.MakeRoom = [this](size_t bytes, const void* asker) { FreeMemory(bytes, asker); };
        if (identity) {
            m_tls.emplace(asio::ssl::context::tls_server);
            m_tls->use_certificate_chain(asio::buffer(identity->Certificate));
            m_tls->use_private_key(asio::buffer(identity->PrivateKey), asio::ssl::context::pem);
        }
    }

    bool UsesTls() const { return m_tls.has_value(); }
    /// Server thread only.
    size_t HeldBytes() const { return m_budget.Held(); }
    size_t SocketCount() const { return m_places.Count(); }
    bool IsRunning() const { return m_isRunning; }

    uint16_t Start(uint16_t port) {
        m_acceptor = tcp::acceptor(m_io, {asio::ip::address_v4::loopback(), port});
        const uint16_t boundPort = m_acceptor.local_endpoint().port();
        m_io.restart();
        asio::co_spawn(m_io, Accept(), ReportFailure);
        m_isRunning = true;
        m_thread = std::thread([this] { m_io.run(); });
        return boundPort;
    }

    void Stop() {
        asio::post(m_io, [this] {
            m_acceptor.close();
            for (const auto& activity : m_activities) {
                activity->Cancel();
            }
        });
        m_thread.join();
        m_isRunning = false;
    }

    void Invoke(const std::function<void()>& action) {
        if (!m_isRunning || m_io.get_executor().running_in_this_thread()) {
            action();
            return;
        }
        const auto task = std::make_shared<std::packaged_task<void()>>(action);
        std::future<void> result = task->get_future();
        asio::post(m_io, [task] { (*task)(); });
        result.get();
    }

    /// Server thread only.
    void After(std::chrono::milliseconds delay, std::function<void()> action) {
        if (!m_acceptor.is_open()) {
            return;
        }
        const auto alarm = std::make_shared<Alarm>(m_io, delay);
        m_activities.insert(alarm);
        alarm->Timer.async_wait([this, alarm, action = std::move(action)](beast::error_code error) {
            m_activities.erase(alarm);
            if (!error) {
                CallGuarded(action);
            }
        });
    }

private:
    awaitable<void> Accept() {
        asio::steady_timer backOff(m_io);
        while (m_acceptor.is_open()) {
            beast::error_code error;
            tcp::socket socket = co_await m_acceptor.async_accept(asio::redirect_error(use_awaitable, error));
            if (error && m_acceptor.is_open()) {
                // The connection stays queued. Out of descriptors, those that linger after their last answer are cut,
                // or else the one that has waited longest, which frees a descriptor at once; retrying at once
                // otherwise would spin.
                if (IsOutOfDescriptors(error) && (CutLingering() || CutLongestWaiting())) continue;
                backOff.expires_after(AcceptBackOff);
                co_await backOff.async_wait(asio::redirect_error(use_awaitable, error));
            } else if (m_acceptor.is_open() && PlacesTaken() >= m_limits.MaxConnections && !MakeRoom()) {
                // Nothing can be done for it but to say so; over TLS, where that would take a handshake, it is closed.
                if (m_tls) {
                    socket.close(error);
                } else {
                    TurnAway(std::make_shared<Connection>(std::move(socket), m_routes, m_settler, m_limits, m_budget,
                                                          m_places));
                }
            } else if (m_acceptor.is_open()) {
                Serve(
                    std::make_shared<Connection>(std::move(socket), m_routes, m_settler, m_limits, m_budget, m_places));
            }
        }
    }

    /// The places that connections hold: each its own from its accept until its work ends or the server cuts it.
    size_t PlacesTaken() {
        std::erase_if(m_connections, [](const auto& connection) { return connection->IsCut(); });
        return m_connections.size();
    }

    /// Has a connection give up its place (`Connection::GiveUpPlace`) to a newcomer, so that a caller who sends a
    /// whole request in time gets through when every place is taken, and no request that has come is dropped. In this
    /// order, the one that has waited longest of those that: have had their answer and wait for their peer to leave;
    /// wait for a request of which nothing has come; wait for the rest of a request of which nothing more is there to
    /// read (a slow peer); hold an answer that they may send at once. Else the one whose answer has moved least lately
    /// (a peer that does not take it). Sockets keep their places, which are shared apart, and so do connections whose
    /// requests are being read or answered. False when there is none to cut: the newcomer is turned away.
    bool MakeRoom() {
        const std::shared_ptr<Connection> chosen = LongestWaiting();
        if (!chosen) return false;
        m_connections.erase(chosen);
        chosen->GiveUpPlace();
        return true;
    }

    /// Cuts at once the connection that `MakeRoom` would choose, which frees its descriptor. False when there is none.
    bool CutLongestWaiting() {
        const std::shared_ptr<Connection> chosen = LongestWaiting();
        if (!chosen) return false;
        m_connections.erase(chosen);
        chosen->Cancel();
        return true;
    }

    /// The connection that gives up its place to a newcomer, or null.
    std::shared_ptr<Connection> LongestWaiting() {
        using Wait = Connection::Wait;
        const auto longestWaiting = [&](const auto& matches) {
            std::shared_ptr<Connection> found;
            for (const auto& connection : m_connections) {
                const auto since = connection->WaitingSince();
                if (!since || !matches(*connection)) continue;
                if (!found || *since < *found->WaitingSince()) found = connection;
            }
            return found;
        };
        std::shared_ptr<Connection> chosen =
            longestWaiting([](Connection& each) { return each.WaitsFor() == Wait::Leave; });
        if (!chosen) {
            chosen = longestWaiting([](Connection& each) {
                return !each.IsSocket() && each.WaitsFor() == Wait::Request && !each.HasRequestBytes();
            });
        }
        if (!chosen) {
            chosen = longestWaiting([](Connection& each) {
                if (each.IsSocket() || (each.WaitsFor() != Wait::Request && each.WaitsFor() != Wait::Body))
                    return false;
                return each.UnreadBytes() == 0;
            });
        }
        if (!chosen) {
            chosen = longestWaiting(
                [](Connection& each) { return !each.IsSocket() && each.WaitsFor() == Wait::HeldAnswer; });
        }
        if (!chosen) {
            for (const auto& connection : m_connections) {
                if (connection->IsSocket() || !connection->IsAnswering()) continue;
                if (!chosen || connection->LastMoved() < chosen->LastMoved()) chosen = connection;
            }
        }
        return chosen;
    }

    /// Cuts the connections that linger after their last answer (those that gave up their places, or were turned
    /// away, and wait for their peers to leave), which hold descriptors but no places. False when none lingers.
    bool CutLingering() {
        bool cut = false;
        for (const auto& activity : m_activities) {
            const auto connection = std::dynamic_pointer_cast<Connection>(activity);
            if (!connection || connection->IsCut() || connection->WaitsFor() != Connection::Wait::Leave) continue;
            connection->Cancel();
            cut = true;
        }
        return cut;
    }

    /// Cuts connections until `bytes` more fit in the budget, those that hold most and have moved least first (by
    /// what they hold times how long they have not moved), so that a request that needs little gets in when the
    /// budget is full. The connection whose share asks is spared.
    void FreeMemory(size_t bytes, const void* asker) {
        const auto now = std::chrono::steady_clock::now();
        // A share that would not fit even if every other were cut cuts none.
        size_t others = 0;
        for (const auto& connection : m_connections) {
            if (!connection->IsCut() && !connection->Holds(asker)) others += connection->HeldBytes();
        }
        if (others < bytes) return;
        size_t freed = 0;
        while (freed < bytes) {
            std::shared_ptr<Connection> heaviest;
            double heaviestWeight = 0;
            for (const auto& connection : m_connections) {
                if (connection->IsCut() || connection->Holds(asker) || connection->HeldBytes() == 0) continue;
                const double still = std::chrono::duration<double>(now - connection->LastMoved()).count() + 0.001;
                const double weight = static_cast<double>(connection->HeldBytes()) * still;
                if (weight > heaviestWeight) {
                    heaviest = connection;
                    heaviestWeight = weight;
                }
            }
            if (!heaviest) return;
            freed += heaviest->HeldBytes();
            std::cerr << "devserver: a connection that held " << heaviest->HeldBytes()
                      << " bytes and moved least is cut to make room in memory\n";
            m_connections.erase(heaviest);
            heaviest->Cancel();
        }
    }

    void TurnAway(const std::shared_ptr<Connection>& connection) {
        m_activities.insert(connection);
        asio::co_spawn(m_io, connection->TurnAway(), [this, connection](const std::exception_ptr& failure) {
            connection->Cancel();
            m_activities.erase(connection);
            ReportFailure(failure);
        });
    }

    void Serve(const std::shared_ptr<Connection>& connection) {
        m_activities.insert(connection);
        m_connections.insert(connection);
        asio::co_spawn(m_io, connection->Serve(m_tls ? &*m_tls : nullptr),
                       [this, connection](const std::exception_ptr& failure) {
                           connection->Cancel();
                           m_activities.erase(connection);
                           m_connections.erase(connection);
                           ReportFailure(failure);
                       });
    }

    const Router& m_routes;
    const ServerLimits m_limits;
    std::optional<asio::ssl::context> m_tls;
    asio::io_context m_io;
    Settler m_settler{m_io, m_routes};
    MemoryBudget m_budget{m_io, m_limits.MaxHeldBytes};
    SocketPlaces m_places{m_limits};
    tcp::acceptor m_acceptor{m_io};
    std::set<std::shared_ptr<Activity>> m_activities;
    /// The connections that hold a place, and may be cut to make room.
    std::set<std::shared_ptr<Connection>> m_connections;
    std::atomic<bool> m_isRunning = false;
    std::thread m_thread;
};

HttpServer::HttpServer(const std::optional<TlsIdentity>& identity, ServerLimits limits)
    : m_transport(std::make_unique<Transport>(m_routes, identity, limits)) {}

HttpServer::~HttpServer() {
    Stop();
}

void HttpServer::Start(uint16_t port) {
    Stop();
    const uint16_t wanted = port != 0 ? port : m_port;
    try {
        m_port = m_transport->Start(wanted);
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error("Cannot listen on port " + std::to_string(wanted) + ": " + error.code().message());
    }
}

void HttpServer::Stop() {
    if (IsRunning()) {
        m_transport->Stop();
    }
}

bool HttpServer::IsRunning() const {
    return m_transport->IsRunning();
}

std::string HttpServer::Address() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string HttpServer::Url(std::string_view path) const {
    return (m_transport->UsesTls() ? "https://" : "http://") + Address() + std::string(path);
}

void HttpServer::Invoke(const std::function<void()>& action) {
    m_transport->Invoke(action);
}

void HttpServer::After(std::chrono::milliseconds delay, std::function<void()> action) {
    Invoke([&] { m_transport->After(delay, std::move(action)); });
}

size_t HttpServer::HeldBytes() {
    size_t held = 0;
    Invoke([&] { held = m_transport->HeldBytes(); });
    return held;
}

size_t HttpServer::SocketCount() {
    size_t count = 0;
    Invoke([&] { count = m_transport->SocketCount(); });
    return count;
}

}  // namespace Brask::DevServer
