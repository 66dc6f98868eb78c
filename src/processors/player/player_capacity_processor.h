#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "processors/player/capacity_charges.h"

namespace Brask {

/// Posts the capacity that each building gives at its level, and counts the building against its owner's limits.
class PlayerCapacityProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    /// Nothing while the building or its owner lacks the data.
    std::optional<EntityId> FindOwnerInventory(const Ref<RuntimeEntity>& building) const;
    std::vector<Ref<CapacityData>> CapacitiesAt(const Ref<RuntimeEntity>& building, int level) const;
    void AddCapacity(const Ref<RuntimeEntity>& building, const EntityId& inventoryId);
    void RemoveCapacity(const Ref<RuntimeEntity>& building, const EntityId& inventoryId);

    Map<EntityId, int> m_lastUpdatedLevel;
    CapacityCharges m_buildingCounts;
};

/// Drops the capacity records of a player that leaves.
class PlayerProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
};

}  // namespace Brask
