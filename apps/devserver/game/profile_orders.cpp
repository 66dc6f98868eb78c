#include "components/messages/profiles.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/power_scores.h"
#include "devserver/game_backend.h"
#include "foundation/persistence/serializer.h"
#include "server_api/endpoints/player_endpoint.h"

namespace Brask::DevServer {

// What a player's profile shows of any player: the power as this server scores it. The server keeps no solo event
// contributions or profile buffs, so those lists are empty.
void GameBackend::MountProfiles(Router& router) {
    AddForPlayer(router, PlayerEndpoint::GetPlayerMetricsSummary, [this](Player& asking, const Request& request) {
        const std::string& shown = request.Parameters.at("playerId");
        if (!m_players.Find(shown)) throw RefusedOrder(fmt::format("There is no player \"{}\"", shown));
        PowerScores scores(m_live);
        auto metrics = Make<PlayerMetricsSummaryData>();
        // A player who asks for their own figure is told it whole, so the increases before it are not pushed again.
        metrics->PowerScore = (shown == asking.Id ? scores.TellWhole(shown) : scores.Of(shown)).ToRecord();
        return ParseJson(Serializer::Serialize(metrics).Str());
    });
}

}  // namespace Brask::DevServer
