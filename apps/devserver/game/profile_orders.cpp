#include "components/messages/profiles.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game_backend.h"
#include "foundation/persistence/serializer.h"
#include "server_api/endpoints/player_endpoint.h"

namespace Brask::DevServer {

// What a player's profile shows of any player. This server scores no power and keeps no solo event contributions or
// profile buffs, so a known player's figures are all empty, as a new player's are.
void GameBackend::MountProfiles(Router& router) {
    AddForPlayer(router, PlayerEndpoint::GetPlayerMetricsSummary, [this](Player&, const Request& request) {
        const std::string& shown = request.Parameters.at("playerId");
        if (!m_players.Find(shown)) throw RefusedOrder(fmt::format("There is no player \"{}\"", shown));
        auto metrics = Make<PlayerMetricsSummaryData>();
        metrics->PowerScore = Make<PlayerPowerStatsData>();
        metrics->PowerScore->PowerScore = 0;
        return ParseJson(Serializer::Serialize(metrics).Str());
    });
}

}  // namespace Brask::DevServer
