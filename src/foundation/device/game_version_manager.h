#pragma once

#include "core/object.h"
#include "foundation/device/version_number.h"

namespace Brask {

/// The version of this run and of the one before. The first use reads the version file and rewrites it; one that is
/// missing or unreadable means a fresh install.
class GameVersionManager {
public:
    static constexpr const char* kVersionFile = "game.version";

    GameVersionManager() = delete;

    static VersionNumber CurrentVersion();
    /// 0.0.0 after a fresh install.
    static VersionNumber LastVersion();
    /// False after a fresh install.
    static bool DidVersionChange();
    static bool IsFreshInstall();

    /// Makes this run count as a fresh install.
    static void Reset();
    static void WriteVersion();
};

/// `GameVersionManager` as a service.
class IGameVersionManager : public virtual Object {
public:
    virtual VersionNumber CurrentVersion() const = 0;
    virtual VersionNumber LastVersion() const = 0;
    virtual bool DidVersionChange() const = 0;
    virtual bool IsFreshInstall() const = 0;
};

class GameVersionManagerWrapper final : public IGameVersionManager {
public:
    VersionNumber CurrentVersion() const override { return GameVersionManager::CurrentVersion(); }
    VersionNumber LastVersion() const override { return GameVersionManager::LastVersion(); }
    bool DidVersionChange() const override { return GameVersionManager::DidVersionChange(); }
    bool IsFreshInstall() const override { return GameVersionManager::IsFreshInstall(); }
};

}  // namespace Brask
