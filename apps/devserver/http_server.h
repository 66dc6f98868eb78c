#pragma once

#include "devserver/router.h"

namespace Brask::DevServer {

/// A certificate chain and its private key, both as PEM text.
struct TlsIdentity {
    std::string Certificate;
    std::string PrivateKey;
};

/// What one peer may cost the server.
struct ServerLimits {
    /// A request must arrive whole within this time, and a kept-alive connection that sends nothing for as long is
    /// closed.
    std::chrono::milliseconds RequestTimeout{30'000};
    /// With this many connections, a new one takes the place of the one that has waited longest for an unfinished
    /// request, or is closed at once when none is waiting.
    size_t MaxConnections = 256;
    /// A WebSocket peer that leaves more than this unread is cut.
    size_t MaxOutboxBytes = 32 << 20;
    /// Answers only requests whose Host is a loopback name and that carry no browser's Origin. Test servers that stand
    /// in for a proxy or a remote host leave it off.
    bool OnlyLocalPrograms = false;
};

/// An HTTP/1.1 and WebSocket server on 127.0.0.1. It refuses what it cannot read with 400, 413 or 431.
///
/// One thread of its own runs every handler, so the state behind the routes needs no lock as long as other threads
/// reach it through `Invoke`. `Start` and `Stop` belong to the owner's thread. Whatever the handlers use must outlive
/// `Stop`. An answer that awaits settling leaves only once the router's settling step has run after its handler; the
/// answers of requests that come in together share one run of it (`Router::SetSettle`).
class HttpServer {
public:
    /// With an identity, the server speaks TLS only.
    explicit HttpServer(const std::optional<TlsIdentity>& identity = std::nullopt, ServerLimits limits = {});
    ~HttpServer();

    Router& Routes() { return m_routes; }

    /// Listens on `port`. Port 0 is any free port the first time, and the same port again after a `Stop`.
    /// Throws `std::runtime_error` when the port is taken.
    void Start(uint16_t port = 0);
    /// Cuts every connection, cancels the timers and ends the thread. The routes stay.
    void Stop();
    bool IsRunning() const;

    uint16_t Port() const { return m_port; }
    /// "127.0.0.1:" and the port.
    std::string Address() const;
    /// The "http://" or "https://" address of a path, which starts with "/".
    std::string Url(std::string_view path = "/") const;

    /// Runs `action` on the server's thread and waits for it, passing on what it throws. While the server is stopped,
    /// or when called from a handler, it simply runs `action`.
    void Invoke(const std::function<void()>& action);
    /// Runs `action` on the server's thread after `delay`, unless the server stops first.
    void After(std::chrono::milliseconds delay, std::function<void()> action);

private:
    class Transport;

    Router m_routes;
    uint16_t m_port = 0;
    std::unique_ptr<Transport> m_transport;
};

}  // namespace Brask::DevServer
