/*
 * Drives the visuals of a space node from its entity's replaceable data. Both controllers re-read
 * that data when they are enabled and whenever the watched entity changes. One switches battle
 * markers; the other reduces battle and owner to a single state and triggers its animator only
 * when that state differs from the last one.
 */
#include "world/fleets/space_node_visualizers.h"

#include "components/messages/sectors.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

void SpaceNodeFleetVisualizerController::Describe(Fields<SpaceNodeFleetVisualizerController>& fields) {
    fields.Base<EntityListenerBehaviour>()
        .Add("CombatNode", &SpaceNodeFleetVisualizerController::CombatNode)
        .Add("DominionNode", &SpaceNodeFleetVisualizerController::DominionNode)
        .Add("CommonwealthNode", &SpaceNodeFleetVisualizerController::CommonwealthNode);
}

void SpaceNodeFleetVisualizerController::Refresh(const Ref<RuntimeEntity>& entity) {
    const auto summary = entity->Current<SpaceNodeSummaryData>();
    // A node without summary data counts as peaceful, so its markers are hidden.
    const bool battle = summary && summary->BattleActive;
    for (const auto& marker : {CombatNode, DominionNode, CommonwealthNode}) {
        if (marker) marker->SetActive(battle);
    }
}

void SpaceNodeFootprintController::Describe(Fields<SpaceNodeFootprintController>& fields) {
    fields.Base<EntityListenerBehaviour>().Add("FootprintAnimator", &SpaceNodeFootprintController::FootprintAnimator);
}

// An active battle outranks the owner. A missing faction or an unmatched name gives Neutral.
FootprintState SpaceNodeFootprintController::StateOf(const Ref<RuntimeEntity>& node) {
    const auto summary = node->Current<SpaceNodeSummaryData>();
    if (summary && summary->BattleActive) return FootprintState::Conflict;
    const auto faction = node->Current<FactionData>();
    if (!faction) return FootprintState::Neutral;
    if (faction->Faction == "Dominion") return FootprintState::Dominion;
    if (faction->Faction == "Insurgency") return FootprintState::Commonwealth;
    return FootprintState::Neutral;
}

void SpaceNodeFootprintController::OnEnabled(const Ref<RuntimeEntity>& entity) {
    // Starting again from Neutral makes Evaluate flip once for any other state, even one shown
    // before.
    m_currentFootprintState = FootprintState::Neutral;
    Evaluate(entity);
}

void SpaceNodeFootprintController::Evaluate(const Ref<RuntimeEntity>& entity) {
    const FootprintState state = StateOf(entity);
    if (state == m_currentFootprintState) return;
    if (FootprintAnimator) {
        FootprintAnimator->SetInteger("Faction", static_cast<int>(state));
        FootprintAnimator->SetTrigger("Flip");
    }
    // Stored even without an animator, so CurrentState stays right.
    m_currentFootprintState = state;
}

}  // namespace Brask
