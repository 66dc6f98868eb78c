/*
 * Adds up traffic in one global pair of tables, Wi-Fi and everything else, each with an entry per
 * subsystem. A callback appended to a request adds its sizes when it ends.
 */
#include "network/http/net_stats.h"

#include "core/global.h"
#include "engine/net/http.h"
#include "network/connectivity/network_controller.h"

namespace Brask {

namespace {

struct Traffic {
    NetStats::Counters Wifi;
    NetStats::Counters Mobile;
};

}  // namespace

void NetStats::Item::Add(const Engine::HttpRequest& request) {
    if (request.Response()) Downloaded += static_cast<uint32_t>(request.Response()->BodySize);
    if (request.RawData) Uploaded += static_cast<uint32_t>(request.RawData->size());
}

NetStats::Counters& NetStats::Items() {
    const auto& controller = NetworkController::Instance();
    // Without a controller the traffic counts as mobile.
    return controller && controller->CurrentNetworkInfo().IsWifi() ? GetWifiStats() : GetMobileStats();
}

NetStats::Counters& NetStats::GetWifiStats() {
    return Global<Traffic>::Get().Wifi;
}

NetStats::Counters& NetStats::GetMobileStats() {
    return Global<Traffic>::Get().Mobile;
}

void NetStats::RegisterMonitor(Engine::HttpRequest& request, Subsystem subsystem) {
    request.Callbacks += [subsystem](const Ref<Engine::HttpRequest>& sent, const Ref<Engine::HttpResponse>&) {
        // The table is chosen when the request ends, not when it was registered. A request that
        // ends in another state adds nothing, not even its upload.
        if (sent->State() == Engine::HttpRequestState::Finished) Items()[subsystem].Add(*sent);
    };
}

}  // namespace Brask
