#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "screens/base/timers/general_timer_model.h"

namespace Brask {

/// The HUD's list of every queue of the player, free ones first, with the count of free ones. It merges the entries of
/// its timer sources and sorts them once at the end of each frame in which something changed.
class GeneralTimersDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    void AddTimersSource(const Ref<IGeneralTimerSource>& source);
    void RemoveTimersSource(const Ref<IGeneralTimerSource>& source);
    const Ref<ListModelCollection>& Items() const { return m_timersListModel; }
    int IdleCount() const { return m_numIdleQueuesModel->Get(); }
    int SortCount() const { return m_sortCount; }

private:
    void OnDispose() override;
    void OnTimersSourceModelsChanged(const ModelList& addedModels, const ModelList& removedModels);
    void OnTimerStateChanged() { m_timerListIsDirty = true; }
    void OnLateUpdate();
    void SortTimersList();
    void UpdateIdleQueueCount();
    void CreateTimerSources();
    void Listen(const Ref<ModelBase>& model);
    void StopListening(const Ref<ModelBase>& model);

    Ref<ListModelCollection> m_timersListModel = Make<ListModelCollection>("Items", false);
    Ref<IntModel> m_numIdleQueuesModel = Make<IntModel>("IdleCount", 0);
    std::vector<Ref<IGeneralTimerSource>> m_activeSources;
    GeneralTimerModelComparer m_timerModelComparer;
    bool m_timerListIsDirty = false;
    int m_sortCount = 0;
};

}  // namespace Brask
