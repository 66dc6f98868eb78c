#pragma once

#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

class ActivityViewFactionInfoModel;
class ActivityViewUnitsModel;
class CombatState;
class FactionCombatState;
class FleetHealthModel;
class IServiceContext;
class ProxyModel;
class UIDisplayDataModel;
class UnitClassStrengthModel;
class UnitHealthAndStrength;

BRASK_ENUM(ActivityViewFleetFilterType, AllPlayersAllLocalFleets, PlayerLocalFleets, PlayerCommandersLocalFleet);

/// What a side of the activity view counts: all fleets at the node, the local player's, or one commander's.
class ActivityViewFleetFilter final : public Object {
public:
    ActivityViewFleetFilterType FilterType = ActivityViewFleetFilterType::AllPlayersAllLocalFleets;
    /// A text id, or for one commander the commander's name as it stands.
    String FilterName;
    EntityId FleetId = EntityId::Empty;
    EntityId CommanderId = EntityId::Empty;
    std::vector<EntityId> LocalCommanderIds;

    bool IsSingleFleet() const { return !FleetId.IsEmpty(); }
};

namespace ActivityViewFleetFilterProvider {
/// The filters that head every list: the one filter of all fleets, made once.
const std::vector<Ref<ActivityViewFleetFilter>>& DefaultFilters();
std::vector<Ref<ActivityViewFleetFilter>> Build(IServiceContext& services, const Ref<RuntimeEntity>& player);
void BuildLocalFleetsFilter(IServiceContext& services, const Ref<RuntimeEntity>& player,
                            std::vector<Ref<ActivityViewFleetFilter>>& list, bool currentSpaceNodeOnly);
void BuildLocalCommandersFleetFilters(IServiceContext& services, const Ref<RuntimeEntity>& player,
                                      std::vector<Ref<ActivityViewFleetFilter>>& list, bool currentSpaceNodeOnly);
/// The commander's fleet is stationed at the selected node.
bool IsCommanderDeployedToActivityView(const RuntimeEntity& commander, IServiceContext& services);
}  // namespace ActivityViewFleetFilterProvider

/// The fleet filter of one side: its "Options", and the commander that the filter names.
class ActivityViewDataFilter final : public ModelBase, public IEntityListener {
public:
    ActivityViewDataFilter(String collectionName, ActivityViewFactionInfoModel& side, IServiceContext& services);
    void PostConstruct() override;

    const Ref<ActivityViewFleetFilter>& CurrentFilter() const { return m_currentFilter; }
    void UpdateFilters();
    void SetFilter(int index);
    void SetFilter(const Ref<ActivityViewFleetFilter>& filter);

    void WatchedEntityModified(const Ref<RuntimeEntity>&) override { UpdateFilters(); }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

private:
    void OnDispose() override;
    void OnSelectionChanged(const Ref<SelectionListModel>& list, int index);

    WeakRef<ActivityViewFactionInfoModel> m_side;
    WeakRef<IServiceContext> m_services;
    Ref<RuntimeEntity> m_player;
    std::vector<Ref<ActivityViewFleetFilter>> m_filters;
    Ref<ActivityViewFleetFilter> m_currentFilter;
    Ref<SelectionListModel> m_options;
    Ref<BoolModel> m_isCommanderSelected;
    Ref<ProxyModel> m_selectedCommander;
};

/// One faction's side of the activity view: its players, strength, health and units at the node, or in the round
/// being narrated, as its filter narrows them.
class ActivityViewFactionInfoModel final : public NamedModelCollection {
public:
    ActivityViewFactionInfoModel(IServiceContext& services, String collectionName, String faction,
                                 bool limitToCurrentFaction);
    void PostConstruct() override;

    const String& Faction() const { return m_faction; }
    Ref<ActivityViewFactionInfoModel> OpposingFactionInfoModel() const { return m_opposing.Lock(); }
    void SetOpposingFactionInfoModel(const Ref<ActivityViewFactionInfoModel>& opposing);
    void SetFilter(const Ref<ActivityViewFleetFilter>& filter);
    void UpdateFromSpaceNode(const Ref<RuntimeEntity>& node);
    void UpdateFromCombatState(const Ref<CombatState>& combatState, const Ref<RuntimeEntity>& node);

    const Ref<UnitClassStrengthModel>& Strength() const { return m_fleetStrength; }
    const Ref<ActivityViewUnitsModel>& Units() const { return m_units; }
    const Ref<ActivityViewDataFilter>& Filter() const { return m_filter; }

private:
    void OnDispose() override;
    void Recompute();
    void FromNode();
    void FromCommanders();
    void FromSingleFleet();
    void FromCombatState();
    void Publish();
    /// Whether any ship of this side is at the node, or in the round: a side with none falls short of nobody.
    bool HasShips() const;
    /// The other side's strength, as this side measures itself against it; none while this side has no ships.
    void SetReferenceStrength(int opposingTotal);

    WeakRef<IServiceContext> m_services;
    String m_faction;
    bool m_limitToCurrentFaction;
    WeakRef<ActivityViewFactionInfoModel> m_opposing;
    Ref<UnitHealthAndStrength> m_healthAndStrength;
    Ref<RuntimeEntity> m_node;
    Ref<FactionCombatState> m_combatState;
    Ref<ActivityViewFleetFilter> m_currentFilter;

    Ref<ActivityViewDataFilter> m_filter;
    Ref<ActivityViewUnitsModel> m_units;
    Ref<FloatModel> m_winningRatio;
    Ref<UIDisplayDataModel> m_displayData;
    Ref<StringModel> m_playerCount;
    Ref<UnitClassStrengthModel> m_fleetStrength;
    Ref<FleetHealthModel> m_health;
};

}  // namespace Brask
