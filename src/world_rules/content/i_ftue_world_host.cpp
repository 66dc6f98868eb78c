/*
 * Counts fit ships per fleet and supplies the first session's default answers for battles and unit
 * strength, which a host may override.
 */
#include "world_rules/content/i_ftue_world_host.h"

#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {

void AddFitUnits(const std::vector<Ref<FTUEFleet>>& fleets, FTUEFleetUnits& units) {
    for (const auto& fleet : fleets) {
        // Indexing creates the entry, so a fleet without stacks is still listed. Counts are added
        // to what is there, so passing the same fleet twice doubles them.
        auto& fit = units[fleet->Id.Str()];
        for (const auto& stack : fleet->Units) fit[stack->Type.Str()] += stack->FitShips();
    }
}

std::optional<FTUEBattleOutcome> IFTUEWorldHost::DecideBattle(const FTUESpaceNodeContent& /*node*/,
                                                              const std::vector<Ref<FTUEFleet>>& /*arriving*/) const {
    const auto player = FtuePlayer();
    if (!player) return std::nullopt;
    return FTUEBattleOutcome{player->Faction, player->BattleLength};
}

double IFTUEWorldHost::UnitStrength(const FTUEUnitStack& stack, FTUEFleetStrength* strength) const {
    return stack.CalculateUnitStrength(strength);
}

}  // namespace Brask
