#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace Brask {

/// A TCP relay on loopback that stands for the network between a client and a server: it carries each connection to
/// the server's port, and can slow what it carries, as a poor network does, or cut it.
///
///     SlowLink link(server.Port());
///     options.Server = link.Address();
///     link.SetDelay(std::chrono::milliseconds(800));  // each way, so a round trip takes 1.6 s more
class SlowLink {
public:
    explicit SlowLink(uint16_t serverPort);
    ~SlowLink();
    SlowLink(const SlowLink&) = delete;
    SlowLink& operator=(const SlowLink&) = delete;

    uint16_t Port() const { return m_port; }
    /// "127.0.0.1:port".
    std::string Address() const;

    /// What is read from now on reaches the other side this much later, in order.
    void SetDelay(std::chrono::milliseconds delay);
    /// While cut, every connection is closed at once and new ones are closed as they come.
    void SetCut(bool isCut);

private:
    class Relay;

    void Wake() const;

    uint16_t m_port = 0;
    int m_listener = -1;
    int m_wake = -1;
    std::atomic<int64_t> m_delayMs = 0;
    std::atomic<bool> m_isCut = false;
    std::atomic<bool> m_stops = false;
    std::thread m_thread;
};

}  // namespace Brask
