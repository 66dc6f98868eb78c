#pragma once

#include <array>
#include <cstdint>

namespace Brask {

namespace Engine {
class HttpRequest;
}

/// Counts the bytes of each kind of traffic, under the kind of connection of that moment. Main thread only.
class NetStats {
public:
    enum Subsystem { Dlc, Websocket, Http, COUNT };

    /// Both counters wrap around.
    struct Item {
        void Add(const Engine::HttpRequest& request);

        uint32_t Downloaded = 0;
        uint32_t Uploaded = 0;
    };
    using Counters = std::array<Item, COUNT>;

    NetStats() = delete;

    /// Those of the present kind of connection.
    static Counters& Items();
    static Counters& GetWifiStats();
    static Counters& GetMobileStats();

    // These count the request once it has been answered, after the callbacks that it already has.
    static void RegisterHttpTrafficMonitor(Engine::HttpRequest& request) { RegisterMonitor(request, Http); }
    static void RegisterDlcTrafficMonitor(Engine::HttpRequest& request) { RegisterMonitor(request, Dlc); }
    static void RegisterWebsocketTrafficMonitor(Engine::HttpRequest& request) { RegisterMonitor(request, Websocket); }

    static void AddDownloaded(int val, Subsystem subsystem) { Items()[subsystem].Downloaded += val; }
    static void AddUploaded(int val, Subsystem subsystem) { Items()[subsystem].Uploaded += val; }

private:
    static void RegisterMonitor(Engine::HttpRequest& request, Subsystem subsystem);
};

}  // namespace Brask
