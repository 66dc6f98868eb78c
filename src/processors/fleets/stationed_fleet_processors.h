#pragma once

#include "core/containers.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

/// Keeps each space node's `SpaceNodeFleetsListData`.
class SpaceNodeFleetsProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    /// Where a friendly fleet is counted, and as what.
    struct Station {
        bool operator==(const Station&) const = default;

        EntityId NodeId;
        bool IsOwn = false;
    };

    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    /// Counts from scratch, so it does not matter whether the node or its fleets came first.
    void Recount(const EntityId& nodeId);

    Map<Ref<RuntimeEntity>, Station> m_lastKnownFleetLocation;
};

/// Sums the conflict points of the local player's fleets into each node's `FleetsBattleSummaryData`.
class StationedFleetsProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
    void OnCleanUp() override;

    void UpdateBattleSummary(const RuntimeEntityRef& nodeRef);

    Map<Ref<RuntimeEntity>, RuntimeEntityRef> m_fleetMap;
};

}  // namespace Brask
