#pragma once

#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"

namespace Brask::DevServer {

/// The whole dev server: the game and content servers and the SDK's platform, on one HTTP server on loopback. The
/// program runs one, and so do tests, which can also read what it received and make it misbehave.
///
/// Its methods belong to the owner's thread; they reach the backends on the server's thread.
class Server {
public:
    /// One request as it arrived, with the status of its answer.
    struct ReceivedRequest {
        std::string Method;
        std::string Target;
        HeaderList Headers;
        std::string Body;
        int Status = 0;

        std::string_view Path() const;
        /// The method, the path and the status, for a log: without the query, with the client's secret masked, and as
        /// `Printable` shows what a caller sent.
        std::string Summary() const;
    };

    struct Options {
        /// Accounts and sessions are kept below it.
        Path DataDir;
        /// The "server" folder of the packed content.
        Path ContentDir;
        PlatformBackend::CodeSender SendCode = nullptr;
        /// Hears of each answered request, on the server's thread.
        std::function<void(const ReceivedRequest&)> OnRequest = nullptr;
        /// Hears of each STOMP frame from a client, on the server's thread.
        std::function<void(const Frame&)> OnFrame = nullptr;
        /// Whether `Requests` and `Frames` keep bodies, for tests that read them. Either way what is kept is bounded.
        bool KeepBodies = false;
        /// Serves the developer cheats that tests use (`GameBackend::ServesDebugOperations`).
        bool ServesDebugOperations = false;
    };

    /// Throws when the data folder or the content cannot be read.
    explicit Server(const Options& options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// Port 0 is a free port the first time, and the same one after a `Stop`.
    void Start(uint16_t port = 0);
    /// Cuts every connection; what it keeps stays, and the world is saved.
    void Stop();
    bool IsRunning() const { return m_http.IsRunning(); }
    uint16_t Port() const { return m_http.Port(); }
    std::string Url(std::string_view path = "/") const { return m_http.Url(path); }

    /// Runs `action` on the server's thread, where the backends may be used.
    void Invoke(const std::function<void()>& action) { m_http.Invoke(action); }
    GameBackend& Game() { return m_game; }
    PlatformBackend& Platform() { return m_platform; }

    // What it received, oldest first.

    std::vector<ReceivedRequest> Requests();
    /// The paths of the requests, without their queries.
    std::vector<std::string> RequestPaths();
    /// The STOMP frames from clients.
    std::vector<Frame> Frames();
    void ForgetReceived();

    // Faults.

    /// Answers requests whose method matches ("*" for any) and whose path starts with `pathStart` with `answer`, in
    /// place of the routes; `times` answers, or all of them when it is negative.
    void InjectFault(std::string method, std::string pathStart, Response answer, int times = -1);
    void ClearFaults();
    /// Leaves unanswered the STOMP frames of this command whose destination starts with `destinationStart`.
    void IgnoreFrames(std::string command, std::string destinationStart);
    /// Refuses the STOMP frames of this command whose destination starts with `destinationStart`, unread, with
    /// `reason` on the player's error channel, as the game refuses an order that it cannot carry out.
    void RefuseFrames(std::string command, std::string destinationStart, std::string reason);
    /// Cuts every push connection without a closing frame; the clients' sessions stay valid.
    void DropConnections();
    /// The version that every answer and frame says clients need at least.
    void SetMinimumVersion(std::string version);
    void SetMaintenance(bool isInMaintenance);

    /// Moves the world's clock on, for tests, and runs a step at the new time.
    void AdvanceClock(std::chrono::milliseconds by);
    /// Stops the world's clock where it is, and runs a step at that time; from then on only `AdvanceClock` moves it.
    void HoldClock();
    /// Runs the world on the process's `Clock` from now on (`LiveWorld::FollowProcessClock`).
    void FollowProcessClock();

    /// Sends the records, built from JSON through the schema, to every client subscribed under this id.
    void Push(const std::string& subscriptionId, const std::vector<Record>& records);

private:
    struct InjectedFault {
        std::string Method;
        std::string PathStart;
        Response Answer;
        int Remaining = -1;
    };

    std::optional<Response> Intercept(const Request& request);
    /// One step of the world, then the next one on the timer; each step is saved in one transaction.
    void Tick();

    static constexpr std::chrono::milliseconds StepInterval{250};
    /// Makes room for `bytes` more of what was received, forgetting the older half when it would pass the bound.
    void MakeRoom(size_t bytes);

    /// What fails to be written while the server starts is refused as a start's.
    std::optional<Store::Starting> m_starting{std::in_place};
    PlatformBackend m_platform;
    GameBackend m_game;
    HttpServer m_http;
    bool m_keepsBodies;
    std::vector<ReceivedRequest> m_requests;
    std::vector<Frame> m_frames;
    /// What `m_requests` and `m_frames` hold, roughly.
    size_t m_keptBytes = 0;
    std::vector<InjectedFault> m_faults;
    /// Frames left unanswered, or refused when their refusal is not empty.
    struct HeldFrames {
        std::string Command;
        std::string DestinationStart;
        std::string Refusal;
    };
    std::vector<HeldFrames> m_heldFrames;
};

}  // namespace Brask::DevServer
