/*
 * Shows the local player's construction queues as timers: one for each building under construction
 * and, while some building can be upgraded, an idle one for each free queue. When the number of
 * buildings under construction changes, the source compares its models with the processor's list,
 * announces what came and went, and then disposes of the removed models. Each timer with a
 * building follows it through an upgrade progress processor, whose callbacks refresh the name, the
 * times and the free rush state. Disposing the source detaches it from the construction processor.
 */
#include "screens/base/timers/building_construction_timers.h"

#include "components/definitions/shared.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/player_base/local_player_building_processors.h"
#include "screens/base/buildings/store_links.h"
#include "screens/shared/store/store_constants.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/player/player_base_utility_service.h"

namespace Brask {

BuildingConstructionGeneralTimerModel::BuildingConstructionGeneralTimerModel(IServiceContext& services, String name,
                                                                             const Ref<RuntimeEntity>& building)
    : EntityModel(services, std::move(name)) {
    HandleAction("Goto", Bind(this, &BuildingConstructionGeneralTimerModel::GoTo));
    HandleAction("Rush", Bind(this, &BuildingConstructionGeneralTimerModel::HandleInstantRush));
    HandleAction("RushConsumable", Bind(this, &BuildingConstructionGeneralTimerModel::RushConsumable));
    m_descriptionModel = Add<StringModel>("Description", "");
    m_templateModel = Add<StringModel>("TemplateType", BUILDING_CONSTRUCTION_TEMPLATE_NAME);
    // What the queue says while it is free: which kind of work it takes.
    Add<StringModel>("IdleLabel", "txt_timer_idle_construction", true);
    m_timerModel = Add<BoundedTimerModel>("Timer");
    m_freeRushModel = Add<BoolModel>("FreeRush", false);
    m_inProgress = Add<BoolModel>("InProgress", false);
    // Opens the gate in UpdateInternalModels. Before this point the child models may not exist,
    // and UpdateModel would write through null references.
    m_isConstructed = true;
    SetEntity(building);
    // Called directly as well, so that an idle timer, whose building is null, gets its empty
    // values however SetEntity treats null.
    UpdateModel();
}

// 0 stands for no end: an idle timer has no processor to ask.
int64_t BuildingConstructionGeneralTimerModel::ExpiryTimestamp() const {
    const auto& processor = m_buildingUpgradeProgressDataProcessor.Processor();
    return processor ? processor->UpgradeEndTime() : 0;
}

void BuildingConstructionGeneralTimerModel::UpdateInternalModels() {
    EntityModel::UpdateInternalModels();
    if (!m_isConstructed) return;
    // The old processor is stopped before a new one starts, so the callbacks come from the current
    // building alone. With no building it simply stays stopped.
    m_buildingUpgradeProgressDataProcessor.Stop();
    const auto services = Services.Lock();
    if (const auto building = Entity(); building && services) {
        m_buildingUpgradeProgressDataProcessor.Start(
            *services, building->UniqueId(), Brask::Bind(this, &BuildingConstructionGeneralTimerModel::UpdateModel));
    }
    // Refreshes at once instead of waiting for the processor's first callback, and clears the
    // fields when the building is gone.
    UpdateModel();
}

void BuildingConstructionGeneralTimerModel::UpdateModel() {
    if (IsDisposed()) return;
    const auto building = Entity();
    // A queue counts as busy as soon as it has a building, even before the processor has any times
    // for it.
    m_inProgress->SetValue(building != nullptr);
    const auto& processor = m_buildingUpgradeProgressDataProcessor.Processor();
    const auto services = Services.Lock();
    if (building && services) {
        const auto display = building->Current<UIDisplayData>();
        const auto fields = display ? display->UIDisplayFields : nullptr;
        m_descriptionModel->SetValue(
            fields ? services->GetProvider<ILocalizationService>()->Translate(fields->DisplayName.View()) : String(""));
        m_freeRushModel->SetValue(processor && processor->CanFreeRush());
        // Without a processor the timer keeps its last values; they are reset only in the idle
        // branch.
        if (processor) m_timerModel->SetByEndTimeAndDuration(processor->UpgradeEndTime(), processor->UpgradeTime());
        // This also ends the spinning state that HandleInstantRush sets, at the first update after
        // the request.
        SetActionContextValue("Rush", ActionContextValue::Valid);
    } else {
        m_descriptionModel->SetValue("");
        m_timerModel->SetByEndTimeAndDuration(0, 0);
        m_freeRushModel->SetValue(false);
    }
    // Sent after every refresh, whether or not a value changed, and last, so listeners read the
    // finished state.
    DispatchTimerStateChangedEvent();
}

void BuildingConstructionGeneralTimerModel::GoTo() {
    if (const auto services = Services.Lock())
        services->GetProvider<INavigationFlowService>()->Goto(BraskGotoLinkUtils::GetGoToBaseLink());
}

void BuildingConstructionGeneralTimerModel::RushConsumable() {
    if (const auto services = Services.Lock())
        StoreLinks::OpenForBuildingRush(*services, Entity(), StoreConstants::BuildingUpgradeRush);
}

// Handles the Rush action, but goes ahead only when the rush is free. Paid rushes with consumables
// take the way through the store in RushConsumable.
void BuildingConstructionGeneralTimerModel::HandleInstantRush() {
    if (!IsFreeRushAvailable()) return;
    SetActionContextValue("Rush", ActionContextValue::Spinning);
    const auto services = Services.Lock();
    const auto building = Entity();
    if (!services || !building) return;
    if (const auto requests = services->TryGetServiceProvider<IBuildingRequestService>())
        requests->RushUpgradeBuilding(building->UniqueId());
}

// The proxy refers to the timer model itself, so later changes show through it without configuring
// it again.
void BuildingConstructionGeneralTimerModel::ConfigureProxyToBoundedTimer(ProxyModel& proxy) {
    proxy.ChangeReferencedModel(m_timerModel);
}

void BuildingConstructionGeneralTimerModel::ConfigureProxyToFreeRush(ProxyModel& proxy) {
    proxy.ChangeReferencedModel(m_freeRushModel);
}

void BuildingConstructionGeneralTimerModel::OnDispose() {
    // Stopped before the base class disposes, so that the processor does not call back into a
    // disposed model.
    m_buildingUpgradeProgressDataProcessor.Stop();
    EntityModel::OnDispose();
}

BuildingConstructionGeneralTimerSource::BuildingConstructionGeneralTimerSource(IServiceContext& services)
    : m_services(&services) {
    m_playerBaseUtilityService = services.GetProvider<IPlayerBaseUtilityService>();
    m_localPlayerBuildingUpgradeProcessor =
        services.EntityManager()->GetProcessor<LocalPlayerBuildingConstructionProcessor>();
    if (m_localPlayerBuildingUpgradeProcessor) {
        m_localPlayerBuildingUpgradeProcessor->OnNumberOfBuildingsUnderConstructionChanged.Add(
            Brask::Bind(this, &BuildingConstructionGeneralTimerSource::UpdateTimerList));
    }
    // Fills the list right away, since the event reports only later changes. Without a processor
    // this gives at most one idle timer.
    UpdateTimerList();
}

bool BuildingConstructionGeneralTimerSource::CanAnyBuildingBeUpgraded() const {
    return m_playerBaseUtilityService->CanAnyBuildingUpgrade();
}

// A null building makes an idle timer, which stands for a free queue.
Ref<BuildingConstructionGeneralTimerModel> BuildingConstructionGeneralTimerSource::CreateBuildingTimer(
    const Ref<RuntimeEntity>& building) {
    return Make<BuildingConstructionGeneralTimerModel>(*m_services.Lock(), "", building);
}

// Keeps the timers whose buildings are still under construction and replaces the rest. With two
// queues, building A and an idle timer, starting B keeps A, removes the idle timer and adds B.
// When A finishes, B is kept, A is removed and one new idle timer is added.
void BuildingConstructionGeneralTimerSource::UpdateTimerList() {
    const auto services = m_services.Lock();
    if (!services) return;
    const EntityList under = m_localPlayerBuildingUpgradeProcessor
                                 ? m_localPlayerBuildingUpgradeProcessor->BuildingsUnderConstruction()
                                 : EntityList();
    ModelList removed, added, kept;
    std::vector<Ref<RuntimeEntity>> covered;
    for (const auto& model : m_timerModels) {
        const auto entry = model.CastTo<BuildingConstructionGeneralTimerModel>();
        const auto building = entry->Entity();
        // An idle timer has no building, so it is always removed here and made anew below if its
        // queue is still free.
        if (building && Contains(under, building)) {
            kept.push_back(model);
            covered.push_back(building);
        } else {
            removed.push_back(model);
        }
    }
    for (const auto& building : under) {
        if (!Contains(covered, building)) added.push_back(CreateBuildingTimer(building));
    }
    const int queues =
        m_localPlayerBuildingUpgradeProcessor ? m_localPlayerBuildingUpgradeProcessor->NumberOfConstructionQueues() : 1;
    if (CanAnyBuildingBeUpgraded()) {
        // Starts at the number of busy queues: one building and three queues add two idle timers,
        // and more buildings than queues add none.
        for (int i = CountOf(under); i < queues; ++i) added.push_back(CreateBuildingTimer(nullptr));
    }
    // The new list is stored before the event, so listeners that read it see the state the event
    // describes. Kept timers come first, then new buildings, then idle ones.
    m_timerModels = kept;
    m_timerModels.insert(m_timerModels.end(), added.begin(), added.end());
    TimerModelsChanged(added, removed);
    // Disposed only after the event, so listeners can still unbind from the removed models while
    // these are alive.
    for (const auto& model : removed) model->Dispose();
}

void BuildingConstructionGeneralTimerSource::TimerModelsChanged(const ModelList& modelsToAdd,
                                                                const ModelList& modelsToRemove) {
    if (TimersChanged.HasListeners()) TimersChanged.Raise(modelsToAdd, modelsToRemove);
}

void BuildingConstructionGeneralTimerSource::Dispose() {
    if (m_localPlayerBuildingUpgradeProcessor) {
        m_localPlayerBuildingUpgradeProcessor->OnNumberOfBuildingsUnderConstructionChanged.Remove(
            Brask::Bind(this, &BuildingConstructionGeneralTimerSource::UpdateTimerList));
    }
    // Dropping the reference makes a second Dispose harmless, as the unsubscription above is then
    // skipped.
    m_localPlayerBuildingUpgradeProcessor = nullptr;
}

}  // namespace Brask
