#include "devserver/dev_server.h"

#include "core/engine_log.h"
#include "devserver/platform/accounts.h"

namespace Brask::DevServer {
namespace {

/// A server that runs for days keeps only the newer part of what it received: at most this many of each kind, and at
/// most this many bytes in all.
constexpr size_t MaxKept = 20000;
constexpr size_t MaxKeptBytes = 8 << 20;

size_t SizeOf(const HeaderList& headers) {
    size_t size = 0;
    for (const auto& [name, value] : headers) size += name.size() + value.size();
    return size;
}

size_t SizeOf(const Server::ReceivedRequest& request) {
    return request.Method.size() + request.Target.size() + SizeOf(request.Headers) + request.Body.size();
}

size_t SizeOf(const Frame& frame) {
    size_t size = frame.Command.size() + frame.Body.size();
    for (const auto& [name, value] : frame.Headers) size += name.size() + value.size();
    return size;
}

/// Only local programs are answered, and a socket whose client answers none of the pings, which it sends every
/// heartbeat of the client configuration, is cut after one.
ServerLimits LimitsOf(const GameBackend& game) {
    const int seconds = game.ClientConfig.value("WebSocketHeartbeatIntervalSec", 0);
    ServerLimits limits{.OnlyLocalPrograms = true};
    if (seconds > 0) limits.SocketHeartbeat = std::chrono::seconds(seconds);
    return limits;
}

/// The data folder, once its stores are known to belong together, read without writing a byte: a platform's store
/// that is missing or empty beside a game store that knows players held their accounts, and the server does not start
/// on it as a new platform (an older server's file of accounts, which is imported, aside). What the platform's opening
/// would carry over is checked too. The game's store is opened, and checked beside the platform's, before the
/// platform's is carried over, so that a start that refuses either has changed neither.
const Path& CheckedStores(const Path& dataDir) {
    const Path platform = dataDir / "platform" / "store.db", game = dataDir / "game" / "store.db";
    const auto accounts = Platform::Accounts::KnownIn(platform, dataDir / "platform" / "accounts.json");
    const size_t players = Players::KnownIn(game).value_or(0);
    if (!accounts && players > 0) {
        throw StoreSpoiled(
            fmt::format("The store {} is {}, though the server kept one there: the game's store {} "
                        "knows {} players, whose accounts were in it. Put the platform's store back, "
                        "or move the whole data folder aside to start a new world; nothing was "
                        "overwritten",
                        platform.string(), Store::Absence(platform), game.string(), players));
    }
    return dataDir;
}

template <class T>
void ForgetOlderHalf(std::vector<T>& kept) {
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(kept.size() / 2 + 1));
}

}  // namespace

std::string_view Server::ReceivedRequest::Path() const {
    return std::string_view(Target).substr(0, Target.find('?'));
}

std::string Server::ReceivedRequest::Summary() const {
    std::string path(Path());
    // The asset manifest is asked for with the content secret as the last segment.
    if (path.starts_with("/assetmanifest/")) path = path.substr(0, path.rfind('/') + 1) + "***";
    return fmt::format("{} {} {}", Printable(Method, 32), Printable(path), Status);
}

Server::Server(const Options& options)
    : m_platform(CheckedStores(options.DataDir) / "platform", options.SendCode, false),
      m_game(options.DataDir / "game", options.ContentDir, m_platform),
      m_http(std::nullopt, LimitsOf(m_game)),
      m_keepsBodies(options.KeepBodies) {
    m_platform.Open();
    m_game.ServesDebugOperations = options.ServesDebugOperations;
    m_game.Mount(m_http.Routes());
    m_platform.Mount(m_http.Routes());
    m_http.Routes().AddInterceptor([this](const Request& request) { return Intercept(request); });
    m_http.Routes().AddFilter([this, onRequest = options.OnRequest](const Request& request, Response& response) {
        ReceivedRequest received{request.Method, request.Target, request.Headers, {}, response.Status};
        // A body that is not kept is not copied: a cleared copy would keep its memory, which the bound does not count.
        if (m_keepsBodies || onRequest) received.Body = request.Body;
        if (onRequest) onRequest(received);
        if (!m_keepsBodies) std::string().swap(received.Body);
        if (m_requests.size() >= MaxKept) ForgetOlderHalf(m_requests);
        MakeRoom(SizeOf(received));
        m_requests.push_back(std::move(received));
    });
    m_game.Broker().OnFrame = [this, onFrame = options.OnFrame](const Frame& frame) {
        if (onFrame) onFrame(frame);
        Frame kept{frame.Command, frame.Headers, m_keepsBodies ? frame.Body : std::string()};
        if (m_frames.size() >= MaxKept) ForgetOlderHalf(m_frames);
        MakeRoom(SizeOf(kept));
        m_frames.push_back(std::move(kept));
        for (const HeldFrames& held : m_heldFrames) {
            if (frame.Command == held.Command && frame.Header("destination").starts_with(held.DestinationStart)) {
                return PushBroker::FrameVerdict{.Handle = false, .Refusal = held.Refusal};
            }
        }
        return PushBroker::FrameVerdict{};
    };
    m_starting.reset();
}

Server::~Server() {
    Stop();
}

void Server::Start(uint16_t port) {
    m_http.Start(port);
    m_http.After(StepInterval, [this] { Tick(); });
}

void Server::Stop() {
    if (m_http.IsRunning()) {
        Invoke([this] {
            try {
                m_game.Save();
            } catch (const std::exception& error) {
                // Every order answered was written before its answer, unless the disk refused it; what the ticks
                // since the last save made is made again from the clock at the next start.
                EngineLog::Exception(error, "the world's last save");
            }
        });
    }
    m_http.Stop();
}

void Server::Tick() {
    try {
        m_game.Step();
        m_game.SaveStep();
    } catch (const std::exception& error) {
        // A rule that fails stops its own step, not the server.
        EngineLog::Exception(error, "the world's step");
    }
    m_http.After(StepInterval, [this] { Tick(); });
}

void Server::AdvanceClock(std::chrono::milliseconds by) {
    Invoke([&] {
        m_game.Live().AdvanceClock(by);
        m_game.Step();
    });
}

void Server::HoldClock() {
    Invoke([&] {
        m_game.Live().HoldClock();
        // What the world makes up to the moment it stops at (a generator's produce since its last step) is made now,
        // not at the next step, which would change it after the clock was held.
        m_game.Step();
    });
}

void Server::FollowProcessClock() {
    Invoke([&] { m_game.Live().FollowProcessClock(); });
}

std::vector<Server::ReceivedRequest> Server::Requests() {
    std::vector<ReceivedRequest> requests;
    Invoke([&] { requests = m_requests; });
    return requests;
}

std::vector<std::string> Server::RequestPaths() {
    std::vector<std::string> paths;
    for (const ReceivedRequest& request : Requests()) paths.emplace_back(request.Path());
    return paths;
}

std::vector<Frame> Server::Frames() {
    std::vector<Frame> frames;
    Invoke([&] { frames = m_frames; });
    return frames;
}

void Server::ForgetReceived() {
    Invoke([&] {
        m_requests.clear();
        m_frames.clear();
        m_keptBytes = 0;
    });
}

void Server::MakeRoom(size_t bytes) {
    if (m_keptBytes + bytes > MaxKeptBytes) {
        if (!m_requests.empty()) ForgetOlderHalf(m_requests);
        if (!m_frames.empty()) ForgetOlderHalf(m_frames);
        m_keptBytes = 0;
        for (const ReceivedRequest& request : m_requests) m_keptBytes += SizeOf(request);
        for (const Frame& frame : m_frames) m_keptBytes += SizeOf(frame);
    }
    m_keptBytes += bytes;
}

void Server::InjectFault(std::string method, std::string pathStart, Response answer, int times) {
    Invoke([&] { m_faults.push_back({std::move(method), std::move(pathStart), std::move(answer), times}); });
}

void Server::IgnoreFrames(std::string command, std::string destinationStart) {
    Invoke([&] { m_heldFrames.push_back({std::move(command), std::move(destinationStart), ""}); });
}

void Server::RefuseFrames(std::string command, std::string destinationStart, std::string reason) {
    Invoke([&] { m_heldFrames.push_back({std::move(command), std::move(destinationStart), std::move(reason)}); });
}

void Server::ClearFaults() {
    Invoke([&] {
        m_faults.clear();
        m_heldFrames.clear();
    });
}

std::optional<Response> Server::Intercept(const Request& request) {
    for (InjectedFault& fault : m_faults) {
        if (fault.Remaining == 0 || (fault.Method != "*" && fault.Method != request.Method) ||
            !request.Path().starts_with(fault.PathStart)) {
            continue;
        }
        if (fault.Remaining > 0) --fault.Remaining;
        return fault.Answer;
    }
    return std::nullopt;
}

void Server::DropConnections() {
    Invoke([&] { m_game.Broker().DropConnections(); });
}

void Server::SetMinimumVersion(std::string version) {
    Invoke([&] { m_game.Broker().MinimumVersion = std::move(version); });
}

void Server::SetMaintenance(bool isInMaintenance) {
    Invoke([&] { m_game.IsInMaintenance = isInMaintenance; });
}

void Server::Push(const std::string& subscriptionId, const std::vector<Record>& records) {
    Invoke([&] { m_game.Broker().Push(subscriptionId, records); });
}

}  // namespace Brask::DevServer
