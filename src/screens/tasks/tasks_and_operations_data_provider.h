/*
 * Declares the data provider behind the tasks-and-operations screen, which shows either a landing
 * page or the rows of one source. Navigation, registry actions and card actions change
 * m_activeFetcher, and the tree, the title and the filtering modes follow it. Header nodes are
 * held in two lookups that are filled and emptied together. The sources come in through the
 * constructor, either a default set or one from the caller, and the provider holds them for its
 * whole life.
 */
#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "screens/shared/tasks/event_summaries_fetcher.h"

namespace Brask {

class IUIActionRegistry;
class OperationsEventSummariesFetcher;
class SelectedOperationEventFetcher;
class SelectedTasksEventFetcher;
class RewardShow;
class TasksEventFetcher;

/// The tasks-and-operations screen: a landing page with a counter and a countdown for each kind of event, or the list
/// of one source at a time, grouped under category headers.
class TasksAndOperationsUIDataProvider final : public BraskUIDataProviderBase {
public:
    /// The eight sources in their roles.
    struct Sources {
        Ref<IEventSummariesFetcher> ConflictEvents;
        Ref<TasksEventFetcher> Tasks;
        // Held by its own type, not the interface, because UpdateModel must be called on it before
        // it is selected.
        Ref<SelectedTasksEventFetcher> SelectedTask;
        Ref<OperationsEventSummariesFetcher> Operations;
        Ref<SelectedOperationEventFetcher> SelectedOperation;
        Ref<IEventSummariesFetcher> LeadershipEvents;
        Ref<IEventSummariesFetcher> SpecialProjects;
        Ref<IEventSummariesFetcher> AllEvents;
    };

    static void Describe(Fields<TasksAndOperationsUIDataProvider>& fields);

    TasksAndOperationsUIDataProvider();
    explicit TasksAndOperationsUIDataProvider(Sources sources);

    void Initialize(IServiceContext& services) override;

    /// Injected from the navigation property "EventFetcher": the name of the list to open on.
    String CurrentEventFetcher;

    // Null is ignored. Passing the source that is already active builds its list again from
    // filtering mode 0.
    void OnFetcherSelected(const Ref<IEventSummariesFetcher>& fetcher);
    void GoToLanding();

private:
    std::vector<Ref<IEventSummariesFetcher>> AllSources() const;
    void OnDispose() override;
    void ClearMainList();
    void AddEvents(int filteringMode);
    void AddEventToMainList(const Ref<ModelBase>& event);
    // Finds or makes the header for a category of the active source, so m_activeFetcher must not
    // be null.
    Ref<TreeModelCollection::Node> HeaderNode(int category);
    void UpdateCounters();
    void UpdateTimers();
    void OnOnEventAdded(IEventSummariesFetcher& source, const Ref<ModelBase>& model);
    void OnOnEventRemoved(IEventSummariesFetcher& source, const Ref<ModelBase>& model);
    void OnOnEventModified(IEventSummariesFetcher& source, const Ref<ModelBase>& model);
    void OnSortingModeChosen(const Ref<SelectionListModel>& list, int index);
    void BackDelegate();
    void Complete(const Ref<ModelBase>& model);
    void CollectTask(const Ref<ModelBase>& model);
    void SelectOperation(const Ref<ModelBase>& model);
    void SelectTask(const Ref<ModelBase>& model);
    void SetCollapsed(const Ref<ModelBase>& model, bool collapsed);
    void Expand(const Ref<ModelBase>& model) { SetCollapsed(model, false); }
    void Collapse(const Ref<ModelBase>& model) { SetCollapsed(model, true); }
    /// Only a task's card with a task collects; any other model handles it itself.
    ActionResult OnCollectTask(const DataAction& action);

    // Holds only for the list now shown: category numbers come from the active source, and another
    // source may use the same numbers for other titles.
    Map<int, Ref<TreeModelCollection::Node>> m_headerNodesByCategory;
    // ClearMainList disposes each header model listed here, so a header left out would not be
    // disposed with the list.
    std::vector<std::pair<Ref<ModelBase>, Ref<TreeModelCollection::Node>>> m_headerNodesByHeaderModel;
    Ref<BoolModel> m_isAtLandingPageModel;
    Ref<BoolModel> m_isSortAndFilteringSupported;
    // An index in this list is the filtering mode that is passed to the source.
    Ref<SelectionListModel> m_filteringModes;
    Ref<NamedModelCollection> m_conflictEventsTimerModel;
    Ref<NamedModelCollection> m_specialProjectsTimerModel;
    Ref<NamedModelCollection> m_leadershipEventsTimerModel;
    Ref<NamedModelCollection> m_operationsEventsTimerModel;
    Ref<StringModel> m_titleModel;
    Ref<IntModel> m_leadershipEventsCountModel;
    Ref<IntModel> m_specialProjectsCountModel;
    Ref<IntModel> m_operationsCountModel;
    Ref<IntModel> m_conflictEventsCountModel;
    Ref<IntModel> m_tasksCountModel;
    Ref<IntModel> m_allEventsCountModel;
    Ref<TreeModelCollection> m_mainEventsList;
    Sources m_sources;
    // Null on the landing page, otherwise the source whose rows fill the list.
    Ref<IEventSummariesFetcher> m_activeFetcher;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<RewardShow> m_rewardShow;
};

}  // namespace Brask
