/*
 * Turns changes in building entities into events and into a list of running constructions. One
 * processor reports buildings that come, go or change level, one keeps the list, and one handles
 * the slot locks. The first two remember what they last saw, so a data change that leaves the
 * level or the upgrade as it was raises nothing there.
 */
#include "processors/player_base/local_player_building_processors.h"

#include "components/messages/player_base.h"
#include "contracts/processors/building_event_types.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"

namespace Brask {

bool BuildingInfoDataProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<BuildingInstanceData>();
}

void BuildingInfoDataProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    // A new building has no level on record, so this raises the level event ahead of the added
    // event.
    OnDataModified(entity);
    Services()->EventDispatcher()->TriggerEvent(Make<BuildingAddedEvent>(entity));
}

void BuildingInfoDataProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto instance = entity->Current<BuildingInstanceData>();
    // -1 stands for a building whose instance data is gone.
    const int level = instance ? instance->Level : -1;
    const int* known = m_levels.Find(entity->UniqueId());
    if (known && *known == level) return;
    // Stored before the event, so a listener that causes another pass finds the level already
    // known. Going from 2 to 3 raises one event, and further changes at level 3 raise none.
    m_levels.Set(entity->UniqueId(), level);
    Services()->EventDispatcher()->TriggerEvent(Make<BuildingLevelChangeEvent>(entity));
}

void BuildingInfoDataProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    const auto events = Services()->EventDispatcher();
    // Raised only if a level was on record, and ahead of the removed event.
    if (m_levels.Remove(entity->UniqueId())) events->TriggerEvent(Make<BuildingLevelChangeEvent>(entity));
    events->TriggerEvent(Make<BuildingRemovedEvent>(entity));
}

bool LocalPlayerBuildingConstructionProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<BuildingInstanceData>();
}

void LocalPlayerBuildingConstructionProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void LocalPlayerBuildingConstructionProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto upgrade = entity->Current<BuildingUpgradeInProgressData>();
    if (!upgrade || !upgrade->ProgressState) {
        // Idle buildings that were never listed come here too; the removal then finds nothing and
        // raises nothing.
        OnEntityRemoved(entity);
    } else if (!Contains(m_buildingsUnderConstruction, entity)) {
        // Appending keeps the order of starting, and the check above keeps a building from being
        // listed twice.
        m_buildingsUnderConstruction.push_back(entity);
        OnNumberOfBuildingsUnderConstructionChanged.Raise();
    }
}

void LocalPlayerBuildingConstructionProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    if (RemoveFirst(m_buildingsUnderConstruction, entity)) OnNumberOfBuildingsUnderConstructionChanged.Raise();
}

bool LocalPlayerBuildingSlotProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<BuildingSlotUpdateData>();
}

void LocalPlayerBuildingSlotProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const auto slots = entity->Current<BuildingSlotUpdateData>();
    // Without a local player nothing is copied. Later changes go out as an event instead.
    if (const auto player = Services()->GetProvider<ILocalPlayerService>()->LocalPlayerEntity()) {
        player->AddOrModify<BuildingSlotUpdateData>()->LockStatus = slots->LockStatus;
    }
}

void LocalPlayerBuildingSlotProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    Services()->EventDispatcher()->TriggerEvent(Make<BuildingLocksUpdatedEvent>(entity));
}

}  // namespace Brask
