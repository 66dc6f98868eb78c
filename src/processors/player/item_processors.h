#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/runtime_entity.h"
#include "processors/player/capacity_charges.h"

namespace Brask {

/// Registers item stacks with the inventory, charges their size to its capacity and watches generation rates.
class ItemInventoryProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

    void UpdateResourceGeneration(const String& resource) { OnItemGenerationRateChange.Raise(resource); }

    Event<const String&> OnItemGenerationRateChange;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    void ConsumeCapacity(const Ref<RuntimeEntity>& item);
    void UpdateGenerationRate(const Ref<RuntimeEntity>& item);

    CapacityCharges m_usedCapacity;
    Map<String, float> m_generationRates;
};

/// Charges the size of leased items to their inventory's capacity.
class LeasedItemProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    CapacityCharges m_usedCapacity;
};

/// Hands inventory meta information, such as expirations, to the inventory service.
class MetaInfoDataProcessor final : public DataProcessor, public IDataModifiedProcessor, public IUpdatedProcessor {
public:
    using DataProcessor::DataProcessor;

    /// Raised every frame, for screens that count down.
    Event<> UpdateDelegate;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
    void OnUpdate() override;
};

}  // namespace Brask
