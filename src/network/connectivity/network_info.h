#pragma once

#include "engine/platform/device.h"

namespace Brask {

/// What is known about the way to the game server.
struct NetworkInfo {
    static constexpr const char* NetworkErrorStr = "txt_network_err_no_connection";
    static constexpr const char* ServerUnreachableErrorStr = "txt_network_err_server_unreachable";
    static constexpr const char* ServerSlowErrorStr = "txt_network_err_server_slow";

    bool IsWifi() const { return Reachability == Engine::NetworkReachability::ReachableViaLocalAreaNetwork; }
    bool IsMobile() const { return Reachability == Engine::NetworkReachability::ReachableViaCarrierDataNetwork; }
    bool IsWifiOrMobile() const { return IsWifi() || IsMobile(); }
    bool MobileAllowed() const { return MobileAuthorised && !DeclinedMobileUsage; }
    bool DataAllowed() const { return ServerReachable && (AirplaneMode ? IsWifi() : IsWifiOrMobile()); }
    bool DownloadsAllowed() const { return DataAllowed() && (IsWifi() || MobileAllowed()); }
    /// A localization id, or "" while data is allowed.
    String NetworkConnectionError() const {
        if (DataAllowed()) return "";
        if (!IsWifiOrMobile() || ServerReachable) return NetworkErrorStr;
        return ServerTimedOut ? ServerSlowErrorStr : ServerUnreachableErrorStr;
    }

    Engine::NetworkReachability Reachability = Engine::NetworkReachability::NotReachable;
    bool DeclinedMobileUsage = false;
    /// The player approved downloads over mobile data.
    bool MobileAuthorised = false;
    bool AirplaneMode = false;
    /// The outcome of the last heartbeat.
    bool ServerReachable = false;
    /// The last heartbeat went unanswered in time rather than failing outright: the server may be only slow.
    bool ServerTimedOut = false;
};

}  // namespace Brask
