#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "devserver/http_message.h"

namespace Brask::DevServer {

/// One accepted WebSocket. Its methods may be called from any thread, and do nothing once it has closed.
class SocketSession {
public:
    virtual ~SocketSession() = default;

    virtual const Request& UpgradeRequest() const = 0;
    virtual void SendBinary(std::string data) = 0;
    virtual void SendText(std::string text) = 0;
    /// Sends what is queued, then closes in good order.
    virtual void Close(uint16_t code = 1000, std::string reason = {}) = 0;
    /// Cuts the connection without a closing frame.
    virtual void Drop() = 0;
};

/// What happens on a WebSocket path. Every member is optional.
struct SocketHandlers {
    using Session = std::shared_ptr<SocketSession>;

    /// Returns the answer that refuses an upgrade, or nothing to accept it.
    std::function<std::optional<Response>(const Request&)> Refuse = {};
    /// Whom an accepted upgrade's socket belongs to, for the server's cap on sockets per owner
    /// (`ServerLimits::MaxSocketsPerOwner`); unset, the upgrade's Authorization header names it.
    std::function<std::string(const Request&)> Owner = {};
    std::function<void(const Session&)> OnOpen = {};
    std::function<void(const Session&, const std::string& data, bool isText)> OnMessage = {};
    /// Runs once for every opened session; `code` is the peer's, or 1006 when the connection was cut.
    std::function<void(const Session&, uint16_t code)> OnClosed = {};
};

/// The server's route table.
///
/// A pattern is a path whose segments are literal, "{name}" (any one segment) or, at the end, "*" (whatever is left).
/// Empty segments are ignored on both sides. The route added last wins, so a test can override any of them.
/// Handlers run on the server's thread; while the server runs, change the table only inside `HttpServer::Invoke`.
class Router {
public:
    using Handler = std::function<Response(const Request&)>;
    using Filter = std::function<void(const Request&, Response&)>;
    /// Answers in place of the routes when it returns a response.
    using Interceptor = std::function<std::optional<Response>(const Request&)>;

    /// Answers a request from its head alone, before its body is read, when it returns a response: for a caller
    /// that is refused whatever the body holds.
    using Guard = std::function<std::optional<Response>(const Request& head)>;

    /// `method` is "GET", "POST" and so on, or "*" for all. A handler that throws answers 500 with the message.
    void Add(std::string method, std::string_view pattern, Handler handler, Guard guard = {});
    /// Serves the files below `folder`, and nothing outside it, under the path `prefix`.
    void AddFiles(std::string_view prefix, std::filesystem::path folder);
    void AddSocket(std::string_view pattern, SocketHandlers handlers);
    /// Filters see every answer before it leaves, 404s and 500s included, in the order they were added.
    void AddFilter(Filter filter);
    /// Interceptors see each request's head before the routes do, in the order they were added; their answers are
    /// filtered.
    void AddInterceptor(Interceptor interceptor);

    /// The filtered answer, once the work that its handler left is done (`SetSettle`).
    Response Answer(Request request) const;
    /// The same, but the work that the handler left is not done yet when `AwaitsSettling` says so: the server runs
    /// `Settle` once for the answers of all the requests that it served meanwhile, before any of them leaves.
    Response AnswerUnsettled(Request request) const;
    /// The filtered answer that the request's head gets before its body is read: an interceptor's, 404 when no route
    /// takes it, or its route's guard's; nothing when the body is to be read and the request answered by
    /// `AnswerScreened`. It fills in the request's parameters. The server reads no body that would be refused anyway.
    std::optional<Response> Screen(Request& head) const;
    /// `AnswerUnsettled` for a whole request whose head `Screen` let through.
    Response AnswerScreened(Request request) const;
    /// Does what the handlers left to do before their answers leave, such as writing what a run of orders changed
    /// in one transaction. It throws what the work throws.
    void SetSettle(std::function<void()> settle) { m_settle = std::move(settle); }
    void Settle() const {
        if (m_settle) m_settle();
    }
    /// The answer that replaces one whose settling failed: a 500 in the failure's words that keeps the answer's
    /// headers (the client reads its minimum version from every answer).
    static Response Unsettled(const Response& answer, const std::exception& failure);
    /// The parameters of `path` under `pattern`, by the rules of the routes; nothing when it does not match.
    static std::optional<std::map<std::string, std::string>> Match(std::string_view pattern, std::string_view path);
    /// The handlers of the request's path, if it has any; fills in the request's parameters.
    std::optional<SocketHandlers> FindSocket(Request& request) const;
    /// The filtered answer that refuses an upgrade, or nothing when the handlers accept it.
    std::optional<Response> Refusal(const SocketHandlers& handlers, const Request& request) const;

private:
    using Segments = std::vector<std::string>;

    struct Route {
        std::string Method;
        Segments Pattern;
        Handler Handle;
        Guard Refuse;
    };

    struct SocketRoute {
        Segments Pattern;
        SocketHandlers Handlers;
    };

    /// The route that takes the request, which then holds its parameters; null when none does.
    const Route* Find(Request& request) const;
    Response Dispatch(Request& request) const;
    Response Filtered(const Request& request, Response response) const;

    std::vector<Route> m_routes;
    std::vector<SocketRoute> m_sockets;
    std::vector<Filter> m_filters;
    std::vector<Interceptor> m_interceptors;
    std::function<void()> m_settle;
};

}  // namespace Brask::DevServer
