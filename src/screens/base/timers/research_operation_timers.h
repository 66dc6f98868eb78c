/*
 * Declares the timer entries for building research and for operations, and the two sources that
 * collect them into lists. Each entry is both a bindable model and an IGeneralTimerModel, so one
 * list can feed the UI and still answer whether an entry is idle, when it expires and which
 * category it has. A research entry changes between busy and free in place, while operations use
 * one class for work in progress and another for a free slot. The sources hold the services weakly
 * and hand out their lists by reference.
 */
#pragma once

#include "components/enums.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/timer_models.h"
#include "screens/base/research/research_models.h"
#include "screens/base/timers/general_timer_model.h"
#include "screens/tasks/operation_card_model.h"
#include "services/game/player/player_base_utility_service.h"

namespace Brask {

class BuildingResearchProcessor;
class EntityCollectionProcessor;
class OperationCollectionProcessor;
class ILocalPlayerService;
class ISharedProcessorService;
class OperationsProcessor;
class PlayerModel;

/// A research building's running research, free while nothing is researched in it.
class ResearchGeneralTimerModel final : public ResearchInProgressModel, public IGeneralTimerModel {
public:
    static constexpr const char* UI_TEMPLATE_NAME = "Research";

    ResearchGeneralTimerModel(IServiceContext& services, String name, const Ref<RuntimeEntity>& building);

    bool IsIdle() const override { return !IsInProgress(); }
    bool IsFreeRushAvailable() const override { return false; }
    // The value comes straight from EndTimeMS(), with no check for idle, so read it as an expiry
    // only while IsIdle() is false.
    int64_t ExpiryTimestamp() const override { return EndTimeMS(); }
    GeneralTimerCategory TimerCategory() const override { return GeneralTimerCategory::Research; }
    void UpdateModels() override;

private:
    void GoTo();
    void RushConsumable();

    Ref<StringModel> m_descriptionModel;
    Ref<BoolModel> m_freeRushModel;
    Ref<StringModel> m_templateModel;
    bool m_wasInProgress = false;
};

/// One entry for each research building.
class ResearchGeneralTimerSource final : public IGeneralTimerSource {
public:
    explicit ResearchGeneralTimerSource(IServiceContext& services);

    // Returns the live list, not a copy: a caller that keeps the reference sees later additions
    // and removals, and must drop it before the source goes away.
    const ModelList& CurrentModels() const override { return m_timerModels; }
    void Dispose() override;

    Ref<ResearchGeneralTimerModel> AddTimerModelForBuilding(const Ref<RuntimeEntity>& building);
    Ref<ResearchGeneralTimerModel> RemoveTimerModelForBuilding(const Ref<RuntimeEntity>& building);

private:
    void OnResearchBuildingAdded(const Ref<RuntimeEntity>& researchBuilding);
    void OnResearchBuildingRemoved(const Ref<RuntimeEntity>& researchBuilding);

    ModelList m_timerModels;
    WeakRef<IServiceContext> m_services;
    Ref<IPlayerBaseUtilityService> m_playerBaseUtilityService;
    Ref<ISharedProcessorService> m_sharedProcessorService;
    Ref<BuildingResearchProcessor> m_researchBuildingProcessor;
    // Keyed by entity, so a building can have at most one entry. The Ref keys hold the entities
    // for as long as they stay in the map.
    Map<Ref<RuntimeEntity>, Ref<ResearchGeneralTimerModel>> m_researchBuildings;
};

/// An operation in progress.
class OperationGeneralTimerModel final : public OperationEventBasicModel, public IGeneralTimerModel {
public:
    static constexpr const char* UI_TEMPLATE_NAME = "Operation";

    OperationGeneralTimerModel(IServiceContext& services, String name, const Ref<RuntimeEntity>& operationEntity);

    bool IsIdle() const override { return !IsInProgress(); }
    bool IsFreeRushAvailable() const override { return false; }
    // m_timerModel is inherited and has to be set before the first call, because it is
    // dereferenced directly.
    int64_t ExpiryTimestamp() const override { return m_timerModel->EndTimestamp(); }
    GeneralTimerCategory TimerCategory() const override { return m_timerCategory; }
    void InitModel(const Ref<RuntimeEntity>& entity) override;

protected:
    /// Once a frame, and whenever the operation changes.
    void UpdateInternalModels() override;

private:
    void GoTo();

    String DisplayName() const;

    Ref<StringModel> m_descriptionModel;
    Ref<StringModel> m_templateModel;
    bool m_isInitialized = false;
    // Research is just the starting value: TimerCategory() reports it for an operation until the
    // field is set.
    GeneralTimerCategory m_timerCategory = GeneralTimerCategory::Research;
};

/// A free slot for one kind of operation.
class OperationIdleQueueModel final : public NamedModelCollection, public IGeneralTimerModel {
public:
    // Same text as OperationGeneralTimerModel::UI_TEMPLATE_NAME, so the template name can't tell a
    // free slot from a running operation; IsIdle() can.
    static constexpr const char* UI_TEMPLATE_NAME = "Operation";
    static constexpr const char* DESCRIPTION_STRING_ID_STANDARD = "txt_operation_queue_idle_standard";
    static constexpr const char* DESCRIPTION_STRING_ID_ALLIANCE = "txt_operation_queue_idle_alliance";
    static constexpr const char* DESCRIPTION_STRING_ID_FACTION = "txt_operation_queue_idle_faction";

    OperationIdleQueueModel(IServiceContext& services, String name, OperationType operationType);

    static GeneralTimerCategory GetTimerCategoryByOperationType(OperationType operationType);
    static String GetDescriptionByOperationType(OperationType operationType);
    /// What the free slot says on the queues: which kind of operation it takes.
    static String IdleLabelOf(OperationType operationType);

    bool IsIdle() const override { return true; }
    bool IsFreeRushAvailable() const override { return false; }
    // A free slot has no end time, and 0 stands in for it. Code that compares expiries has to look
    // at IsIdle() first, or 0 comes out as the earliest.
    int64_t ExpiryTimestamp() const override { return 0; }
    GeneralTimerCategory TimerCategory() const override { return m_timerCategory; }
    void ConfigureProxyToBoundedTimer(ProxyModel& proxy);

private:
    void GoTo();

    WeakRef<IServiceContext> m_services;
    Ref<BoundedTimerModel> m_timerModel;
    // Has no initializer, unlike the field in OperationGeneralTimerModel, so the constructor must
    // set it before TimerCategory() is read.
    GeneralTimerCategory m_timerCategory;
};

/// The operations in progress, and one free-slot entry for each kind of operation that has room for another.
class OperationsGeneralTimerSource final : public IGeneralTimerSource {
public:
    explicit OperationsGeneralTimerSource(IServiceContext& services);

    const ModelList& CurrentModels() const override { return m_timerModels; }
    void Dispose() override;

    void InitIdleQueueModels();
    void UpdateIdleQueues();
    Ref<OperationGeneralTimerModel> AddTimerModelForOperation(const Ref<RuntimeEntity>& operationEntity);
    Ref<OperationGeneralTimerModel> RemoveTimerModelForOperation(const Ref<RuntimeEntity>& operationEntity);

private:
    void OnOperationAdded(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& operationEntity);
    void OnOperationModified(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& operationEntity);
    void OnOperationRemoved(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& operationEntity);
    void OnOnAllianceChanged(const Ref<PlayerModel>& playerModel);

    ModelList m_timerModels;
    // Weak, so the source doesn't keep the services alive; each use has to lock it, and the lock
    // fails once they are gone.
    WeakRef<IServiceContext> m_services;
    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<OperationsConfigDefinitionData> m_configData;
    Ref<ISharedProcessorService> m_sharedProcessorService;
    Ref<OperationCollectionProcessor> m_operationCollectionProcessor;
    Ref<OperationsProcessor> m_operationsProcessor;
    Map<Ref<RuntimeEntity>, Ref<OperationGeneralTimerModel>> m_activeOperationModels;
    // Keyed by operation type, so each kind has at most one free-slot entry, while
    // m_activeOperationModels has one per operation entity.
    Map<OperationType, Ref<OperationIdleQueueModel>> m_idleQueueModels;
    Ref<ProxyModel> m_playerModelProxy;
    bool m_subscribedToOperations = false;
};

}  // namespace Brask
