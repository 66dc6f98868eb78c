#pragma once

#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "services/game/guidance/guidance_providers.h"

namespace Brask {

class IFTUEService;
class INavigationService;
class ITutorialService;
class IUIActionRegistry;
class RewardShow;
class StatelyState;
class TaskCardModel;
class TasksProcessor;

/// The task on the HUD: the best one for the screen that shows, with its progress and a collect button. It also
/// decides whether the element may show while tutorials and dialogues play.
class PinnedTaskDataProvider final : public BraskUIDataProviderBase, public IPinnedTaskDataProvider {
public:
    void Initialize(IServiceContext& services) override;

    /// Recomputes "ShowPinnedTask".
    void CheckShowPinnedTask();
    void RefreshVisibility() override { CheckShowPinnedTask(); }
    /// Picks the pinned task again.
    void TasksChanged();
    const Ref<TaskCardModel>& Task() const { return m_taskModel; }

private:
    void OnDispose() override;
    /// On the pinned card; any other model handles it itself.
    ActionResult CollectTask(const DataAction& action);
    bool CanDisplayTask(const String& templateName) const;
    void OnNavspaceStateChanged(const String& navspace, const Ref<StatelyState>& from, const Ref<StatelyState>& to);
    void OpenTaskMenu();

    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<INavigationService> m_navigationService;
    Ref<TasksProcessor> m_tasksProcessor;
    Ref<ITutorialService> m_tutorialService;
    Ref<IFTUEService> m_ftueService;
    Ref<TaskCardModel> m_taskModel;
    Ref<RewardShow> m_rewardShow;
    Ref<BoolModel> m_hasTask;
    Ref<BoolModel> m_showPinnedTask;
};

}  // namespace Brask
