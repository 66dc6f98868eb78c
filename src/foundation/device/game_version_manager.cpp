/*
 * Compares the version of the running build with the one found in the version file. Both sit in
 * one global object, whose constructor loads the old value and then overwrites the file, so
 * whichever call comes first triggers both steps.
 */
#include "foundation/device/game_version_manager.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "foundation/persistence/persistent_data.h"

namespace Brask {
namespace {

struct Versions {
    // A full or failing disk must not keep the game from learning its own version.
    Versions() {
        // Must come before the write, which would otherwise replace the previous version with the
        // current one and hide an update.
        CatchAndLog("reading the version file", [&] { PersistentData::Load(GameVersionManager::kVersionFile, Last); });
        CatchAndLog("writing the version file", [&] { Write(); });
    }

    void Write() const { PersistentData::Write(GameVersionManager::kVersionFile, Current); }

    const VersionNumber Current{BRASK_VERSION};
    std::optional<VersionNumber> Last;
};

Versions& Known() {
    return Global<Versions>::Get();
}

}  // namespace

VersionNumber GameVersionManager::CurrentVersion() {
    return Known().Current;
}

VersionNumber GameVersionManager::LastVersion() {
    return Known().Last.value_or(VersionNumber());
}

bool GameVersionManager::DidVersionChange() {
    // Without the first test, a fresh install would compare 0.0.0 with the current version and
    // count as changed.
    return !IsFreshInstall() && LastVersion() != CurrentVersion();
}

bool GameVersionManager::IsFreshInstall() {
    return !Known().Last;
}

void GameVersionManager::Reset() {
    // Clears only the value in memory; the file stays as it is.
    Known().Last.reset();
}

void GameVersionManager::WriteVersion() {
    Known().Write();
}

}  // namespace Brask
