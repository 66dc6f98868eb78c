#include "devserver/dev_server.h"

namespace Brask::DevServer {
namespace {

/// A server that runs for days keeps only the newer part of what it received.
constexpr size_t MaxKept = 20000;

}  // namespace

std::string_view Server::ReceivedRequest::Path() const {
    return std::string_view(Target).substr(0, Target.find('?'));
}

std::string Server::ReceivedRequest::Summary() const {
    std::string path(Path());
    // The asset manifest is asked for with the content secret as the last segment.
    if (path.starts_with("/assetmanifest/")) path = path.substr(0, path.rfind('/') + 1) + "***";
    return fmt::format("{} {} {}", Method, path, Status);
}

Server::Server(const Options& options)
    : m_platform(options.DataDir / "platform", options.SendCode),
      m_game(options.DataDir / "game", options.ContentDir, m_platform) {
    m_game.Mount(m_http.Routes());
    m_platform.Mount(m_http.Routes());
    m_http.Routes().AddInterceptor([this](const Request& request) { return Intercept(request); });
    m_http.Routes().AddFilter([this, onRequest = options.OnRequest](const Request& request, Response& response) {
        if (m_requests.size() >= MaxKept) m_requests.erase(m_requests.begin(), m_requests.begin() + MaxKept / 2);
        m_requests.push_back({request.Method, request.Target, request.Headers, request.Body, response.Status});
        if (onRequest) onRequest(m_requests.back());
    });
    m_game.Broker().OnFrame = [this, onFrame = options.OnFrame](const Frame& frame) {
        if (onFrame) onFrame(frame);
        if (m_frames.size() >= MaxKept) m_frames.erase(m_frames.begin(), m_frames.begin() + MaxKept / 2);
        m_frames.push_back(frame);
        return std::ranges::any_of(m_ignoredFrames, [&](const auto& ignored) {
            return frame.Command == ignored.first && frame.Header("destination").starts_with(ignored.second);
        });
    };
}

Server::~Server() {
    Stop();
}

void Server::Start(uint16_t port) {
    m_http.Start(port);
}

void Server::Stop() {
    m_http.Stop();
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
    });
}

void Server::InjectFault(std::string method, std::string pathStart, Response answer, int times) {
    Invoke([&] { m_faults.push_back({std::move(method), std::move(pathStart), std::move(answer), times}); });
}

void Server::IgnoreFrames(std::string command, std::string destinationStart) {
    Invoke([&] { m_ignoredFrames.emplace_back(std::move(command), std::move(destinationStart)); });
}

void Server::ClearFaults() {
    Invoke([&] {
        m_faults.clear();
        m_ignoredFrames.clear();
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
