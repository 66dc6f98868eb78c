#pragma once

#include <vector>

#include "components/enums.h"
#include "components/forward.h"
#include "core/enum.h"
#include "engine/scene/component.h"
#include "world/entities/entity_listener_behaviour.h"

namespace Brask {

class BaseInstantiator;
class IDefinitionDatabaseService;
class IUnitLoader;

/// A slot of a node template that shows one pooled object template under `Node`.
class NodeWithPrefab : public Engine::Component {
public:
    static void Describe(Fields<NodeWithPrefab>& fields);

    void ApplyPrefab(const Ref<Engine::SceneObject>& prefab);
    /// Returns the shown copy to its pool; the slot stays active.
    void ClearPrefab();
    void Disable();
    Ref<Engine::SceneObject> GetBasePrefab() const;
    /// The copy shown now, or none.
    Ref<Engine::SceneObject> Instance() const;

    Ref<Engine::SceneObject> Node;

protected:
    void OnDestroy() override;

private:
    void RemoveInstance();

    Ref<BaseInstantiator> m_instantiator;
};

BRASK_ENUM(FilterRule, OR, AND);

/// A slot that takes only units of some ship classes. This base takes none.
class SpaceNodeWithPrefab : public NodeWithPrefab {
public:
    static void Describe(Fields<SpaceNodeWithPrefab>& fields);

    virtual FilterRule Rule() const { return FilterRule::OR; }
    virtual std::vector<ShipClass> ShipClassFilter() const { return {}; }

    /// Empties the slot and forgets the unit it waited for, so that the unit's late templates are not shown.
    void Clear();
    /// The unit whose templates the slot waits for: an answer for any other unit came too late to be shown.
    void Await(const String& unit) { m_awaitedUnit = unit; }
    bool Awaits(const String& unit) const { return !m_awaitedUnit.IsNullOrEmpty() && m_awaitedUnit == unit; }

private:
    String m_awaitedUnit;
};

/// The table of slot kinds: each takes the units whose classes pass its rule.
template <FilterRule TRule, ShipClass... TClasses>
class ShipClassSlot : public SpaceNodeWithPrefab {
public:
    FilterRule Rule() const override { return TRule; }
    std::vector<ShipClass> ShipClassFilter() const override {
        static const std::vector<ShipClass> filter{TClasses...};
        return filter;
    }
};

class PatrolCapitalMiningShipNode final
    : public ShipClassSlot<FilterRule::AND, ShipClass::CapitalShip, ShipClass::Cargo> {
public:
    static void Describe(Fields<PatrolCapitalMiningShipNode>& fields) { fields.Base<SpaceNodeWithPrefab>(); }
};
class PatrolCapitalShipNode final : public ShipClassSlot<FilterRule::AND, ShipClass::CapitalShip> {
public:
    static void Describe(Fields<PatrolCapitalShipNode>& fields) { fields.Base<SpaceNodeWithPrefab>(); }
};
class PatrolMiningNode final : public ShipClassSlot<FilterRule::AND, ShipClass::Miner> {
public:
    static void Describe(Fields<PatrolMiningNode>& fields) { fields.Base<SpaceNodeWithPrefab>(); }
};
class PatrolStarFighterNode final : public ShipClassSlot<FilterRule::OR, ShipClass::Starfighter, ShipClass::Bomber> {
public:
    static void Describe(Fields<PatrolStarFighterNode>& fields) { fields.Base<SpaceNodeWithPrefab>(); }
};

/// The ships around a space node that stand for the fleets stationed there: in each slot, the strongest stationed
/// unit that the slot takes.
class SpaceNodeActivityController : public EntityListenerBehaviour {
public:
    static void Describe(Fields<SpaceNodeActivityController>& fields);

    virtual void ClearUnits() {}
    /// Clears the units, and says so, unless the node and its stationed fleets are known and `shouldClearForBattle`
    /// is false.
    bool ClearOnModify(bool shouldClearForBattle);
    void DetermineUnitForNode(const Ref<SpaceNodeWithPrefab>& node, const Ref<StationedFleetsAggregateData>& stationed,
                              const String& faction, bool forCombat);
    /// The template name of the strongest unit of that faction (any faction for an empty one) that the slot takes.
    String GetBestUnit(const SpaceNodeWithPrefab& node, const StationedFleetsAggregateData& stationed,
                       const String& faction) const;
    static bool ShipMatchesFilter(const UnitDefinitionData& definition, const std::vector<ShipClass>& filter,
                                  FilterRule rule);

    bool UseLargeShipPrefabs = false;

protected:
    /// Fills or clears the slots for the node as it is now.
    virtual void Evaluate() = 0;
    bool BattleActive() const;
    const Ref<StationedFleetsAggregateData>& Stationed() const { return m_stationed; }

private:
    void OnEnabled(const Ref<RuntimeEntity>& entity) override;
    void OnDisabled() override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
    void Refresh();

    Ref<IDefinitionDatabaseService> m_databaseService;
    Ref<IUnitLoader> m_unitLoader;
    Ref<RuntimeEntity> m_runtimeEntity;
    Ref<StationedFleetsAggregateData> m_stationed;
};

/// Patrol ships of all factions while no battle is on.
class PatrolController final : public SpaceNodeActivityController {
public:
    static void Describe(Fields<PatrolController>& fields);

    void ClearUnits() override;

    Ref<PatrolCapitalMiningShipNode> CapitalMiningNode;
    Ref<PatrolCapitalShipNode> CapitalNode;
    Ref<PatrolStarFighterNode> StarFighterNode;

private:
    void Evaluate() override;
};

/// Combat ships of both factions and the dogfight while a battle is on.
class CombatVisualsController final : public SpaceNodeActivityController {
public:
    static void Describe(Fields<CombatVisualsController>& fields);

    void ClearUnits() override;

    Ref<PatrolCapitalMiningShipNode> CapitalMiningNodeCommonwealth;
    Ref<PatrolCapitalMiningShipNode> CapitalMiningNodeDominion;
    Ref<PatrolCapitalShipNode> CapitalNodeCommonwealth;
    Ref<PatrolCapitalShipNode> CapitalNodeDominion;
    Ref<PatrolStarFighterNode> StarFighterNodeCommonwealth;
    Ref<PatrolStarFighterNode> StarFighterNodeDominion;
    Ref<Engine::SceneObject> StarFighterCombatEffectNode;

private:
    void Evaluate() override;
};

}  // namespace Brask
