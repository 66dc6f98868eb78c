/*
 * Supplies the research and operation entries and keeps each source's list in step with processor
 * events. A research entry stays with one building and follows its research in place. Operations
 * use two classes: one entry for each running operation, and three idle entries that are made once
 * and put in or taken out as slots free up or fill. Both sources fill their list in the
 * constructor; later they change the list first and raise TimersChanged afterwards, so a listener
 * hears of a list that is already up to date.
 */
#include "screens/base/timers/research_operation_timers.h"

#include "components/definitions/objectives.h"
#include "components/definitions/shared.h"
#include "components/messages/jobs.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "network/view/i_view_service.h"
#include "processors/player_base/research_processors.h"
#include "processors/shared_processor_service.h"
#include "processors/tasks/operations_processor.h"
#include "screens/base/buildings/store_links.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/store/store_constants.h"
#include "services/game/progress/operation_utils.h"

namespace Brask {

ResearchGeneralTimerModel::ResearchGeneralTimerModel(IServiceContext& services, String name,
                                                     const Ref<RuntimeEntity>& building)
    : ResearchInProgressModel(services, std::move(name), building) {
    HandleAction("Goto", Bind(this, &ResearchGeneralTimerModel::GoTo));
    HandleAction("RushConsumable", Bind(this, &ResearchGeneralTimerModel::RushConsumable));
    m_descriptionModel = Add<StringModel>("Description", "");
    m_freeRushModel = Add<BoolModel>("FreeRush", false);
    m_templateModel = Add<StringModel>("TemplateType", UI_TEMPLATE_NAME);
    // What the queue says while it is free: which kind of work it takes.
    Add<StringModel>("IdleLabel", "txt_timer_idle_research", true);
    // A proxy to the submodel "IsUpgrading", so the progress flag has one origin and needs no
    // update in this class.
    Add<ProxyModel>("InProgress")->SetProxyToSubmodel(*this, "IsUpgrading");
    UpdateModels();
}

void ResearchGeneralTimerModel::UpdateModels() {
    // The base goes first, because IsInProgress and the "Title" model read below come from it.
    ResearchInProgressModel::UpdateModels();
    // An update that arrives before the constructor has added the description is dropped; the
    // constructor's own last call makes up for it.
    if (!m_descriptionModel) return;
    const bool inProgress = IsInProgress();
    // Goes on only when research starts or stops, so other updates neither translate again nor
    // mark the list for sorting. Example: from false, updates that see true, true, false translate
    // the title once and raise the event twice.
    if (inProgress == m_wasInProgress) return;
    m_wasInProgress = inProgress;
    const auto services = Services.Lock();
    String description = "";
    if (inProgress && services) {
        const auto localization = services->GetProvider<ILocalizationService>();
        const auto title = TryGetModel<StringModel>("Title");
        // The title is a text id itself, so it is translated first and then becomes the argument
        // of the outer text. A missing title counts as an empty id.
        description = localization->Translate("txt_research_menu_researching_name",
                                              {localization->Translate(title ? title->AsString().View() : "")});
    }
    m_descriptionModel->SetValue(description);
    // Raised after the description is set, so that a listener reads the new text.
    DispatchTimerStateChangedEvent();
}

void ResearchGeneralTimerModel::GoTo() {
    if (const auto services = Services.Lock())
        services->GetProvider<INavigationFlowService>()->Goto(BraskGotoLinkUtils::GetGotoResearchLink());
}

void ResearchGeneralTimerModel::RushConsumable() {
    if (const auto services = Services.Lock())
        StoreLinks::OpenForBuildingRush(*services, Entity(), StoreConstants::ResearchProjectRush);
}

ResearchGeneralTimerSource::ResearchGeneralTimerSource(IServiceContext& services) : m_services(&services) {
    m_playerBaseUtilityService = services.GetProvider<IPlayerBaseUtilityService>();
    m_sharedProcessorService = services.GetProvider<ISharedProcessorService>();
    m_researchBuildingProcessor = m_sharedProcessorService->RegisterForProcessor<BuildingResearchProcessor>(this);
    // Takes the buildings that exist already. If the processor reports one of them again later,
    // the duplicate check in AddTimerModelForBuilding stops it.
    for (const auto& building : m_playerBaseUtilityService->GetAllBuildings()) {
        if (m_playerBaseUtilityService->CanResearch(building)) AddTimerModelForBuilding(building);
    }
    if (m_researchBuildingProcessor) {
        m_researchBuildingProcessor->OnBuildingAdded.Add(
            Brask::Bind(this, &ResearchGeneralTimerSource::OnResearchBuildingAdded));
        m_researchBuildingProcessor->OnBuildingRemoved.Add(
            Brask::Bind(this, &ResearchGeneralTimerSource::OnResearchBuildingRemoved));
    }
}

Ref<ResearchGeneralTimerModel> ResearchGeneralTimerSource::AddTimerModelForBuilding(
    const Ref<RuntimeEntity>& building) {
    // One entry per building. The null result tells the caller that the list did not change and
    // that there is nothing to report.
    if (!building || m_researchBuildings.Contains(building)) return nullptr;
    auto entry = Make<ResearchGeneralTimerModel>(*m_services.Lock(), "", building);
    // Map and list hold the same entry, one for lookup by building and one for the order of
    // arrival, so they must change together.
    m_researchBuildings.Set(building, entry);
    m_timerModels.push_back(entry);
    return entry;
}

Ref<ResearchGeneralTimerModel> ResearchGeneralTimerSource::RemoveTimerModelForBuilding(
    const Ref<RuntimeEntity>& building) {
    if (!building || !m_researchBuildings.Contains(building)) return nullptr;
    // This reference keeps the entry alive once both containers have dropped it, so that the
    // caller can still report and dispose it.
    auto entry = m_researchBuildings.At(building);
    m_researchBuildings.Remove(building);
    RemoveFirst(m_timerModels, Ref<ModelBase>(entry));
    return entry;
}

void ResearchGeneralTimerSource::OnResearchBuildingAdded(const Ref<RuntimeEntity>& researchBuilding) {
    const auto entry = AddTimerModelForBuilding(researchBuilding);
    // Without a listener nothing is lost, since the provider takes the whole current list when it
    // adds the source.
    if (entry && TimersChanged.HasListeners()) TimersChanged.Raise({entry}, {});
}

void ResearchGeneralTimerSource::OnResearchBuildingRemoved(const Ref<RuntimeEntity>& researchBuilding) {
    const auto entry = RemoveTimerModelForBuilding(researchBuilding);
    if (!entry) return;
    // Reported before it is disposed: during this call the provider detaches its handler from the
    // entry and takes it off its list.
    if (TimersChanged.HasListeners()) TimersChanged.Raise({}, {entry});
    entry->Dispose();
}

// Handlers come off while the processor is still held, then the registration is given up. Clearing
// the pointer makes a second call do nothing. The entries are not disposed here; the provider
// disposes those it still lists.
void ResearchGeneralTimerSource::Dispose() {
    if (m_researchBuildingProcessor) {
        m_researchBuildingProcessor->OnBuildingAdded.Remove(
            Brask::Bind(this, &ResearchGeneralTimerSource::OnResearchBuildingAdded));
        m_researchBuildingProcessor->OnBuildingRemoved.Remove(
            Brask::Bind(this, &ResearchGeneralTimerSource::OnResearchBuildingRemoved));
        m_sharedProcessorService->UnregisterForProcessor<BuildingResearchProcessor>(this);
    }
    m_researchBuildingProcessor = nullptr;
}

OperationGeneralTimerModel::OperationGeneralTimerModel(IServiceContext& services, String name,
                                                       const Ref<RuntimeEntity>& operationEntity)
    : OperationEventBasicModel(std::move(name), operationEntity, services) {
    HandleAction("Goto", Bind(this, &OperationGeneralTimerModel::GoTo));
    m_descriptionModel = Add<StringModel>("Description", "", true);
    m_templateModel = Add<StringModel>("TemplateType", UI_TEMPLATE_NAME);
    // What the queue says while it is free: which kind of work it takes.
    Add<StringModel>("IdleLabel", "txt_timer_idle_operations", true);
    m_descriptionModel->SetValue(DisplayName());
    // Must be set before InitModel, which returns at once while the flag is false. The call below
    // then binds the entity and picks the timer category.
    m_isInitialized = true;
    InitModel(operationEntity);
}

// Finds the display data by the entity's template name. The result is empty when the services, the
// entity, the display data or its UI fields are missing.
String OperationGeneralTimerModel::DisplayName() const {
    const auto services = Services.Lock();
    const auto entity = Entity();
    if (!services || !entity) return "";
    const auto display = OperationUtils::GetOperationDisplayData(*services, entity->TemplateName());
    return display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String("");
}

void OperationGeneralTimerModel::InitModel(const Ref<RuntimeEntity>& entity) {
    // The base binds the entity from its constructor, before this entry's own models exist.
    if (!m_isInitialized) return;
    OperationEventBasicModel::InitModel(entity);
    const auto update = entity ? entity->Current<OperationUpdateData>() : nullptr;
    // Uses the same mapping as the idle entries, so a running operation and the free slot of its
    // type share a category. Without update data the category keeps its earlier value.
    if (update && update->UpdateData)
        m_timerCategory = OperationIdleQueueModel::GetTimerCategoryByOperationType(update->UpdateData->OperationType);
}

void OperationGeneralTimerModel::UpdateInternalModels() {
    OperationEventBasicModel::UpdateInternalModels();
    // Tested after the base update, so an entry that is disposed by then touches none of its
    // models.
    if (!m_isInitialized || IsDisposed()) return;
    // Written only while the operation runs, so one that has ended keeps the last name it showed.
    if (IsInProgress()) m_descriptionModel->SetValue(DisplayName());
    // Until completion each update marks the list as changed, which costs at most one sort per
    // frame; after it, updates raise nothing here.
    if (!m_isCompleteModel->AsBool()) DispatchTimerStateChangedEvent();
}

void OperationGeneralTimerModel::GoTo() {
    if (const auto services = Services.Lock())
        services->GetProvider<INavigationFlowService>()->Goto(BraskGotoLinkUtils::GetGotoOperationsLink());
}

OperationIdleQueueModel::OperationIdleQueueModel(IServiceContext& services, String name, OperationType operationType)
    : NamedModelCollection(std::move(name)),
      m_services(&services),
      m_timerCategory(GetTimerCategoryByOperationType(operationType)) {
    HandleAction("Goto", Bind(this, &OperationIdleQueueModel::GoTo));
    Add<StringModel>("Description", GetDescriptionByOperationType(operationType), true);
    Add<StringModel>("TemplateType", UI_TEMPLATE_NAME);
    // What the queue says while it is free: which kind of work it takes, so that a member's standard and alliance
    // slots do not read alike.
    Add<StringModel>("IdleLabel", IdleLabelOf(operationType), true);
    // Both start as false because nothing runs in a free slot. They are added so that the entry
    // publishes the same names as the other entries.
    Add<BoolModel>("FreeRush", false);
    Add<BoolModel>("InProgress", false);
    m_timerModel = Add<BoundedTimerModel>("Timer");
}

// A type other than Alliance or Vip counts as standard, here and in the two switches below. The
// three must agree, or an entry would be sorted as one kind and labelled as another.
GeneralTimerCategory OperationIdleQueueModel::GetTimerCategoryByOperationType(OperationType operationType) {
    switch (operationType) {
        case OperationType::Alliance: return GeneralTimerCategory::AllianceOperations;
        case OperationType::Vip: return GeneralTimerCategory::FactionOperations;
        default: return GeneralTimerCategory::StandardOperations;
    }
}

String OperationIdleQueueModel::IdleLabelOf(OperationType operationType) {
    switch (operationType) {
        case OperationType::Alliance: return "txt_timer_idle_alliance_operations";
        case OperationType::Vip: return "txt_timer_idle_faction_operations";
        default: return "txt_timer_idle_operations";
    }
}

String OperationIdleQueueModel::GetDescriptionByOperationType(OperationType operationType) {
    switch (operationType) {
        case OperationType::Alliance: return DESCRIPTION_STRING_ID_ALLIANCE;
        case OperationType::Vip: return DESCRIPTION_STRING_ID_FACTION;
        default: return DESCRIPTION_STRING_ID_STANDARD;
    }
}

void OperationIdleQueueModel::GoTo() {
    if (const auto services = m_services.Lock())
        services->GetProvider<INavigationFlowService>()->Goto(BraskGotoLinkUtils::GetGotoOperationsLink());
}

void OperationIdleQueueModel::ConfigureProxyToBoundedTimer(ProxyModel& proxy) {
    proxy.ChangeReferencedModel(m_timerModel);
}

OperationsGeneralTimerSource::OperationsGeneralTimerSource(IServiceContext& services) : m_services(&services) {
    m_localPlayerService = services.GetProvider<ILocalPlayerService>();
    m_configData = OperationUtils::GetOperationConfigDefinitionData(services);
    // Has to come before the first UpdateIdleQueues, which walks the map filled here.
    InitIdleQueueModels();
    if (const auto view = services.TryGetServiceProvider<IViewService>()) {
        view->SubscribeToOperations();
        // Remembered so that Dispose gives back a subscription only if one was made.
        m_subscribedToOperations = true;
    }
    m_operationsProcessor = services.EntityManager()->GetProcessor<OperationsProcessor>();
    // The free slots follow the count of operations in progress, which the processor keeps; an operation's change may
    // reach this source before the count does.
    if (m_operationsProcessor)
        m_operationsProcessor->TypesInProgressUpdated.Add(
            Brask::Bind(this, &OperationsGeneralTimerSource::UpdateIdleQueues));
    m_sharedProcessorService = services.GetProvider<ISharedProcessorService>();
    m_operationCollectionProcessor = m_sharedProcessorService->RegisterForProcessor<OperationCollectionProcessor>(this);
    if (m_operationCollectionProcessor) {
        for (const auto& operation : m_operationCollectionProcessor->GetAllCollectedEntities()) {
            // Operations that are not running get no entry yet; OnOperationModified adds one when
            // they start.
            if (OperationUtils::IsInProgress(services, operation->UniqueId())) AddTimerModelForOperation(operation);
        }
        m_operationCollectionProcessor->EntityAddedEvent.Add(
            Brask::Bind(this, &OperationsGeneralTimerSource::OnOperationAdded));
        m_operationCollectionProcessor->EntityRemovedEvent.Add(
            Brask::Bind(this, &OperationsGeneralTimerSource::OnOperationRemoved));
        m_operationCollectionProcessor->EntityModifiedEvent.Add(
            Brask::Bind(this, &OperationsGeneralTimerSource::OnOperationModified));
    }
    if (const auto sharedModels = services.TryGetServiceProvider<ISharedModelService>()) {
        m_playerModelProxy = sharedModels->GetPlayerModelProxy("", m_localPlayerService->LocalPlayerId());
        // Membership in an alliance is a condition for the alliance slot, so a change of alliance
        // has to trigger a new check.
        if (const auto player = m_playerModelProxy->TryCastReferencedModel<PlayerModel>())
            player->OnAllianceChanged.Add(Brask::Bind(this, &OperationsGeneralTimerSource::OnOnAllianceChanged));
    }
    // Last, once the configuration and the processor have been fetched, so the list already holds
    // the free slots when the source is handed to the provider.
    UpdateIdleQueues();
}

void OperationsGeneralTimerSource::InitIdleQueueModels() {
    const auto services = m_services.Lock();
    for (const auto type : {OperationType::Standard, OperationType::Alliance, OperationType::Vip})
        m_idleQueueModels.Set(type, Make<OperationIdleQueueModel>(*services, "", type));
}

// Works out for each type whether a slot is free and acts only on a difference from the list, so
// repeated calls change and raise nothing. Example: with a maximum of 3 and 1 running, the type's
// single idle entry is offered, although two slots are free; at 3 running it is withdrawn.
void OperationsGeneralTimerSource::UpdateIdleQueues() {
    ModelList added, removed;
    for (const auto& [type, entry] : m_idleQueueModels) {
        // A missing processor counts as nothing running, and a missing configuration as a maximum
        // of 0. In the second case no slot is offered, since 0 < 0 is false.
        const int running = m_operationsProcessor ? m_operationsProcessor->GetInProgressByType(type) : 0;
        const int max = m_configData ? m_configData->MaxInProgress.GetOrDefault(type, 0) : 0;
        bool free = running < max;
        if (type == OperationType::Alliance) free = free && !m_localPlayerService->PlayerAllianceId().IsNull();
        const bool offered = Contains(m_timerModels, Ref<ModelBase>(entry));
        if (free && !offered) {
            m_timerModels.push_back(entry);
            added.push_back(entry);
        } else if (!free && offered) {
            RemoveFirst(m_timerModels, Ref<ModelBase>(entry));
            // Reported as removed but not disposed, unlike a finished operation's entry, because
            // the same object is offered again when a slot frees up.
            removed.push_back(entry);
        }
    }
    // One event after the loop covers the three types, so the listener is called once and with the
    // list complete.
    if (TimersChanged.HasListeners() && (!added.empty() || !removed.empty())) TimersChanged.Raise(added, removed);
}

Ref<OperationGeneralTimerModel> OperationsGeneralTimerSource::AddTimerModelForOperation(
    const Ref<RuntimeEntity>& operationEntity) {
    // OnOperationModified relies on this check: it calls OnOperationAdded at each change of a
    // running operation, and only the first call may create an entry.
    if (!operationEntity || m_activeOperationModels.Contains(operationEntity)) return nullptr;
    auto entry = Make<OperationGeneralTimerModel>(*m_services.Lock(), "", operationEntity);
    m_activeOperationModels.Set(operationEntity, entry);
    m_timerModels.push_back(entry);
    return entry;
}

Ref<OperationGeneralTimerModel> OperationsGeneralTimerSource::RemoveTimerModelForOperation(
    const Ref<RuntimeEntity>& operationEntity) {
    if (!operationEntity || !m_activeOperationModels.Contains(operationEntity)) return nullptr;
    auto entry = m_activeOperationModels.At(operationEntity);
    m_activeOperationModels.Remove(operationEntity);
    RemoveFirst(m_timerModels, Ref<ModelBase>(entry));
    return entry;
}

void OperationsGeneralTimerSource::OnOperationAdded(EntityCollectionProcessor& /*processor*/,
                                                    const Ref<RuntimeEntity>& operationEntity) {
    const auto services = m_services.Lock();
    if (!operationEntity || !services || !OperationUtils::IsInProgress(*services, operationEntity->UniqueId())) return;
    const auto entry = AddTimerModelForOperation(operationEntity);
    if (entry && TimersChanged.HasListeners()) TimersChanged.Raise({entry}, {});
    // The new operation may have taken the last slot of its type. Example: with a maximum of 1,
    // its entry is added and the idle one is then withdrawn. If the processor's count is still
    // behind, TypesInProgressUpdated repeats the check.
    UpdateIdleQueues();
}

// Turns a change into an add or a remove by asking whether the operation runs now. Both paths
// tolerate repeats, so an operation modified five times while running still has one entry.
void OperationsGeneralTimerSource::OnOperationModified(EntityCollectionProcessor& processor,
                                                       const Ref<RuntimeEntity>& operationEntity) {
    const auto services = m_services.Lock();
    if (!operationEntity || !services) return;
    if (OperationUtils::IsInProgress(*services, operationEntity->UniqueId())) {
        OnOperationAdded(processor, operationEntity);
    } else {
        OnOperationRemoved(processor, operationEntity);
    }
    UpdateIdleQueues();
}

void OperationsGeneralTimerSource::OnOperationRemoved(EntityCollectionProcessor& /*processor*/,
                                                      const Ref<RuntimeEntity>& operationEntity) {
    // An operation that never ran has no entry, so nothing is reported and only the idle slots are
    // checked.
    if (const auto entry = RemoveTimerModelForOperation(operationEntity)) {
        if (TimersChanged.HasListeners()) TimersChanged.Raise({}, {entry});
        entry->Dispose();
    }
    UpdateIdleQueues();
}

void OperationsGeneralTimerSource::OnOnAllianceChanged(const Ref<PlayerModel>& /*playerModel*/) {
    // The player passed in is not needed, because the check reads the alliance id from the local
    // player service.
    UpdateIdleQueues();
}

void OperationsGeneralTimerSource::Dispose() {
    const auto services = m_services.Lock();
    if (m_operationsProcessor)
        m_operationsProcessor->TypesInProgressUpdated.Remove(
            Brask::Bind(this, &OperationsGeneralTimerSource::UpdateIdleQueues));
    m_operationsProcessor = nullptr;
    if (m_operationCollectionProcessor) {
        m_operationCollectionProcessor->EntityAddedEvent.Remove(
            Brask::Bind(this, &OperationsGeneralTimerSource::OnOperationAdded));
        m_operationCollectionProcessor->EntityRemovedEvent.Remove(
            Brask::Bind(this, &OperationsGeneralTimerSource::OnOperationRemoved));
        m_operationCollectionProcessor->EntityModifiedEvent.Remove(
            Brask::Bind(this, &OperationsGeneralTimerSource::OnOperationModified));
        m_sharedProcessorService->UnregisterForProcessor<OperationCollectionProcessor>(this);
        m_operationCollectionProcessor = nullptr;
    }
    // The exchange clears the flag while testing it, so a second call cannot unsubscribe twice.
    // The services are tested first, because the view is reached through them.
    if (services && std::exchange(m_subscribedToOperations, false)) {
        if (const auto view = services->TryGetServiceProvider<IViewService>()) view->UnsubscribeToOperations();
    }
    if (m_playerModelProxy) {
        // The player is reached through the proxy, so the handler has to come off before the proxy
        // is disposed.
        if (const auto player = m_playerModelProxy->TryCastReferencedModel<PlayerModel>())
            player->OnAllianceChanged.Remove(Brask::Bind(this, &OperationsGeneralTimerSource::OnOnAllianceChanged));
        m_playerModelProxy->Dispose();
        m_playerModelProxy = nullptr;
    }
    // Free-slot entries live as long as the source; those still offered go with the list that shows them.
    for (const auto& [type, entry] : m_idleQueueModels) {
        // Withdrawn entries are in no list, so they have to be disposed here, before the map lets
        // go of them. GeneralTimersDataProvider disposes the listed ones after its sources.
        if (!Contains(m_timerModels, Ref<ModelBase>(entry))) entry->Dispose();
    }
    m_idleQueueModels.Clear();
}

}  // namespace Brask
