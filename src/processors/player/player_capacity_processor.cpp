/*
 * Turns buildings into capacity for their owner's inventory. A building adds the capacities listed
 * for its level, and the level used is remembered so that the same amounts can be withdrawn on an
 * upgrade or removal. Separately it is charged as one building against the owner's building
 * capacities, through a ledger. All of this depends on finding the owner's inventory; when the
 * owner has gone, the building just drops its own records, and the player processor clears the
 * inventory's capacity as a whole.
 */
#include "processors/player/player_capacity_processor.h"

#include "components/definitions/buildings.h"
#include "components/definitions/i_definition_database.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/service_context.h"
#include "services/game/inventory/capacity_service.h"

namespace Brask {

bool PlayerCapacityProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<BuildingInstanceData>();
}

void PlayerCapacityProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    if (!entity->ContainsData<BuildingInstanceData>()) {
        GameStateLogger::LogMessage("PlayerCapacityProcessor: instanceData is null in the OnInitialize.");
        return;
    }
    const auto inventoryId = FindOwnerInventory(entity);
    if (!inventoryId) {
        GameStateLogger::LogMessage("PlayerCapacityProcessor: playerInternalUpdate null in the OnInitialize.");
        return;
    }
    AddCapacity(entity, *inventoryId);
    // The building counts twice: once towards the total of all buildings and once under its own
    // template name, which limits buildings of that kind.
    m_buildingCounts.Consume(*Services(), entity->UniqueId(), *inventoryId, CapacityConstants::BUILDINGS_CAPACITY_TYPE,
                             1);
    m_buildingCounts.Consume(*Services(), entity->UniqueId(), *inventoryId, entity->TemplateName(), 1);
}

void PlayerCapacityProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto inventoryId = FindOwnerInventory(entity);
    if (!inventoryId) return;
    const int* postedLevel = m_lastUpdatedLevel.Find(entity->UniqueId());
    // A modification that leaves the level alone changes no capacity. A building with no posted
    // level goes on and gets its capacity now.
    if (postedLevel && *postedLevel == entity->Current<BuildingInstanceData>()->Level) return;
    // Has to precede the adding, which overwrites the remembered level. If level 2 gives 100 and
    // level 3 gives 150, an upgrade takes back 100 and then adds 150.
    RemoveCapacity(entity, *inventoryId);
    AddCapacity(entity, *inventoryId);
}

void PlayerCapacityProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    if (const auto inventoryId = FindOwnerInventory(entity)) {
        RemoveCapacity(entity, *inventoryId);
        m_buildingCounts.Release(*Services(), entity->UniqueId());
    } else {
        // With no inventory to address, the records are dropped without calling the capacity
        // service.
        m_lastUpdatedLevel.Remove(entity->UniqueId());
        m_buildingCounts.Forget(entity->UniqueId());
    }
}

// Goes from the building to its owner's entity, and from there to the owner's internal data, which
// names the inventory. A gap at any step gives an empty result.
std::optional<EntityId> PlayerCapacityProcessor::FindOwnerInventory(const Ref<RuntimeEntity>& building) const {
    const auto instance = building->Current<BuildingInstanceData>();
    const auto owner = instance ? Services()->EntityManager()->GetEntity(instance->Owner) : nullptr;
    const auto internals = owner ? owner->Current<PlayerInternalUpdateData>() : nullptr;
    return internals ? std::optional(internals->Inventory.EntityId()) : std::nullopt;
}

std::vector<Ref<CapacityData>> PlayerCapacityProcessor::CapacitiesAt(const Ref<RuntimeEntity>& building,
                                                                     int level) const {
    const auto definition = building->Current<BuildingDefinitionData>();
    if (!definition) return {};
    const auto table = Services()->GetProvider<IDefinitionDatabase>()->FindData<BuildingItemCapacityTableData>(
        definition->ItemCapacity);
    // The level is used directly as an index, so with three entries levels 0 to 2 are valid and
    // level 3 gives no capacity.
    if (!table || level < 0 || level >= CountOf(table->Levels)) return {};
    return table->Levels[level]->Capacities;
}

void PlayerCapacityProcessor::AddCapacity(const Ref<RuntimeEntity>& building, const EntityId& inventoryId) {
    const int level = building->Current<BuildingInstanceData>()->Level;
    // Recorded even if the level gives nothing, so that later modifications at this level end
    // early.
    m_lastUpdatedLevel.Set(building->UniqueId(), level);
    for (const auto& capacity : CapacitiesAt(building, level)) {
        Services()->GetProvider<ICapacityService>()->AddCapacity(inventoryId, capacity->ItemCategory, capacity->Amount);
    }
}

void PlayerCapacityProcessor::RemoveCapacity(const Ref<RuntimeEntity>& building, const EntityId& inventoryId) {
    // -1 means that nothing was posted; `CapacitiesAt` answers it with an empty list, so nothing
    // is withdrawn.
    const int level = m_lastUpdatedLevel.GetOrDefault(building->UniqueId(), -1);
    m_lastUpdatedLevel.Remove(building->UniqueId());
    for (const auto& capacity : CapacitiesAt(building, level)) {
        Services()->GetProvider<ICapacityService>()->RemoveCapacity(inventoryId, capacity->ItemCategory,
                                                                    capacity->Amount);
    }
}

bool PlayerProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<PlayerInternalUpdateData>();
}

void PlayerProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    if (const auto internals = entity->Current<PlayerInternalUpdateData>()) {
        Services()->GetProvider<ICapacityService>()->RemoveCapacityForInventory(internals->Inventory.EntityId());
    }
}

}  // namespace Brask
