/*
 * Presents operations as cards, and keeps them grouped by category, selectable and counted. One
 * fetcher mirrors the collected operation entities as a list of cards, another holds a single
 * expanded card that is pointed at the chosen entity, and a data provider keeps the counters and
 * the time of the last view. Cards poll: on the dispatcher's update event they read their state
 * through OperationUtils by entity id. A change of category raises OperationModified, on which the
 * list sorts itself again before telling its own listeners.
 */
#include "screens/tasks/operation_card_model.h"

#include "components/definitions/objectives.h"
#include "components/definitions/shared.h"
#include "components/messages/jobs.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "core/format.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/persistence/player_prefs_util.h"
#include "foundation/time/i_time_provider.h"
#include "processors/shared_processor_service.h"
#include "processors/tasks/operations_processor.h"
#include "screens/shared/fleet/fleet_rush_utility.h"
#include "screens/shared/store/reward_list_model.h"
#include "server_api/requests/active_requests.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/progress/operation_utils.h"

namespace Brask {

using Categories = OperationEventBasicModel::Categories;

OperationEventBasicModel::OperationEventBasicModel(String name, const Ref<RuntimeEntity>& operationEntity,
                                                   IServiceContext& services)
    : EntityListenerModel(services, std::move(name)) {
    m_operationsProcessor = services.EntityManager()->GetProcessor<OperationsProcessor>();
    m_configData = OperationUtils::GetOperationConfigDefinitionData(services);
    m_inProgressModel = Add<BoolModel>("InProgress", false);
    m_isCompleteModel = Add<BoolModel>("IsComplete", false);
    m_timerModel = Add<BoundedTimerModel>("Timer");
    m_freeRushModel = Add<BoolModel>("FreeRush", false);
    // While the base part is being constructed this reaches only the base version, so a derived
    // class has to apply its entity itself once its own models exist.
    InitModel(operationEntity);
    HandleAction("Rush", Bind(this, &OperationEventBasicModel::Rush));
    HandleAction("RushConsumable", Bind(this, &OperationEventBasicModel::RushConsumable));
    HandleAction("StartOperation", Bind(this, &OperationEventBasicModel::StartOperation));
    // The returned action ends the subscription; OnDispose runs it.
    m_unsubscribeUpdate =
        UIDataProviderDispatcher::UpdateEvent().Subscribe(Bind(this, &OperationEventBasicModel::UpdateInternalModels));
}

void OperationEventBasicModel::OnDispose() {
    // Unsubscribes first, so that no update reaches a model whose members are already cleared.
    if (const auto unsubscribe = std::exchange(m_unsubscribeUpdate, nullptr)) unsubscribe();
    m_summaryData = nullptr;
    m_operationsProcessor = nullptr;
    EntityListenerModel::OnDispose();
}

// A null entity changes nothing: the model keeps the operation it had. An entity without
// OperationUpdateData is taken over, but leaves the summary null and the category as it was.
void OperationEventBasicModel::InitModel(const Ref<RuntimeEntity>& entity) {
    if (!entity) return;
    m_id = entity->UniqueId();
    SetEntity(entity);
    const auto update = entity->Current<OperationUpdateData>();
    m_summaryData = update ? update->UpdateData : nullptr;
    if (!m_summaryData) return;
    // Writes m_category directly instead of through SetCategory, so pointing a card at an entity
    // does not raise OperationModified. This is only the starting category; the next update may
    // move it to InProgress or Complete.
    switch (m_summaryData->OperationType) {
        case OperationType::Standard: m_category = Categories::Standard; break;
        case OperationType::Alliance: m_category = Categories::Alliance; break;
        case OperationType::Vip: m_category = Categories::Vip; break;
    }
}

// Looks the entity up by id on each call, and answers false when the services, the entity or its
// request data are absent.
bool OperationEventBasicModel::HasActiveRequestData() const {
    const auto services = Services.Lock();
    const auto entity = services ? services->EntityManager()->GetEntity(m_id) : nullptr;
    const auto requests = entity ? entity->Current<ActiveRequestsData>() : nullptr;
    return requests && !requests->ActiveRequestHandlers.empty();
}

void OperationEventBasicModel::SetCategory(Categories category) {
    // Updates call this over and over with the same value; without this test each of them would
    // make the list sort and notify again.
    if (m_category == category) return;
    // Stored before the event is raised, because the handler sorts by this value.
    m_category = category;
    OperationModified.Raise(Ref<OperationEventBasicModel>(this));
}

void OperationEventBasicModel::UpdateInternalModels() {
    const auto services = Services.Lock();
    // A card that has no operation yet has a null id and sits idle here until InitModel gives it
    // one.
    if (IsDisposed() || !services || m_id.IsNull()) return;
    // The summary follows the entity, which the server replaces on every change.
    if (const auto entity = Entity()) {
        if (const auto update = entity->Current<OperationUpdateData>()) m_summaryData = update->UpdateData;
    }
    const bool inProgress = OperationUtils::IsInProgress(*services, m_id);
    const bool complete = OperationUtils::IsComplete(*services, m_id);
    m_inProgressModel->SetValue(inProgress);
    m_isCompleteModel->SetValue(complete);
    m_timerModel->SetByEndTimeAndDuration(OperationUtils::GetEndTime(*services, m_id),
                                          OperationUtils::GetOperationDuration(*services, m_id));
    SetActionContextValue("Complete", complete ? ActionContextValue::Valid : ActionContextValue::Invalid);
    // Cleared on each pass, since only the not-started path sets a reason. An operation that has
    // begun therefore loses the reason it showed before.
    m_startRefusal = "";
    // Returns early only on the pass that finds the operation newly complete. Later passes go on
    // below, where the tests of m_isCompleteModel keep a finished operation from getting a refusal
    // reason.
    if (complete && m_category != Categories::Complete) {
        SetCategory(Categories::Complete);
        return;
    }
    if (inProgress) return UpdateInternalModelsInProgress();
    UpdateInternalModelsNotStarted();
}

void OperationEventBasicModel::UpdateInternalModelsInProgress() {
    // Used without a null test: the caller has already checked the services and holds its own
    // reference during this call.
    const auto services = Services.Lock();
    SetCategory(Categories::InProgress);
    // SetCategory may raise OperationModified, and a handler could dispose this model, so the
    // state is checked again before going on.
    if (IsDisposed()) return;
    SetActionContextValue("Rush", OperationUtils::CanAffordRush(*services, m_id) ? ActionContextValue::Valid
                                                                                 : ActionContextValue::Invalid);
}

// Decides whether the operation may be started and, if not, which reason to show. It relies on
// UpdateInternalModels having set m_isCompleteModel and cleared m_startRefusal earlier in the same
// pass.
void OperationEventBasicModel::UpdateInternalModelsNotStarted() {
    bool startable = false;
    const auto services = Services.Lock();
    const bool needsAlliance = m_summaryData && m_summaryData->OperationType == OperationType::Alliance && services &&
                               !services->GetProvider<ILocalPlayerService>()->IsInAlliance();
    // The alliance rule comes before the limits, so a player without an alliance sees that reason
    // even when the kind is also full.
    if (needsAlliance) {
        if (!m_isCompleteModel->AsBool()) m_startRefusal = REASON_NO_ALLIANCE;
    } else if (m_summaryData && m_operationsProcessor) {
        const int32_t* maximum =
            m_configData ? m_configData->MaxInProgress.Find(m_summaryData->OperationType) : nullptr;
        // The limit applies per operation type. With a maximum of 2, one in progress leaves the
        // operation startable and two give REASON_KIND_FULL; a type with no entry, or a maximum of
        // 0, gives REASON_KIND_CLOSED.
        startable = maximum && m_operationsProcessor->GetInProgressByType(m_summaryData->OperationType) < *maximum;
        if (!startable && !m_isCompleteModel->AsBool())
            m_startRefusal = !maximum || *maximum <= 0 ? REASON_KIND_CLOSED : REASON_KIND_FULL;
    }
    // Without a summary or a processor the action is invalid too, but no reason is given.
    SetActionContextValue("StartOperation", startable ? ActionContextValue::Valid : ActionContextValue::Invalid);
}

// A missing cost or one of 0 or less sends the rush request straight away, with no popup. A cost
// of 50 opens the popup if the player can afford it, and otherwise nothing happens.
void OperationEventBasicModel::HandleInstantRush() {
    const auto services = Services.Lock();
    if (!services) return;
    const auto cost = OperationUtils::GetRushCost(*services, m_id);
    if (!cost || cost->Amount <= 0) {
        services->GetProvider<IPlayerRequestService>()->RushOperation(m_id);
    } else if (OperationUtils::CanAffordRush(*services, m_id)) {
        OperationUtils::ShowRushOperationPopup(*services, m_id);
    }
}

void OperationEventBasicModel::Rush() {
    if (IsIdle()) HandleInstantRush();
}

void OperationEventBasicModel::StartOperation() {
    if (IsIdle()) Services->GetProvider<IPlayerRequestService>()->StartOperation(m_id);
}

void OperationEventBasicModel::RushConsumable() {
    // The store opens on the items that rush an operation, with this operation as their target.
    if (IsIdle()) {
        OpenInventoryStore(*Services.Lock(), Entity(), ConsumableTargetEntityType::Operation, "category_time",
                           {"operation_rush"});
    }
}

// The base receives a null entity, so its InitModel returns at once. The real entity is applied on
// the last line, when the models that the override fills have been made.
OperationEventCardModel::OperationEventCardModel(String name, const Ref<RuntimeEntity>& operationEntity,
                                                 String templateType, IServiceContext& services)
    : OperationEventBasicModel(std::move(name), nullptr, services), m_templateType(std::move(templateType)) {
    m_templateTypeModel = Add<StringModel>("TemplateType", m_templateType);
    m_displayDataModel = AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(), services));
    m_rartiyModel = Add<StringModel>("Rarity", "", true);
    m_rewardsList = AddModel(Make<RewardListModel>("Rewards", services));
    m_rushCostModel = Add<LongModel>("RushCost", 0);
    m_startReasonModel = Add<StringModel>("StartReason", "", true);
    m_hasStartReasonModel = Add<BoolModel>("HasStartReason", false);
    // Set once, because selecting a card does not depend on the state of its operation.
    SetActionContextValue("SelectOperation", ActionContextValue::Valid);
    // Must precede the call below, which would otherwise return without doing anything.
    m_isReadyForEntity = true;
    InitModel(operationEntity);
}

void OperationEventCardModel::InitModel(const Ref<RuntimeEntity>& entity) {
    if (!m_isReadyForEntity) return;
    OperationEventBasicModel::InitModel(entity);
    const auto services = Services.Lock();
    if (!entity || !services) return;
    // Name, rarity and rewards come from the template, so they are read once per entity here,
    // while state that changes is read in UpdateInternalModels.
    const String templateName = entity->TemplateName();
    m_displayDataModel->SetData(DisplaySource(OperationUtils::GetOperationDisplayData(*services, templateName)));
    m_rartiyModel->SetValue(OperationUtils::GetOperationRarityString(*services, templateName));
    // Cleared first because the same card can be pointed at another operation; if that one has no
    // reward definition, the list stays empty.
    m_rewardsList->Clear();
    if (const auto reward = OperationUtils::GetRewardDefinitionData(*services, templateName)) {
        // Uses the summary that the base InitModel has just stored, so the base call has to come
        // first.
        m_rewardsList->SetRewardData(*reward, m_summaryData ? m_summaryData->CachedDynamicRules : CachedDynamicRules());
    }
}

// Resolved from the id on each call instead of being kept, so the result is null once the entity
// is gone.
Ref<RewardDefinitionData> OperationEventCardModel::RewardDefinition() const {
    const auto services = Services.Lock();
    const auto entity = services && !m_id.IsEmpty() ? services->EntityManager()->GetEntity(m_id) : nullptr;
    return entity ? OperationUtils::GetRewardDefinitionData(*services, entity->TemplateName()) : nullptr;
}

CachedDynamicRules OperationEventCardModel::CachedRules() const {
    return m_summaryData ? m_summaryData->CachedDynamicRules : CachedDynamicRules();
}

void OperationEventCardModel::UpdateInternalModels() {
    // Runs first because it works out m_startRefusal, which is copied into the models below.
    OperationEventBasicModel::UpdateInternalModels();
    const auto services = Services.Lock();
    // Checked again after the base call, whose event may have led to this card being disposed;
    // OnDispose sets the models used below to null.
    if (IsDisposed() || !services || m_id.IsNull()) return;
    const auto cost = OperationUtils::GetRushCost(*services, m_id);
    m_rushCostModel->SetValue(cost ? cost->Amount : 0);
    m_startReasonModel->SetValue(m_startRefusal);
    // An empty string means that there is no refusal. The pointer is not null here, because the
    // base update sets it to "" before any reason.
    m_hasStartReasonModel->SetValue(*m_startRefusal != '\0');
}

void OperationEventCardModel::OnDispose() {
    m_templateTypeModel = nullptr;
    m_displayDataModel = nullptr;
    m_rartiyModel = nullptr;
    // Taken out of the member before it is cleared, so the card no longer refers to the list while
    // its rewards are removed.
    if (const auto rewards = std::exchange(m_rewardsList, nullptr)) rewards->Clear();
    m_rushCostModel = nullptr;
    m_startReasonModel = nullptr;
    m_hasStartReasonModel = nullptr;
    OperationEventBasicModel::OnDispose();
}

// Orders by the numeric value of the category, so reordering the Categories enumerators changes
// the order of the list. A null on either side compares as equal.
int OperationCategoryComparer::operator()(const Ref<OperationEventCardModel>& left,
                                          const Ref<OperationEventCardModel>& right) const {
    if (!left || !right) return 0;
    return Compare(static_cast<int>(left->Category()), static_cast<int>(right->Category()));
}

// Gives localization keys, not display text; GetCategoryTitle translates them.
String ToDescription(Categories category) {
    switch (category) {
        case Categories::Complete: return "txt_operations_category_complete";
        case Categories::InProgress: return "txt_operations_category_in_progress";
        case Categories::Standard: return "txt_operations_category_standard";
        case Categories::Alliance: return "txt_operations_category_alliance";
        case Categories::Vip: return "txt_operations_category_vip";
    }
    // Reached when the value matches no enumerator, which can happen because GetCategoryTitle
    // casts a plain integer.
    return {};
}

void OperationsEventSummariesFetcher::Initialize(IServiceContext& services) {
    EventSummariesFetcherBase::Initialize(services);
    m_sharedProcessorService = services.GetProvider<ISharedProcessorService>();
    m_operationsSummaryProcessor = m_sharedProcessorService->RegisterForProcessor<OperationCollectionProcessor>(this);
    if (!m_operationsSummaryProcessor) return;
    // Entities collected before this fetcher started get their cards here; the subscriptions below
    // cover the later ones.
    for (const auto& entity : m_operationsSummaryProcessor->GetAllCollectedEntities()) {
        OnOperationAdded(*m_operationsSummaryProcessor, entity);
    }
    m_subscriptions.Add(m_operationsSummaryProcessor->EntityAddedEvent,
                        Bind(this, &OperationsEventSummariesFetcher::OnOperationAdded));
    m_subscriptions.Add(m_operationsSummaryProcessor->EntityRemovedEvent,
                        Bind(this, &OperationsEventSummariesFetcher::OnOperationRemoved));
}

void OperationsEventSummariesFetcher::OnOperationAdded(EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
    const auto services = Services();
    if (!services || !entity) return;
    const auto display = OperationUtils::GetOperationDisplayData(*services, entity->TemplateName());
    // An entity without display fields gets no card, so its later removal finds nothing in the
    // list.
    if (!display || !display->UIDisplayFields) return;
    auto card = Make<OperationEventCardModel>(display->UIDisplayFields->DisplayName, entity, "Operation", *services);
    // Appended without sorting; the card takes its place by category when a card next raises
    // OperationModified.
    m_operationModels.push_back(card);
    m_subscriptions.Add(card->OperationModified, Bind(this, &OperationsEventSummariesFetcher::OnOperationModified));
    FireEventAddedEvent(card);
}

void OperationsEventSummariesFetcher::OnOperationRemoved(EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
    if (!entity) return;
    const auto found =
        std::ranges::find_if(m_operationModels, [&](const auto& card) { return card->Id() == entity->UniqueId(); });
    if (found == m_operationModels.end()) return;
    // Copied before the erase, which would leave a reference into the vector dangling.
    const auto card = *found;
    m_operationModels.erase(found);
    card->OperationModified.Remove(Bind(this, &OperationsEventSummariesFetcher::OnOperationModified));
    // Listeners are told after the card has left the list but before it is disposed, so they see
    // the shorter list and still receive a usable card.
    FireEventRemovedEvent(card);
    card->Dispose();
}

void OperationsEventSummariesFetcher::OnOperationModified(const Ref<OperationEventBasicModel>& model) {
    // Sorted before the event goes out, so listeners that read cards by index get the new order.
    // The sort is stable: two cards of the same category keep their relative places.
    StableSort(m_operationModels, OperationCategoryComparer());
    FireEventModifiedEvent(model);
}

void OperationsEventSummariesFetcher::Cleanup() {
    // Goes first, so that nothing raised during the rest of the clean-up comes back into these
    // handlers.
    m_subscriptions.Clear();
    if (m_sharedProcessorService) m_sharedProcessorService->UnregisterForProcessor<OperationCollectionProcessor>(this);
    m_operationsSummaryProcessor = nullptr;
    // The exchange empties the member before the first Dispose, so code that reads the list
    // meanwhile finds no cards.
    for (const auto& card : std::exchange(m_operationModels, {})) card->Dispose();
}

Ref<ModelBase> OperationsEventSummariesFetcher::GetEvent(int index, int) {
    return At(m_operationModels, index);
}

// Gives the same integer that the comparer sorts by and that GetCategoryTitle casts back; a model
// of another type gives 0.
int OperationsEventSummariesFetcher::GetEventCategory(const Ref<ModelBase>& eventModel) const {
    const auto card = eventModel.As<OperationEventCardModel>();
    return card ? static_cast<int>(card->Category()) : 0;
}

String OperationsEventSummariesFetcher::GetCategoryTitle(int category) const {
    return Translate(ToDescription(static_cast<Categories>(category)));
}

std::pair<int64_t, String> OperationsEventSummariesFetcher::GetCountdown() const {
    const auto services = Services();
    if (!services) return {0, {}};
    const auto config = OperationUtils::GetOperationConfigDefinitionData(*services);
    const auto player = services->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto summary = player ? player->Current<OperationsSummaryData>() : nullptr;
    // Without both, no refresh is known.
    if (!config || !summary) return {0, Translate(ENDIN_LABEL)};
    // This is a point in time, not a remaining duration. If the factor is 1000, a RefreshRate of
    // 3600 and a RefreshTime of 5,000,000 give 8,600,000. The wrapping helpers are there for
    // overflow, which is undefined for plain signed arithmetic.
    return {WrappingAdd(WrappingMultiply(config->RefreshRate, MILLI_TO_SECONDS), summary->RefreshTime),
            Translate(ENDIN_LABEL)};
}

void SelectedOperationEventFetcher::Initialize(IServiceContext& services) {
    EventSummariesFetcherBase::Initialize(services);
    // Made without an entity, so the card can be bound before anything is selected; its null id
    // keeps the updates idle until then.
    m_selectedOperation = Make<OperationEventCardModel>("Operation", nullptr, "OperationExpanded", services);
}

void SelectedOperationEventFetcher::Cleanup() {
    if (const auto card = std::exchange(m_selectedOperation, nullptr)) card->Dispose();
}

void SelectedOperationEventFetcher::UpdateModel(const Ref<RuntimeEntity>& operationEntity) {
    // Reuses the one card, so bindings to it survive a change of selection. A null entity leaves
    // the previous operation on show.
    if (m_selectedOperation) m_selectedOperation->InitModel(operationEntity);
}

void OperationsSummaryDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_operationsProcessor = services.EntityManager()->GetProcessor<OperationsProcessor>();
    if (m_operationsProcessor) {
        m_subscriptions.Add(m_operationsProcessor->OnSummaryUpdated,
                            Bind(this, &OperationsSummaryDataProvider::UpdateSummary));
    }
    m_inProgressOperations = Add<IntModel>("InProgressOperations", 0);
    m_completedOperations = Add<IntModel>("CompletedOperations", 0);
    m_isNewOperationAvailable = Add<BoolModel>("IsNewOperationAvailable", false);
    const auto actions = services.GetProvider<IUIActionRegistry>();
    // Both opening and leaving the page count as viewing, so operations that arrive while it is
    // open are not announced as new afterwards.
    for (const char* action : {"ShowOperations", "LeaveOperationsPage"}) {
        m_subscriptions.Add(
            actions->Subscribe(action, Action(Bind(this, &OperationsSummaryDataProvider::UpdateOperationViewTime))));
    }
    // Counters that exist before the screen opens show at once.
    if (m_operationsProcessor) UpdateSummary();
}

void OperationsSummaryDataProvider::OnDispose() {
    // UpdateSummary tests this and returns, should it be called after disposal.
    m_operationsProcessor = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

void OperationsSummaryDataProvider::UpdateSummary() {
    if (!m_operationsProcessor) return;
    m_inProgressOperations->SetValue(m_operationsProcessor->InProgress());
    m_completedOperations->SetValue(m_operationsProcessor->Count());
    UpdateOperationsViewed();
}

void OperationsSummaryDataProvider::UpdateOperationsViewed() {
    // The time is stored as text; a missing or unreadable value counts as 0, so for such a player
    // any positive update time is new.
    const auto lastView = TryParseLong(PlayerPrefsUtil::GetString(LAST_VIEW_TIME_OPERATIONS).View()).value_or(0);
    const int64_t refresh = m_operationsProcessor ? m_operationsProcessor->LastOperationUpdateTime() : 0;
    // With a last view at 500 and an update at 800 the flag is true; after a view at 900 it is
    // false. Equal times count as seen, and without a processor the update time is 0.
    m_isNewOperationAvailable->SetValue(lastView < refresh);
}

void OperationsSummaryDataProvider::UpdateOperationViewTime() {
    // Compared later with LastOperationUpdateTime, so the two have to share the same clock and
    // unit.
    const int64_t now = Services().GetProvider<ITimeProvider>()->NowMillis();
    PlayerPrefsUtil::SetValue(LAST_VIEW_TIME_OPERATIONS, Format("{0}", now));
    // Called directly so that the flag changes at once, without waiting for the next summary
    // update.
    UpdateOperationsViewed();
}

}  // namespace Brask
