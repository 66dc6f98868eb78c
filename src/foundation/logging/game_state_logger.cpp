#include "foundation/logging/game_state_logger.h"

#include "engine/platform/device.h"
#include "foundation/persistence/player_prefs_util.h"
#include "foundation/time/time_util.h"

namespace Brask {
namespace {

using namespace GameStateLoggerKeys;

bool MayShare() {
    // TODO(TesselUtil): also false when TesselUtil::Instance().IsCoppaCompliant() is false.
    return !PlayerPrefsUtil::DisableUsageSharing();
}

template <class Call>
void Report(Call&& call) {
    if (!MayShare()) return;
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
    // TODO(NetworkController): set the five NETWORK_ keys, in their order, from the application's controller; then
    // LogNetStats() if the client configuration is loaded and its feature "LogNetStats" is on.
}

void GameStateLogger::LogNetStats() {
    // TODO(NetStats): set the six traffic keys, under the prefix of the current kind of connection.
}

void GameStateLogger::LogPauseState(bool pause) {
    SetKeyValue(pause ? LAST_TIME_PAUSED : LAST_TIME_UNPAUSED, TimeUtil::UtcTimeString());
}

}  // namespace Brask
