/*
 * Follows the player's tasks and starts what goes with them: dialogues, tutorials and guide
 * elements. Each update is first compared with the stored lists to find new tasks, then replaces
 * those lists, and only then are outdated tutorials cancelled. Guide elements are refreshed and
 * Changed is raised only if a task was new or a count differs.
 */
#include "processors/tasks/tasks_processor.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/tasks.h"
#include "components/messages/jobs.h"
#include "contracts/navigation/i_navigation_service.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "server_api/requests/active_requests.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/player/player_history_service.h"

namespace Brask {

TasksProcessor::TasksProcessor(IServiceContext& services)
    : DataProcessor(services),
      m_playerHistoryService(services.GetProvider<IPlayerHistoryService>()),
      m_tutorialService(services.GetProvider<ITutorialService>()) {}

void TasksProcessor::CheckDialogue() {
    if (!ActiveDialogue.empty())
        Services()->GetProvider<INavigationService>()->HandleNavigationRequest("open_dialogue");
}

bool TasksProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<PlayerTasksUpdateData>();
}

void TasksProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void TasksProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    bool hasTriggered = false;
    if (const auto update = entity->Current<PlayerTasksUpdateData>()) {
        // Must run before the lists are replaced: it finds new tasks by their absence from the old
        // ones, so afterwards none in progress would look new.
        hasTriggered = TriggerNewTasks(*update);
        m_completedTasks = update->WaitingCollection;
        m_inProgressTasks = update->InProgress;
        // Needs the new lists, to see which tasks are gone.
        EndFinishedTutorials();
    }
    // The counts alone are not enough: if one task ends while another starts, 2 in progress stay
    // 2, but the new task sets hasTriggered.
    if (!hasTriggered && m_previousNumInProgress == NumInProgress() && m_previousNumCompleted == NumCompleted()) return;
    m_previousNumInProgress = NumInProgress();
    m_previousNumCompleted = NumCompleted();
    RefreshGuideElements();
    Changed.Raise();
}

void TasksProcessor::OnEntityDestroyed(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void TasksProcessor::OnCleanUp() {
    m_completedTasks.clear();
    m_inProgressTasks.clear();
}

bool TasksProcessor::IsInProgress(const String& taskName) const {
    return std::ranges::any_of(m_inProgressTasks, [&](const auto& entry) { return entry->Task == taskName; });
}

Ref<TaskDefinitionData> TasksProcessor::FindDefinition(const String& taskName) const {
    return Services()->GetProvider<IDefinitionDatabase>()->FindData<TaskDefinitionData>(taskName);
}

// Collects the names before triggering any of them. A task that moves from in progress to waiting
// for collection can count as new a second time.
bool TasksProcessor::TriggerNewTasks(const PlayerTasksUpdateData& update) {
    std::vector<String> newTasks;
    for (const auto& entry : update.InProgress) {
        if (!IsInProgress(entry->Task)) newTasks.push_back(entry->Task);
    }
    for (const String& name : update.WaitingCollection) {
        if (!IsTaskAwaitingCollection(name)) newTasks.push_back(name);
    }
    for (const String& name : newTasks) TriggerTask(name);
    return !newTasks.empty();
}

void TasksProcessor::TriggerTask(const String& taskName) {
    const auto definition = FindDefinition(taskName);
    if (!definition) return;
    const auto& dialogue = definition->Dialogue;
    // A dialogue without a history event is never queued, nor is one whose event the player
    // already has.
    if (dialogue && !dialogue->HistoryEvent.IsNullOrEmpty() &&
        !m_playerHistoryService->HasPlayerHistoryEvent(PlayerHistoryEvent::Tutorial, dialogue->HistoryEvent)) {
        ActiveDialogue.push_back(dialogue);
        // Only the first dialogue in the queue opens the view. If two tasks bring one each, the
        // second just makes the size 2 and waits.
        if (ActiveDialogue.size() == 1) CheckDialogue();
    }
    if (!definition->Tutorial.IsNullOrEmpty()) {
        m_tutorialService->PlayTutorialIfUnseen(definition->Tutorial);
        m_tutorialTaskList.push_back({taskName, definition->Tutorial});
    }
}

void TasksProcessor::EndFinishedTutorials() {
    // The list is taken out whole and the entries still needed are put back, so nothing is erased
    // from a list being looped over.
    for (const TaskTutorial& entry : std::exchange(m_tutorialTaskList, {})) {
        if (IsInProgress(entry.Task) || IsTaskAwaitingCollection(entry.Task)) {
            m_tutorialTaskList.push_back(entry);
        } else {
            m_tutorialService->CancelTutorialWithName(entry.Tutorial);
        }
    }
}

// Rebuilds the names of all tasks in progress before asking the elements to check themselves, so
// that they see the complete set. Tasks without a definition add no names.
void TasksProcessor::RefreshGuideElements() {
    m_currentGuideNames.Clear();
    for (const auto& entry : m_inProgressTasks) {
        const auto definition = FindDefinition(entry->Task);
        if (!definition) continue;
        for (const String& name : definition->GuideElements) m_currentGuideNames.Add(name);
    }
    // Loops over a copy, so the list may change while an element runs CheckForActive.
    for (const auto& element : std::vector(m_activeGuideElementList)) {
        if (element) element->CheckForActive();
    }
}

}  // namespace Brask
