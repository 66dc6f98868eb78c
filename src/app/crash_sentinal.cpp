#include "app/crash_sentinal.h"

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "foundation/persistence/persistent_data.h"

namespace Brask {

using CrashDetected = Global<bool, CrashSentinal>;

void CrashSentinal::CheckIfCrashDetected() {
    EngineLog::Info("Checking crash status");
    if (PersistentData::Exists(SENTINAL_CONFIG_FILE)) {
        EngineLog::Info("Crash sentinal found");
        CrashDetected::Get() = true;
    }
    MarkSentinal();
}

bool CrashSentinal::HasCrashed() {
    return CrashDetected::Get();
}

void CrashSentinal::MarkSentinal() {
    // On a full device the game still starts, and the boot flow tells the player why it cannot go on.
    try {
        PersistentData::Write(SENTINAL_CONFIG_FILE, Clock::UtcNow().ToFileTime());
    } catch (const IoError& error) {
        EngineLog::Warning(fmt::format("The crash sentinal cannot be written: {}", error.what()));
    }
}

void CrashSentinal::ClearSentinal() {
    PersistentData::Delete(SENTINAL_CONFIG_FILE);
}

}  // namespace Brask
