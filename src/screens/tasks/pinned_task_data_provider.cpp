/*
 * Keeps one task card on the HUD. When the tasks or the navigation state change, the displayable
 * tasks are ranked through short-lived cards, and the winner's template and job are copied into
 * the single long-lived card that the UI is bound to. Whether the element may show is a separate
 * flag, taken from the first-session service when there is one and otherwise from the tutorial and
 * dialogue state. A collect is noted by the reward show before the request goes out. The models
 * must exist before the subscriptions are made, because the handlers write to them.
 */
#include "screens/tasks/pinned_task_data_provider.h"

#include "components/definitions/constants.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/tasks.h"
#include "components/messages/jobs.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/entity/entity_manager.h"
#include "navigation/navigation_util.h"
#include "processors/tasks/tasks_processor.h"
#include "screens/shared/tasks/task_card_model.h"
#include "screens/tasks/dialogue_data_provider.h"
#include "screens/tasks/reward_show.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

void PinnedTaskDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("CollectTask", Bind(this, &PinnedTaskDataProvider::CollectTask));
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_navigationService = services.TryGetServiceProvider<INavigationService>();
    m_tasksProcessor = services.EntityManager()->GetProcessor<TasksProcessor>();
    m_tutorialService = services.GetProvider<ITutorialService>();
    m_ftueService = services.TryGetServiceProvider<IFTUEService>();

    const auto root = AddModel(NamedModelCollection::Create("PinnedTask"));
    m_taskModel = root->AddModel(Make<TaskCardModel>("Task", "Task", services));
    // The name passed here must equal the collection's name, since the reward show builds its
    // popup's data key from it.
    m_rewardShow = Make<RewardShow>(services, *root, String("PinnedTask"));
    m_hasTask = root->AddModel(BoolModel::Create("HasPinnedTask"));
    m_showPinnedTask = root->AddModel(BoolModel::Create("ShowPinnedTask"));
    // Settles only the visibility flag; the card has no task until TasksChanged first runs.
    CheckShowPinnedTask();

    if (m_tasksProcessor)
        m_subscriptions.Add(m_tasksProcessor->Changed, Bind(this, &PinnedTaskDataProvider::TasksChanged));
    if (m_navigationService) {
        m_subscriptions.Add(m_navigationService->NavspaceStateChanged,
                            Bind(this, &PinnedTaskDataProvider::OnNavspaceStateChanged));
    }
    m_subscriptions.Add(
        m_actionRegistry->Subscribe("OpenTaskMenu", Action(Bind(this, &PinnedTaskDataProvider::OpenTaskMenu))));
}

void PinnedTaskDataProvider::OnDispose() {
    // The reward show is not part of the model collection and holds its own subscriptions, so it
    // is disposed by hand.
    if (m_rewardShow) m_rewardShow->Dispose();
    m_rewardShow = nullptr;
    m_tasksProcessor = nullptr;
    m_navigationService = nullptr;
    m_taskModel = nullptr;
    m_hasTask = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

void PinnedTaskDataProvider::OpenTaskMenu() {
    Services().GetProvider<INavigationFlowService>()->Goto(BraskGotoLinkUtils::GetGotoTasksLink());
}

// Moving between sector and base can change the pick although no task has changed, because
// CanDisplayTask depends on where the player is.
void PinnedTaskDataProvider::OnNavspaceStateChanged(const String&, const Ref<StatelyState>&, const Ref<StatelyState>&) {
    TasksChanged();
    if (m_taskModel) m_taskModel->UpdateJobModel();
}

// A task passes when its type is listed for the place the player is in. A type found only in
// SectorTaskTypes shows in a sector and is dropped in the base; one in both lists shows in either.
// A missing definition, missing settings or no navigation service all mean no.
bool PinnedTaskDataProvider::CanDisplayTask(const String& templateName) const {
    const auto definition = Services().GetProvider<IDefinitionDatabase>()->FindData<TaskDefinitionData>(templateName);
    if (!definition || definition->Hidden) return false;
    const auto constants = Services().TryGetServiceProvider<ISharedConstantsService>();
    const auto settings = constants ? constants->TaskSettings() : nullptr;
    if (!settings || !m_navigationService) return false;
    if (Contains(settings->SectorTaskTypes, definition->TaskType) && NavigationUtil::IsInSector(*m_navigationService))
        return true;
    return Contains(settings->PlayerBaseTaskTypes, definition->TaskType) &&
           NavigationUtil::IsInPlayerBase(*m_navigationService);
}

void PinnedTaskDataProvider::TasksChanged() {
    if (IsDisposed() || !m_tasksProcessor) return;
    auto& services = Services();
    // Each candidate gets a card of its own because the ranking, CompareTo, works on cards. They
    // live only for this call.
    std::vector<Ref<TaskCardModel>> cards;
    // Completed tasks go in first, so on a tie the stable sort leaves them ahead of those in
    // progress.
    for (const String& name : m_tasksProcessor->Completed()) {
        if (!CanDisplayTask(name)) continue;
        auto card = Make<TaskCardModel>("Task", "Task", services);
        card->SetTemplateName(name);
        cards.push_back(card);
    }
    for (const auto& entry : m_tasksProcessor->InProgress()) {
        if (!entry || !CanDisplayTask(entry->Task)) continue;
        auto card = Make<TaskCardModel>("Task", "Task", services);
        card->SetTemplateName(entry->Task);
        card->SetJobId(entry->JobId.EntityId());
        cards.push_back(card);
    }
    // Stable, so that tasks the ranking does not tell apart keep the processor's order.
    StableSort(cards, [](const auto& left, const auto& right) { return left->CompareTo(*right); });
    if (cards.empty()) {
        // The card keeps its last template here; HasPinnedTask alone says that nothing is pinned.
        m_hasTask->SetValue(false);
    } else {
        m_hasTask->SetValue(true);
        const auto& best = cards.front();
        // The pressed flag is cleared only when another task takes the place. If A was pressed and
        // a change arrives with A still in front, the press is kept; once B leads, the button
        // starts fresh.
        if (best->TemplateName() != m_taskModel->TemplateName()) {
            m_taskModel->SetTemplateName(best->TemplateName());
            m_taskModel->CollectButtonPressed = false;
        }
        // Set even when the template stays the same, as the same task may have moved from running
        // to completed and so have another job id.
        m_taskModel->SetJobId(best->JobId());
    }
    // Must follow the last use of the winner, which is a reference into this list.
    for (const auto& card : cards) card->Dispose();
    CheckShowPinnedTask();
}

void PinnedTaskDataProvider::CheckShowPinnedTask() {
    // This is public and can be called before Initialize has made the model or after disposal;
    // both do nothing.
    if (!m_showPinnedTask || IsDisposed()) return;
    bool show;
    if (m_ftueService) {
        show = m_ftueService->ShouldShowPinnedTask();
    } else {
        show = m_tutorialService->ShowPinnedTask() || DialogueDataProvider::ShowingDialogue();
    }
    if (show != m_showPinnedTask->AsBool()) m_showPinnedTask->SetValue(show);
}

// Passes on models that are not task cards or have no template. A card that cannot be collected
// yet still counts as handled, so the press stops here without a request.
ActionResult PinnedTaskDataProvider::CollectTask(const DataAction& action) {
    const auto card = action.Model.As<TaskCardModel>();
    if (!card || card->TemplateName().IsNullOrEmpty()) return ActionResult::PassOn;
    if (!card->CanTaskBeCollected()) return ActionResult::Handled;
    card->CollectButtonPressed = true;
    // Comes before the request, so the pending task is already stored when the processor reports
    // that it was collected.
    m_rewardShow->Collecting(*card);
    Services().GetProvider<IPlayerRequestService>()->CollectTask(card->TemplateName());
    card->SetActionContextValue("CollectTask", ActionContextValue::Invalid);
    return ActionResult::Handled;
}

}  // namespace Brask
