/*
 * Supplies the desktop's launch parameters, kept in a map, and an opener that starts a given
 * program with an address as its only argument. An address is checked before anything is started,
 * and started programs are remembered so that later calls can collect them once they end.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "core/engine_log.h"
#include "engine/platform/desktop/desktop_services.h"

namespace Brask::Engine {
namespace {

/// Launch parameters held in memory.
class LaunchParameterTable final : public ILaunchParameters {
public:
    String Get(std::string_view name) const override { return m_values.GetOrDefault(name); }
    void Set(String name, String value) override { m_values.Set(std::move(name), std::move(value)); }

private:
    Map<String, String> m_values;
};

/// Addresses come from servers and other players, so only schemes that cannot name a local file or program pass.
bool IsSafeToOpen(std::string_view url) {
    const String lower = ToLower(url);
    return (lower.StartsWith("http://") || lower.StartsWith("https://") || lower.StartsWith("mailto:")) &&
           std::ranges::none_of(url, [](unsigned char character) { return character < ' '; });
}

/// Hands addresses to a program, with no shell in between.
class ProgramUrlOpener final : public IUrlOpener {
public:
    explicit ProgramUrlOpener(String program) : m_program(std::move(program)) {}

    bool Open(std::string_view url) override {
        // `waitpid` gives 0 for a child that still runs, which is kept. Ended children are
        // collected here, as they would otherwise remain as zombies.
        std::erase_if(m_children, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
        if (!IsSafeToOpen(url)) {
            EngineLog::Warning("Refusing to open an address that is neither a web page nor a mail address");
            return false;
        }

        std::string program = m_program.Str();
        // The view need not end in a zero, and the argument array wants writable text, hence the
        // copies.
        std::string argument(url);
        char* arguments[] = {program.data(), argument.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);  // A browser must not hold our sockets.
        pid_t child = 0;
        // The error is returned and not left in `errno`. Success means that the program was
        // started, not that it showed the address.
        const int error = posix_spawnp(&child, program.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            EngineLog::Warning(fmt::format("Cannot start {}: {}", program, std::strerror(error)));
            return false;
        }
        m_children.push_back(child);
        return true;
    }

private:
    String m_program;
    std::vector<pid_t> m_children;
};

}  // namespace

Ref<ILaunchParameters> MakeLaunchParameters() {
    return Make<LaunchParameterTable>();
}

Ref<IUrlOpener> MakeUrlOpener(String program) {
    return Make<ProgramUrlOpener>(std::move(program));
}

}  // namespace Brask::Engine
