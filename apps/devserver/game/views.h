#pragma once

#include <map>
#include <optional>
#include <string>

#include "devserver/router.h"
#include "server_api/endpoints/operation.h"

namespace Brask::DevServer {

/// The push destination of a view of the client's endpoint tables (`src/server_api/endpoints/`), its pattern filled
/// with `arguments` in order, so that the server pushes where the client subscribes:
///
///     m_broker.PushTo(ViewOf(PlayerEndpoint::SubscribeToPlayer, playerId), body);
template <class... Args, class... Given>
std::string ViewOf(const Generated::Endpoint::Subscribe<Args...>& view, const Given&... arguments) {
    static_assert(sizeof...(Args) == sizeof...(Given), "a view takes one argument for each of its parameters");
    return Generated::Endpoint::Arguments(String(arguments)...).Destination(view.Destination).Str();
}

/// The parameters of `destination` when it is one of `view`'s destinations, by the pattern's names; nothing when it
/// is not.
template <class... Args>
std::optional<std::map<std::string, std::string>> MatchView(const Generated::Endpoint::Subscribe<Args...>& view,
                                                            std::string_view destination) {
    return Router::Match(view.Destination, destination);
}

/// Whether `destination` is `view`'s destination with `arguments`.
template <class... Args, class... Given>
bool IsView(std::string_view destination, const Generated::Endpoint::Subscribe<Args...>& view,
            const Given&... arguments) {
    return destination == ViewOf(view, arguments...);
}

}  // namespace Brask::DevServer
