#pragma once

#include "components/forward.h"
#include "contracts/processors/i_task_processors.h"
#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"

namespace Brask {

class IPlayerHistoryService;
class ITutorialService;

/// A widget that highlights itself while a task in progress names it.
class IGuideElement : public virtual Object {
public:
    virtual void CheckForActive() = 0;
};

/// Keeps the local player's tasks, and starts the dialogues, tutorials and guides that they bring.
class TasksProcessor final : public DataProcessor, public IDataModifiedProcessor, public ITasksProcessor {
public:
    explicit TasksProcessor(IServiceContext& services);

    /// The tasks whose reward waits to be collected.
    const std::vector<String>& Completed() const { return m_completedTasks; }
    const std::vector<Ref<TaskJobInfoData>>& InProgress() const { return m_inProgressTasks; }
    int NumCompleted() const { return CountOf(m_completedTasks); }
    int NumInProgress() const { return CountOf(m_inProgressTasks); }
    bool IsTaskAwaitingCollection(std::string_view taskName) const override {
        return Contains(m_completedTasks, taskName);
    }

    /// Opens the dialogue screen if a dialogue waits.
    void CheckDialogue();

    bool HasGuideElement(std::string_view guideName) const { return m_currentGuideNames.Contains(guideName); }
    void AddGuideElement(WeakRef<IGuideElement> element) { m_activeGuideElementList.push_back(std::move(element)); }
    void RemoveGuideElement(const WeakRef<IGuideElement>& element) { RemoveFirst(m_activeGuideElementList, element); }

    Event<> Changed;
    /// Oldest first. The dialogue screen takes each off the front when it is done.
    std::vector<Ref<TaskDialogueData>> ActiveDialogue;

private:
    struct TaskTutorial {
        String Task;
        String Tutorial;
    };

    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
    void OnCleanUp() override;

    bool IsInProgress(const String& taskName) const;
    Ref<TaskDefinitionData> FindDefinition(const String& taskName) const;
    /// Whether any task is new to its list.
    bool TriggerNewTasks(const PlayerTasksUpdateData& update);
    void TriggerTask(const String& taskName);
    void EndFinishedTutorials();
    void RefreshGuideElements();

    Ref<IPlayerHistoryService> m_playerHistoryService;
    Ref<ITutorialService> m_tutorialService;
    std::vector<Ref<TaskJobInfoData>> m_inProgressTasks;
    std::vector<String> m_completedTasks;
    int m_previousNumInProgress = 0;
    int m_previousNumCompleted = 0;
    std::vector<TaskTutorial> m_tutorialTaskList;
    Set<String> m_currentGuideNames;
    std::vector<WeakRef<IGuideElement>> m_activeGuideElementList;
};

}  // namespace Brask
