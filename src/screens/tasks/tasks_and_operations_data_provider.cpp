/*
 * Runs the tasks-and-operations screen: eight event sources feed one tree list, and
 * m_activeFetcher says which of them fills it, with null meaning the landing page. The constructor
 * subscribes to the sources, and Initialize then builds the bindable models, starts the sources
 * and hooks up the actions. Selecting a source clears the list and fills it again, under category
 * headers if the source asks for them. A change in the active source goes through the same rebuild
 * instead of patching single rows. Collect and complete actions tell the reward show first and
 * then send the server request.
 */
#include "screens/tasks/tasks_and_operations_data_provider.h"

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "screens/events/event_list_fetchers.h"
#include "screens/events/special_project_models.h"
#include "screens/shared/tasks/task_card_model.h"
#include "screens/tasks/operation_card_model.h"
#include "screens/tasks/reward_show.h"
#include "screens/tasks/task_fetchers.h"
#include "server_api/requests/i_player_request_service.h"

namespace Brask {
namespace {

TasksAndOperationsUIDataProvider::Sources MakeSources() {
    TasksAndOperationsUIDataProvider::Sources sources;
    sources.ConflictEvents = Make<ConflictEventSummariesFetcher>();
    sources.Tasks = Make<TasksEventFetcher>();
    sources.SelectedTask = Make<SelectedTasksEventFetcher>();
    sources.Operations = Make<OperationsEventSummariesFetcher>();
    sources.SelectedOperation = Make<SelectedOperationEventFetcher>();
    sources.LeadershipEvents = Make<LeadershipEventSummariesFetcher>();
    sources.SpecialProjects = Make<SpecialProjectsSummariesFetcher>();
    // Built from the conflict and leadership sources made above, so it must come after them and
    // share those same instances; fresh ones would not be the ones that Initialize starts.
    sources.AllEvents = Make<AllEventSummariesFetcher>(sources.ConflictEvents, sources.LeadershipEvents);
    return sources;
}

}  // namespace

void TasksAndOperationsUIDataProvider::Describe(Fields<TasksAndOperationsUIDataProvider>& fields) {
    fields.Inject("EventFetcher", &TasksAndOperationsUIDataProvider::CurrentEventFetcher);
}

TasksAndOperationsUIDataProvider::TasksAndOperationsUIDataProvider()
    : TasksAndOperationsUIDataProvider(MakeSources()) {}

// Subscribing here, before Initialize, means that a source can report a change while it is still
// starting up. The handlers cope with that: no source is active yet, and UpdateCounters returns
// while its models are missing.
TasksAndOperationsUIDataProvider::TasksAndOperationsUIDataProvider(Sources sources) : m_sources(std::move(sources)) {
    for (const auto& source : AllSources()) {
        m_subscriptions.Add(source->OnEventAdded, Bind(this, &TasksAndOperationsUIDataProvider::OnOnEventAdded));
        m_subscriptions.Add(source->OnEventRemoved, Bind(this, &TasksAndOperationsUIDataProvider::OnOnEventRemoved));
        m_subscriptions.Add(source->OnEventModified, Bind(this, &TasksAndOperationsUIDataProvider::OnOnEventModified));
    }
}

std::vector<Ref<IEventSummariesFetcher>> TasksAndOperationsUIDataProvider::AllSources() const {
    return {m_sources.ConflictEvents,    m_sources.Tasks,
            m_sources.SelectedTask,      m_sources.Operations,
            m_sources.SelectedOperation, m_sources.LeadershipEvents,
            m_sources.SpecialProjects,   m_sources.AllEvents};
}

// Models come first, then the sources, then the registry actions and the first counters. The
// sources may raise events as they start, and the handlers write to the counter models, so those
// models have to exist by then.
void TasksAndOperationsUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Expand", Bind(this, &TasksAndOperationsUIDataProvider::Expand));
    HandleAction("Collapse", Bind(this, &TasksAndOperationsUIDataProvider::Collapse));
    HandleAction("Complete", Bind(this, &TasksAndOperationsUIDataProvider::Complete));
    HandleAction("CollectTask", Bind(this, &TasksAndOperationsUIDataProvider::OnCollectTask));
    HandleAction("SelectOperation", Bind(this, &TasksAndOperationsUIDataProvider::SelectOperation));
    HandleAction("SelectTask", Bind(this, &TasksAndOperationsUIDataProvider::SelectTask));
    HandleAction("GoToLanding", Bind(this, &TasksAndOperationsUIDataProvider::GoToLanding));
    const auto root = AddModel(NamedModelCollection::Create("TasksAndOps"));
    m_rewardShow = Make<RewardShow>(services, *root, String("TasksAndOps"));
    m_isAtLandingPageModel = root->AddModel(BoolModel::Create("IsAtLanding", true));
    m_isSortAndFilteringSupported = root->AddModel(BoolModel::Create("IsSortAndFilterSupported", false));
    m_filteringModes = root->AddModel(Make<SelectionListModel>("SortingModes"));
    m_subscriptions.Add(m_filteringModes->SelectionChanged,
                        Bind(this, &TasksAndOperationsUIDataProvider::OnSortingModeChosen));
    // The rows belong to their sources, which dispose them.
    m_mainEventsList = root->AddModel(Make<TreeModelCollection>("Events", false));
    // Titles arrive as text keys such as "txt_tasksandops_tasks_list_title", so the last argument
    // leaves their translation to the binders.
    m_titleModel = root->AddModel(StringModel::Create("Title", "", true));
    m_conflictEventsCountModel = root->AddModel(IntModel::Create("ConflictEventsCount"));
    m_specialProjectsCountModel = root->AddModel(IntModel::Create("SpecialProjectsCount"));
    m_leadershipEventsCountModel = root->AddModel(IntModel::Create("LeadershipEventsCount"));
    m_operationsCountModel = root->AddModel(IntModel::Create("OperationsCount"));
    m_tasksCountModel = root->AddModel(IntModel::Create("TasksCount"));
    m_allEventsCountModel = root->AddModel(IntModel::Create("AllEventsCount"));
    m_conflictEventsTimerModel = root->AddModel(NamedModelCollection::Create("ConflictEventsTimer"));
    m_specialProjectsTimerModel = root->AddModel(NamedModelCollection::Create("SpecialProjectsTimer"));
    m_leadershipEventsTimerModel = root->AddModel(NamedModelCollection::Create("LeadershipEventsTimer"));
    m_operationsEventsTimerModel = root->AddModel(NamedModelCollection::Create("OperationsEventsTimer"));

    for (const auto& source : AllSources()) source->Initialize(services);
    m_activeFetcher = nullptr;

    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    // Both references are weak, so an action left in the registry keeps neither the screen nor the
    // source alive and does nothing once either is gone.
    const auto list = [this](Ref<IEventSummariesFetcher> source) {
        return Action(
            [self = WeakRef<TasksAndOperationsUIDataProvider>(this), weak = WeakRef<IEventSummariesFetcher>(source)] {
                const auto hub = self.Lock();
                const auto fetcher = weak.Lock();
                if (hub && fetcher) hub->OnFetcherSelected(fetcher);
            });
    };
    // The action keeps the bare pointer to the transition's text. That works because the callers
    // pass string literals, which live as long as the program; text built at run time would need a
    // String here.
    const auto navigate = [&services](const char* transition) {
        return Action([weak = WeakRef<IServiceContext>(&services), transition] {
            if (const auto services = weak.Lock()) {
                services->GetProvider<INavigationService>()->HandleNavigationRequest(transition);
            }
        });
    };
    m_subscriptions.Add(m_actionRegistry->Subscribe("ShowOperations", list(m_sources.Operations)));
    m_subscriptions.Add(m_actionRegistry->Subscribe("ShowAllEvents", list(m_sources.AllEvents)));
    // Conflict and leadership events open hubs of their own through navigation, so on this screen
    // their sources serve the counters, the timers and the list of all events.
    m_subscriptions.Add(m_actionRegistry->Subscribe("ShowConflictEvents", navigate("open_conflict_hub")));
    m_subscriptions.Add(m_actionRegistry->Subscribe("ShowLeadershipEvents", navigate("open_leadership_event_hub")));
    m_subscriptions.Add(m_actionRegistry->Subscribe("ShowSpecialProjects", list(m_sources.SpecialProjects)));
    m_subscriptions.Add(m_actionRegistry->Subscribe("ShowTasks", list(m_sources.Tasks)));
    m_subscriptions.Add(
        m_actionRegistry->Subscribe("Back", Action(Bind(this, &TasksAndOperationsUIDataProvider::BackDelegate))));

    UpdateCounters();
    UpdateTimers();

    if (!CurrentEventFetcher.IsNullOrEmpty()) {
        if (const auto navigation = services.TryGetServiceProvider<INavigationService>()) {
            // The wish to open on a list is used once: the property is cleared so that the next
            // opening does not inject it again, while CurrentEventFetcher still holds it for the
            // lines below.
            if (navigation->PropertyBlock()) navigation->PropertyBlock()->ClearProperty("EventFetcher");
        }
        // A name that is no member keeps the landing page, like `None`.
        const auto type = ParseEnum<EventFetcherTypes>(CurrentEventFetcher);
        if (type == EventFetcherTypes::Tasks) OnFetcherSelected(m_sources.Tasks);
        if (type == EventFetcherTypes::Operations) OnFetcherSelected(m_sources.Operations);
    }
}

// The reward show and the list are still null if Initialize never ran, hence the checks here and
// in ClearMainList. The base class comes last, because clearing the list still works on the tree
// and its headers.
void TasksAndOperationsUIDataProvider::OnDispose() {
    if (m_rewardShow) m_rewardShow->Dispose();
    m_rewardShow = nullptr;
    for (const auto& source : AllSources()) source->Cleanup();
    ClearMainList();
    m_activeFetcher = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

// Headers are made by this class and so disposed here, while the event rows are only taken out of
// the tree. The exchange empties the member before the first Dispose, so the loop walks a list
// that nothing else can change.
void TasksAndOperationsUIDataProvider::ClearMainList() {
    if (m_mainEventsList) m_mainEventsList->GetRoot()->ClearChildren();
    for (const auto& [model, node] : std::exchange(m_headerNodesByHeaderModel, {})) model->Dispose();
    m_headerNodesByCategory.Clear();
}

// Shows a source's list from mode 0, and serves for a refresh too: the change handlers call it
// with the source that is already active. The parameter may then refer to m_activeFetcher itself,
// so that member must not be reset before the assignment.
void TasksAndOperationsUIDataProvider::OnFetcherSelected(const Ref<IEventSummariesFetcher>& fetcher) {
    if (IsDisposed() || !fetcher) return;
    ClearMainList();
    m_isAtLandingPageModel->SetValue(false);
    m_activeFetcher = fetcher;
    m_titleModel->SetValue(fetcher->Title());
    AddEvents(0);
    const int modes = fetcher->FilteringModesCount();
    // A single mode leaves nothing to choose. With three modes, labels 0 to 2 are set and index 0
    // is selected, matching the rows just added; with one, the labels are left alone and the flag
    // turns false.
    if (modes >= 2) {
        ModelList labels;
        for (int i = 0; i < modes; ++i) labels.push_back(StringModel::Create("", fetcher->GetFilteringModeLabel(i)));
        m_filteringModes->SetRange(labels);
        m_filteringModes->SetSelectedIndex(0);
    }
    m_isSortAndFilteringSupported->SetValue(modes >= 2);
}

void TasksAndOperationsUIDataProvider::AddEvents(int filteringMode) {
    const int count = m_activeFetcher->GetVisibleEventsCount(filteringMode);
    for (int index = 0; index < count; ++index) AddEventToMainList(m_activeFetcher->GetEvent(index, filteringMode));
}

// Makes a header on the first row of its category, so headers are added in the order in which the
// rows first need them. Rows with categories 0, 0, 1 give two headers: the second row finds the
// node of the first in the map.
Ref<TreeModelCollection::Node> TasksAndOperationsUIDataProvider::HeaderNode(int category) {
    if (const auto* existing = m_headerNodesByCategory.Find(category)) return *existing;
    auto header = NamedModelCollection::Create("");
    header->AddModel(StringModel::Create("Name", m_activeFetcher->GetCategoryTitle(category)));
    header->AddModel(StringModel::Create("TemplateType", "Header"));
    header->AddModel(BoolModel::Create("IsCollapsed", false));
    header->SetActionContextValue("Expand", ActionContextValue::Valid);
    header->SetActionContextValue("Collapse", ActionContextValue::Valid);
    const auto node = m_mainEventsList->GetRoot()->AddChild(header);
    m_headerNodesByCategory.Set(category, node);
    m_headerNodesByHeaderModel.emplace_back(header, node);
    return node;
}

void TasksAndOperationsUIDataProvider::AddEventToMainList(const Ref<ModelBase>& event) {
    // A null row is skipped, and the rows after it are still added.
    if (!event) return;
    if (m_activeFetcher->UsesCategorySeparators()) {
        HeaderNode(m_activeFetcher->GetEventCategory(event))->AddChild(event);
    } else {
        m_mainEventsList->GetRoot()->AddChild(event);
    }
}

void TasksAndOperationsUIDataProvider::UpdateCounters() {
    if (IsDisposed() || !m_tasksCountModel) return;
    m_conflictEventsCountModel->SetValue(m_sources.ConflictEvents->ActiveEventsCount());
    m_specialProjectsCountModel->SetValue(m_sources.SpecialProjects->ActiveEventsCount());
    m_leadershipEventsCountModel->SetValue(m_sources.LeadershipEvents->ActiveEventsCount());
    m_operationsCountModel->SetValue(m_sources.Operations->ActiveEventsCount());
    m_tasksCountModel->SetValue(m_sources.Tasks->ActiveEventsCount());
    m_allEventsCountModel->SetValue(m_sources.AllEvents->ActiveEventsCount());
}

// Four kinds of event publish a countdown; tasks and the list of all events have a counter alone.
void TasksAndOperationsUIDataProvider::UpdateTimers() {
    const std::pair<Ref<IEventSummariesFetcher>, Ref<NamedModelCollection>> timers[] = {
        {m_sources.ConflictEvents, m_conflictEventsTimerModel},
        {m_sources.LeadershipEvents, m_leadershipEventsTimerModel},
        {m_sources.SpecialProjects, m_specialProjectsTimerModel},
        {m_sources.Operations, m_operationsEventsTimerModel}};
    for (const auto& [source, timer] : timers) {
        const auto [end, title] = source->GetCountdown();
        timer->GetOrCreatePrimitiveChild<StringModel>("Title")->SetValue(title);
        timer->GetOrCreatePrimitiveChild<LongModel>("Count")->SetValue(end);
    }
}

// On the landing page m_activeFetcher is null, which no source's address equals, so just the
// counters change.
void TasksAndOperationsUIDataProvider::OnOnEventAdded(IEventSummariesFetcher& source, const Ref<ModelBase>&) {
    if (IsDisposed()) return;
    if (&source == m_activeFetcher.Get()) OnFetcherSelected(m_activeFetcher);
    UpdateCounters();
}

void TasksAndOperationsUIDataProvider::OnOnEventRemoved(IEventSummariesFetcher& source, const Ref<ModelBase>&) {
    if (IsDisposed()) return;
    if (&source == m_activeFetcher.Get()) OnFetcherSelected(m_activeFetcher);
    UpdateCounters();
}

void TasksAndOperationsUIDataProvider::OnOnEventModified(IEventSummariesFetcher& source, const Ref<ModelBase>&) {
    if (IsDisposed()) return;
    if (&source == m_activeFetcher.Get()) OnFetcherSelected(m_activeFetcher);
    // The tasks list says only "modified" when tasks come and go, so its counter is taken again here.
    if (&source == static_cast<IEventSummariesFetcher*>(m_sources.Tasks.Get())) UpdateCounters();
}

// The active source is dropped first, so if clearing the modes raises a selection change,
// OnSortingModeChosen finds no source and returns at once.
void TasksAndOperationsUIDataProvider::GoToLanding() {
    m_activeFetcher = nullptr;
    ClearMainList();
    m_filteringModes->Clear();
    m_isAtLandingPageModel->SetValue(true);
}

// The source hears of the new mode before its rows are read again, so one that sorts on the change
// can already return them in the new order.
void TasksAndOperationsUIDataProvider::OnSortingModeChosen(const Ref<SelectionListModel>&, int index) {
    if (!m_activeFetcher) return;
    ClearMainList();
    m_activeFetcher->OnFilteringModeChanged(index);
    AddEvents(index);
}

// Goes back one step: a single operation or task returns to its list, a list returns to the
// landing page, and the landing page closes the menu.
void TasksAndOperationsUIDataProvider::BackDelegate() {
    if (m_activeFetcher && m_activeFetcher == Ref<IEventSummariesFetcher>(m_sources.SelectedOperation)) {
        return OnFetcherSelected(m_sources.Operations);
    }
    if (m_activeFetcher && m_activeFetcher == Ref<IEventSummariesFetcher>(m_sources.SelectedTask)) {
        return OnFetcherSelected(m_sources.Tasks);
    }
    // The page of all lists is the menu's first step, so going back from it leaves the menu, as its close button does.
    const bool leavesMenu = !m_activeFetcher;
    // This call sets m_activeFetcher to null, so leavesMenu has to be read before it; afterwards
    // it would be true for a list too.
    GoToLanding();
    m_actionRegistry->TriggerAction("LeaveOperationsPage");
    if (leavesMenu) Services().GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
}

// A model without a usable operation id sends nothing but still returns to the operations list,
// whereas an operation that cannot be completed leaves the screen as it is.
void TasksAndOperationsUIDataProvider::Complete(const Ref<ModelBase>& model) {
    const auto card = model.As<OperationEventCardModel>();
    const EntityId id = card ? card->Id() : EntityId();
    if (!id.IsNull() && !id.IsEmpty()) {
        if (card && !card->CanBeCompleted()) return;
        if (card) m_rewardShow->Completing(*card);
        Services().GetProvider<IPlayerRequestService>()->CompleteOperation(id);
        model->SetActionContextValue("Complete", ActionContextValue::Spinning);
    }
    OnFetcherSelected(m_sources.Operations);
}

// Needs a TaskCardModel, as the result of the cast is not tested here; OnCollectTask checks it
// before calling. The reward show gets the card before the request goes out, so it already knows
// the task when the answer comes.
void TasksAndOperationsUIDataProvider::CollectTask(const Ref<ModelBase>& model) {
    const auto card = model.As<TaskCardModel>();
    if (!card->CanTaskBeCollected()) return;
    card->CollectButtonPressed = true;
    m_rewardShow->Collecting(*card);
    Services().GetProvider<IPlayerRequestService>()->CollectTask(card->TemplateName());
    card->SetActionContextValue("CollectTask", ActionContextValue::Invalid);
}

void TasksAndOperationsUIDataProvider::SelectOperation(const Ref<ModelBase>& model) {
    const auto card = model.As<OperationEventBasicModel>();
    if (!card || card->HasActiveRequestData()) return;
    // The source gets its entity first, because OnFetcherSelected reads its title and rows at
    // once.
    m_sources.SelectedOperation->UpdateModel(Services().EntityManager()->GetEntity(card->Id()));
    OnFetcherSelected(m_sources.SelectedOperation);
}

// A card whose task has a request under way does not open, and neither does a model that is no
// task card.
void TasksAndOperationsUIDataProvider::SelectTask(const Ref<ModelBase>& model) {
    const auto card = model.As<TaskCardModel>();
    if (!card || card->TaskHasActiveRequest()) return;
    m_sources.SelectedTask->UpdateModel(card->TemplateName(), card->JobId());
    OnFetcherSelected(m_sources.SelectedTask);
}

// Searches by model, since the action carries the header that was pressed; a model that is no
// header is ignored. Collapsing sets the node's expanded state to false and the header's
// IsCollapsed to true, so both must be changed together.
void TasksAndOperationsUIDataProvider::SetCollapsed(const Ref<ModelBase>& model, bool collapsed) {
    const auto found =
        std::ranges::find_if(m_headerNodesByHeaderModel, [&](const auto& entry) { return entry.first == model; });
    if (found == m_headerNodesByHeaderModel.end()) return;
    found->second->SetIsExpanded(!collapsed);
    if (const auto flag = model->TryGetModel<BoolModel>("IsCollapsed")) flag->SetValue(collapsed);
}

// Handled is returned even when the task cannot be collected and CollectTask sends nothing, so the
// action is not passed on in that case.
ActionResult TasksAndOperationsUIDataProvider::OnCollectTask(const DataAction& action) {
    const auto card = action.Model.As<TaskCardModel>();
    if (!card || card->TemplateName().IsNullOrEmpty()) return ActionResult::PassOn;
    CollectTask(action.Model);
    return ActionResult::Handled;
}

}  // namespace Brask
