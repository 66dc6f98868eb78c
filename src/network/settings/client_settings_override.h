#pragma once

#include <optional>

#include "core/delegate.h"

namespace Brask {

/// What the optional packaged file "client_settings.json" says in place of the server settings. The command line
/// changes it too, before the server settings are first used.
class ClientSettingsOverride {
public:
    /// Reads the file on first use.
    static ClientSettingsOverride& Instance();
    static Event<>& ClientSettingsOverrideCompleteEvent();

    // Each is null when the file does not set it.
    String ServerUrl;
    String TesselEnvironment;
    std::optional<bool> UseSecureRequests;
    bool IsClientSettingsOverrideLoaded = false;

private:
    void Load();
};

}  // namespace Brask
