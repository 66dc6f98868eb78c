/*
 * Maintains a map from gathering node to rallies, filled as rally entities arrive and trimmed as
 * they leave. Each such step, like a change to a rally, ends by raising the whole list.
 */
#include "processors/alliance/rally_list_processor.h"

#include "components/messages/rallies.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

bool RallyListProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<RallySummaryData>();
}

void RallyListProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const EntityId nodeId = entity->Current<RallySummaryData>()->GatheringNodeId.EntityId();
    m_ralliesByGatheringNode.GetOrAdd(nodeId).push_back(entity);
    OnRallyListUpdated.Raise(Entities().Entities());
}

void RallyListProcessor::OnDataModified(const Ref<RuntimeEntity>&) {
    OnRallyListUpdated.Raise(Entities().Entities());
}

void RallyListProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    // Every node is searched, because the rally's summary may by now name another node than the
    // one it was filed under.
    for (auto& [nodeId, rallies] : m_ralliesByGatheringNode) {
        if (!RemoveFirst(rallies, entity)) continue;
        // The key is copied because the original lives in the entry being erased. The loop must
        // then stop, as its iterator is no longer valid.
        if (rallies.empty()) m_ralliesByGatheringNode.Remove(EntityId(nodeId));
        break;
    }
    OnRallyListUpdated.Raise(Entities().Entities());
}

}  // namespace Brask
