#pragma once

#include "devserver/router.h"

namespace Brask::DevServer {

/// A certificate chain and its private key, both as PEM text.
struct TlsIdentity {
    std::string Certificate;
    std::string PrivateKey;
};

/// What peers may cost the server.
///
/// Memory: whatever the connections hold (the buffers that requests are read into, their bodies as they arrive,
/// WebSocket messages being read, the pushes that wait to be sent and the answers being written) counts against one
/// budget, `MaxHeldBytes`. A body is counted as its bytes come, not at the length it announces, and an answer from a
/// file is read from disk a piece at a time. When a share would pass the budget, the connections that hold most and
/// have moved least (what they hold times how long they have not moved) are cut to make room, so that a request that
/// needs little still gets in; what does not fit even then is refused: a request's body with 503, a WebSocket message
/// by closing its socket with 1013 (try again later), a push by cutting its socket, as a peer that stopped reading is
/// cut, and its client opens a new one. What a connection held is given back when its request is answered and when it
/// ends, and, once enough has come back, handed back to the system.
///
/// Places: no peer is known when it connects, and every caller of a local server shares one address, so places are
/// shared by what a connection turns out to be. When every place is taken (`MaxConnections`), a connection that waits
/// gives up its place to the newcomer, and is told so: one that has had its answer and waits for its peer to leave is
/// cut, one that waits for a request of which nothing has come, or nothing more is there to read, is answered with 503,
/// and one that holds its answer sends it at once; when none waits, the one whose answer has moved least lately gives
/// way. A request that has come whole, or whose bytes wait to be read, is not cut for a newcomer: when no place can be
/// had, the newcomer is answered with 503 (over TLS, where that would take a handshake, it is closed). One that does
/// not take its answer is cut after `RequestTimeout`. A WebSocket is not cut so, but sockets together take at most
/// `MaxSockets` places, which leaves the rest to requests (/health among them); each owner (the player that the
/// upgrade's session names) keeps at most `MaxSocketsPerOwner`, its newest taking the place of its oldest; when every
/// place is taken, the owner that holds the most gives up its oldest to the newcomer, so that owners made up by the
/// dozen cannot keep a player out; and a peer that answers no ping is cut after `SocketHeartbeat`, whatever else it
/// sends. So no one local process can lock the others out.
struct ServerLimits {
    /// A request must arrive whole within this time, and its answer be taken within as much again; a kept-alive
    /// connection that sends nothing for as long is closed.
    std::chrono::milliseconds RequestTimeout{30'000};
    /// With this many connections, a new one takes the place of one that waits, or is told that there is no room. A
    /// server takes no more places than the process's descriptor limit leaves room for (and `MaxSockets` as large a
    /// share of them); should an accept still find no descriptor left, the connection that has waited longest is cut.
    size_t MaxConnections = 256;
    /// Of `MaxConnections`, the places that WebSockets may take; past them a new one takes the place of the oldest
    /// socket of the owner that holds the most.
    size_t MaxSockets = 224;
    /// The WebSockets that one owner may keep open at once.
    size_t MaxSocketsPerOwner = 4;
    /// A WebSocket peer that answers no ping for this long is cut; pings go out every half of it.
    std::chrono::milliseconds SocketHeartbeat{30'000};
    /// A WebSocket peer that leaves more than this unread is cut.
    size_t MaxOutboxBytes = 32 << 20;
    /// What all connections together may hold in memory.
    size_t MaxHeldBytes = 256 << 20;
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

    /// What the connections hold in memory now, against `ServerLimits::MaxHeldBytes`.
    size_t HeldBytes();
    /// How many WebSockets are open and count against `ServerLimits::MaxSockets`.
    size_t SocketCount();

private:
    class Transport;

    Router m_routes;
    uint16_t m_port = 0;
    std::unique_ptr<Transport> m_transport;
};

}  // namespace Brask::DevServer
