/*
 * Serves a line-based request protocol on a Unix socket without ever blocking the game's frame.
 * The constructor opens the listener; after that each `Poll` takes waiting connections, reads what
 * their sockets hold and answers every complete line in order. Parsing helpers throw on bad input,
 * and `Answer` turns the exception into an "error" line, so a bad request doesn't end its
 * connection. A negative `m_listener` means closed, and polling then does nothing.
 */
#include "devtools/tools/automation_channel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/engine_log.h"
#include "core/json.h"
#include "core/numbers.h"
#include "devtools/dev_tools_controller.h"
#include "devtools/tools/automation_touches.h"

namespace Brask {
namespace {

// The words are views into `line`, so they are valid only as long as the request's text. Carriage
// returns count as blanks, so "tap 10 20\r" gives "tap", "10" and "20".
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == line.npos) break;
        line.remove_prefix(start);
        // The last word has no blank after it; the search then gives `npos`, the largest `size_t`,
        // which `min` cuts down to the length.
        const size_t end = std::min(line.find_first_of(" \t\r"), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

// The fallback stands in for a missing word only. A word that is there but malformed, infinite or
// NaN throws even when a fallback is given.
float Number(const std::vector<std::string_view>& words, size_t index, std::optional<float> fallback = {}) {
    if (index >= words.size()) {
        if (fallback) return *fallback;
        throw ArgumentError("missing arguments");
    }
    const auto number = TryParseFloat(words[index]);
    if (!number || !std::isfinite(*number)) throw ArgumentError(fmt::format("\"{}\" is no number", words[index]));
    return *number;
}

int Finger(const std::vector<std::string_view>& words, size_t index) {
    if (index >= words.size()) return AutomationChannel::DefaultFingerId;
    const auto finger = TryParseInt(words[index]);
    if (!finger || *finger < 0) throw ArgumentError(fmt::format("\"{}\" is no finger", words[index]));
    return *finger;
}

// Hands the touch over without waiting for it to play, so the "ok" sent afterwards means accepted,
// not finished.
void Play(Ref<IAutomationTouch> touch) {
    const auto input = InputManager::Instance();
    if (!input) throw InvalidOperationError("there is no input manager");
    input->AddAutomationTouch(std::move(touch));
}

void SetNonBlocking(int socket) {
    // The current status flags are read first, so that the new one is added to them instead of
    // replacing them.
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    fcntl(socket, F_SETFD, FD_CLOEXEC);
}

}  // namespace

// Every early return leaves `m_listener` at -1, so a failure here costs the channel but not the
// game.
AutomationChannel::AutomationChannel(WeakRef<DevToolsController> tools)
    : m_tools(std::move(tools)), m_path(DataFolder() / SocketName) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = m_path.string();
    // A path as long as the field is refused too, because the terminating zero copied below needs
    // a byte.
    if (path.size() >= sizeof(address.sun_path)) {
        EngineLog::Warning(fmt::format("The automation channel is closed: the path {} is too long for a socket", path));
        return;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        EngineLog::Warning("The automation channel is closed: no socket");
        return;
    }
    // Only a socket is replaced: whatever else lies there is somebody's file.
    struct stat existing{};
    // `bind` fails on a path that exists, so a leftover socket must go first. `lstat` looks at the
    // entry itself, so a symbolic link is left alone even if it points to a socket.
    if (lstat(path.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode)) unlink(path.c_str());
    // The socket is made for its owner alone; the umask covers the moment between bind and chmod.
    const mode_t mask = umask(0177);
    const bool bound = bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // The umask belongs to the whole process, so it is restored at once, whether or not `bind`
    // succeeded.
    umask(mask);
    if (!bound || chmod(path.c_str(), 0600) != 0 || listen(listener, 4) != 0) {
        EngineLog::Warning(fmt::format("The automation channel is closed: {} ({})", path, std::strerror(errno)));
        // Closed after the warning, because `close` may overwrite the `errno` it reports.
        close(listener);
        return;
    }
    m_listener = listener;
    EngineLog::Info(fmt::format("The automation channel listens at {}", path));
}

AutomationChannel::~AutomationChannel() {
    OnDispose();
}

// May run more than once, by disposal and again by the destructor: the clients are cleared and the
// listener is swapped for -1. A channel that never listened returns before `unlink`, so it doesn't
// remove a path it didn't bind.
void AutomationChannel::OnDispose() {
    for (const Client& client : m_clients) close(client.Socket);
    m_clients.clear();
    if (m_listener < 0) return;
    close(std::exchange(m_listener, -1));
    unlink(m_path.c_str());
}

void AutomationChannel::Poll() {
    if (m_listener < 0) return;
    // Goes first, so that a request sent right after connecting can be answered in the same poll.
    Accept();
    std::erase_if(m_clients, [this](Client& client) {
        if (Serve(client)) return false;
        close(client.Socket);
        return true;
    });
}

void AutomationChannel::Accept() {
    for (int socket; (socket = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        SetNonBlocking(socket);
        ucred peer{};
        socklen_t size = sizeof(peer);
        // The kernel supplies these credentials, so the peer cannot simply claim a user ID.
        if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
            EngineLog::Warning("The automation channel refused a peer of another user");
            close(socket);
            continue;
        }
        m_clients.push_back({socket, {}});
    }
}

// Reads until the socket is drained, then answers the full lines; an unfinished line stays in
// `Pending` for the next poll.
bool AutomationChannel::Serve(Client& client) {
    char buffer[1024];
    for (;;) {
        const ssize_t received = recv(client.Socket, buffer, sizeof(buffer), 0);
        if (received == 0) return false;
        if (received < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            break;
        }
        client.Pending.append(buffer, static_cast<size_t>(received));
        // The limit applies only while no line feed is pending: 5000 bytes of short requests may
        // pass, but 5000 bytes without a line feed close the connection.
        if (client.Pending.size() > MaxLineLength && client.Pending.find('\n') == std::string::npos) return false;
    }
    for (size_t end; (end = client.Pending.find('\n')) != std::string::npos;) {
        const std::string answer =
            std::string(Answer(std::string_view(client.Pending).substr(0, end), m_tools.Lock())) + "\n";
        // Erased only after the answer is made, since the request is a view into this buffer.
        client.Pending.erase(0, end + 1);
        // No unsent output is kept, so a partial send also ends the connection. `MSG_NOSIGNAL`
        // makes a vanished peer an error instead of a SIGPIPE, which would by default end the
        // process.
        if (send(client.Socket, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size())) {
            return false;
        }
    }
    return true;
}

String AutomationChannel::Answer(std::string_view request, const Ref<DevToolsController>& tools) {
    try {
        const auto words = Words(request);
        if (words.empty()) throw ArgumentError("empty request");
        const std::string_view command = words[0];
        if (command == "tap") {
            // "tap 100 200" holds finger 100 for 0.1 s. Zero is allowed here, unlike for a drag,
            // whose velocity is a distance divided by its time.
            const float seconds = Number(words, 3, 0.1f);
            if (seconds < 0) throw ArgumentError("a tap's time must not be negative");
            Play(Make<AutomationTap>(Vector2(Number(words, 1), Number(words, 2)), Finger(words, 4), seconds));
            return "ok";
        }
        if (command == "drag") {
            const float seconds = Number(words, 5);
            if (seconds <= 0) throw ArgumentError("a drag's time must be positive");
            Play(Make<AutomationDrag>(Vector2(Number(words, 1), Number(words, 2)),
                                      Vector2(Number(words, 3), Number(words, 4)), Finger(words, 6), seconds));
            return "ok";
        }
        if (command == "device") return "ok " + AutomationInfoRequestRPCHandler::GetDeviceProperties();
        if (command == "templates") {
            if (words.size() != 2) throw ArgumentError("templates takes one name");
            // Printing the text as JSON escapes its line feeds, which keeps the answer on one
            // line.
            return "ok " +
                   PrintJson(Json(std::string(AutomationInfoRequestRPCHandler::GetSerializedTemplates(words[1]))));
        }
        if (command == "screen") {
            if (!tools) throw InvalidOperationError("the dev tools are not running");
            if (words.size() != 2 || !tools->OpenDevScreen(words[1])) {
                throw ArgumentError("screen takes one of Lists, 3DMenu, Notifications and CinematicsDebug");
            }
            return "ok";
        }
        if (command == "memory") {
            if (!tools) throw InvalidOperationError("the dev tools are not running");
            return "ok " + String(tools->WriteMemoryReport().string());
        }
        throw ArgumentError(fmt::format("unknown request \"{}\"", command));
    } catch (const std::exception& error) {
        std::string reason = error.what();
        // A line feed in the reason would look to the client like the end of the answer.
        std::ranges::replace(reason, '\n', ' ');
        return "error " + reason;
    }
}

}  // namespace Brask
