/*
 * Holds each request against the route table by path segments and carries it through interceptors,
 * a route's guard, its handler and the filters. `Screen` does the part that needs only the head
 * and `AnswerScreened` the rest; `AnswerUnsettled` joins the two, and `Answer` also settles.
 * Routes and sockets are searched from the front, where the newest stand. What a guard or handler
 * throws becomes a 500 that is filtered like other answers.
 */
#include "devserver/router.h"

#include <iostream>
#include <sstream>

#include "core/error.h"
#include "core/files.h"

namespace Brask::DevServer {
namespace {

// Splits before unescaping, so a slash that comes out of an escape stays within its segment. Empty
// segments are dropped: "/a//b/" gives "a" and "b".
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> segments;
    std::istringstream stream{std::string(path)};
    for (std::string segment; std::getline(stream, segment, '/');) {
        if (!segment.empty()) {
            segments.push_back(Unescape(segment));
        }
    }
    return segments;
}

std::optional<std::map<std::string, std::string>> MatchSegments(const std::vector<std::string>& pattern,
                                                                const std::vector<std::string>& path) {
    const bool takesRest = !pattern.empty() && pattern.back() == "*";
    const size_t fixedCount = pattern.size() - (takesRest ? 1 : 0);
    if (takesRest ? path.size() < fixedCount : path.size() != fixedCount) {
        return std::nullopt;
    }

    std::map<std::string, std::string> parameters;
    for (size_t i = 0; i < fixedCount; ++i) {
        if (pattern[i].starts_with('{') && pattern[i].ends_with('}')) {
            // Takes the braces off the name: "{id}" has four characters, and the two from index 1
            // are "id".
            parameters[pattern[i].substr(1, pattern[i].size() - 2)] = path[i];
        } else if (pattern[i] != path[i]) {
            return std::nullopt;
        }
    }
    if (takesRest) {
        std::string& rest = parameters["*"];
        for (size_t i = fixedCount; i < path.size(); ++i) {
            rest += (i > fixedCount ? "/" : "") + path[i];
        }
    }
    return parameters;
}

/// On a match, stores the pattern's parameters in the request; `path` is the request's path, split.
bool MatchRoute(const std::vector<std::string>& pattern, const std::vector<std::string>& path, Request& request) {
    // A pattern that does not match leaves the request's parameters as they were.
    auto parameters = MatchSegments(pattern, path);
    if (!parameters) return false;
    request.Parameters = std::move(*parameters);
    return true;
}

Response NoRoute(const Request& request) {
    return Response::Text("The dev server has no route for " + request.Method + " " + std::string(request.Path()), 404);
}

/// The answer of a handler that threw.
Response Failed(const Request& request, const std::exception& failure) {
    if (dynamic_cast<const Error*>(&failure)) return Response::Text(failure.what(), 500);
    // A library's message is no answer for a caller: it goes to the log, and the caller is told in ours.
    std::cerr << "devserver: " << request.Method << ' ' << request.Path() << " failed: " << failure.what() << '\n';
    return Response::Text("The dev server failed to answer " + request.Method + " " + std::string(request.Path()) + ".",
                          500);
}

}  // namespace

std::optional<std::map<std::string, std::string>> Router::Match(std::string_view pattern, std::string_view path) {
    return MatchSegments(SplitPath(pattern), SplitPath(path));
}

void Router::Add(std::string method, std::string_view pattern, Handler handler, Guard guard) {
    // Goes in at the front, so that it is found before older routes. This moves the routes already
    // there, so a pointer from `Find` does not outlast it.
    m_routes.insert(m_routes.begin(), {std::move(method), SplitPath(pattern), std::move(handler), std::move(guard)});
}

void Router::AddFiles(std::string_view prefix, std::filesystem::path folder) {
    Add("GET", std::string(prefix) + "/*", [folder = std::move(folder)](const Request& request) {
        const std::string& relative = request.Parameters.at("*");
        // The check sees the unescaped text, the same that is joined to the folder, so an escaped
        // ".." is judged as what it stands for.
        return StaysInside(relative) ? Response::File(folder / relative) : Response::Text("No such file", 404);
    });
}

void Router::AddSocket(std::string_view pattern, SocketHandlers handlers) {
    m_sockets.insert(m_sockets.begin(), {SplitPath(pattern), std::move(handlers)});
}

void Router::AddFilter(Filter filter) {
    m_filters.push_back(std::move(filter));
}

void Router::AddInterceptor(Interceptor interceptor) {
    m_interceptors.push_back(std::move(interceptor));
}

Response Router::Answer(Request request) const {
    Response response = AnswerUnsettled(std::move(request));
    if (!response.AwaitsSettling) return response;
    // Cleared before settling, since the work is done here and no one is to settle this answer
    // again.
    response.AwaitsSettling = false;
    try {
        Settle();
    } catch (const std::exception& failure) {
        return Unsettled(response, failure);
    }
    return response;
}

Response Router::Unsettled(const Response& answer, const std::exception& failure) {
    // The settling step keeps what a disk refused for the next save and answers as carried out, so what reaches here
    // is a failure of the server's own.
    Response failed = Response::Text(failure.what(), 500);
    // These headers already include what the filters added, so the new answer is not filtered
    // again. The old content type is left out, as the body is now plain text.
    for (const auto& [name, value] : answer.Headers) {
        if (!EqualsIgnoreCase(name, "Content-Type")) failed.Headers.emplace_back(name, value);
    }
    return failed;
}

Response Router::AnswerUnsettled(Request request) const {
    // `Screen` takes the request by reference, so it must finish before the request is moved on.
    if (std::optional<Response> answer = Screen(request)) return std::move(*answer);
    return AnswerScreened(std::move(request));
}

std::optional<Response> Router::Screen(Request& head) const {
    for (const Interceptor& interceptor : m_interceptors) {
        if (std::optional<Response> answer = Interceptor(interceptor)(head)) {
            return Filtered(head, std::move(*answer));
        }
    }
    const Route* route = Find(head);
    // An unknown path is refused here, before its body is read.
    if (!route) return Filtered(head, NoRoute(head));
    if (!route->Refuse) return std::nullopt;
    std::optional<Response> refusal;
    try {
        // Called through a copy, as handlers are, so that a guard that adds a route does not move
        // the function while it runs.
        refusal = Guard(route->Refuse)(head);
    } catch (const std::exception& error) {
        // A guard that throws refuses the request; its failure does not let the request through.
        refusal = Failed(head, error);
    }
    // Each answer is filtered once: a refusal here, and that of a request let through in
    // `AnswerScreened`.
    return refusal ? std::optional(Filtered(head, std::move(*refusal))) : std::nullopt;
}

// Looks the route up afresh, since the table may have changed while the body was read. The guard
// is not asked again.
Response Router::AnswerScreened(Request request) const {
    Response response = Dispatch(request);
    return Filtered(request, std::move(response));
}

std::optional<SocketHandlers> Router::FindSocket(Request& request) const {
    const std::vector<std::string> path = SplitPath(request.Path());
    for (const SocketRoute& route : m_sockets) {
        if (MatchRoute(route.Pattern, path, request)) {
            // Returns a copy, so the handlers stay valid when the table changes later.
            return route.Handlers;
        }
    }
    return std::nullopt;
}

std::optional<Response> Router::Refusal(const SocketHandlers& handlers, const Request& request) const {
    // Without a `Refuse` handler every upgrade is accepted.
    std::optional<Response> refusal = handlers.Refuse ? handlers.Refuse(request) : std::nullopt;
    return refusal ? std::optional(Filtered(request, std::move(*refusal))) : std::nullopt;
}

const Router::Route* Router::Find(Request& request) const {
    // Split once: a request is held against every route in turn.
    const std::vector<std::string> path = SplitPath(request.Path());
    for (const Route& route : m_routes) {
        // A path that matches only under another method counts as no route, so it ends as a 404,
        // not a 405.
        if ((route.Method == "*" || route.Method == request.Method) && MatchRoute(route.Pattern, path, request)) {
            return &route;
        }
    }
    return nullptr;
}

Response Router::Dispatch(Request& request) const {
    const Route* route = Find(request);
    if (!route) return NoRoute(request);
    try {
        // Adding a route shifts the table, which would otherwise move this function during its own
        // call; `route` must not be used after it.
        return Handler(route->Handle)(request);  // a copy, since a handler may add routes
    } catch (const std::exception& error) {
        return Failed(request, error);
    }
}

Response Router::Filtered(const Request& request, Response response) const {
    for (const Filter& filter : m_filters) {
        // Each filter changes the response in place, so a later one sees what the earlier ones
        // did.
        filter(request, response);
    }
    return response;
}

}  // namespace Brask::DevServer
