/*
 * Keeps the routes in a list searched from the front, where each new one goes, so a later pattern
 * shadows an earlier one.
 */
#include "devserver/game/send_routes.h"

#include "devserver/router.h"

namespace Brask::DevServer {

void SendRoutes::Add(std::string_view pattern, Handler handler) {
    m_routes.emplace(m_routes.begin(), std::string(pattern), std::move(handler));
}

std::optional<std::pair<SendRoutes::Handler, SendRequest>> SendRoutes::Find(const std::string& destination,
                                                                            std::string body) const {
    for (const auto& [pattern, handler] : m_routes) {
        if (auto parameters = Router::Match(pattern, destination)) {
            // The handler is copied, so the caller's pair does not depend on the list.
            return std::pair{handler, SendRequest{destination, std::move(body), std::move(*parameters)}};
        }
    }
    return std::nullopt;
}

}  // namespace Brask::DevServer
