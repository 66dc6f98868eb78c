/*
 * Turns the stationed-fleets aggregate of a watched node into bindable counts and flags for one
 * faction, fixed at construction. An update looks up that faction's entry, fills the title-holder
 * counts and the computer-controlled fleet, then walks the units to sort them into kinds of ship.
 * Without an entry, the counts and flags fall back to zero and false. HasUnits also feeds the
 * combat rule of the owning node model, which calls Refresh first so that it reads current values.
 */
#include "screens/shared/world/space_node_fleet_summary_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/instances/fleet_strength.h"
#include "components/messages/stationed_fleets.h"
#include "components/messages/unit_stacks.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/fleet_hud_providers.h"

namespace Brask {

SpaceNodeFleetSummaryModel::SpaceNodeFleetSummaryModel(IServiceContext& services, String faction)
    : EntityListenerModel(services, "FleetSummary"), m_faction(std::move(faction)) {
    m_pveFleetModel = AddModel(Make<PVEFleetModel>(services, "PVEFleet"));
}

// A null map stands for a faction without an entry and writes 0 to the counts, so that earlier
// holders do not linger.
void SpaceNodeFleetSummaryModel::UpdateTitleHolderCountModels(const Map<GovernorshipTypeEnum, int64_t>* counts) {
    const auto count = [&](GovernorshipTypeEnum type) { return counts ? counts->GetOrDefault(type) : 0; };
    m_spaceNodeTitleCountModel->SetValue(count(GovernorshipTypeEnum::SpaceNode));
    m_sectorTitleCountModel->SetValue(count(GovernorshipTypeEnum::Sector));
    m_factionTitleCountModel->SetValue(count(GovernorshipTypeEnum::Faction));
}

// Zeroes what the player, strength and unit steps fill; the title-holder counts and the
// computer-controlled flag are left to the caller.
void SpaceNodeFleetSummaryModel::ClearFleetModels() {
    m_playerCountModel->SetValue(0);
    m_fleetStrengthModel->SetValue(0);
    for (const auto& flag : {m_hasUnitsModel, m_hasCapitalBattleShipModel, m_hasCapitalMiningShipModel,
                             m_hasNonCapitalBattleShipModel, m_hasNonCapitalMiningShipModel, m_hasBattleShipsModel}) {
        flag->SetValue(false);
    }
}

void SpaceNodeFleetSummaryModel::UpdateInternalModels() {
    const auto entity = Entity();
    if (!entity) {
        ClearFleetModels();
        m_isPveFleetModel->SetValue(false);
        return;
    }
    const auto aggregate = entity->Current<StationedFleetsAggregateData>();
    if (!aggregate) return ClearFleetModels();
    const auto* found = aggregate->StationedFleetsFactionAggregates.Find(m_faction);
    // Find may give no slot, and a slot may hold null; both become a null faction and are handled
    // alike below.
    const auto faction = found ? *found : nullptr;
    if (!faction) {
        UpdateTitleHolderCountModels(nullptr);
        m_isPveFleetModel->SetValue(false);
        return ClearFleetModels();
    }

    UpdateTitleHolderCountModels(&faction->TitleHoldersCounts);
    m_pveFleetModel->UpdateData(faction->PveFleetSpawnDetails.Get());
    m_isPveFleetModel->SetValue(faction->PveFleetSpawnDetails != nullptr);

    bool capitalBattle = false, capitalMining = false, nonCapitalBattle = false, nonCapitalMining = false;
    const auto definitions = Services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    for (const auto& unit : faction->Units) {
        const auto definition = unit ? definitions->FindData<UnitDefinitionData>(unit->Unit) : nullptr;
        // A unit without a usable definition sets no ship flag; the player count comes from the
        // aggregate and is unaffected.
        if (!definition || !definition->Unit) continue;
        const auto& classes = definition->Unit->Classes;
        // The two tests pick one of four flags: a capital miner sets capitalMining alone, and a
        // ship of neither class counts as a non-capital battleship.
        const bool capital = Contains(classes, ShipClass::CapitalShip);
        const bool miner = Contains(classes, ShipClass::Miner);
        (capital ? (miner ? capitalMining : capitalBattle) : (miner ? nonCapitalMining : nonCapitalBattle)) = true;
    }
    m_hasBattleShipsModel->SetValue(capitalBattle || nonCapitalBattle);
    m_playerCountModel->SetValue(faction->PlayerCount);
    m_fleetStrengthModel->SetValue(
        faction->FleetStrength ? FleetStrength::GetRoundedTotalStrength(*faction->FleetStrength) : 0);
    // Presence follows the player count, not the unit list: PlayerCount 2 with no resolvable unit
    // gives true here while the ship flags stay false.
    m_hasUnitsModel->SetValue(faction->PlayerCount > 0);
    m_hasCapitalBattleShipModel->SetValue(capitalBattle);
    m_hasCapitalMiningShipModel->SetValue(capitalMining);
    m_hasNonCapitalBattleShipModel->SetValue(nonCapitalBattle);
    m_hasNonCapitalMiningShipModel->SetValue(nonCapitalMining);
}

}  // namespace Brask
