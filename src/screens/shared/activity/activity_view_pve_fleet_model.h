/*
 * Declares the model that presents one computer-controlled fleet as named child models. Callers
 * normally pass a node, and the public loot and reward methods are the steps of that update, each
 * usable alone. The child models are created in the constructor and live as long as the panel's
 * model.
 */
#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

class ActivityViewUnitsModel;
class RuntimeEntity;
class FleetHealthModel;
class IServiceContext;
class UIDisplayDataModel;
class UnitClassStrengthModel;
class UnitHealthAndStrength;

/// The panel of a node's computer-controlled fleet: its level, faction, units, strength and health, the ship class to
/// send against it, the rewards of the final blow with their chances, and those earned per hit.
class ActivityViewPVEFleetModel final : public NamedModelCollection {
public:
    // Serves both to find the fleet's status in a node's activity detail and to limit which units
    // get a row.
    static constexpr const char* FACTION = "None";
    static constexpr const char* LOOT_MIGRATION_TABLE = "pvefleet_lootmigration_standard";

    ActivityViewPVEFleetModel(IServiceContext& services, String collectionName, bool isForEmptyModel);

    void UpdateFromSpaceNode(const Ref<RuntimeEntity>& node);
    void UpdateFleetStats(const Ref<RuntimeEntity>& node);
    // Refreshes only strength, health, units and recommendation; level, faction and rewards need
    // the node.
    void UpdateFleetStats(const FactionUnitStatusData& status);

    Ref<PVEFleetLootTableData> GetPVELootTableData(const String& name) const;
    Ref<PVEFleetLootTableData> GetDynamicPVELootTableData(const String& name) const;
    Ref<PVEFleetLootTableData> TryGetDynamicPVELootTableData(const String& name) const;
    String TryConvertStaticLootTable(const String& name) const;

    void UpdateRewardModels(const std::vector<Ref<LootTableEntryData>>& entries, ListModelCollection& list);
    void UpdateDamageRewardModels(const std::vector<Ref<ItemWithAmountData>>& items, ListModelCollection& list);
    // Appends to the list without clearing it, so call it after UpdateDamageRewardModels when both
    // fill the same list.
    void UpdateCommanderXPRewardModel(int64_t experience, ListModelCollection& list);
    String GetShipRecommendationText() const;

    const Ref<ListModelCollection>& Rewards() const { return m_rewards; }
    const Ref<ListModelCollection>& HitRewards() const { return m_hitRewards; }

private:
    Ref<NamedModelCollection> MakeHitReward(const Ref<UIDisplayData>& display, String description);
    String Translate(std::string_view id, const Values& parameters) const;

    // Held weakly and locked on each use: the model relies on the services but does not keep them
    // alive.
    WeakRef<IServiceContext> m_services;
    // Holds the sums of the last parsed status, which the child models and the recommendation are
    // filled from.
    Ref<UnitHealthAndStrength> m_healthAndStrength;
    Ref<ActivityViewUnitsModel> m_units;
    Ref<StringModel> m_level;
    Ref<UIDisplayDataModel> m_displayData;
    Ref<UnitClassStrengthModel> m_fleetStrength;
    Ref<FleetHealthModel> m_health;
    Ref<StringModel> m_recommendedShip;
    Ref<ListModelCollection> m_rewards;
    Ref<ListModelCollection> m_hitRewards;
};

}  // namespace Brask
