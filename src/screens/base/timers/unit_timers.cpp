/*
 * Turns shipyard training queues and ship repairs into entries for the timer list. Both sources
 * register for a building processor, fill their list in the constructor without raising an event,
 * then listen for changes, and raise TimersChanged before disposing of entries that dropped out.
 * They differ in how entries live: a construction entry belongs to one shipyard and switches
 * between busy and free, while repair entries form a pool that is refilled by position on each
 * change. Dispose() undoes the subscription and the registration.
 */
#include "screens/base/timers/unit_timers.h"

#include "components/definitions/shared.h"
#include "components/messages/player_base.h"
#include "components/messages/unit_stacks.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "processors/player_base/unit_building_processors.h"
#include "processors/shared_processor_service.h"
#include "screens/base/buildings/store_links.h"
#include "screens/shared/store/store_constants.h"
#include "services/game/progress/progress_points_service.h"

namespace Brask {
namespace {

// Gives an empty string when the template is null or lacks UIDisplayData or UIDisplayFields, so
// callers can pass a failed lookup straight in.
String TranslatedName(IServiceContext& services, const Ref<IEntityTemplate>& entityTemplate) {
    const auto display = entityTemplate ? entityTemplate->Current<UIDisplayData>() : nullptr;
    const auto fields = display ? display->UIDisplayFields : nullptr;
    return fields ? services.GetProvider<ILocalizationService>()->Translate(fields->DisplayName.View()) : String("");
}

}  // namespace

ShipConstructionGeneralTimerModel::ShipConstructionGeneralTimerModel(IServiceContext& services, String name,
                                                                     const Ref<RuntimeEntity>& shipyard)
    : UnitTrainingQueueBasicModel(services, std::move(name)) {
    HandleAction("Goto", Bind(this, &ShipConstructionGeneralTimerModel::GoTo));
    m_descriptionModel = Add<StringModel>("Description", "");
    m_freeRushModel = Add<BoolModel>("FreeRush", false);
    m_templateModel = Add<StringModel>("TemplateType", SHIP_CONSTRUCTION_TEMPLATE_NAME);
    // What the queue says while it is free: which kind of work it takes.
    Add<StringModel>("IdleLabel", "txt_timer_idle_shipyard", true);
    // IsTraining isn't added here, so it has to come from the base class. The proxy exposes it as
    // InProgress, the name a repair entry uses too.
    Add<ProxyModel>("InProgress")->SetProxyToSubmodel(*this, "IsTraining");
    // Last, so that any refresh it sets off finds m_descriptionModel in place; the refresh methods
    // skip the description while that is null.
    SetEntity(shipyard);
}

int64_t ShipConstructionGeneralTimerModel::ExpiryTimestamp() const {
    // The cast just allows TryGetModel to be called from a const method. Without a Timer model the
    // result is 0.
    const auto timer = const_cast<ShipConstructionGeneralTimerModel*>(this)->TryGetModel<BoundedTimerModel>("Timer");
    return timer ? timer->EndTimestamp() : 0;
}

void ShipConstructionGeneralTimerModel::RefreshDataInTrainingState(const BuildingUnitTrainingStateData& state) {
    // The base goes first so that CurrentlyTrainingUnit() is read after it has handled the new
    // state. The event at the end goes out even when the description can't be updated.
    UnitTrainingQueueBasicModel::RefreshDataInTrainingState(state);
    const auto services = Services.Lock();
    if (m_descriptionModel && services) {
        const auto& unit = CurrentlyTrainingUnit();
        m_descriptionModel->SetValue(
            unit ? services->GetProvider<ILocalizationService>()->Translate("txt_unittraining_queue_construction_name",
                                                                            {TranslatedName(*services, unit)})
                 : String(""));
    }
    DispatchTimerStateChangedEvent();
}

void ShipConstructionGeneralTimerModel::RefreshDataInIdleState() {
    UnitTrainingQueueBasicModel::RefreshDataInIdleState();
    // Clears the last unit's name, which would otherwise stay on a free queue.
    if (m_descriptionModel) m_descriptionModel->SetValue("");
    DispatchTimerStateChangedEvent();
}

void ShipConstructionGeneralTimerModel::GoTo() {
    if (const auto services = Services.Lock())
        services->GetProvider<INavigationFlowService>()->Goto(BraskGotoLinkUtils::GetGotoUnitConstructionLink());
}

ShipConstructionGeneralTimerSource::ShipConstructionGeneralTimerSource(IServiceContext& services)
    : m_services(&services) {
    m_sharedProcessorService = services.GetProvider<ISharedProcessorService>();
    m_unitTrainingProcessor = m_sharedProcessorService->RegisterForProcessor<UnitTrainingBuildingUIProcessor>(this);
    if (!m_unitTrainingProcessor) return;
    // Existing buildings are added before subscribing and without TimersChanged, so whoever
    // creates the source reads them from CurrentModels(). With no processor the constructor has
    // already returned and the list stays empty.
    for (const auto& building : m_unitTrainingProcessor->TrainingBuildings()) AddTimerModelForBuilding(building);
    m_unitTrainingProcessor->OnNumBuildingsChanged.Add(
        Brask::Bind(this, &ShipConstructionGeneralTimerSource::OnNumBuildingsChanged));
}

Ref<ShipConstructionGeneralTimerModel> ShipConstructionGeneralTimerSource::AddTimerModelForBuilding(
    const Ref<RuntimeEntity>& building) {
    // Null and already known buildings give nullptr, so OnNumBuildingsChanged can pass its
    // argument unchecked and a repeated notice adds no second entry.
    if (!building || m_trainingBuildings.Contains(building)) return nullptr;
    auto entry = Make<ShipConstructionGeneralTimerModel>(*m_services.Lock(), "", building);
    m_trainingBuildings.Set(building, entry);
    m_timerModels.push_back(entry);
    return entry;
}

Ref<ShipConstructionGeneralTimerModel> ShipConstructionGeneralTimerSource::RemoveTimerModelForBuilding(
    const Ref<RuntimeEntity>& building) {
    if (!building || !m_trainingBuildings.Contains(building)) return nullptr;
    // Fetched before the map drops it, so the entry survives the removal. It leaves both the map
    // and the list here, but disposing of it is left to the caller.
    auto entry = m_trainingBuildings.At(building);
    m_trainingBuildings.Remove(building);
    RemoveFirst(m_timerModels, Ref<ModelBase>(entry));
    return entry;
}

void ShipConstructionGeneralTimerSource::OnNumBuildingsChanged(int /*numBuildings*/, const Ref<RuntimeEntity>& gained,
                                                               const Ref<RuntimeEntity>& lost) {
    ModelList added, removed;
    if (const auto entry = AddTimerModelForBuilding(gained)) added.push_back(entry);
    if (const auto entry = RemoveTimerModelForBuilding(lost)) removed.push_back(entry);
    // Raised even when both lists are empty. For a new gained building and a null lost one, added
    // holds one entry and removed none. Listeners run before the Dispose() below, so the removed
    // models are still usable to them.
    TimersChanged.Raise(added, removed);
    for (const auto& entry : removed) entry->Dispose();
}

void ShipConstructionGeneralTimerSource::Dispose() {
    if (m_unitTrainingProcessor) {
        // The newly bound handler has to match the one added in the constructor by object and
        // method. Clearing the processor afterwards makes a second Dispose() do nothing.
        m_unitTrainingProcessor->OnNumBuildingsChanged.Remove(
            Brask::Bind(this, &ShipConstructionGeneralTimerSource::OnNumBuildingsChanged));
        m_sharedProcessorService->UnregisterForProcessor<UnitTrainingBuildingUIProcessor>(this);
    }
    m_unitTrainingProcessor = nullptr;
}

ShipRepairGeneralTimerModel::ShipRepairGeneralTimerModel(IServiceContext& services, String name,
                                                         const Ref<RuntimeEntity>& repairBuilding,
                                                         const Ref<RepairableItemStackListEntryData>& repairStack)
    : NamedModelCollection(std::move(name)), m_services(&services) {
    HandleAction("RushConsumable", Bind(this, &ShipRepairGeneralTimerModel::RushConsumable));
    m_descriptionModel = Add<StringModel>("Description", "");
    m_freeRushModel = Add<BoolModel>("FreeRush", false);
    m_templateModel = Add<StringModel>("TemplateType", UI_TEMPLATE_NAME);
    // What the queue says while it is free: which kind of work it takes.
    Add<StringModel>("IdleLabel", "txt_timer_idle_repair", true);
    m_inProgressModel = Add<BoolModel>("InProgress", true);
    m_timerModel = Add<BoundedTimerModel>("Timer");
    SetData(repairBuilding, repairStack);
    SetActionContextValue("Rush", ActionContextValue::Invalid);
    SetActionContextValue("RushConsumable", ActionContextValue::Valid);
}

// Runs from the constructor and again whenever the pool gives this entry another stack, so the
// Description and Timer models must exist first. A null stack leaves the timer and the description
// as they were, and the state event is still sent.
void ShipRepairGeneralTimerModel::SetData(const Ref<RuntimeEntity>& repairBuilding,
                                          const Ref<RepairableItemStackListEntryData>& repairStack) {
    m_repairBuilding = repairBuilding;
    m_repairStack = repairStack;
    const auto services = m_services.Lock();
    if (services && repairStack) {
        const auto progress = services->GetProvider<IProgressPointsService>();
        m_timerModel->SetByEndTimeAndDuration(progress->GetEstimatedCompletionTime(repairStack->ProgressState),
                                              progress->GetExtrapolatedDuration(repairStack->ProgressState));
    }
    SetDescription(repairStack);
    DispatchTimerStateChangedEvent();
}

void ShipRepairGeneralTimerModel::SetDescription(const Ref<RepairableItemStackListEntryData>& repairStack) {
    const auto services = m_services.Lock();
    if (!services || !repairStack || !repairStack->Stack) return;
    const auto unit =
        services->EntityManager()->EntityTemplateProvider()->GetTemplate(repairStack->Stack->ItemDefinitionName);
    m_descriptionModel->SetValue(services->GetProvider<ILocalizationService>()->Translate(
        "txt_unitrepair_queue_repairing_name", {TranslatedName(*services, unit)}));
}

void ShipRepairGeneralTimerModel::RushConsumable() {
    if (const auto services = m_services.Lock()) {
        Map<String, String> parameters;
        // A building can have several stacks under repair, so the slot id goes along to say which
        // one is meant.
        parameters.Set(StoreConstants::RepairSlotId, m_repairStack ? m_repairStack->SlotId : String(""));
        StoreLinks::OpenForBuildingRush(*services, m_repairBuilding, StoreConstants::ShipRepairRush, parameters);
    }
}

void ShipRepairGeneralTimerModel::ConfigureProxyToBoundedTimer(ProxyModel& proxy) {
    // SetData() updates this same timer in place, so the proxy stays right when the entry moves to
    // another stack.
    proxy.ChangeReferencedModel(m_timerModel);
}

void ShipRepairGeneralTimerModel::OnDispose() {
    m_repairBuilding = nullptr;
    m_repairStack = nullptr;
    NamedModelCollection::OnDispose();
}

ShipRepairGeneralTimerSource::ShipRepairGeneralTimerSource(IServiceContext& services) : m_services(&services) {
    m_sharedProcessorService = services.GetProvider<ISharedProcessorService>();
    m_unitRepairProcessor = m_sharedProcessorService->RegisterForProcessor<UnitRepairBuildingUIProcessor>(this);
    // Works without the processor as well, because the stacks are read from the entity manager;
    // the processor signals when to read them again.
    RepopulateActiveRepairTimerModels(false);
    if (m_unitRepairProcessor) {
        m_unitRepairProcessor->OnRepairBuildingChanged.Add(
            Brask::Bind(this, &ShipRepairGeneralTimerSource::OnRepairBuildingsChanged));
    }
}

std::vector<ShipRepairGeneralTimerSource::ActiveStack> ShipRepairGeneralTimerSource::GetActiveRepairStacks() const {
    std::vector<ActiveStack> stacks;
    const auto services = m_services.Lock();
    if (!services) return stacks;
    for (const auto& building : services->EntityManager()->GetEntitiesWithData<BuildingUnitRepairStateData>()) {
        const auto state = building->Current<BuildingUnitRepairStateData>();
        if (!state) continue;
        for (const auto& entry : state->Stacks) {
            // Order matters, as entries are matched to stacks by index. Stacks with NumUnits of 5,
            // 0 and 2 give two results, the first and the third.
            if (entry && entry->Stack && entry->Stack->NumUnits > 0) stacks.push_back({building, entry});
        }
    }
    return stacks;
}

// Refills existing entries by index, then creates or pops the difference at the end. Say three
// entries show A, B and C, and B finishes while the order holds: entry 0 keeps A, entry 1 now
// shows C, and the third entry is removed although C is still under repair. So an entry's identity
// says nothing about which stack it shows.
void ShipRepairGeneralTimerSource::RepopulateActiveRepairTimerModels(bool dispatch) {
    const auto services = m_services.Lock();
    if (!services) return;
    const int n = CountOf(m_timerModels);
    const auto stacks = GetActiveRepairStacks();
    const int m = CountOf(stacks);
    ModelList added, removed;
    for (int i = 0; i < m; ++i) {
        if (i < n) {
            m_timerModels[i].CastTo<ShipRepairGeneralTimerModel>()->SetData(stacks[i].Building, stacks[i].Stack);
        } else {
            auto entry = Make<ShipRepairGeneralTimerModel>(*services, "", stacks[i].Building, stacks[i].Stack);
            m_timerModels.push_back(entry);
            added.push_back(entry);
        }
    }
    for (int i = n; i > m; --i) {
        removed.push_back(m_timerModels.back());
        m_timerModels.pop_back();
    }
    // A refill alone raises nothing here, since SetData() announces each entry's new state itself.
    // Just a change in the number of entries counts, and added and removed are never both filled:
    // n = 2, m = 4 adds two, n = 3, m = 2 removes one.
    if (dispatch && (!added.empty() || !removed.empty())) TimersChanged.Raise(added, removed);
    for (const auto& entry : removed) entry->Dispose();
}

void ShipRepairGeneralTimerSource::OnRepairBuildingsChanged(const Ref<RuntimeEntity>& /*changedRepairBuilding*/) {
    // Which building changed doesn't matter: a change can shift the positions of later stacks, so
    // the whole pool is matched again.
    RepopulateActiveRepairTimerModels(true);
}

void ShipRepairGeneralTimerSource::Dispose() {
    if (m_unitRepairProcessor) {
        m_unitRepairProcessor->OnRepairBuildingChanged.Remove(
            Brask::Bind(this, &ShipRepairGeneralTimerSource::OnRepairBuildingsChanged));
        m_sharedProcessorService->UnregisterForProcessor<UnitRepairBuildingUIProcessor>(this);
    }
    m_unitRepairProcessor = nullptr;
}

}  // namespace Brask
