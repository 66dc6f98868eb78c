/*
 * Carries out the calls that endpoint constants describe: it fills path patterns with escaped
 * arguments, sends HTTP requests, and passes STOMP sends, subscriptions and unsubscriptions to the
 * view service. RestCall::Send ties one shared outcome to a request's handlers, and a handler that
 * deals with the ending settles it. The per-frame watch looks at how many references to that
 * outcome remain; when only its own is left and nothing settled it, the request was dropped and
 * the error callback runs.
 */
#include "server_api/endpoints/operation.h"

#include "core/engine_log.h"
#include "core/error.h"
#include "core/global.h"
#include "foundation/frame/i_application_manager.h"
#include "network/view/i_view_service_basic.h"

namespace Generated::Endpoint {
namespace {

/// The requests whose ending someone waits for. Once the network layer has let go of a request's handlers and none of
/// them ran, its error callback runs.
class DroppedRequestWatch final : public Object {
public:
    /// Shared by the handlers of one request; settled by the first of them that runs.
    struct Outcome final : Object {
        explicit Outcome(RequestCallback onDropped) : OnDropped(std::move(onDropped)) {}
        // Drops the callback, so a later check in OnUpdate finds nothing to run; a second call
        // changes nothing.
        void Settle() { OnDropped = nullptr; }
        RequestCallback OnDropped;
    };

    /// Null when there is no frame loop to watch from.
    Ref<Outcome> Watch(RequestCallback onDropped) {
        const auto application = IApplicationManager::Instance();
        if (!application) return nullptr;
        // Also after the application was made anew, which left the old frame loop behind.
        if (m_application.Lock() != application) {
            m_subscriptions.Clear();
            m_subscriptions.Add(application->OnUpdate, Bind(this, &DroppedRequestWatch::OnUpdate));
            m_application = application;
        }
        // The list keeps one reference and the caller gets another, so the count stays above 1
        // while a handler still holds the outcome.
        return m_outcomes.emplace_back(Make<Outcome>(std::move(onDropped)));
    }

private:
    void OnUpdate() {
        // The list is emptied first because an error callback may start a new request, whose Watch
        // would otherwise add to m_outcomes during the loop.
        for (const auto& outcome : std::exchange(m_outcomes, {})) {
            // While a handler lives the count is 2 or more; at 1 only this list knows the outcome,
            // so no handler can run any more.
            if (outcome->OnDropped && outcome->RefCount() > 1) {
                m_outcomes.push_back(outcome);
            } else if (const auto onDropped = std::exchange(outcome->OnDropped, nullptr)) {
                CatchAndLog("a dropped request's error callback", [&] { onDropped(nullptr); });
            }
        }
        // With nothing left to watch, the frame subscription goes; forgetting the application
        // makes the next Watch subscribe again.
        if (!m_outcomes.empty()) return;
        m_subscriptions.Clear();
        m_application = nullptr;
    }

    WeakRef<IApplicationManager> m_application;
    Subscriptions m_subscriptions;
    std::vector<Ref<Outcome>> m_outcomes;
};

}  // namespace

String EscapeArgument(std::string_view text) {
    std::string escaped;
    for (const unsigned char byte : text) {
        // The range test keeps isalnum to ASCII. "a b/é" in UTF-8 becomes "a+b%2f%c3%a9".
        const bool isPlain =
            byte < 0x80 && (std::isalnum(byte) || std::string_view("-._~()*").find(byte) != String::npos);
        if (isPlain) {
            escaped += static_cast<char>(byte);
        } else {
            escaped += byte == ' ' ? "+" : fmt::format("%{:02x}", byte);
        }
    }
    return escaped;
}

String Arguments::HttpPath(std::string_view pattern) const {
    // Dots pass EscapeArgument unchanged, so a whole argument of ".." would otherwise reach the
    // path as a step to the parent.
    if (Contains(m_path, ".") || Contains(m_path, "..")) {
        throw ArgumentError(fmt::format("\".\" and \"..\" cannot be arguments of {}", pattern));
    }
    return Destination(pattern);
}

// Fills by position: "/fleet/send/{fleetId}/{destinationNodeId}" with "f 1" and "n2" gives
// "/fleet/send/f+1/n2". Surplus arguments are ignored, and surplus placeholders stay as written.
String Arguments::Destination(std::string_view pattern) const {
    String path = "";
    size_t position = 0;
    for (const String& argument : m_path) {
        const size_t open = pattern.find('{', position);
        if (open == String::npos) break;
        const size_t end = pattern.find('}', open) + 1;
        if (argument.IsNull())
            throw ArgumentError(fmt::format("{} of {} is null", pattern.substr(open, end - open), pattern));
        path += pattern.substr(position, open - position);
        path += EscapeArgument(argument);
        position = end;
    }
    return path + pattern.substr(position);
}

OnRequestFinishedDelegate Finish(IServiceProvider&, Action callback) {
    return [callback](const Ref<Engine::HttpRequest>&, const Ref<Engine::HttpResponse>&) { callback(); };
}

void RestCall::Send(IServiceProvider& services, OnRequestFinishedDelegate finished, RequestCallback errorCallback,
                    RequestCallback failureCallback) const {
    const auto http = services.GetProvider<IHTTPRequestService>();
    using Outcome = DroppedRequestWatch::Outcome;
    // Null without an error callback or a frame loop; the request then goes unwatched.
    const Ref<Outcome> outcome = errorCallback ? Global<DroppedRequestWatch>::Get().Watch(errorCallback) : nullptr;
    const auto settle = [](const Ref<Outcome>& outcome) {
        if (outcome) outcome->Settle();
    };
    // Settled only once the answer was read.
    finished = [finished, outcome, settle](const Ref<Engine::HttpRequest>& request,
                                           const Ref<Engine::HttpResponse>& response) {
        finished(request, response);
        settle(outcome);
    };
    // Always given, or an error status would be read as an answer.
    const auto onError = [errorCallback, outcome, settle](const Ref<Engine::HttpRequest>& request,
                                                          const Ref<Engine::HttpResponse>&) {
        // Settled first, so an error callback that throws is not run again by the watch.
        settle(outcome);
        errorCallback(request);
    };
    if (failureCallback) {
        failureCallback = [failureCallback, outcome, settle](const Ref<Engine::HttpRequest>& request) {
            settle(outcome);
            failureCallback(request);
        };
    } else if (outcome) {
        // Without a handler here a failure could not settle the outcome, and the watch would
        // report it as dropped too. The service's default handling still follows, if the service
        // is still there.
        failureCallback = [http = WeakRef(http), outcome, settle](const Ref<Engine::HttpRequest>& request) {
            settle(outcome);
            if (http) http->DefaultRequestFailedHandler(request);
        };
    }
    try {
        if (JsonBody) {
            http->SendRequestWithBody(Path, Verb, UrlParams, Headers, finished, onError, failureCallback, *JsonBody);
        } else {
            http->SendRequest(Path, Verb, UrlParams, Headers, finished, onError, failureCallback);
        }
    } catch (...) {
        settle(outcome);  // The caller hears of this one by the exception.
        throw;
    }
}

void SendFrame(IServiceProvider& services, std::string_view name, std::string_view pattern,
               const Arguments& arguments) {
    const String destination = arguments.Destination(pattern);
    String body;
    if (const auto& json = arguments.JsonBody()) {
        // JSON null here means that a null record was passed; an operation without a body has no
        // JSON at all and skips this.
        if (json->is_null()) throw ArgumentError(fmt::format("{} needs a request record", name));
        body = PrintJson(*json, JsonStyle::Indented);
    }
    services.GetProvider<IViewServiceBasic>()->StompSend(destination, body, name);
}

void OpenView(IServiceProvider& services, std::string_view name, const String& subscriptionId,
              const String& destination) {
    services.GetProvider<IViewServiceBasic>()->Subscribe(subscriptionId, destination, name);
}

// Needs the id given to OpenView; the destination is not asked for again.
void Unsubscribe::operator()(IServiceProvider& services, const String& subscriptionId) const {
    services.GetProvider<IViewServiceBasic>()->Unsubscribe(subscriptionId, Name);
}

}  // namespace Generated::Endpoint
