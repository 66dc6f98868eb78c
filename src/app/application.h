#pragma once

#include <optional>

#include "core/files.h"
#include "engine/runtime.h"

namespace Brask {

struct ApplicationOptions {
    Engine::RuntimeOptions Runtime;
    /// "host:port" or an address with "http://" or "https://", in place of the one in the settings.
    String Server;
    /// Empty for the user's own data folder.
    Path DataDir;
    /// What a phone would pass as the extras of the launch.
    Map<String, String> LaunchParameters;
};

/// One run of the client, from starting the engine to tearing the globals down. Another may follow in the same process.
class Application {
public:
    /// Loads the first scene. Throws, with a message for the user, when the data folder, the window or the content
    /// cannot be had.
    explicit Application(const ApplicationOptions& options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Engine::Runtime& Runtime() { return *m_runtime; }

private:
    void Start(const ApplicationOptions& options);
    void Stop();

    std::optional<Engine::Runtime> m_runtime;
};

}  // namespace Brask
