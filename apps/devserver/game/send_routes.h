#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devserver/game/players.h"

namespace Brask::DevServer {

/// A STOMP SEND of a player, as its route sees it.
struct SendRequest {
    std::string Destination;
    std::string Body;
    /// The values of the destination pattern's "{name}" segments.
    std::map<std::string, std::string> Parameters;
};

/// The game's orders that arrive as STOMP SENDs, by destination: the SEND counterpart of the REST routes, matched by
/// the same rules. Each route is added at the destination of an operation of the client's endpoint tables
/// (`src/server_api/endpoints/`), so that the server takes what the client sends, by the parameter names the table
/// gives. A handler refuses by throwing `RefusedOrder`.
///
///     routes.Add(PlayerEndpoint::SwitchFaction, [&](const Player& player, const SendRequest& request) {
///         Switch(player, request.Parameters.at("faction"));
///     });
///
/// It takes no locks: use it on the server's thread.
class SendRoutes {
public:
    using Handler = std::function<void(const Player&, const SendRequest&)>;

    template <class Operation>
        requires requires(const Operation& operation) { operation.Destination; }
    void Add(const Operation& operation, Handler handler) {
        Add(operation.Destination, std::move(handler));
    }
    /// The route added last wins.
    void Add(std::string_view pattern, Handler handler);

    /// The handler that takes `destination`, with the request it sees; nothing when no route takes it.
    std::optional<std::pair<Handler, SendRequest>> Find(const std::string& destination, std::string body) const;

private:
    std::vector<std::pair<std::string, Handler>> m_routes;
};

}  // namespace Brask::DevServer
