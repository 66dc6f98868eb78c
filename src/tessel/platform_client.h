#pragma once

#include <deque>

#include "core/json.h"
#include "tessel/runtime.h"

namespace Brask::Tessel {

class Profile;

/// Why a live connection ended, as the game is told.
enum class Disconnection : int32_t { Explicit = 0, UserIdChange = 2, ConnectionError = 3 };

/// How a service names the dev server's failures in its own error domain.
struct ErrorDomain {
    const char* Name;
    int32_t Unreachable;
    int32_t Refused;  ///< Unless the server gives a code.
};

/// Calls the dev server's platform backend as the current player.
///
/// Calls go out one at a time, in order. So messages keep their order, and a history page is never older than an event
/// that was delivered before it.
class PlatformClient {
public:
    /// Runs on the worker. After a failure `answer` is an empty object.
    using Completion = std::function<void(const Json& answer, const Failure& failure)>;

    explicit PlatformClient(Runtime& runtime);

    void Call(std::string_view operation, Json arguments, const ErrorDomain& errors, Completion done);
    /// Sends at once, beside the calls in order, for a call that the server may hold open and that must hold up none
    /// of them. It carries no order of its own.
    void CallBeside(std::string_view operation, Json arguments, const ErrorDomain& errors, Completion done);

private:
    struct Request {
        String Url;
        String Body;
        ErrorDomain Errors;
        Completion Done;
    };

    Request Prepare(std::string_view operation, Json arguments, const ErrorDomain& errors, Completion done) const;
    void SendNext();
    void OnAnswer(const HttpAnswer& answer);
    static void Complete(const Request& request, const HttpAnswer& answer);

    Runtime& m_runtime;
    const Profile& m_profile;
    std::deque<Request> m_queue;  ///< The first is in flight.
};

/// The live events of one topic, which it polls for from the position where a connect answer left off. It waits for
/// them on a poll that the server holds open until there are some, and then fetches them in order with the other calls.
class EventFeed {
public:
    EventFeed(Runtime& runtime, const char* topic, std::function<void(const Json& event)> onEvent,
              std::function<void(Disconnection)> onLost);

    /// Does nothing while it is open, so that no event is skipped or repeated.
    void Open(Json position);
    /// Without telling `onLost`.
    void Close();
    bool IsOpen() const { return !m_position.is_null(); }

private:
    void PollSoon();
    void Wait();
    void OnWaited(const Json& answer, const Failure& failure);
    void Poll();
    void OnPolled(const Json& answer, const Failure& failure);
    void Lose(Disconnection reason);

    Runtime& m_runtime;
    PlatformClient& m_client;
    const Profile& m_profile;
    const char* m_topic;
    std::function<void(const Json&)> m_onEvent;
    std::function<void(Disconnection)> m_onLost;
    Json m_position;
    String m_personaId;
    int m_closings = 0;  ///< Tells the polls of an earlier opening from those of this one.
    int m_missedPolls = 0;
};

}  // namespace Brask::Tessel
