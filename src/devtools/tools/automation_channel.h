#pragma once

#include "core/containers.h"
#include "core/files.h"
#include "core/object.h"

namespace Brask {

class DevToolsController;

/// The local channel through which an outside agent, a script of the same user, taps the game and asks about it: a
/// Unix socket "automation.sock" in the data folder that only its owner may open, and whose peers must run as the
/// game's own user. Each request is a line of text, and each gets one line back, "ok" with the answer or "error" with
/// the reason:
///
///     tap X Y [SECONDS [FINGER]]          a finger on the point for that long (0.1 s); finger 100 unless given
///     drag X1 Y1 X2 Y2 SECONDS [FINGER]   a finger moved from one point to the other at constant speed
///     device                              {"screenWidth":1280,"screenHeight":720}
///     templates NAME                      the text of that built-in text resource, as a JSON string
///     memory                              writes a memory report (as F4 does) and answers its path
///     screen NAME                         opens a developer's screen once the map is up, as `DevScreen` does
///
/// Points are screen pixels from the bottom left. `socat - UNIX-CONNECT:<data folder>/automation.sock` is enough to
/// try it. The game polls the channel once a frame on the main thread; nothing waits on it.
class AutomationChannel final : public Disposable {
public:
    static constexpr const char* SocketName = "automation.sock";
    /// A longer request closes its connection.
    static constexpr size_t MaxLineLength = 4096;
    static constexpr int DefaultFingerId = 100;

    /// Listens at the socket in the data folder, replacing one left by an earlier run; logs and stays closed when
    /// that cannot be done. `tools` answers "memory" and "screen".
    explicit AutomationChannel(WeakRef<DevToolsController> tools = nullptr);
    ~AutomationChannel() override;

    bool IsOpen() const { return m_listener >= 0; }
    const Path& SocketPath() const { return m_path; }
    /// Takes new connections and answers what they sent.
    void Poll();
    /// One request, without its line feed, and its answer; "memory" and "screen" are errors without `tools`.
    static String Answer(std::string_view request, const Ref<DevToolsController>& tools = nullptr);

private:
    struct Client {
        int Socket = -1;
        std::string Pending;
    };

    void OnDispose() override;
    void Accept();
    /// False when the connection is to be closed.
    bool Serve(Client& client);

    WeakRef<DevToolsController> m_tools;
    Path m_path;
    int m_listener = -1;
    std::vector<Client> m_clients;
};

}  // namespace Brask
