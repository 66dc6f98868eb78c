#include "foundation/logging/game_state_logger.h"

#include "app/application_state.h"
#include "engine/platform/device.h"
#include "foundation/time/time_util.h"
#include "network/connectivity/network_controller.h"
#include "network/http/net_stats.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/game/settings/brask_client_config.h"

namespace Brask {
namespace {

using namespace GameStateLoggerKeys;

template <class Call>
void Report(Call&& call) {
    if (!HasUsageSharingConsent()) return;
    try {
        call(Engine::Device::CrashReporter());
    } catch (const std::exception&) {
        // Diagnostics must never hurt the game, and logging this could lead straight back here.
    }
}

}  // namespace

void GameStateLogger::LogMessage(std::string_view message) {
    Report([&](Engine::ICrashReporter& reporter) { reporter.Log(message); });
}

void GameStateLogger::SetKeyValue(std::string_view key, std::string_view value) {
    Report([&](Engine::ICrashReporter& reporter) { reporter.SetKeyValue(key, value); });
}

void GameStateLogger::LogNetworkState() {
    const auto& network = ApplicationState::NetworkController();
    if (!network) return;
    const NetworkInfo info = network->CurrentNetworkInfo();
    SetKeyValue(NETWORK_REACHABILITY, EnumName(info.Reachability));
    SetKeyValue(NETWORK_DATA_ALLOWED, info.DataAllowed());
    SetKeyValue(NETWORK_IS_MOBILE_DATA, info.IsMobile());
    SetKeyValue(NETWORK_AIRPLANE_MODE, info.AirplaneMode);
    SetKeyValue(NETWORK_SERVER_REACHABLE, info.ServerReachable);
    if (BraskClientConfig::Instance().IsFeatureEnabled(BraskClientConfig::FeatureLogNetStats, false)) LogNetStats();
}

void GameStateLogger::LogNetStats() {
    const auto& network = ApplicationState::NetworkController();
    const String prefix = network && network->CurrentNetworkInfo().IsWifi() ? NETSTATS_WIFI : NETSTATS_MOBILE;
    const auto log = [&](NetStats::Subsystem subsystem, const char* up, const char* down) {
        SetKeyValue(prefix + up, NetStats::Items()[subsystem].Uploaded);
        SetKeyValue(prefix + down, NetStats::Items()[subsystem].Downloaded);
    };
    log(NetStats::Dlc, NETSTATS_DLC_UP, NETSTATS_DLC_DOWN);
    log(NetStats::Websocket, NETSTATS_WEBSOCKET_UP, NETSTATS_WEBSOCKET_DOWN);
    log(NetStats::Http, NETSTATS_HTTP_UP, NETSTATS_HTTP_DOWN);
}

void GameStateLogger::LogPauseState(bool pause) {
    SetKeyValue(pause ? LAST_TIME_PAUSED : LAST_TIME_UNPAUSED, TimeUtil::UtcTimeString());
}

}  // namespace Brask
