#pragma once

#include <functional>
#include <random>

#include "components/forward.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class INavigationService;
class IServiceContext;
class RewardListModel;
class RuntimeEntity;

using CachedDynamicRules = Map<String, float>;

/// Targets and text parameters of job objectives.
class JobObjectiveHelper {
public:
    JobObjectiveHelper() = delete;

    /// How much the objective asks for; 1 for a single act, 0 without an objective.
    static float GetTarget(const Ref<JobObjectiveDefinitionData>& objectiveData, const CachedDynamicRules* cachedRules,
                           IServiceContext& services);
    static int64_t GetDynamicLevel(const Ref<JobObjectiveDefinitionData>& objectiveData,
                                   const CachedDynamicRules* cachedRules, IServiceContext& services);
    static int64_t GetSectorTier(const Ref<JobObjectiveDefinitionData>& objectiveData,
                                 const CachedDynamicRules* cachedRules, IServiceContext& services);
    /// The target, then the level and the tier where they are above 0.
    static Values GetParameters(const Ref<JobObjectiveDefinitionData>& objectiveData,
                                const CachedDynamicRules* cachedRules, IServiceContext& services);
};

/// The objective of one job: what it asks for, how far it has come, and where to go to do it.
class JobObjectiveModel final : public EntityListenerModel {
public:
    JobObjectiveModel(String name, IServiceContext& services, String jobTemplate, const Ref<RuntimeEntity>& jobEntity,
                      std::optional<CachedDynamicRules> cachedDynamicRules);

    void UpdateData(const String& templateName, const Ref<RuntimeEntity>& entity);
    String GotoLink() const;
    bool IsGotoRequestBased() const;
    /// Asks the server where to relocate to; only for relocation objectives.
    void RequestGotoLink(std::function<void(const String& link)> callback, Action errorCallback);

protected:
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    void PopulateModels();

    Ref<BoolModel> m_inProgressModel;
    Ref<BoolModel> m_isCompleteModel;
    Ref<BoolModel> m_hasProgress;
    Ref<BoolModel> m_hasGoto;
    Ref<IntModel> m_currentCountModel;
    Ref<IntModel> m_totalCountModel;
    Ref<BoundedNumberModel> m_progressModel;
    Ref<UIDisplayDataModel> m_uiDisplayDataModel;
    String m_jobTemplate;
    Ref<JobObjectiveDefinitionData> m_objectiveData;
    bool m_isDirty = true;
    Ref<INavigationService> m_navigationService;
    std::optional<CachedDynamicRules> m_cachedDynamicRules;
    std::mt19937 m_rng;
    Action m_unsubscribeUpdate;
};

/// One task of the player: whether it runs or waits to be collected, its rewards, its objective and where to go for
/// it. The hub, the pinned task and the special projects show these.
class TaskCardModel final : public NamedModelCollection {
public:
    TaskCardModel(String name, String templateType, IServiceContext& services);

    const String& TemplateName() const { return m_templateName; }
    void SetTemplateName(const String& templateName);
    const EntityId& JobId() const { return m_jobId; }
    void SetJobId(const EntityId& jobId);
    /// Waiting for collection: it has no job.
    bool IsComplete() const { return m_jobId.IsEmpty() || m_jobId == EntityId::Empty; }
    String GotoLink() const { return m_jobObjectiveModel ? m_jobObjectiveModel->GotoLink() : String(); }
    const Ref<TaskDefinitionData>& Definition() const { return m_taskDefinitionData; }
    const Ref<JobObjectiveModel>& Job() const { return m_jobObjectiveModel; }
    /// The reward of the task for the player's faction, or else its reward for everyone.
    Ref<RewardDefinitionData> RewardDefinition() const;

    bool CanTaskBeCollected() const;
    /// A collect request for this task is under way.
    bool TaskHasActiveRequest() const;
    void UpdateJobModel();
    /// Negative when this task ranks first.
    int CompareTo(const TaskCardModel& other) const;
    /// Refreshes the card now rather than in the next frame.
    void UpdateModel();

    bool CollectButtonPressed = false;

protected:
    void OnDispose() override;

private:
    void UpdateDefinitionData();
    /// The tasks processor still has this task waiting for collection.
    bool StillAwaitsCollection() const;
    void OnGoTo(const Ref<TaskCardModel>& card);
    /// "Goto" on this card, or on a card among its models.
    ActionResult GoToCard(const DataAction& action);
    Ref<JobUpdateData> JobUpdate() const;

    WeakRef<IServiceContext> m_servies;
    Ref<BoolModel> m_inProgressModel;
    Ref<BoolModel> m_readyToCollectModel;
    Ref<RewardListModel> m_rewardList;
    Ref<JobObjectiveModel> m_jobObjectiveModel;
    Ref<StringModel> m_templateTypeModel;
    String m_templateType;
    String m_templateName;
    String m_jobTemplateName;
    EntityId m_jobId;
    Ref<RuntimeEntity> m_runtimeEntity;
    Ref<TaskDefinitionData> m_taskDefinitionData;
    bool m_dirty = true;
    Action m_unsubscribeUpdate;
};

}  // namespace Brask
