/*
 * Supplies the task list, the expanded task and the task counters from the tasks processor. The
 * list fetcher replaces all its cards on a change and then tells its listeners, so a card obtained
 * from it is disposed at the next change. The expanded fetcher keeps one card and refills it,
 * while the summary provider just copies two counts.
 */
#include "screens/tasks/task_fetchers.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/tasks.h"
#include "components/messages/jobs.h"
#include "foundation/entity/entity_manager.h"
#include "processors/tasks/tasks_processor.h"
#include "screens/shared/tasks/task_card_model.h"

namespace Brask {
namespace {

// An empty name or a task without a definition counts as visible; only a definition that says so
// hides a task.
bool IsHidden(IServiceContext& services, const String& task) {
    if (task.IsNullOrEmpty()) return false;
    const auto definition = services.GetProvider<IDefinitionDatabase>()->FindData<TaskDefinitionData>(task);
    return definition && definition->Hidden;
}

}  // namespace

void TasksEventFetcher::Initialize(IServiceContext& services) {
    EventSummariesFetcherBase::Initialize(services);
    m_tasksProcessor = services.EntityManager()->GetProcessor<TasksProcessor>();
    if (m_tasksProcessor)
        m_subscriptions.Add(m_tasksProcessor->Changed, Bind(this, &TasksEventFetcher::OnTasksChanged));
    PopulateTasks();
}

void TasksEventFetcher::DisposeCards() {
    // The member is emptied before the cards are disposed, so nothing that runs during disposal
    // can find a disposed card in the list.
    for (const auto& card : std::exchange(m_taskModels, {})) card->Dispose();
}

// Rebuilds from scratch, completed tasks before running ones. With no processor or services the
// list ends up empty, since the old cards are dropped first.
void TasksEventFetcher::PopulateTasks() {
    DisposeCards();
    const auto services = Services();
    if (!m_tasksProcessor || !services) return;
    for (const String& task : m_tasksProcessor->Completed()) {
        if (IsHidden(*services, task)) continue;
        auto card = Make<TaskCardModel>("Task", "Task", *services);
        card->SetTemplateName(task);
        m_taskModels.push_back(card);
    }
    for (const auto& entry : m_tasksProcessor->InProgress()) {
        if (!entry || IsHidden(*services, entry->Task)) continue;
        auto card = Make<TaskCardModel>("Task", "Task", *services);
        card->SetTemplateName(entry->Task);
        // Only running tasks have a job to set; completed cards keep the id they were made with.
        card->SetJobId(entry->JobId.EntityId());
        m_taskModels.push_back(card);
    }
}

void TasksEventFetcher::OnTasksChanged() {
    PopulateTasks();
    // Fired after the rebuild so that listeners asking for events get the new cards. It names no
    // model, as all of them were replaced.
    FireEventModifiedEvent(nullptr);
}

void TasksEventFetcher::Cleanup() {
    DisposeCards();
    m_subscriptions.Clear();
}

Ref<ModelBase> TasksEventFetcher::GetEvent(int index, int) {
    return At(m_taskModels, index);
}

// A model that is not a task card falls under in progress.
int TasksEventFetcher::GetEventCategory(const Ref<ModelBase>& eventModel) const {
    const auto card = eventModel.As<TaskCardModel>();
    return static_cast<int>(card && card->IsComplete() ? Categories::Complete : Categories::InProgress);
}

String TasksEventFetcher::GetCategoryTitle(int category) const {
    if (category == static_cast<int>(Categories::Complete)) return Translate("txt_tasks_category_complete");
    if (category == static_cast<int>(Categories::InProgress)) return Translate("txt_tasks_category_in_progress");
    return {};
}

void SelectedTasksEventFetcher::Initialize(IServiceContext& services) {
    EventSummariesFetcherBase::Initialize(services);
    m_taskEventCard = Make<TaskCardModel>("Task", "TaskExpanded", services);
}

// Afterwards GetEvent returns null and UpdateModel does nothing.
void SelectedTasksEventFetcher::Cleanup() {
    if (const auto card = std::exchange(m_taskEventCard, nullptr)) card->Dispose();
}

Ref<ModelBase> SelectedTasksEventFetcher::GetEvent(int, int) {
    return m_taskEventCard;
}

void SelectedTasksEventFetcher::UpdateModel(const String& taskTemplate, const EntityId& jobId) {
    if (!m_taskEventCard) return;
    m_taskEventCard->SetTemplateName(taskTemplate);
    m_taskEventCard->SetJobId(jobId);
    // Cleared on each call, even for the same task, so a card that is opened again has an
    // unpressed button.
    m_taskEventCard->CollectButtonPressed = false;
}

void TasksSummaryDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_tasksProcessor = services.EntityManager()->GetProcessor<TasksProcessor>();
    m_inProgressTasks = Add<IntModel>("TasksInProgress", 0);
    m_completedTasks = Add<IntModel>("TasksComplete", 0);
    if (m_tasksProcessor)
        m_subscriptions.Add(m_tasksProcessor->Changed, Bind(this, &TasksSummaryDataProvider::UpdateCounts));
    // Fills the counters at once instead of waiting for the first change; without a processor both
    // stay 0.
    UpdateCounts();
}

void TasksSummaryDataProvider::OnDispose() {
    m_tasksProcessor = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

// Takes the processor's own counts. The hidden-task filter of the list is not applied here, so the
// numbers need not match the cards shown.
void TasksSummaryDataProvider::UpdateCounts() {
    if (!m_tasksProcessor) return;
    m_inProgressTasks->SetValue(m_tasksProcessor->NumInProgress());
    m_completedTasks->SetValue(m_tasksProcessor->NumCompleted());
}

}  // namespace Brask
