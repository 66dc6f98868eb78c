/*
 * Provides event models to a list by index, with their categories, titles and sort labels. The
 * combined fetcher joins a conflict source and a leadership source into one index range, conflicts
 * first, and records the source of each event it hands out. GetEventCategory relies on that
 * record, so GetEvent has to come first for an event. A second fetcher serves generated
 * placeholder events, and a comparer orders events by their end time.
 */
#include "screens/shared/tasks/event_summaries_fetcher.h"

#include "contracts/ui/i_localization_service.h"
#include "core/format.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/service_context.h"

namespace Brask {

// Without services or a localization service the id itself is returned, so the text is not blank.
String EventSummariesFetcherBase::Translate(std::string_view id) const {
    const auto services = Services();
    const auto localization = services ? services->TryGetServiceProvider<ILocalizationService>() : nullptr;
    return localization ? localization->Translate(id) : String(id);
}

int64_t EndingSoonerEventComparer::GetEventEndTime(const ModelBase& eventModel) {
    // The const_cast is there for the lookup; the event is only read. An event without "EndTime"
    // compares as if it ended at 0.
    const auto end = const_cast<ModelBase&>(eventModel).TryGetModel<PrimitiveModel>("EndTime");
    return end ? end->AsLong() : 0;
}

int EndingSoonerEventComparer::operator()(const Ref<ModelBase>& left, const Ref<ModelBase>& right) const {
    // A null on either side compares as equal, so neither is dereferenced.
    if (!left || !right) return 0;
    return Compare(GetEventEndTime(*left), GetEventEndTime(*right));
}

DummyEventFetcher::DummyEventFetcher(String eventType, int categories, int eventsPerCategory)
    : m_eventType(std::move(eventType)), m_categories(categories), m_eventsPerCategory(eventsPerCategory) {}

void DummyEventFetcher::Initialize(IServiceContext&) {
    // The events are appended, so a second call without Cleanup in between doubles them. They lie
    // category after category, which GetEventCategory depends on.
    for (int i = 0; i < m_categories * m_eventsPerCategory; ++i) {
        auto event = NamedModelCollection::Create("");
        event->AddModel(StringModel::Create("TemplateType", m_eventType));
        m_events.push_back(event);
    }
}

// The listeners go with the events, so anyone who wants to hear of later changes has to subscribe
// again.
void DummyEventFetcher::Cleanup() {
    m_events.clear();
    OnEventAdded.Clear();
    OnEventRemoved.Clear();
    OnEventModified.Clear();
}

Ref<ModelBase> DummyEventFetcher::GetEvent(int index, int) {
    return At(m_events, index);
}

int DummyEventFetcher::GetEventCategory(const Ref<ModelBase>& eventModel) const {
    const auto found = std::ranges::find(m_events, eventModel);
    // An unknown event falls into category 0, and the second test keeps the division below from
    // dividing by zero.
    if (found == m_events.end() || m_eventsPerCategory <= 0) return 0;
    // With 3 events per category, the event at position 7 is in category 7 / 3 = 2.
    return static_cast<int>(found - m_events.begin()) / m_eventsPerCategory;
}

String DummyEventFetcher::GetCategoryTitle(int category) const {
    return m_eventType + Format("{0}", category);
}

String DummyEventFetcher::GetFilteringModeLabel(int index) const {
    return Format("Filtering mode {0}", index);
}

AllEventSummariesFetcher::AllEventSummariesFetcher(Ref<IEventSummariesFetcher> conflicts,
                                                   Ref<IEventSummariesFetcher> leadership)
    : m_conflicts(conflicts), m_leadership(leadership) {}

// The sources are held weakly, and one that no longer exists counts as having no events.
int AllEventSummariesFetcher::TotalEventsCount() const {
    const auto conflicts = m_conflicts.Lock();
    const auto leadership = m_leadership.Lock();
    return (conflicts ? conflicts->TotalEventsCount() : 0) + (leadership ? leadership->TotalEventsCount() : 0);
}

int AllEventSummariesFetcher::ActiveEventsCount() const {
    const auto conflicts = m_conflicts.Lock();
    const auto leadership = m_leadership.Lock();
    return (conflicts ? conflicts->ActiveEventsCount() : 0) + (leadership ? leadership->ActiveEventsCount() : 0);
}

Ref<ModelBase> AllEventSummariesFetcher::GetEvent(int index, int filteringMode) {
    const auto conflicts = m_conflicts.Lock();
    const auto leadership = m_leadership.Lock();
    const int conflictTotal = conflicts ? conflicts->TotalEventsCount() : 0;
    // With 5 conflicts, index 4 is the last conflict and index 7 is leadership event 2. If the
    // conflict source is gone, its total is 0 and leadership events start at index 0.
    const Ref<IEventSummariesFetcher> source = index < conflictTotal ? conflicts : leadership;
    if (!source) return nullptr;
    const auto event = source->GetEvent(index < conflictTotal ? index : index - conflictTotal, filteringMode);
    // An event fetched again overwrites its entry. A second entry would have no effect, because
    // the lookup in GetEventCategory stops at the first match.
    const auto recorded =
        std::ranges::find_if(m_fetchersByModel, [&](const auto& entry) { return entry.first == event; });
    if (recorded != m_fetchersByModel.end())
        recorded->second = source;
    else
        m_fetchersByModel.emplace_back(event, source);
    return event;
}

int AllEventSummariesFetcher::GetEventCategory(const Ref<ModelBase>& eventModel) const {
    const auto recorded =
        std::ranges::find_if(m_fetchersByModel, [&](const auto& entry) { return entry.first == eventModel; });
    // An event that GetEvent has not handed out is taken for a conflict.
    if (recorded == m_fetchersByModel.end()) return static_cast<int>(Categories::ConflictEvents);
    return recorded->second.Lock() == m_leadership.Lock() ? static_cast<int>(Categories::LeadershipEvents)
                                                          : static_cast<int>(Categories::ConflictEvents);
}

String AllEventSummariesFetcher::GetCategoryTitle(int category) const {
    if (category == static_cast<int>(Categories::ConflictEvents)) return Translate(CONFLICT_EVENTS_HEADER);
    if (category == static_cast<int>(Categories::LeadershipEvents)) return Translate(LEADERSHIP_EVENTS_HEADER);
    return {};
}

String AllEventSummariesFetcher::GetFilteringModeLabel(int index) const {
    if (index == static_cast<int>(AllEvent_SortModes::EndTime)) return Translate(SORT_FILTER_ENDTIME);
    if (index == static_cast<int>(AllEvent_SortModes::Proximity)) return Translate(SORT_FILTER_PROXIMITY);
    return {};
}

void AllEventSummariesFetcher::OnFilteringModeChanged(int mode) {
    // Modes other than 0 and 1 are ignored. The change goes to the conflict source alone; the
    // leadership source sees a mode only as the argument of GetEvent.
    if (mode != 0 && mode != 1) return;
    if (const auto conflicts = m_conflicts.Lock()) conflicts->OnFilteringModeChanged(mode);
}

int AllEventSummariesFetcher::GetVisibleEventsCount(int filteringMode) const {
    // Both modes show every event, as they change the order and hide nothing; another mode shows
    // none.
    return filteringMode == 0 || filteringMode == 1 ? TotalEventsCount() : 0;
}

}  // namespace Brask
