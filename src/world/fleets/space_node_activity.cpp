/*
 * Fills the ship slots around a space node with the strongest stationed unit that each slot takes.
 * A change to the watched entity runs Refresh, which caches the stationed fleets and calls the
 * subclass's Evaluate; that either clears the slots or runs DetermineUnitForNode for each of them.
 * The unit loader answers through a callback, so a slot remembers the unit it awaits and drops an
 * answer for another one. The patrol and combat controllers read the same battle flag in opposite
 * senses, so for one node state at most one of them fills its slots.
 */
#include "world/fleets/space_node_activity.h"

#include "components/definitions/faction.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "components/messages/unit_stacks.h"
#include "core/numbers.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/pooling/instantiators.h"
#include "services/game/world/unit_loader.h"
#include "services/game/world/unit_visual_settings.h"

namespace Brask {

void NodeWithPrefab::Describe(Fields<NodeWithPrefab>& fields) {
    fields.Base<Component>().Add("Node", &NodeWithPrefab::Node);
}

// Reactivates the slot, which Disable may have switched off, then loads through the present
// instantiator if it was made for the same template. A different template needs a new
// instantiator.
void NodeWithPrefab::ApplyPrefab(const Ref<Engine::SceneObject>& prefab) {
    GetSceneObject()->SetActive(true);
    if (m_instantiator && m_instantiator->BaseArchetype() == prefab) {
        m_instantiator->LoadObject(Node);
        return;
    }
    // The old instantiator must give up its object before it is replaced, because the slot keeps
    // no other handle to the copy it made.
    if (m_instantiator) {
        m_instantiator->DestroyObject(Node);
        m_instantiator = nullptr;
    }
    m_instantiator = Make<PooledInsantiator>(prefab);
    m_instantiator->LoadObject(Node);
}

// The instantiator outlives the copy, so GetBasePrefab still names the last template after a clear
// and ApplyPrefab can reuse it for the same one.
void NodeWithPrefab::RemoveInstance() {
    if (m_instantiator) m_instantiator->RemoveObject(Node);
}

void NodeWithPrefab::ClearPrefab() {
    RemoveInstance();
}

void NodeWithPrefab::Disable() {
    GetSceneObject()->SetActive(false);
    RemoveInstance();
}

Ref<Engine::SceneObject> NodeWithPrefab::GetBasePrefab() const {
    return m_instantiator ? m_instantiator->BaseArchetype() : nullptr;
}

Ref<Engine::SceneObject> NodeWithPrefab::Instance() const {
    return m_instantiator ? m_instantiator->Instance() : nullptr;
}

// Unlike a clear, this drops the instantiator as well, so the slot has no template left
// afterwards.
void NodeWithPrefab::OnDestroy() {
    if (m_instantiator) m_instantiator->DestroyObject(Node);
    m_instantiator = nullptr;
}

void SpaceNodeWithPrefab::Describe(Fields<SpaceNodeWithPrefab>& fields) {
    fields.Base<NodeWithPrefab>();
}

// With the awaited name empty, Awaits is false for every unit, so a load still under way cannot
// refill the slot.
void SpaceNodeWithPrefab::Clear() {
    m_awaitedUnit = String();
    ClearPrefab();
}

void SpaceNodeActivityController::Describe(Fields<SpaceNodeActivityController>& fields) {
    fields.Base<EntityListenerBehaviour>().Add("UseLargeShipPrefabs",
                                               &SpaceNodeActivityController::UseLargeShipPrefabs);
}

// The services are fetched before Refresh because Evaluate depends on them: without the database
// ClearOnModify empties the slots, and without the loader no unit is requested.
void SpaceNodeActivityController::OnEnabled(const Ref<RuntimeEntity>& entity) {
    const auto services = Services();
    m_databaseService = services->GetProvider<IDefinitionDatabaseService>();
    m_unitLoader = services->GetProvider<IUnitLoader>();
    m_runtimeEntity = entity;
    Refresh();
}

// Clearing also makes the slots forget their awaited units, so answers that come after disabling
// are ignored.
void SpaceNodeActivityController::OnDisabled() {
    ClearUnits();
}

void SpaceNodeActivityController::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    m_runtimeEntity = entity;
    Refresh();
}

// With no entity there are no stationed fleets and no summary, so ClearOnModify clears the slots
// in either subclass.
void SpaceNodeActivityController::WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) {
    m_runtimeEntity = nullptr;
    Refresh();
}

// The stationed data is cached first because Evaluate hands it to the slots through Stationed().
void SpaceNodeActivityController::Refresh() {
    m_stationed = m_runtimeEntity ? m_runtimeEntity->Current<StationedFleetsAggregateData>() : nullptr;
    Evaluate();
}

// A missing entity or summary reads as no battle. That alone would let patrols appear, so
// ClearOnModify separately demands that the summary exists.
bool SpaceNodeActivityController::BattleActive() const {
    const auto summary = m_runtimeEntity ? m_runtimeEntity->Current<SpaceNodeSummaryData>() : nullptr;
    return summary && summary->BattleActive;
}

// Returns true when the slots were cleared, which tells Evaluate to stop. Example: a node with
// both data sets and no battle gives false for patrols, which go on to fill their slots, and true
// for combat visuals.
bool SpaceNodeActivityController::ClearOnModify(bool shouldClearForBattle) {
    const bool known = m_runtimeEntity && m_databaseService &&
                       m_runtimeEntity->ContainsData<StationedFleetsAggregateData>() &&
                       m_runtimeEntity->ContainsData<SpaceNodeSummaryData>();
    if (known && !shouldClearForBattle) return false;
    ClearUnits();
    return true;
}

// OR takes a unit that has at least one class of the filter, so an empty filter takes none. AND
// wants the unit's classes to be the filter's, with none lacking and none extra.
bool SpaceNodeActivityController::ShipMatchesFilter(const UnitDefinitionData& definition,
                                                    const std::vector<ShipClass>& filter, FilterRule rule) {
    if (!definition.Unit) return false;
    const auto& classes = definition.Unit->Classes;
    const auto inFilter = [&](ShipClass shipClass) {
        return std::find(filter.begin(), filter.end(), shipClass) != filter.end();
    };
    if (rule == FilterRule::OR) return std::any_of(classes.begin(), classes.end(), inFilter);
    // For the filter CapitalShip and Cargo, a unit with just CapitalShip gives 1 match against 2
    // and fails. One with CapitalShip, Cargo and Bomber gives 2 matches but has 3 classes, so it
    // fails too; only the exact pair passes.
    const auto matching = static_cast<size_t>(std::count_if(classes.begin(), classes.end(), inFilter));
    return matching == filter.size() && filter.size() == classes.size();
}

// Compares single unit entries and does not add up strengths across aggregates. The result is
// empty when nothing fits.
String SpaceNodeActivityController::GetBestUnit(const SpaceNodeWithPrefab& node,
                                                const StationedFleetsAggregateData& stationed,
                                                const String& faction) const {
    if (!m_databaseService) return {};
    const auto database = m_databaseService->DefinitionDatabase();
    const auto filter = node.ShipClassFilter();
    const FilterRule rule = node.Rule();
    String best;
    // Starting at 0 with a strict comparison rules out units without positive strength and keeps
    // the first of equals: of 40, 70 and 70 the second entry wins.
    double bestStrength = 0;
    for (const auto& [key, aggregate] : stationed.StationedFleetsFactionAggregates) {
        if (!aggregate || (!faction.IsNullOrEmpty() && aggregate->Faction != faction)) continue;
        for (const auto& unit : aggregate->Units) {
            // A strength the server left out is no strength.
            if (!unit || !IsSet(unit->Strength) || unit->Strength <= bestStrength) continue;
            // The definition is looked up only for a unit that would beat the best so far. One
            // without a definition, or of the wrong class, leaves the best unchanged, so a weaker
            // unit that fits can still win.
            const auto definition = database ? database->TryGetDefinition(unit->Unit) : nullptr;
            const auto data = definition ? definition->Current<UnitDefinitionData>() : nullptr;
            if (!data || !ShipMatchesFilter(*data, filter, rule)) continue;
            best = unit->Unit;
            bestStrength = unit->Strength;
        }
    }
    return best;
}

// Empties the slot when no unit fits; otherwise requests the best unit and leaves the present copy
// on show until the answer comes.
void SpaceNodeActivityController::DetermineUnitForNode(const Ref<SpaceNodeWithPrefab>& node,
                                                       const Ref<StationedFleetsAggregateData>& stationed,
                                                       const String& faction, bool forCombat) {
    if (!node) return;
    const String unitName = stationed ? GetBestUnit(*node, *stationed, faction) : String();
    if (unitName.IsNullOrEmpty()) {
        node->Clear();
        return;
    }
    if (!m_unitLoader) return;
    // The name is noted before the request, so that an answer given during the call itself already
    // passes the Awaits check.
    node->Await(unitName);
    const bool large = UseLargeShipPrefabs;
    // The callback holds the slot weakly, so a pending load does not keep it alive, and it takes
    // the size flag by value, as it was at the time of the request.
    const WeakRef<SpaceNodeWithPrefab> slot(node);
    m_unitLoader->GetLoadedUnit(unitName, [slot, unitName, large, forCombat](const Ref<ILoadedUnit>& loaded) {
        const auto settings = loaded ? loaded->VisualSettings() : nullptr;
        if (!settings) return;
        const auto& small = settings->GetSectorPrefabSm(forCombat);
        const auto& big = settings->GetSectorPrefabLg(forCombat);
        // Both sizes must exist, even though only one of them is shown.
        if (!small || !big) return;
        const auto node = slot.Lock();
        if (!node || !node->GetSceneObject()) return;
        // The slot was emptied, or another unit became its best, while this one loaded: its ships must not come back.
        if (!node->Awaits(unitName)) return;
        const auto& prefab = large ? big : small;
        // ClearPrefab rather than Clear: the old copy goes back to its pool, but the slot keeps
        // the name it awaits.
        if (node->GetBasePrefab() && node->GetBasePrefab() != prefab) node->ClearPrefab();
        node->ApplyPrefab(prefab);
    });
}

void PatrolController::Describe(Fields<PatrolController>& fields) {
    fields.Base<SpaceNodeActivityController>()
        .Add("CapitalMiningNode", &PatrolController::CapitalMiningNode)
        .Add("CapitalNode", &PatrolController::CapitalNode)
        .Add("StarFighterNode", &PatrolController::StarFighterNode);
}

// Stops with empty slots during a battle. The empty faction lets units of any faction compete for
// a slot.
void PatrolController::Evaluate() {
    if (ClearOnModify(BattleActive())) return;
    DetermineUnitForNode(CapitalMiningNode, Stationed(), {}, false);
    DetermineUnitForNode(CapitalNode, Stationed(), {}, false);
    DetermineUnitForNode(StarFighterNode, Stationed(), {}, false);
}

void PatrolController::ClearUnits() {
    // The list converts the different slot types to their common base so that one loop can clear
    // them.
    for (const Ref<SpaceNodeWithPrefab>& node :
         std::initializer_list<Ref<SpaceNodeWithPrefab>>{CapitalMiningNode, CapitalNode, StarFighterNode}) {
        if (node) node->Clear();
    }
}

void CombatVisualsController::Describe(Fields<CombatVisualsController>& fields) {
    fields.Base<SpaceNodeActivityController>()
        .Add("CapitalMiningNodeCommonwealth", &CombatVisualsController::CapitalMiningNodeCommonwealth)
        .Add("CapitalMiningNodeDominion", &CombatVisualsController::CapitalMiningNodeDominion)
        .Add("CapitalNodeCommonwealth", &CombatVisualsController::CapitalNodeCommonwealth)
        .Add("CapitalNodeDominion", &CombatVisualsController::CapitalNodeDominion)
        .Add("StarFighterNodeCommonwealth", &CombatVisualsController::StarFighterNodeCommonwealth)
        .Add("StarFighterNodeDominion", &CombatVisualsController::StarFighterNodeDominion)
        .Add("StarFighterCombatEffectNode", &CombatVisualsController::StarFighterCombatEffectNode);
}

// The battle flag is negated here: no battle means clear. Each slot kind is filled once per
// faction, with combat templates.
void CombatVisualsController::Evaluate() {
    if (ClearOnModify(!BattleActive())) return;
    DetermineUnitForNode(CapitalMiningNodeDominion, Stationed(), Faction::Dominion, true);
    DetermineUnitForNode(CapitalMiningNodeCommonwealth, Stationed(), Faction::Commonwealth, true);
    DetermineUnitForNode(CapitalNodeDominion, Stationed(), Faction::Dominion, true);
    DetermineUnitForNode(CapitalNodeCommonwealth, Stationed(), Faction::Commonwealth, true);
    DetermineUnitForNode(StarFighterNodeDominion, Stationed(), Faction::Dominion, true);
    DetermineUnitForNode(StarFighterNodeCommonwealth, Stationed(), Faction::Commonwealth, true);
    // The effect depends on the battle alone and is switched on even if no slot found a unit.
    if (StarFighterCombatEffectNode) StarFighterCombatEffectNode->SetActive(true);
}

void CombatVisualsController::ClearUnits() {
    for (const Ref<SpaceNodeWithPrefab>& node : std::initializer_list<Ref<SpaceNodeWithPrefab>>{
             CapitalMiningNodeCommonwealth, CapitalMiningNodeDominion, CapitalNodeCommonwealth, CapitalNodeDominion,
             StarFighterNodeCommonwealth, StarFighterNodeDominion}) {
        if (node) node->Clear();
    }
    // The effect is not a slot, so it has to be switched off separately; Evaluate turns it on
    // again.
    if (StarFighterCombatEffectNode) StarFighterCombatEffectNode->SetActive(false);
}

}  // namespace Brask
