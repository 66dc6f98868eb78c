/*
 * Passes the life cycle of research buildings and of the player's research state on as events.
 * Both processors announce an entity when it is first seen and afterwards only when its research
 * data was modified. They differ on leaving: buildings are checked against a set, the player's
 * state is announced without a check.
 */
#include "processors/player_base/research_processors.h"

#include "components/messages/player_base.h"
#include "components/messages/skills.h"
#include "contracts/processors/building_event_types.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"

namespace Brask {

bool BuildingResearchProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<BuildingResearchUpdateData>();
}

void BuildingResearchProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    // Recorded before the events, so a removal caused by a listener already finds the building.
    m_announced.Add(entity);
    TriggerResearchChanged(entity);
    OnBuildingAdded.Raise(entity);
}

void BuildingResearchProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // Changes to other data of the entity raise nothing.
    if (entity->CurrentAndModified<BuildingResearchUpdateData>()) TriggerResearchChanged(entity);
}

void BuildingResearchProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    // A second removal, or one without an initialization, stops here, which pairs each removed
    // event with an added one.
    if (!m_announced.Remove(entity)) return;
    OnDataModified(entity);
    OnBuildingRemoved.Raise(entity);
}

void PlayerResearchStateProcessor::TriggerResearchChanged(const Ref<RuntimeEntity>& entity) {
    OnResearchPlayerChanged.Raise(entity);
    Services()->EventDispatcher()->TriggerEvent(Make<PlayerResearchStateChanged>(entity));
}

bool PlayerResearchStateProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<PlayerResearchStateData>();
}

void PlayerResearchStateProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    TriggerResearchChanged(entity);
}

void PlayerResearchStateProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    if (entity->CurrentAndModified<PlayerResearchStateData>()) TriggerResearchChanged(entity);
}

// Skips the check for modified data, so listeners hear of the removal even if the data did not
// change.
void PlayerResearchStateProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    TriggerResearchChanged(entity);
}

void PlayerResearchStateProcessor::OnEntityDestroyed(const Ref<RuntimeEntity>& entity) {
    TriggerResearchChanged(entity);
}

}  // namespace Brask
