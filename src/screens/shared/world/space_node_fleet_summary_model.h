#pragma once

#include "components/enums.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class PVEFleetModel;

/// The fleets of one faction at a space node: how many players, how many title holders among them, their strength and
/// the kinds of ship present. It watches the node entity that its node model hands it.
class SpaceNodeFleetSummaryModel final : public EntityListenerModel {
public:
    SpaceNodeFleetSummaryModel(IServiceContext& services, String faction);

    bool HasUnits() const { return m_hasUnitsModel->AsBool(); }
    /// Reads the node again, for a parent that must see it current before its own watch is told.
    void Refresh() { UpdateInternalModels(); }
    void UpdateTitleHolderCountModels(const Map<GovernorshipTypeEnum, int64_t>* counts);

protected:
    void UpdateInternalModels() override;

private:
    void ClearFleetModels();

    const String m_faction;
    Ref<LongModel> m_playerCountModel = Add<LongModel>("PlayerCount", 0);
    Ref<NamedModelCollection> m_titleHolderCountsModel = Add<NamedModelCollection>("TitleHolderCounts");
    Ref<LongModel> m_spaceNodeTitleCountModel = m_titleHolderCountsModel->Add<LongModel>("SpaceNode", 0);
    Ref<LongModel> m_sectorTitleCountModel = m_titleHolderCountsModel->Add<LongModel>("Sector", 0);
    Ref<LongModel> m_factionTitleCountModel = m_titleHolderCountsModel->Add<LongModel>("Faction", 0);
    Ref<LongModel> m_fleetStrengthModel = Add<LongModel>("FleetStrength", 0);
    Ref<BoolModel> m_hasUnitsModel = Add<BoolModel>("HasUnits", false);
    Ref<BoolModel> m_hasCapitalBattleShipModel = Add<BoolModel>("HasCapitalBattleShip", false);
    Ref<BoolModel> m_hasCapitalMiningShipModel = Add<BoolModel>("HasCapitalMiningShip", false);
    Ref<BoolModel> m_hasNonCapitalBattleShipModel = Add<BoolModel>("HasNonCapitalBattleShip", false);
    Ref<BoolModel> m_hasNonCapitalMiningShipModel = Add<BoolModel>("HasNonCapitalMiningShip", false);
    Ref<BoolModel> m_hasBattleShipsModel = Add<BoolModel>("HasBattleShips", false);
    Ref<BoolModel> m_isPveFleetModel = Add<BoolModel>("IsPVEFleet", false);
    /// The computer-controlled fleet's faction and level, from the aggregate's spawn details.
    Ref<PVEFleetModel> m_pveFleetModel;
};

}  // namespace Brask
