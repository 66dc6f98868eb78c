/*
 * Declares two processors that let listeners follow research without watching entities themselves.
 * Each has a public trigger that its own hooks also use, so an announcement made by hand reaches
 * listeners in the same way as one caused by data. The building events pass the entity concerned.
 */
#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Tells the research screens about the research buildings. Get it from `ISharedProcessorService`.
class BuildingResearchProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

    // Raises the event without looking for a change; `OnDataModified` makes that check before it
    // calls this.
    void TriggerResearchChanged(const Ref<RuntimeEntity>& entity) { OnResearchBuildingChanged.Raise(entity); }

    Event<const Ref<RuntimeEntity>&> OnResearchBuildingChanged;
    // Raised after `OnResearchBuildingChanged` for the same building.
    Event<const Ref<RuntimeEntity>&> OnBuildingAdded;
    /// Raised once for each building that was added.
    Event<const Ref<RuntimeEntity>&> OnBuildingRemoved;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    // Buildings whose added event has been raised and whose removed event is still to come.
    Set<Ref<RuntimeEntity>> m_announced;
};

/// Announces changes to the player's research state, also as `PlayerResearchStateChanged`.
class PlayerResearchStateProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

    void TriggerResearchChanged(const Ref<RuntimeEntity>& entity);

    // Raised ahead of the dispatcher's event, with the same entity.
    Event<const Ref<RuntimeEntity>&> OnResearchPlayerChanged;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
    // Announces separately from `OnEntityRemoved`, so an entity that goes through both is
    // announced twice.
    void OnEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
};

}  // namespace Brask
