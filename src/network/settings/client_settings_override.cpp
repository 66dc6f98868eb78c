/*
 * Loads the packaged overrides once and then raises the completion event, whether or not a file
 * was there or could be read.
 */
#include "network/settings/client_settings_override.h"

#include "core/engine_log.h"
#include "core/files.h"
#include "core/global.h"
#include "core/json.h"
#include "engine/assets/resources.h"

namespace Brask {

ClientSettingsOverride& ClientSettingsOverride::Instance() {
    auto& instance = Global<ClientSettingsOverride>::Get();
    // The flag goes up before loading, so a handler of the event that calls `Instance()` gets this
    // object instead of starting a second load.
    if (!std::exchange(instance.IsClientSettingsOverrideLoaded, true)) {
        EngineLog::Info("Initializing ClientSettingsOverride");
        instance.Load();
        ClientSettingsOverrideCompleteEvent().Raise();
    }
    return instance;
}

Event<>& ClientSettingsOverride::ClientSettingsOverrideCompleteEvent() {
    return Global<Event<>, ClientSettingsOverride>::Get();
}

void ClientSettingsOverride::Load() {
    const Path path = Engine::Resources::PackagedAssetsFolder() / "client_settings.json";
    try {
        const String text = FileExists(path) ? ReadTextFile(path) : "";
        if (text.IsNullOrEmpty()) return;
        Json json = ParseJson(text);
        // All three values are read before a member is assigned, so a read that throws leaves the
        // members as they were.
        const auto secure = FromJson<std::optional<bool>>(json["useSecureRequests"]);
        const auto environment = FromJson<String>(json["tesselEnvironment"]);
        ServerUrl = FromJson<String>(json["serverUrl"]);
        TesselEnvironment = environment;
        UseSecureRequests = secure;
    } catch (const std::exception& error) {
        EngineLog::Error(String("Could not load client settings: ") + error.what());
    }
}

}  // namespace Brask
