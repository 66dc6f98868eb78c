#include "tessel/platform_client.h"

#include "tessel/platform_protocol.h"
#include "tessel/profile.h"
#include "tessel/settings.h"

namespace Brask::Tessel {
namespace {

constexpr std::chrono::milliseconds POLL_INTERVAL(250);
constexpr int MAX_MISSED_POLLS = 3;
/// How long the server may hold a poll open while there are no events; less than a request may take.
constexpr int HOLD_MILLISECONDS = 10'000;
constexpr ErrorDomain POLL_ERRORS{"", 0, 1};

}  // namespace

PlatformClient::PlatformClient(Runtime& runtime) : m_runtime(runtime), m_profile(runtime.Get<Profile>()) {}

PlatformClient::Request PlatformClient::Prepare(std::string_view operation, Json arguments, const ErrorDomain& errors,
                                                Completion done) const {
    arguments["token"] = m_profile.Token();
    const String url = TrimEnd(Settings::Current().DevServerUrl, "/") + Platform::PATH_PREFIX + operation;
    return {url, PrintJson(arguments), errors, std::move(done)};
}

void PlatformClient::Call(std::string_view operation, Json arguments, const ErrorDomain& errors, Completion done) {
    m_queue.push_back(Prepare(operation, std::move(arguments), errors, std::move(done)));
    if (m_queue.size() == 1) SendNext();
}

void PlatformClient::CallBeside(std::string_view operation, Json arguments, const ErrorDomain& errors,
                                Completion done) {
    auto request = std::make_shared<Request>(Prepare(operation, std::move(arguments), errors, std::move(done)));
    m_runtime.Fetch(request->Url, request->Body, [request](const HttpAnswer& answer) { Complete(*request, answer); });
}

void PlatformClient::SendNext() {
    m_runtime.Fetch(m_queue.front().Url, m_queue.front().Body, [this](const HttpAnswer& answer) { OnAnswer(answer); });
}

void PlatformClient::OnAnswer(const HttpAnswer& answer) {
    const Request request = std::move(m_queue.front());
    m_queue.pop_front();
    if (!m_queue.empty()) SendNext();
    Complete(request, answer);
}

void PlatformClient::Complete(const Request& request, const HttpAnswer& answer) {
    const ErrorDomain& errors = request.Errors;
    const Json body = TryParseJson(answer.Body).value_or(Json());
    if (!body.is_object()) {
        const String reason = answer.Error ? "The dev server cannot be reached."
                                           : fmt::format("The dev server answered {}.", answer.Status);
        request.Done(Json::object(), Make<ErrorObject>(errors.Name, errors.Unreachable, reason, answer.Error));
    } else if (answer.Status != 200) {
        request.Done(Json::object(),
                     Make<ErrorObject>(errors.Name, body.value("code", errors.Refused), body.value("reason", "")));
    } else {
        request.Done(body, nullptr);
    }
}

EventFeed::EventFeed(Runtime& runtime, const char* topic, std::function<void(const Json&)> onEvent,
                     std::function<void(Disconnection)> onLost)
    : m_runtime(runtime),
      m_client(runtime.Get<PlatformClient>()),
      m_profile(runtime.Get<Profile>()),
      m_topic(topic),
      m_onEvent(std::move(onEvent)),
      m_onLost(std::move(onLost)) {}

void EventFeed::Open(Json position) {
    if (IsOpen()) return;
    m_position = std::move(position);
    m_personaId = m_profile.PersonaId();
    m_missedPolls = 0;
    PollSoon();
}

void EventFeed::Close() {
    m_position = nullptr;
    ++m_closings;
}

void EventFeed::PollSoon() {
    const auto wait = [this, closings = m_closings] {
        if (closings == m_closings) Wait();
    };
    m_runtime.Post(wait, POLL_INTERVAL);
}

void EventFeed::Wait() {
    if (m_profile.PersonaId() != m_personaId) return Lose(Disconnection::UserIdChange);
    const Json arguments{{"topic", m_topic}, {"position", m_position}, {"wait", HOLD_MILLISECONDS}};
    m_client.CallBeside("events", arguments, POLL_ERRORS,
                        [this, closings = m_closings](const Json& answer, const Failure& failure) {
                            if (closings == m_closings) OnWaited(answer, failure);
                        });
}

void EventFeed::OnWaited(const Json& answer, const Failure& failure) {
    // Events, or trouble, are for the poll in order, which delivers the first and decides about the second. A wait that
    // ended with nothing moves past the events of others and waits again, a moment later, so that a server that does
    // not hold polls is not asked without pause.
    if (failure || !answer.at("events").empty()) return Poll();
    m_position = answer.at("position");
    PollSoon();
}

void EventFeed::Poll() {
    if (m_profile.PersonaId() != m_personaId) return Lose(Disconnection::UserIdChange);
    m_client.Call("events", {{"topic", m_topic}, {"position", m_position}}, POLL_ERRORS,
                  [this, closings = m_closings](const Json& answer, const Failure& failure) {
                      if (closings == m_closings) OnPolled(answer, failure);
                  });
}

void EventFeed::OnPolled(const Json& answer, const Failure& failure) {
    // A refusal means that the server no longer has the events since our position; asking again would not help.
    if (failure && (failure->Code == POLL_ERRORS.Refused || ++m_missedPolls == MAX_MISSED_POLLS)) {
        return Lose(Disconnection::ConnectionError);
    }
    PollSoon();
    if (failure) return;
    m_missedPolls = 0;
    m_position = answer.at("position");
    for (const Json& event : answer.at("events")) m_onEvent(event);
}

void EventFeed::Lose(Disconnection reason) {
    Close();
    m_onLost(reason);
}

}  // namespace Brask::Tessel
