#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Raises the building events on the event dispatcher.
class BuildingInfoDataProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    Map<EntityId, int> m_levels;
};

/// Lists the buildings that are being built or upgraded.
class LocalPlayerBuildingConstructionProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    static constexpr int NUM_OF_CONSTRUCTION_QUEUES = 1;

    using DataProcessor::DataProcessor;

    /// In the order in which they started.
    const EntityList& BuildingsUnderConstruction() const { return m_buildingsUnderConstruction; }
    int NumberOfConstructionQueues() const { return NUM_OF_CONSTRUCTION_QUEUES; }

    Event<> OnNumberOfBuildingsUnderConstructionChanged;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    EntityList m_buildingsUnderConstruction;
};

/// Copies the first slot locks to the local player, and announces their changes.
class LocalPlayerBuildingSlotProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
};

}  // namespace Brask
