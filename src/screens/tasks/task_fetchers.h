/*
 * Two event sources turn the player's tasks into card models for a list screen, and a third class
 * keeps two task counters as bindable numbers. The list source groups its cards by category, while
 * the single-task source holds one card that UpdateModel points at a task by template name and job
 * id. The screen calls Initialize first, then reads counts and rows by index, and calls Cleanup at
 * the end.
 */
#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_id.h"
#include "screens/shared/tasks/event_summaries_fetcher.h"

namespace Brask {

class TaskCardModel;
class TasksProcessor;

/// The player's tasks for the tasks-and-operations screen: those to collect first, then those that run.
class TasksEventFetcher final : public EventSummariesFetcherBase {
public:
    BRASK_NESTED_ENUM(Categories, Complete, InProgress);

    void Initialize(IServiceContext& services) override;
    String Title() const override { return "txt_tasksandops_tasks_list_title"; }
    void Cleanup() override;
    int TotalEventsCount() const override { return CountOf(m_taskModels); }
    // Total, active and visible counts all come from the same vector, so with three cards each of
    // them gives 3.
    int ActiveEventsCount() const override { return CountOf(m_taskModels); }
    Ref<ModelBase> GetEvent(int index, int filteringMode) override;
    bool UsesCategorySeparators() const override { return true; }
    int GetEventCategory(const Ref<ModelBase>& eventModel) const override;
    String GetCategoryTitle(int category) const override;
    // The filtering mode is left unnamed because it changes nothing here: the whole list counts as
    // visible in each mode.
    int GetVisibleEventsCount(int) const override { return CountOf(m_taskModels); }

private:
    void PopulateTasks();
    void OnTasksChanged();
    void DisposeCards();

    std::vector<Ref<TaskCardModel>> m_taskModels;
    Ref<TasksProcessor> m_tasksProcessor;
    Subscriptions m_subscriptions;
};

/// One task, shown expanded.
class SelectedTasksEventFetcher final : public EventSummariesFetcherBase {
public:
    void Initialize(IServiceContext& services) override;
    String Title() const override { return "txt_tasksandops_tasks_list_title"; }
    void Cleanup() override;
    int TotalEventsCount() const override { return 1; }
    int ActiveEventsCount() const override { return 1; }
    Ref<ModelBase> GetEvent(int index, int filteringMode) override;
    bool UsesCategorySeparators() const override { return false; }
    /// Not supported: the list has no categories.
    int GetEventCategory(const Ref<ModelBase>&) const override { return 0; }
    String GetCategoryTitle(int) const override { return {}; }
    int GetVisibleEventsCount(int) const override { return 1; }

    // Call this before the source is shown, since the screen reads the row as soon as it selects
    // the source.
    void UpdateModel(const String& taskTemplate, const EntityId& jobId);
    const Ref<TaskCardModel>& Card() const { return m_taskEventCard; }

private:
    Ref<TaskCardModel> m_taskEventCard;
};

/// The task counters outside the tasks screen.
class TasksSummaryDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void OnDispose() override;
    void UpdateCounts();

    Ref<TasksProcessor> m_tasksProcessor;
    Ref<IntModel> m_inProgressTasks;
    Ref<IntModel> m_completedTasks;
};

}  // namespace Brask
