/*
 * Merges the entries of the timer sources into one list model and keeps it sorted, together with a
 * count of the idle entries. A change in a source's list or in one entry's state only sets a dirty
 * flag. The late update then sorts and counts once, however many changes the frame brought.
 */
#include "screens/base/timers/general_timers_data_provider.h"

#include "foundation/binding/models/named_model_collection.h"
#include "foundation/frame/i_application_manager.h"
#include "screens/base/timers/building_construction_timers.h"
#include "screens/base/timers/research_operation_timers.h"
#include "screens/base/timers/unit_timers.h"

namespace Brask {

void GeneralTimersDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    const auto timers = Add<NamedModelCollection>("GeneralTimers");
    timers->AddModel(m_timersListModel);
    timers->AddModel(m_numIdleQueuesModel);
    CreateTimerSources();
    // The sources may have filled their lists in their constructors, so the first sort and count
    // happen here. The flag is then cleared, or the first late update would repeat the work.
    SortTimersList();
    UpdateIdleQueueCount();
    m_timerListIsDirty = false;
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnLateUpdate,
                        Brask::Bind(this, &GeneralTimersDataProvider::OnLateUpdate));
}

void GeneralTimersDataProvider::CreateTimerSources() {
    auto& services = Services();
    AddTimersSource(Make<ShipConstructionGeneralTimerSource>(services));
    AddTimersSource(Make<BuildingConstructionGeneralTimerSource>(services));
    AddTimersSource(Make<ShipRepairGeneralTimerSource>(services));
    AddTimersSource(Make<ResearchGeneralTimerSource>(services));
    AddTimersSource(Make<OperationsGeneralTimerSource>(services));
}

void GeneralTimersDataProvider::AddTimersSource(const Ref<IGeneralTimerSource>& source) {
    // A second add of the same source would list its entries twice and attach the handlers twice.
    if (!source || Contains(m_activeSources, source)) return;
    m_activeSources.push_back(source);
    source->TimersChanged.Add(Brask::Bind(this, &GeneralTimersDataProvider::OnTimersSourceModelsChanged));
    const ModelList& models = source->CurrentModels();
    m_timersListModel->AddRange(models);
    for (const auto& model : models) Listen(model);
    m_timerListIsDirty = true;
}

// Undoes AddTimersSource. Unlike OnDispose, it disposes neither the source nor its entries.
void GeneralTimersDataProvider::RemoveTimersSource(const Ref<IGeneralTimerSource>& source) {
    if (!source || !Contains(m_activeSources, source)) return;
    RemoveFirst(m_activeSources, source);
    source->TimersChanged.Remove(Brask::Bind(this, &GeneralTimersDataProvider::OnTimersSourceModelsChanged));
    for (const auto& model : source->CurrentModels()) {
        StopListening(model);
        m_timersListModel->Remove(model);
    }
    m_timerListIsDirty = true;
}

// Null and foreign items are skipped. StopListening has to bind the same method, so that the
// removal matches what was added here.
void GeneralTimersDataProvider::Listen(const Ref<ModelBase>& model) {
    if (const auto entry = model ? model->Cast<IGeneralTimerModel>() : nullptr)
        entry->TimerStateChanged.Add(Brask::Bind(this, &GeneralTimersDataProvider::OnTimerStateChanged));
}

void GeneralTimersDataProvider::StopListening(const Ref<ModelBase>& model) {
    if (const auto entry = model ? model->Cast<IGeneralTimerModel>() : nullptr)
        entry->TimerStateChanged.Remove(Brask::Bind(this, &GeneralTimersDataProvider::OnTimerStateChanged));
}

void GeneralTimersDataProvider::OnTimersSourceModelsChanged(const ModelList& addedModels,
                                                            const ModelList& removedModels) {
    // Removed entries must be let go of during this call, because a source may dispose them as
    // soon as it returns.
    for (const auto& model : removedModels) {
        StopListening(model);
        m_timersListModel->Remove(model);
    }
    if (!addedModels.empty()) {
        for (const auto& model : addedModels) Listen(model);
        m_timersListModel->AddRange(addedModels);
    }
    m_timerListIsDirty = true;
}

void GeneralTimersDataProvider::OnLateUpdate() {
    if (!m_timerListIsDirty) return;
    SortTimersList();
    UpdateIdleQueueCount();
    m_timerListIsDirty = false;
}

void GeneralTimersDataProvider::SortTimersList() {
    // Fewer than two entries are in order already, and m_sortCount counts real sorts only.
    if (m_timersListModel->Count() < 2) return;
    ++m_sortCount;
    m_timersListModel->Sort(
        [this](const Ref<ModelBase>& x, const Ref<ModelBase>& y) { return m_timerModelComparer(x, y); });
}

// Counted afresh each time, because an entry can turn idle or busy without being added or removed.
void GeneralTimersDataProvider::UpdateIdleQueueCount() {
    int idle = 0;
    for (const auto& model : m_timersListModel->GetIndexedModels()) {
        if (const auto entry = model->Cast<IGeneralTimerModel>(); entry && entry->IsIdle()) ++idle;
    }
    m_numIdleQueuesModel->SetValue(idle);
}

void GeneralTimersDataProvider::OnDispose() {
    m_subscriptions.Clear();
    for (const auto& source : m_activeSources) {
        // Both kinds of handler are detached before the source is disposed, so nothing it does
        // while shutting down calls back into this provider.
        source->TimersChanged.Remove(Brask::Bind(this, &GeneralTimersDataProvider::OnTimersSourceModelsChanged));
        for (const auto& model : source->CurrentModels()) StopListening(model);
        source->Dispose();
    }
    m_activeSources.clear();
    // The entries still listed go with the list.
    for (const auto& model : m_timersListModel->GetIndexedModels()) model->Dispose();
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
