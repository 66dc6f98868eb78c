/*
 * Declares the processor that counts operations and the one that collects their entities. The
 * first offers two separate views: totals copied from the player's summary, and numbers by type
 * counted from the operations themselves, so the two can differ for a while. Listeners should read
 * the getters when the matching event is raised.
 */
#pragma once

#include "components/enums.h"
#include "contracts/processors/i_task_processors.h"
#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_collection_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

/// Counts the operations in progress by type, and keeps the totals of the player's summary.
class OperationsProcessor final : public DataProcessor, public IDataModifiedProcessor, public IOperationsProcessor {
public:
    using DataProcessor::DataProcessor;

    // The completed total of the last summary, not the number of all operations.
    int Count() const override { return m_count; }
    int InProgress() const override { return m_inProgress; }
    int64_t LastOperationUpdateTime() const { return m_lastOperationUpdateTime; }
    // Gives 0 for a type with nothing under way.
    int GetInProgressByType(OperationType type) const { return m_operationTypesInProgress.GetOrDefault(type); }

    // Raised after each recount, even if no number changed.
    Event<> TypesInProgressUpdated;
    Event<> OnSummaryUpdated;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
    void OnCleanUp() override;

    void RecountTypes();
    void SetSummary(int complete, int inProgress, int64_t refreshTime);

    Map<EntityId, bool> m_completeDictionary;
    // Has an entry for every known operation, false ones included; RecountTypes skips those.
    Map<EntityId, bool> m_inProgressDictionary;
    Map<OperationType, int> m_operationTypesInProgress;
    int m_count = 0;
    int m_inProgress = 0;
    // Is 0 until the first summary, and the int64_t maximum after the summary's entity is
    // destroyed.
    int64_t m_lastOperationUpdateTime = 0;
};

/// Collects the operations. Get it from `ISharedProcessorService`.
class OperationCollectionProcessor final : public EntityCollectionProcessor {
public:
    explicit OperationCollectionProcessor(IServiceContext& services);
};

}  // namespace Brask
