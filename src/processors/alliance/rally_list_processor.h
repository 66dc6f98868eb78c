#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Indexes the rallies by the space node where they gather.
class RallyListProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

    /// In order of arrival. A rally stays filed under its first node.
    EntityList GetRalliesGatheringAtNode(const EntityId& nodeId) const {
        return m_ralliesByGatheringNode.GetOrDefault(nodeId);
    }

    /// Raised with all rallies when one arrives, changes or leaves.
    Event<const EntityList&> OnRallyListUpdated;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    Map<EntityId, EntityList> m_ralliesByGatheringNode;
};

}  // namespace Brask
