#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Follows the buildings that train units: their capacity in training, and the push note for each batch. Get it from
/// `ISharedProcessorService`.
class UnitTrainingBuildingUIProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

    int64_t UnitCapacityInTraining() const { return m_unitCapacityInTraining; }
    /// In order of arrival.
    const EntityList& TrainingBuildings() const { return m_trainingBuildings; }

    // These give the earliest of equals, or null.
    Ref<RuntimeEntity> GetBuildingWithFreeSlot() const;
    Ref<RuntimeEntity> GetHighestLevelBuilding() const;
    Ref<RuntimeEntity> GetLowestLevelBuildingWithFreeSlot(int minLevel) const;

    Event<int64_t> OnCapacityChanged;
    /// The new count, the building gained and the building lost; one of the two is null.
    Event<int, const Ref<RuntimeEntity>&, const Ref<RuntimeEntity>&> OnNumBuildingsChanged;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    std::optional<int64_t> CapacityOf(const UnitWithCountData& stack) const;
    /// Whether the total changed.
    bool SumCapacity();
    void SchedulePushNote(const Ref<RuntimeEntity>& building, const BuildingUnitTrainingStateData& training) const;

    int64_t m_unitCapacityInTraining = 0;
    Map<EntityId, int64_t> m_capacityPerBuilding;
    EntityList m_trainingBuildings;
};

/// Tells the repair screens about the repair buildings. Get it from `ISharedProcessorService`.
class UnitRepairBuildingUIProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

    void DispatchRepairBuildingChangedEvent(const Ref<RuntimeEntity>& entity) { OnRepairBuildingChanged.Raise(entity); }

    Event<const Ref<RuntimeEntity>&> OnRepairBuildingChanged;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
};

}  // namespace Brask
