/*
 * Carries TCP bytes between clients and a server on loopback, holding them back or dropping them
 * on request. One thread, started by the constructor, owns the connections and runs a poll loop:
 * it accepts, reads what has arrived into time-stamped chunks, and sends on those that have come
 * due. The public setters only store an atomic and write to an eventfd, which ends the poll so
 * that the loop sees the new value. On destruction the stop flag, the wake and the join come in
 * that order, before the descriptors are closed.
 */
#include "support/slow_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <list>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Brask {
namespace {

using SteadyClock = std::chrono::steady_clock;

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

/// What one side sent, waiting to reach the other.
struct Chunk {
    // Fixed when the bytes are read, from the delay in force then; a later change of delay does
    // not move it.
    SteadyClock::time_point Due;
    std::string Bytes;
};

/// One way of a connection.
struct Direction {
    // The two directions of a connection hold the same two sockets crosswise: `Up.From` is
    // `Down.To`, and `Down.From` is `Up.To`.
    int From = -1;
    int To = -1;
    std::deque<Chunk> Waiting;
    /// `From` has ended; once `Waiting` is delivered, `To` hears the end too.
    bool HasEnded = false;
    bool IsShut = false;
};

struct Connection {
    Direction Up;    // client to server
    Direction Down;  // server to client
    bool IsBroken = false;

    bool IsOver() const { return IsBroken || (Up.IsShut && Down.IsShut); }
    // Closing the two `From` ends closes both sockets exactly once. Closing the `To` ends as well
    // would close each descriptor twice, and the second time the number might already belong to
    // something else.
    void Close() const {
        close(Up.From);
        close(Down.From);
    }
};

}  // namespace

// Lives on the link's thread alone, so its connections need no lock; what it shares with the
// callers are the link's atomics and descriptors.
class SlowLink::Relay {
public:
    Relay(SlowLink& link, uint16_t serverPort) : m_link(link), m_serverPort(serverPort) {}
    ~Relay() {
        for (const Connection& each : m_connections) each.Close();
    }

    void Run() {
        while (!m_link.m_stops) {
            if (m_link.m_isCut) CutAll();
            // Entries 0 and 1 are the wake and the listener. Two follow for each connection, Up
            // before Down, and the reading loop below counts through them in the same order.
            std::vector<pollfd> polled{{m_link.m_wake, POLLIN, 0}, {m_link.m_listener, POLLIN, 0}};
            for (const Connection& each : m_connections) {
                for (const Direction* direction : {&each.Up, &each.Down}) {
                    // An ended side is not polled, or its hang-up would wake the loop at once, again and again.
                    polled.push_back({direction->HasEnded ? -1 : direction->From, POLLIN, 0});
                }
            }
            poll(polled.data(), polled.size(), TimeoutMs());
            if (polled[0].revents & POLLIN) {
                // Reading the eventfd sets its counter back to zero; left unread, it would make
                // the following polls return at once.
                uint64_t ignored = 0;
                [[maybe_unused]] const auto read = ::read(m_link.m_wake, &ignored, sizeof ignored);
            }
            if (polled[1].revents & POLLIN) Accept();
            size_t index = 2;
            for (Connection& each : m_connections) {
                for (Direction* direction : {&each.Up, &each.Down}) {
                    // A connection accepted just above is at the end of the list but was not
                    // polled. With one older connection `polled` has 4 entries, so the new one
                    // gets indexes 4 and 5 and is passed over until the next turn. Any event
                    // counts, not just POLLIN, so that hang-ups and errors reach `recv` too.
                    if (index < polled.size() && polled[index].revents) Read(each, *direction);
                    ++index;
                }
            }
            Deliver();
            std::erase_if(m_connections, [](const Connection& each) {
                if (each.IsOver()) each.Close();
                return each.IsOver();
            });
        }
    }

private:
    void Accept() {
        const int client = accept4(m_link.m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(m_serverPort);
        // A client that comes during a cut, or while the server cannot be reached, has been
        // accepted already, so it sees its connection close rather than a refusal.
        if (m_link.m_isCut || server < 0 ||
            connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(client);
            if (server >= 0) close(server);
            return;
        }
        Connection& added = m_connections.emplace_back();
        added.Up.From = added.Down.To = client;
        added.Down.From = added.Up.To = server;
    }

    void Read(Connection& connection, Direction& direction) {
        char buffer[64 * 1024];
        // The sockets are blocking ones, so MSG_DONTWAIT keeps a poll event without data from
        // stalling the whole relay.
        const ssize_t count = recv(direction.From, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (count < 0) {
            connection.IsBroken = true;
        } else if (count == 0) {
            // The end is only noted here, since earlier bytes may still be waiting; `Deliver`
            // passes it on after them.
            direction.HasEnded = true;
        } else {
            const auto due = SteadyClock::now() + std::chrono::milliseconds(m_link.m_delayMs.load());
            direction.Waiting.push_back({due, std::string(buffer, count)});
        }
    }

    void Deliver() {
        const auto now = SteadyClock::now();
        for (Connection& each : m_connections) {
            for (Direction* direction : {&each.Up, &each.Down}) {
                // Only the front chunk is looked at, which keeps the order. If a chunk read under
                // a delay of 800 ms is followed by one read under 0 ms, the second waits behind
                // the first.
                while (!each.IsBroken && !direction->Waiting.empty() && direction->Waiting.front().Due <= now) {
                    const std::string& bytes = direction->Waiting.front().Bytes;
                    // `send` may take only part of a chunk, so it goes on from `sent`; an
                    // interrupted call leaves `sent` as it was and is tried again. MSG_NOSIGNAL
                    // turns a vanished peer into an error instead of a signal that ends the
                    // process.
                    for (size_t sent = 0; sent < bytes.size() && !each.IsBroken;) {
                        const ssize_t count =
                            send(direction->To, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                        if (count < 0 && errno != EINTR) each.IsBroken = true;
                        if (count > 0) sent += count;
                    }
                    direction->Waiting.pop_front();
                }
                if (direction->HasEnded && direction->Waiting.empty() && !direction->IsShut) {
                    // Only the writing half is closed, so the opposite direction can still carry
                    // an answer.
                    shutdown(direction->To, SHUT_WR);
                    direction->IsShut = true;
                }
            }
        }
    }

    // How long `poll` may sleep: until the earliest front chunk is due, or without limit (-1) when
    // nothing waits. The wait is rounded up, so 0.4 ms gives 1 and not 0, which would spin; a
    // chunk already due gives 0.
    int TimeoutMs() const {
        std::optional<SteadyClock::time_point> next;
        for (const Connection& each : m_connections) {
            for (const Direction* direction : {&each.Up, &each.Down}) {
                if (!direction->Waiting.empty() && (!next || direction->Waiting.front().Due < *next)) {
                    next = direction->Waiting.front().Due;
                }
            }
        }
        if (!next) return -1;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - SteadyClock::now());
        return static_cast<int>(std::max<int64_t>(wait.count(), 0));
    }

    // Chunks still waiting go with their connections, so nothing read before a cut arrives after
    // it.
    void CutAll() {
        for (const Connection& each : m_connections) each.Close();
        m_connections.clear();
    }

    SlowLink& m_link;
    uint16_t m_serverPort;
    std::list<Connection> m_connections;
};

// Binding to port 0 lets the system pick a free port, which `getsockname` then reads back. The
// thread starts last, once the listener, the port and the wake descriptor that it or its callers
// use are set.
SlowLink::SlowLink(uint16_t serverPort) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(0);
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 64) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        throw std::runtime_error("The slow link cannot listen");
    }
    m_port = ntohs(bound.sin_port);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this, serverPort] { Relay(*this, serverPort).Run(); });
}

SlowLink::~SlowLink() {
    m_stops = true;
    Wake();
    m_thread.join();
    close(m_listener);
    close(m_wake);
}

std::string SlowLink::Address() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

void SlowLink::SetDelay(std::chrono::milliseconds delay) {
    m_delayMs = delay.count();
    Wake();
}

void SlowLink::SetCut(bool isCut) {
    m_isCut = isCut;
    Wake();
}

// The eventfd adds up what is written, so several wakes before the loop reads it merge into one.
// None of their changes is lost, as each caller stores its atomic first.
void SlowLink::Wake() const {
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_wake, &one, sizeof one);
}

}  // namespace Brask
