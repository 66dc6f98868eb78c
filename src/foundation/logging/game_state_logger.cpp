/*
 * Sends messages and key-value pairs to the crash reporter, with every path ending in `Report`,
 * which checks for consent and swallows the reporter's exceptions.
 */
#include "foundation/logging/game_state_logger.h"

#include "engine/platform/device.h"
#include "foundation/device/age_compliance.h"
#include "foundation/time/time_util.h"

namespace Brask {
namespace {

using namespace GameStateLoggerKeys;

// Consent is checked on each call, before the reporter is fetched. Nothing is queued, so what
// comes in without consent is lost.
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

void GameStateLogger::SetKeyValue(std::string_view key, float value) {
    SetKeyValue(key, FormatValue(value, "0.00000000", Engine::Device::CurrentCulture()));
}

// With two keys, the time of the last pause survives the next resume, and the other way round.
void GameStateLogger::LogPauseState(bool pause) {
    SetKeyValue(pause ? LAST_TIME_PAUSED : LAST_TIME_UNPAUSED, TimeUtil::UtcTimeString());
}

}  // namespace Brask
