#pragma once

#include <string>

namespace Brask::DevServer {
class Server;
}

namespace Brask {

/// The player's first commander wins a battle on the dev server and comes home: a fleet of its `fighters`
/// starfighters is launched at the node that a computer fleet of the other faction holds, rushed there, fights the
/// round and is rushed home again. The server's clock runs on by whole seconds meanwhile. Runs on the server's thread
/// and returns the commander's id, or nothing when there was no battle to win.
std::string WinABattleOnTheServer(DevServer::Server& server, const std::string& playerId, int64_t fighters = 12);

}  // namespace Brask
