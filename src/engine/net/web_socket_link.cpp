/*
 * Runs WebSocket connections on one shared thread. Calls from the main thread are posted to its
 * I/O context, so a running connection's state needs no lock. One coroutine looks up the host,
 * connects, opens a tunnel and TLS where needed, upgrades, and then reads until an operation
 * throws; another empties the queue of outgoing frames. A single deadline timer serves each phase
 * in turn. Whatever ends a connection first sends its last report and closes the socket, which
 * makes the pending operations fail and so releases the connection.
 */
#include "engine/net/web_socket_link.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <future>

#include "core/global.h"
#include "engine/net/transport_stream.h"

namespace Brask::Engine {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;
using News = WebSocketNews;
using SteadyClock = std::chrono::steady_clock;

constexpr auto CloseTimeout = std::chrono::seconds(5);
constexpr auto ShutdownGrace = std::chrono::seconds(1);
// 64 MiB. A larger incoming message makes the read fail, which ends the connection.
constexpr size_t MaxMessageBytes = 64 << 20;
constexpr size_t MaxProxyAnswerBytes = 16 << 10;

std::chrono::milliseconds ToDuration(TimeSpan span) {
    // Zero, negative and sub-millisecond spans become 1 ms. The upper bound, about 24.8 days,
    // keeps a huge span from overflowing when it is added to the clock's time.
    return std::chrono::milliseconds(std::clamp<int64_t>(span.Ticks() / TimeSpan::TicksPerMillisecond, 1, INT32_MAX));
}

/// The parts of a "ws://" or "wss://" address.
struct Endpoint {
    static Endpoint Parse(std::string_view url) {
        Endpoint endpoint{.IsSecure = url.starts_with("wss://")};
        // The address goes into request lines as given, where a line break could start a line of
        // its own.
        const bool hasBlanks = std::ranges::any_of(url, [](unsigned char character) { return character <= ' '; });
        if (hasBlanks || !(endpoint.IsSecure || url.starts_with("ws://"))) {
            throw FormatError(fmt::format("\"{}\" is not a WebSocket address", url));
        }
        url.remove_prefix(url.find("//") + 2);
        const std::string_view authority = url.substr(0, url.find_first_of("/?"));
        const std::string_view target = url.substr(authority.size());
        // In "[::1]" the colons belong to the address, so there is no port. In "[::1]:8080" the
        // last colon splits off "8080", and the brackets are then trimmed to leave the host "::1".
        const size_t colon = authority.ends_with(']') ? authority.npos : authority.rfind(':');
        endpoint.Authority = authority;
        endpoint.Host = Trim(authority.substr(0, colon), "[]").Str();
        endpoint.Port = colon != authority.npos ? authority.substr(colon + 1) : endpoint.IsSecure ? "443" : "80";
        // An address without a path still needs one in the request: "?x=1" becomes "/?x=1", and
        // nothing becomes "/".
        endpoint.Target = fmt::format("{}{}", target.starts_with('/') ? "" : "/", target);
        return endpoint;
    }

    bool IsSecure = false;
    std::string Authority;
    std::string Host;
    std::string Port;
    std::string Target;
};

/// One connection, on the socket thread. Its running operations own it.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(asio::io_context& io, WebSocketOrder order, std::function<void(News)> report)
        : m_order(std::move(order)),
          m_report(std::move(report)),
          m_resolver(io),
          m_socket(tcp::socket(io)),
          m_deadline(io),
          m_pingTimer(io) {}

    void Start() {
        // The completion handler holds the connection while `Run`, which itself has only `this`,
        // is under way. It needs `shared_from_this`, so this cannot happen in the constructor.
        asio::co_spawn(m_socket.get_executor(), Run(),
                       [self = shared_from_this()](const std::exception_ptr& error) { self->OnStopped(error); });
    }

    void Send(std::string data, bool isText) { Enqueue({isText ? Frame::Text : Frame::Binary, std::move(data)}); }

    void Close(uint16_t code, const String& reason) {
        if (m_hasEnded || m_closeReason) return;
        // A closing frame has room for 123 bytes of reason after its two-byte code, and the
        // fixed-size string throws when given more.
        const String shortReason = reason.Substring(0, websocket::reason_string::static_capacity);
        m_closeReason.emplace(static_cast<websocket::close_code>(code), shortReason.Str());
        // Without an open connection there is nobody to exchange closing frames with. The attempt
        // ends at once, as `Closed` with the caller's code and not as `Failed`.
        if (!m_isOpen) return End({.What = News::Kind::Closed, .Number = code, .Text = shortReason});
        m_pingTimer.cancel();
        FailAfter(CloseTimeout, "Timed out closing the connection");
        // If a write is under way, its coroutine sends the closing frame itself once the outbox is
        // empty.
        StartWriting();
    }

    void StartPinging(std::chrono::milliseconds interval, std::chrono::milliseconds timeout) {
        if (m_hasEnded || m_closeReason) return;
        // Setting the expiry cancels the wait before it, so a second call replaces the interval
        // instead of adding another round of pings.
        m_pingTimer.expires_after(interval);
        m_pingTimer.async_wait([self = shared_from_this(), interval, timeout](beast::error_code error) {
            if (error) return;
            self->Ping(timeout);
            self->StartPinging(interval, timeout);
        });
    }

private:
    enum class Frame { Binary, Text, Ping };

    struct Outgoing {
        Frame Kind;
        std::string Data;
    };

    TransportStream& Stream() { return m_socket.next_layer(); }

    awaitable<void> Run() {
        // A malformed address throws inside the coroutine and so arrives as `Failed`; `Open`
        // itself does not throw for it.
        const Endpoint endpoint = Endpoint::Parse(m_order.Url);
        // This one deadline covers the lookup, TCP, the proxy's tunnel and the TLS handshake
        // together. The upgrade then gets a fresh one.
        FailAfter(ToDuration(m_order.ConnectTimeout), "Timed out connecting");
        co_await ConnectTcp(endpoint);
        if (m_order.Proxy) co_await OpenTunnel(endpoint);
        if (endpoint.IsSecure) co_await StartTls(endpoint);
        FailAfter(ToDuration(m_order.UpgradeTimeout), "Timed out waiting for the answer to the upgrade");
        co_await Upgrade(endpoint);
        // The handshake may have completed just before `Close` or the deadline ended the
        // connection. `Opened` must not follow the last report.
        if (m_hasEnded) co_return;

        ClearDeadline();
        m_isOpen = true;
        Report({.What = News::Kind::Opened});
        co_await ReadMessages();
    }

    awaitable<void> ConnectTcp(const Endpoint& endpoint) {
        // Behind a proxy only the proxy's name is looked up here; the server's goes out as text in
        // the CONNECT request.
        const std::string host = m_order.Proxy ? m_order.Proxy->Host.Str() : endpoint.Host;
        const std::string port = m_order.Proxy ? std::to_string(m_order.Proxy->Port) : endpoint.Port;
        const auto addresses = co_await m_resolver.async_resolve(host, port, use_awaitable);
        if (m_hasEnded) throw IoError("The attempt was given up");  // Connecting would open the socket again.
        co_await asio::async_connect(Stream().Tcp(), addresses, use_awaitable);
        Stream().Tcp().set_option(tcp::no_delay(true));
    }

    awaitable<void> OpenTunnel(const Endpoint& endpoint) {
        // CONNECT needs a port even where the address has none: a secure "host" becomes
        // "host:443", while "host:8443" stays as it is.
        const bool hasPort = endpoint.Authority.ends_with(":" + endpoint.Port);
        const std::string target = hasPort ? endpoint.Authority : endpoint.Authority + ":" + endpoint.Port;
        const std::string request = fmt::format("CONNECT {0} HTTP/1.1\r\nHost: {0}\r\n\r\n", target);
        co_await asio::async_write(Stream().Tcp(), asio::buffer(request), use_awaitable);

        std::string answer;
        co_await asio::async_read_until(Stream().Tcp(), asio::dynamic_buffer(answer, MaxProxyAnswerBytes), "\r\n\r\n",
                                        use_awaitable);
        if (!answer.starts_with("HTTP/1.1 2") && !answer.starts_with("HTTP/1.0 2")) {
            throw IoError("The proxy refused: " + answer.substr(0, answer.find('\r')));
        }
    }

    awaitable<void> StartTls(const Endpoint& endpoint) {
        m_tls.emplace(asio::ssl::context::tls_client);
        // A session copies the verify mode from its context when it is created, so this has to
        // precede `EnableTls`.
        m_tls->set_verify_mode(asio::ssl::verify_peer);
        if (m_order.TrustedCertificates.IsNullOrEmpty()) {
            m_tls->set_default_verify_paths();
        } else {
            m_tls->add_certificate_authority(asio::buffer(m_order.TrustedCertificates.Str()));
        }

        SSL* session = Stream().EnableTls(*m_tls);
        const char* host = endpoint.Host.c_str();
        // An IP address is checked against the addresses in the certificate and is not sent as a
        // server name, which may only be a host name. For any other host, the name is both checked
        // and sent. All this must be set before the handshake, which does the verifying.
        const bool isAddress = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), host) == 1;
        // OpenSSL takes an empty name as a wish for no name check at all, hence the test for an
        // empty host.
        if (!isAddress && (endpoint.Host.empty() || SSL_set1_host(session, host) != 1 ||
                           SSL_set_tlsext_host_name(session, host) != 1)) {
            throw IoError("Cannot verify the host name " + endpoint.Host);
        }
        co_await Stream().Handshake(beast::role_type::client, use_awaitable);
    }

    void SetOptions() {
        m_socket.read_message_max(MaxMessageBytes);
        // An uncompressed message goes out as one frame, whatever its size.
        m_socket.auto_fragment(false);
        // Beast calls this from within a read, so pongs and closing frames are noticed because
        // `ReadMessages` keeps a read pending.
        m_socket.control_callback([this](websocket::frame_type type, beast::string_view) { OnControlFrame(type); });
        m_socket.set_option(websocket::stream_base::decorator([this](websocket::request_type& request) {
            // `insert` keeps lines of the same name side by side, where `set` would leave only the
            // last.
            for (const auto& [name, value] : m_order.Headers.HeaderLines()) request.insert(name.Str(), value.Str());
        }));
        if (m_order.Compression) {
            websocket::permessage_deflate deflate;
            deflate.client_enable = true;
            deflate.compLevel = m_order.Compression->Level;
            deflate.msg_size_threshold = m_order.Compression->MinimumSize;
            m_socket.set_option(deflate);
        }
    }

    awaitable<void> Upgrade(const Endpoint& endpoint) {
        SetOptions();
        websocket::response_type response;
        try {
            co_await m_socket.async_handshake(response, endpoint.Authority, endpoint.Target, use_awaitable);
        } catch (const beast::system_error& error) {
            if (error.code() != websocket::error::upgrade_declined) throw;
            // Reported before the throw, so that `UpgradeResponse` is filled in by the time
            // `OnError` is raised.
            ReportAnswer(response);
            throw IoError(fmt::format("The server refused the upgrade with status {}", response.result_int()));
        }
        ReportAnswer(response);
    }

    void ReportAnswer(const websocket::response_type& response) {
        News news{.What = News::Kind::Answered,
                  .Number = static_cast<int>(response.result_int()),
                  .Text = std::string(response.reason()),
                  .Data = Bytes(response.body().begin(), response.body().end())};
        for (const auto& field : response) news.Headers.AddHeader(field.name_string(), field.value());
        Report(std::move(news));
    }

    awaitable<void> ReadMessages() {
        while (true) {
            beast::flat_buffer buffer;
            // Completes with a whole message, however many frames it came in. The loop ends only
            // when this throws, for an orderly close too.
            co_await m_socket.async_read(buffer, use_awaitable);
            OnHeardFromServer();
            const ByteSpan message(static_cast<const uint8_t*>(buffer.data().data()), buffer.size());
            if (m_socket.got_text()) {
                Report({.What = News::Kind::Text, .Text = AsText(message)});
            } else {
                Report({.What = News::Kind::Binary, .Data = Bytes(message.begin(), message.end())});
            }
        }
    }

    void Ping(std::chrono::milliseconds timeout) {
        // Only one ping is out at a time. With an interval of 5 s and a time-out of 10 s, a ping
        // sent at 5 s and left unanswered makes the tick at 10 s pass without another, and a
        // silent server fails at 15 s.
        if (m_hasEnded || m_closeReason || m_pingSentAt) return;
        // Taken when the ping is queued, so the round trip includes any wait behind messages still
        // in the outbox.
        m_pingSentAt = SteadyClock::now();
        m_pongTimeout = timeout;
        FailAfter(timeout, "The server does not answer pings");
        Enqueue({Frame::Ping});
    }

    void OnControlFrame(websocket::frame_type type) {
        if (type == websocket::frame_type::close) {
            m_isClosedByFrame = true;
            // Beast answers the server's closing frame within the pending read; this limits how
            // long that and the teardown may take. It also replaces a ping's deadline.
            FailAfter(CloseTimeout, "Timed out closing the connection");
        } else if (type == websocket::frame_type::pong && m_pingSentAt && !m_closeReason) {
            // Rounded up, so an answer after 0.3 ms counts as 1 and not as the 0 that stands for
            // no ping yet.
            const auto roundTrip = std::chrono::ceil<std::chrono::milliseconds>(SteadyClock::now() - *m_pingSentAt);
            m_pingSentAt.reset();
            // Reached only for a pong that was waited for and while not closing, since the timer
            // otherwise belongs to another phase.
            ClearDeadline();
            Report({.What = News::Kind::Pong, .Number = static_cast<int>(roundTrip.count())});
        }
    }

    /// A pong may be stuck behind a run of messages, which show just as well that the server is there.
    void OnHeardFromServer() {
        if (m_pingSentAt && !m_closeReason) FailAfter(m_pongTimeout, "The server does not answer pings");
    }

    void Enqueue(Outgoing frame) {
        // Frames queued before `Close` are still sent; later ones are dropped.
        if (m_hasEnded || m_closeReason) return;
        m_outbox.push_back(std::move(frame));
        StartWriting();
    }

    void StartWriting() {
        // Beast allows one write at a time. A coroutine already running finds the new frame when
        // it tests the outbox again.
        if (std::exchange(m_isWriting, true)) return;
        // A write fails only on a connection that is ending, and the pending read then reports why.
        asio::co_spawn(m_socket.get_executor(), WriteOutbox(),
                       [self = shared_from_this()](const std::exception_ptr&) {});
    }

    awaitable<void> WriteOutbox() {
        // A frame is removed only after its write has completed, because the write reads from its
        // `Data`. Frames appended to the deque meanwhile do not move it.
        for (; !m_outbox.empty(); m_outbox.pop_front()) {
            const Outgoing& frame = m_outbox.front();
            if (frame.Kind == Frame::Ping) {
                co_await m_socket.async_ping({}, use_awaitable);
            } else {
                // The kind is a setting of the stream, not of the write, so it is set anew before
                // each message.
                m_socket.text(frame.Kind == Frame::Text);
                co_await m_socket.async_write(asio::buffer(frame.Data), use_awaitable);
            }
        }
        if (m_closeReason) co_await m_socket.async_close(*m_closeReason, use_awaitable);
        // No suspension lies between the last test of the outbox and this line unless the
        // connection is closing, so no frame is left behind. After a failed write the flag stays
        // set, and nothing more is written.
        m_isWriting = false;
    }

    void FailAfter(SteadyClock::duration delay, const char* message) {
        // A new wait would keep an ended connection alive until it fired.
        if (m_hasEnded) return;
        m_deadline.expires_after(delay);
        m_deadline.async_wait([self = shared_from_this(), message](beast::error_code error) {
            // Moving the timer cancels a waiting handler but not one already queued to run, which
            // comes without an error. Comparing the expiry tells them apart: if a pong has just
            // moved it, it lies in the future and the old handler does nothing.
            if (!error && self->m_deadline.expiry() <= SteadyClock::now()) self->EndWith(message);
        });
    }

    // Merely cancelling would leave the past expiry in place, and a handler already queued would
    // still end the connection.
    void ClearDeadline() { m_deadline.expires_at(SteadyClock::time_point::max()); }

    void OnStopped(const std::exception_ptr& error) {
        try {
            // There is no error when `Run` returned early because the connection had ended. After
            // an end, a further one reports nothing.
            if (error) std::rethrow_exception(error);
        } catch (const beast::system_error& failure) {
            EndWith(failure.code().message());
        } catch (const std::exception& failure) {
            EndWith(failure.what());
        }
    }

    /// Once either side has begun to close, however the connection stops counts as that close.
    void EndWith(String error) {
        if (!m_isClosedByFrame && !m_closeReason) return End({.What = News::Kind::Failed, .Text = std::move(error)});
        // This side's reason takes precedence over the server's. A closing frame without a code
        // reads as 0 and is reported as 1005, "no status".
        const websocket::close_reason& reason = m_closeReason ? *m_closeReason : m_socket.reason();
        End({.What = News::Kind::Closed,
             .Number = reason.code != 0 ? reason.code : int{websocket::close_code::no_status},
             .Text = std::string_view(reason.reason.data(), reason.reason.size())});
    }

    void End(News last) {
        // Must precede the flag, which silences `Report` and so makes this the last news.
        Report(std::move(last));
        m_hasEnded = true;
        m_resolver.cancel();
        m_deadline.cancel();
        m_pingTimer.cancel();
        // Pending reads and writes now fail, their coroutines finish, and the last references to
        // the connection go with them.
        Stream().Abort();
    }

    void Report(News news) {
        if (!m_hasEnded) m_report(std::move(news));
    }

    WebSocketOrder m_order;
    std::function<void(News)> m_report;
    std::optional<asio::ssl::context> m_tls;
    tcp::resolver m_resolver;
    websocket::stream<TransportStream> m_socket;
    asio::steady_timer m_deadline;
    asio::steady_timer m_pingTimer;
    std::deque<Outgoing> m_outbox;
    std::optional<websocket::close_reason> m_closeReason;
    std::optional<SteadyClock::time_point> m_pingSentAt;
    SteadyClock::duration m_pongTimeout{};
    bool m_isOpen = false;
    bool m_isWriting = false;
    bool m_isClosedByFrame = false;
    bool m_hasEnded = false;
};

/// The thread that all WebSockets share. When it ends, those still open get a moment to close in good order.
class SocketThread {
public:
    SocketThread() : m_run(std::async(std::launch::async, [this] { m_io.run(); })) {}

    ~SocketThread() {
        for (const auto& connection : m_connections) {
            // Connections still being made end at once; open ones send their outbox and a closing
            // frame.
            Post(connection, [](Connection& each) { each.Close(WebSocket::NormalClosure, ""); });
        }
        // From here `run` returns as soon as no connection has work left, so without sockets there
        // is no delay. Otherwise they get one second before being stopped. The wait after that is
        // needed because the thread still uses the members.
        m_work.reset();
        if (m_run.wait_for(ShutdownGrace) == std::future_status::timeout) m_io.stop();
        m_run.wait();
    }

    std::weak_ptr<Connection> Connect(WebSocketOrder order, std::function<void(News)> report) {
        auto connection = std::make_shared<Connection>(m_io, std::move(order), std::move(report));
        // Drops the entries of ended connections, so the list does not grow with each one made.
        std::erase_if(m_connections, [](const auto& each) { return each.expired(); });
        m_connections.push_back(connection);
        // The handler takes over the only strong reference, and the running coroutines hold it
        // after that. It is posted before the link exists, so `Start` runs ahead of anything the
        // link posts.
        asio::post(m_io, [connection = std::move(connection)] { connection->Start(); });
        return m_connections.back();
    }

    void Post(std::weak_ptr<Connection> weak, std::function<void(Connection&)> action) {
        asio::post(m_io, [weak = std::move(weak), action = std::move(action)] {
            // A call for a connection that has ended meanwhile is dropped.
            if (const auto connection = weak.lock()) action(*connection);
        });
    }

private:
    asio::io_context m_io;
    // Keeps `run` from returning while there are no connections.
    asio::executor_work_guard<asio::io_context::executor_type> m_work{m_io.get_executor()};
    std::vector<std::weak_ptr<Connection>> m_connections;
    // Declared last, so that the thread starts when the context and its guard exist.
    std::future<void> m_run;
};

/// Passes each call on to the socket thread.
class Link final : public IWebSocketLink {
public:
    explicit Link(std::weak_ptr<Connection> connection) : m_connection(std::move(connection)) {}

    void Send(std::string data, bool isText) override {
        Post([data = std::move(data), isText](Connection& target) mutable { target.Send(std::move(data), isText); });
    }

    void Close(uint16_t code, String reason) override {
        Post([code, reason = std::move(reason)](Connection& target) { target.Close(code, reason); });
    }

    void StartPinging(TimeSpan interval, TimeSpan timeout) override {
        Post([=](Connection& target) { target.StartPinging(ToDuration(interval), ToDuration(timeout)); });
    }

private:
    void Post(std::function<void(Connection&)> action) {
        // Without a socket thread the call is dropped; closing a socket does not start one.
        if (SocketThread* thread = Global<SocketThread>::TryGet()) thread->Post(m_connection, std::move(action));
    }

    std::weak_ptr<Connection> m_connection;
};

}  // namespace

std::unique_ptr<IWebSocketLink> IWebSocketLink::Connect(WebSocketOrder order, std::function<void(News)> report) {
    // The link holds the connection weakly, so freeing it closes nothing; `WebSocket` calls
    // `Close` first.
    return std::make_unique<Link>(Global<SocketThread>::Get().Connect(std::move(order), std::move(report)));
}

}  // namespace Brask::Engine
