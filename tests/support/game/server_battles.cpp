/*
 * Plays one battle from launch to homecoming straight on the server's world, inside a single
 * Invoke. Each stage gives an order and then steps the clock until the world shows its effect. A
 * stage that does not come about in its time returns early and leaves the commander's id empty,
 * which is how the caller learns of it.
 */
#include "support/game/server_battles.h"

#include "components/definitions/faction.h"
#include "devserver/dev_server.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game_backend.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {

std::string WinABattleOnTheServer(DevServer::Server& server, const std::string& playerId, int64_t fighters) {
    std::string commanderId;
    server.Invoke([&] {
        auto& game = server.Game();
        auto& world = game.Live();
        const auto player = world.FindPlayer(playerId);
        if (!player || player->Commanders.empty()) return;
        Ref<FTUESpaceNodeContent> node;
        const String foe = Faction::GetOpposingFaction(player->Faction.View());
        // Takes the first held node of the other faction; once `node` is set, later matches are
        // passed over.
        for (const auto& [id, held] : world.HeldNodes()) {
            if (held.Faction == foe.Str() && !node) node = world.Galaxy()->GetSpaceNode(String(id));
        }
        if (!node) return;
        // The condition is checked before each second and once more at the end, so one that
        // already holds costs no time and one met by the last step still counts.
        const auto stepUntil = [&](const std::function<bool()>& condition, int seconds) {
            for (int i = 0; i < seconds && !condition(); ++i) {
                world.AdvanceClock(std::chrono::seconds(1));
                game.Step();
            }
            return condition();
        };
        const auto defenders = node->GetFactionFleets(Faction::GetOpposingFaction(player->Faction));
        // Waits up to 900 seconds for a garrison without a fight going on. A combat already
        // running would be taken for this fleet's own further down.
        if (!defenders || !stepUntil([&] { return !defenders->StationedFleets.empty() && !node->Combat; }, 900)) return;

        const auto commander = player->Commanders.front();
        auto params = Make<FleetCreateParamsData>();
        params->CommanderId = RuntimeEntityRef(EntityId(commander->Id));
        params->Units.Set(
            Faction::IsDominion(player->Faction) ? "ship_dominion_starfighter" : "ship_insurgent_starfighter",
            fighters);
        DevServer::FleetOrders orders(world, playerId);
        const auto fleet = world.Galaxy()->GetFleet(orders.Launch(node->Id.Str(), *params)->FleetId.ToString());
        if (!stepUntil([&] { return fleet->Activity == FleetActivity::Moving; }, 5)) return;
        orders.Rush(fleet->Id.Str());
        if (!stepUntil([&] { return node->Combat != nullptr; }, 10)) return;
        // Combat is null again after a defeat too, so the fleet's still being in the galaxy is
        // what tells a win.
        if (!stepUntil([&] { return node->Combat == nullptr; }, 60) || !world.Galaxy()->GetFleet(fleet->Id)) return;
        orders.Recall(fleet->Id.Str());
        if (!stepUntil([&] { return fleet->Activity == FleetActivity::Moving; }, 5)) return;
        orders.Rush(fleet->Id.Str());
        // Here the fleet's disappearance is the good end: it has come home, and only then is the
        // id filled in.
        if (stepUntil([&] { return !world.Galaxy()->GetFleet(fleet->Id); }, 10)) commanderId = commander->Id.Str();
    });
    return commanderId;
}

}  // namespace Brask
