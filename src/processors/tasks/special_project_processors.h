#pragma once

#include "components/forward.h"
#include "contracts/processors/i_task_processors.h"
#include "core/containers.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "server_api/endpoints/operation.h"

namespace Brask {

/// Stays subscribed to the special projects that the player takes part in, and copies the player's progress to them.
class PlayerSpecialProjectsProcessor final : public DataProcessor,
                                             public IDataModifiedProcessor,
                                             public ISpecialProjectsProcessor {
public:
    using DataProcessor::DataProcessor;

    /// For a socket that reopened: forgets the subscriptions, so that the next player update makes them again.
    void ClearSpecialProjectSubscriptions() override;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    void Subscribe(const EntityId& playerId, const EntityId& projectId);
    void UnsubscribeUnlisted(const EntityId& playerId, const PlayerSpecialProjectUpdateData& update);

    Map<EntityId, std::vector<EntityId>> m_subscribedSpecialProjects;
};

/// Gives an arriving special project the player's progress and its goal definitions.
class SpecialProjectsProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;

    void AddPlayerProgress(const Ref<RuntimeEntity>& project);
    void AddGoals(const Ref<RuntimeEntity>& project);
};

}  // namespace Brask
