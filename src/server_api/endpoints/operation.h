#pragma once

#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"
#include "network/http/i_http_request_serializer.h"
#include "network/http/i_http_request_service.h"
#include "server_api/callbacks.h"

// The four shapes of a server operation. An endpoint declares each operation as a constant of one of them, and it is
// called like a static function, with the service registry first:
//
//     static constexpr Rest<RallyJoinResultData(String, String)> JoinRally{Put, "/rally/join/{rallyId}/{fleetId}"};
//     RallyEndpoint::JoinRally(services, rallyId, fleetId, callback, errorCallback, failureCallback);
//
// Texts, numbers and flags fill the placeholders in order, escaped; a null text throws before anything is sent. A
// record, or a `Body`, is the JSON body. Operations check nothing else, and never retry or cache.

namespace Generated::Endpoint {

using namespace Brask;
using enum Engine::HttpMethod;

/// A number or text that is the whole body, rather than a part of the path.
template <class T>
struct Body {
    template <std::convertible_to<T> U>
    Body(U&& content) : Content(std::forward<U>(content)) {}
    T Content;
};

/// Form encoding that leaves letters, digits and "-._~()*" alone.
String EscapeArgument(std::string_view text);

/// The arguments of one call, sorted into those of the path and the body.
class Arguments {
public:
    template <class... Args>
    explicit Arguments(const Args&... arguments) {
        (Add(arguments), ...);
    }

    /// Also refuses "." and "..", which would leave the operation's path.
    String HttpPath(std::string_view pattern) const;
    String Destination(std::string_view pattern) const;
    /// Nothing for an operation without a body; JSON null for a null record.
    const std::optional<Json>& JsonBody() const { return m_body; }

private:
    void Add(const String& text) { m_path.push_back(text); }
    void Add(int number) { Add(int64_t{number}); }
    void Add(int64_t number) { m_path.emplace_back(std::to_string(number)); }
    void Add(bool flag) { m_path.emplace_back(flag ? "True" : "False"); }
    template <class T>
    void Add(const Ref<T>& record) {
        m_body = ToJson(record);
    }
    template <class T>
    void Add(const Body<T>& body) {
        m_body = ToJson(body.Content);
    }

    std::vector<String> m_path;
    std::optional<Json> m_body;
};

/// The finished handler that reads the answer, whether or not there is a `callback` to take it.
template <class Answer>
OnRequestFinishedDelegate Finish(IServiceProvider& services, Delegate<void(const Answer&)> callback) {
    return [services = WeakRef(&services), callback](const Ref<Engine::HttpRequest>&,
                                                     const Ref<Engine::HttpResponse>& response) {
        const Ref<IHttpRequestSerializer> serializer = services->GetProvider<IHttpRequestSerializer>();
        callback(serializer->Deserialize<Answer>(*response));
    };
}
/// The finished handler that ignores the answer's text.
OnRequestFinishedDelegate Finish(IServiceProvider& services, Action callback);

/// One REST request, ready to go.
///
/// Whoever gives an `errorCallback` hears of every ending: the network layer lets go of some requests without calling
/// back (at a pause, in maintenance, for a refused session), and an answer that cannot be read reaches no callback.
/// Such a request ends in `errorCallback`, with no request, on the next frame.
struct RestCall {
    void Send(IServiceProvider& services, OnRequestFinishedDelegate finished, RequestCallback errorCallback,
              RequestCallback failureCallback) const;

    Engine::HttpMethod Verb;
    String Path;
    std::optional<Json> JsonBody = std::nullopt;
    NameValueCollection UrlParams = {};
    NameValueCollection Headers = {};
};

template <class Answer>
struct CallbackOf {
    using Type = std::conditional_t<std::is_same_v<Answer, RuntimeEntityRef>, Delegate<void(const Answer&)>,
                                    AnswerCallback<Answer>>;
};
template <>
struct CallbackOf<void> {
    using Type = Action;
};

template <class Signature>
struct Rest;

/// An HTTP request. An error status goes to `errorCallback` or nowhere, and so does a request that the network layer
/// dropped. A request without an answer goes to `failureCallback`; without one, the player is told that the network is
/// down.
template <class Answer, class... Args>
struct Rest<Answer(Args...)> {
    using Callback = typename CallbackOf<Answer>::Type;

    void operator()(IServiceProvider& services, const Args&... args, Callback callback = nullptr,
                    RequestCallback errorCallback = nullptr, RequestCallback failureCallback = nullptr) const {
        const Arguments arguments(args...);
        RestCall{Verb, arguments.HttpPath(Path), arguments.JsonBody()}.Send(
            services, Finish(services, std::move(callback)), std::move(errorCallback), std::move(failureCallback));
    }

    Engine::HttpMethod Verb;
    std::string_view Path;
};

void SendFrame(IServiceProvider& services, std::string_view name, std::string_view pattern, const Arguments& arguments);
void OpenView(IServiceProvider& services, std::string_view name, const String& subscriptionId,
              const String& destination);

/// A STOMP SEND. Nothing comes back: its effect arrives as pushed records, or as an error on the error channel.
template <class... Args>
struct Send {
    void operator()(IServiceProvider& services, const Args&... args) const {
        SendFrame(services, Name, Destination, Arguments(args...));
    }

    std::string_view Name;
    std::string_view Destination;
};

/// Opens a view under an id that the caller chooses.
template <class... Args>
struct Subscribe {
    void operator()(IServiceProvider& services, const String& subscriptionId, const Args&... args) const {
        OpenView(services, Name, subscriptionId, Arguments(args...).Destination(Destination));
    }

    std::string_view Name;
    std::string_view Destination;
};

/// Closes a view.
struct Unsubscribe {
    void operator()(IServiceProvider& services, const String& subscriptionId) const;

    std::string_view Name;
};

}  // namespace Generated::Endpoint
