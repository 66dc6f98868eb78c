/*
 * Keeps operation counts from two independent sources. Per-operation OperationUpdateData feeds
 * flags by entity id, from which the numbers by type are recounted, while OperationsSummaryData
 * supplies the totals directly. Arrival and modification share one path, and each source has its
 * own event, raised after its numbers are stored.
 */
#include "processors/tasks/operations_processor.h"

#include "components/messages/jobs.h"
#include "foundation/entity/entity_collection_processor.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

bool OperationsProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<OperationUpdateData>() || entity->ContainsData<OperationsSummaryData>();
}

void OperationsProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void OperationsProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    if (const auto update = entity->Current<OperationUpdateData>()) {
        // An update that lacks its summary tells nothing of the operation: it counts as neither done nor under way.
        const auto& data = update->UpdateData;
        m_completeDictionary.Set(entity->UniqueId(), data && data->IsComplete);
        m_inProgressDictionary.Set(entity->UniqueId(), data && data->InProgress);
        RecountTypes();
    }
    if (const auto summary = entity->Current<OperationsSummaryData>())
        SetSummary(summary->Complete, summary->Inprogress, summary->RefreshTime);
}

void OperationsProcessor::OnEntityDestroyed(const Ref<RuntimeEntity>& entity) {
    // The largest time value takes the place of a refresh time once there is no summary.
    if (entity->ContainsData<OperationsSummaryData>()) SetSummary(0, 0, std::numeric_limits<int64_t>::max());
    if (entity->ContainsData<OperationUpdateData>()) {
        // The flags must go before the recount, or an entity that can still be looked up would be
        // counted once more.
        m_completeDictionary.Remove(entity->UniqueId());
        m_inProgressDictionary.Remove(entity->UniqueId());
        RecountTypes();
    }
}

void OperationsProcessor::OnCleanUp() {
    m_completeDictionary.Clear();
    m_inProgressDictionary.Clear();
    m_operationTypesInProgress.Clear();
    OnSummaryUpdated.Raise();
}

// Rebuilds the numbers from scratch, so a repeated update or a changed type cannot count twice.
// Three operations under way, two of one type and one of another, give 2 and 1; a type with none
// has no entry.
void OperationsProcessor::RecountTypes() {
    m_operationTypesInProgress.Clear();
    for (const auto& [id, isInProgress] : m_inProgressDictionary) {
        const auto operation = isInProgress ? Services()->EntityManager()->GetEntity(id) : nullptr;
        if (const auto update = operation ? operation->Current<OperationUpdateData>() : nullptr) {
            // UpdateData is read without a check because OnDataModified sets the flag only when it
            // is present.
            ++m_operationTypesInProgress.GetOrAdd(update->UpdateData->OperationType);
        }
    }
    TypesInProgressUpdated.Raise();
}

void OperationsProcessor::SetSummary(int complete, int inProgress, int64_t refreshTime) {
    m_count = complete;
    m_inProgress = inProgress;
    m_lastOperationUpdateTime = refreshTime;
    OnSummaryUpdated.Raise();
}

// Collects by OperationUpdateData alone; an entity with just the summary is left out.
OperationCollectionProcessor::OperationCollectionProcessor(IServiceContext& services)
    : EntityCollectionProcessor(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
          return entity->ContainsData<OperationUpdateData>();
      }) {}

}  // namespace Brask
