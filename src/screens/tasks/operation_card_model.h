#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/timer_models.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/tasks/event_summaries_fetcher.h"
#include "screens/shared/world/entity_model.h"
#include "services/game/requirements/dynamic_amount_service.h"

namespace Brask {

class EntityCollectionProcessor;
class ISharedProcessorService;
class OperationsProcessor;
class RewardListModel;

/// One operation of the player: whether it runs or is done, its timer, and the actions that start and rush it.
class OperationEventBasicModel : public EntityListenerModel, public IStoreTimerModelContainer {
public:
    /// The lists of the operations screen, in display order.
    BRASK_NESTED_ENUM(Categories, Complete, InProgress, Standard, Alliance, Vip);

    OperationEventBasicModel(String name, const Ref<RuntimeEntity>& operationEntity, IServiceContext& services);

    Categories Category() const { return m_category; }
    const EntityId& Id() const { return m_id; }
    bool IsInProgress() const { return m_inProgressModel->AsBool(); }
    /// A request about the operation is pending.
    bool HasActiveRequestData() const;
    bool CanBeCompleted() const { return !HasActiveRequestData() && m_isCompleteModel->AsBool(); }
    // The store's header shows the operation's countdown and whether the rest is free.
    void ConfigureProxyToBoundedTimer(ProxyModel& proxy) override { proxy.ChangeReferencedModel(m_timerModel); }
    void ConfigureProxyToFreeRush(ProxyModel& proxy) override { proxy.ChangeReferencedModel(m_freeRushModel); }
    /// The rush of its "Rush" action, by the cost of the time left.
    void HandleInstantRush() override;
    virtual void InitModel(const Ref<RuntimeEntity>& entity);

    /// When the entry's category changes.
    Event<const Ref<OperationEventBasicModel>&> OperationModified;

    /// Why "StartOperation" is refused, as localization ids; none while it may start or has started.
    static constexpr const char* REASON_KIND_CLOSED = "txt_operation_reason_kind_closed";
    static constexpr const char* REASON_KIND_FULL = "txt_operation_reason_kind_full";
    /// An alliance operation is run by an alliance's members only.
    static constexpr const char* REASON_NO_ALLIANCE = "txt_operation_reason_no_alliance";

protected:
    void UpdateInternalModels() override;
    void OnDispose() override;
    void SetCategory(Categories category);

    Ref<BoolModel> m_inProgressModel;
    Ref<BoolModel> m_isCompleteModel;
    Ref<BoundedTimerModel> m_timerModel;
    Ref<BoolModel> m_freeRushModel;
    Categories m_category = Categories::Standard;
    Ref<OperationsProcessor> m_operationsProcessor;
    Ref<OperationsConfigDefinitionData> m_configData;
    Ref<OperationSummaryData> m_summaryData;
    EntityId m_id;
    /// One of the reasons above, or empty.
    const char* m_startRefusal = "";

private:
    // The buttons of the operation. A pending request about the operation swallows them all.
    void Rush();
    void RushConsumable();
    void StartOperation();
    bool IsIdle() const { return !HasActiveRequestData() && Services.Lock(); }
    void UpdateInternalModelsInProgress();
    void UpdateInternalModelsNotStarted();

    Action m_unsubscribeUpdate;
};

/// An operation as a card: its display data, rarity, rewards and rush cost too.
class OperationEventCardModel final : public OperationEventBasicModel {
public:
    OperationEventCardModel(String name, const Ref<RuntimeEntity>& operationEntity, String templateType,
                            IServiceContext& services);

    void InitModel(const Ref<RuntimeEntity>& entity) override;
    /// What completing the operation gives, and the rule values the server fixed for it.
    Ref<RewardDefinitionData> RewardDefinition() const;
    CachedDynamicRules CachedRules() const;

protected:
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    Ref<StringModel> m_templateTypeModel;
    Ref<UIDisplayDataModel> m_displayDataModel;
    Ref<StringModel> m_rartiyModel;
    Ref<RewardListModel> m_rewardsList;
    Ref<LongModel> m_rushCostModel;
    /// Why a dim Start cannot start the operation, beside it on the card.
    Ref<StringModel> m_startReasonModel;
    Ref<BoolModel> m_hasStartReasonModel;
    String m_templateType;
    bool m_isReadyForEntity = false;
};

/// Orders operation cards by their category.
class OperationCategoryComparer {
public:
    int operator()(const Ref<OperationEventCardModel>& left, const Ref<OperationEventCardModel>& right) const;
};

/// The title id of an operation list category, or "" for none.
String ToDescription(OperationEventBasicModel::Categories category);

/// Every offered operation, grouped by whether it is done, runs, or is of one of the three kinds.
class OperationsEventSummariesFetcher final : public EventSummariesFetcherBase {
public:
    static constexpr const char* ENDIN_LABEL = "txt_event_endin_label";
    static constexpr int64_t MILLI_TO_SECONDS = 1000;

    void Initialize(IServiceContext& services) override;
    String Title() const override { return "txt_tasksandops_operations_list_title"; }
    void Cleanup() override;
    int TotalEventsCount() const override { return CountOf(m_operationModels); }
    int ActiveEventsCount() const override { return CountOf(m_operationModels); }
    Ref<ModelBase> GetEvent(int index, int filteringMode) override;
    bool UsesCategorySeparators() const override { return true; }
    int GetEventCategory(const Ref<ModelBase>& eventModel) const override;
    String GetCategoryTitle(int category) const override;
    int GetVisibleEventsCount(int) const override { return CountOf(m_operationModels); }
    std::pair<int64_t, String> GetCountdown() const override;

private:
    void OnOperationAdded(EntityCollectionProcessor& collection, const Ref<RuntimeEntity>& entity);
    void OnOperationRemoved(EntityCollectionProcessor& collection, const Ref<RuntimeEntity>& entity);
    void OnOperationModified(const Ref<OperationEventBasicModel>& model);

    Ref<ISharedProcessorService> m_sharedProcessorService;
    Ref<EntityCollectionProcessor> m_operationsSummaryProcessor;
    std::vector<Ref<OperationEventCardModel>> m_operationModels;
    Subscriptions m_subscriptions;
};

/// One operation, shown expanded.
class SelectedOperationEventFetcher final : public EventSummariesFetcherBase {
public:
    void Initialize(IServiceContext& services) override;
    String Title() const override { return "txt_tasksandops_operations_list_title"; }
    void Cleanup() override;
    int TotalEventsCount() const override { return 1; }
    int ActiveEventsCount() const override { return 1; }
    Ref<ModelBase> GetEvent(int, int) override { return m_selectedOperation; }
    bool UsesCategorySeparators() const override { return false; }
    /// Not supported: the list has no categories.
    int GetEventCategory(const Ref<ModelBase>&) const override { return 0; }
    String GetCategoryTitle(int) const override { return {}; }
    int GetVisibleEventsCount(int) const override { return 1; }

    /// For none, the card keeps what it showed.
    void UpdateModel(const Ref<RuntimeEntity>& operationEntity);
    const Ref<OperationEventCardModel>& Card() const { return m_selectedOperation; }

private:
    Ref<OperationEventCardModel> m_selectedOperation;
};

/// The operation counters outside the tasks-and-operations screen, and whether operations were offered since the
/// player last looked.
class OperationsSummaryDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* LAST_VIEW_TIME_OPERATIONS = "LastViewTimeOperations";

    void Initialize(IServiceContext& services) override;

private:
    void OnDispose() override;
    void UpdateSummary();
    void UpdateOperationsViewed();
    void UpdateOperationViewTime();

    Ref<OperationsProcessor> m_operationsProcessor;
    Ref<IntModel> m_inProgressOperations;
    Ref<IntModel> m_completedOperations;
    Ref<BoolModel> m_isNewOperationAvailable;
};

}  // namespace Brask
