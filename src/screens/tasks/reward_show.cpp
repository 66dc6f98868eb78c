/*
 * Turns a button press into a popup that waits for its result. Collecting or Completing fills the
 * reward list and stores one pending id; the processors' events then test that id until the task
 * no longer awaits collection or the operation's entity is gone. Tasks and operations share the
 * list, so only one can be pending, and a newer call replaces an older one.
 */
#include "screens/tasks/reward_show.h"

#include "components/definitions/items.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/tasks/operations_processor.h"
#include "processors/tasks/tasks_processor.h"
#include "screens/shared/store/reward_list_model.h"
#include "screens/shared/tasks/task_card_model.h"
#include "screens/tasks/operation_card_model.h"
#include "ui/presentation/popups/notice_popups.h"

namespace Brask {

RewardShow::RewardShow(IServiceContext& services, NamedModelCollection& root, String rootName)
    : m_services(&services),
      m_tasks(services.EntityManager()->GetProcessor<TasksProcessor>()),
      m_operations(services.EntityManager()->GetProcessor<OperationsProcessor>()),
      m_rewards(root.AddModel(Make<RewardListModel>("CollectedRewards", services))),
      m_rootName(std::move(rootName)) {
    if (m_tasks) m_subscriptions.Add(m_tasks->Changed, Bind(this, &RewardShow::OnTasksChanged));
    // A completed operation's entity is deleted: the processor recounts the running ones, then hears the summary.
    if (m_operations) {
        m_subscriptions.Add(m_operations->TypesInProgressUpdated, Bind(this, &RewardShow::OnOperationsChanged));
        m_subscriptions.Add(m_operations->OnSummaryUpdated, Bind(this, &RewardShow::OnOperationsChanged));
    }
}

void RewardShow::OnDispose() {
    m_subscriptions.Clear();
    m_tasks = nullptr;
    m_operations = nullptr;
}

// Without a reward definition it returns early and leaves an earlier pending entry and its list
// untouched.
void RewardShow::Collecting(const TaskCardModel& card) {
    const auto services = m_services.Lock();
    if (!services || services->TryGetServiceProvider<IFTUEService>()) return;
    const auto reward = card.RewardDefinition();
    if (!reward) return;
    m_rewards->Clear();
    m_rewards->SetRewardData(*reward, {});
    m_task = card.TemplateName();
    // The list now holds the task's rewards, so a pending operation has to be dropped or its end
    // would open the box with them.
    m_operation = {};
}

void RewardShow::Completing(const OperationEventCardModel& card) {
    const auto services = m_services.Lock();
    if (!services || services->TryGetServiceProvider<IFTUEService>()) return;
    const auto reward = card.RewardDefinition();
    if (!reward) return;
    m_rewards->Clear();
    // Read at the press, while the operation still exists; by the time the box opens its entity is
    // gone.
    m_rewards->SetRewardData(*reward, card.CachedRules());
    m_operation = card.Id();
    m_task = {};
}

// Runs on each change of the tasks, not just the pending one. While the task still awaits
// collection it stays pending, so a later successful collect still opens the box.
void RewardShow::OnTasksChanged() {
    if (m_task.IsNullOrEmpty() || !m_tasks || m_tasks->IsTaskAwaitingCollection(m_task)) return;
    m_task = {};
    Show(TASK_TITLE);
}

void RewardShow::OnOperationsChanged() {
    const auto services = m_services.Lock();
    if (m_operation.IsEmpty() || !services) return;
    // The processors hear of a destroyed entity while it is still listed, and the summary that comes with its removal
    // may be heard in that same pass, so an operation on its way out counts as gone.
    const auto operation = services->EntityManager()->GetEntity(m_operation);
    if (operation && !operation->IsQueuedForDestroy()) return;
    // Cleared before showing, because two events lead here and the second must not open the box
    // again.
    m_operation = {};
    Show(OPERATION_TITLE);
}

void RewardShow::Show(const char* title) {
    const auto services = m_services.Lock();
    if (!services) return;
    auto details = Make<RewardsListBoxInitializationData>();
    // For the root "PinnedTask" the path is PinnedTask, CollectedRewards, List. The middle name
    // must match the model added in the constructor.
    details->DataKey = UIDataKeyRoot::FromNames({m_rootName, "CollectedRewards", "List"});
    details->Title = services->GetProvider<ILocalizationService>()->Translate(title);
    services->GetProvider<IUIPopupService>()->ActivatePopup("RewardsListBox", UILayerId::GlobalPopupLayer, details);
}

}  // namespace Brask
