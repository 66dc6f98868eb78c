#pragma once

#include "core/delegate.h"
#include "core/enum.h"
#include "foundation/binding/models/named_model_collection.h"

namespace Brask {

class IServiceContext;
class IEventSummariesFetcher;

/// Which list the tasks-and-operations screen opens on; the value of the navigation property "EventFetcher".
BRASK_ENUM(EventFetcherTypes, None, Tasks, Operations);

using EventSummariesEvent = Event<IEventSummariesFetcher&, const Ref<ModelBase>&>;

/// A source of one list of the tasks-and-operations screen: its events, their categories, its sorting modes and its
/// countdown. Events are models that the source makes and disposes.
class IEventSummariesFetcher : public virtual Object {
public:
    virtual void Initialize(IServiceContext& services) = 0;
    /// Untranslated.
    virtual String Title() const = 0;
    virtual void Cleanup() = 0;
    virtual int TotalEventsCount() const = 0;
    /// The counter on the landing page.
    virtual int ActiveEventsCount() const = 0;
    virtual Ref<ModelBase> GetEvent(int index, int filteringMode) = 0;
    virtual bool UsesCategorySeparators() const = 0;
    virtual int GetEventCategory(const Ref<ModelBase>& eventModel) const = 0;
    /// Translated.
    virtual String GetCategoryTitle(int category) const = 0;
    /// The end in universe milliseconds, and the translated title.
    virtual std::pair<int64_t, String> GetCountdown() const = 0;
    virtual int FilteringModesCount() const = 0;
    virtual String GetFilteringModeLabel(int index) const = 0;
    virtual void OnFilteringModeChanged(int mode) = 0;
    virtual int GetVisibleEventsCount(int filteringMode) const = 0;

    EventSummariesEvent OnEventAdded;
    /// Raised before the event is disposed.
    EventSummariesEvent OnEventRemoved;
    /// The model is null when the change concerns several.
    EventSummariesEvent OnEventModified;
};

/// What most sources share: the services, and defaults for sources without sorting modes or countdown.
class EventSummariesFetcherBase : public IEventSummariesFetcher {
public:
    void Initialize(IServiceContext& services) override { m_services = &services; }
    void Cleanup() override {}
    int FilteringModesCount() const override { return 0; }
    String GetFilteringModeLabel(int) const override { return {}; }
    void OnFilteringModeChanged(int) override {}
    int GetVisibleEventsCount(int) const override { return 0; }
    std::pair<int64_t, String> GetCountdown() const override { return {0, {}}; }

protected:
    /// Null before `Initialize`.
    Ref<IServiceContext> Services() const { return m_services.Lock(); }
    void FireEventAddedEvent(const Ref<ModelBase>& model) { OnEventAdded.Raise(*this, model); }
    void FireEventRemovedEvent(const Ref<ModelBase>& model) { OnEventRemoved.Raise(*this, model); }
    void FireEventModifiedEvent(const Ref<ModelBase>& model) { OnEventModified.Raise(*this, model); }
    String Translate(std::string_view id) const;

private:
    WeakRef<IServiceContext> m_services;
};

/// Orders events by their "EndTime", the earliest first; an event without one ends at 0.
class EndingSoonerEventComparer {
public:
    static int64_t GetEventEndTime(const ModelBase& eventModel);
    int operator()(const Ref<ModelBase>& left, const Ref<ModelBase>& right) const;
};

/// A stand-in list for building list screens before their source exists.
class DummyEventFetcher final : public IEventSummariesFetcher {
public:
    DummyEventFetcher(String eventType, int categories, int eventsPerCategory);

    void Initialize(IServiceContext& services) override;
    String Title() const override { return {}; }
    void Cleanup() override;
    int TotalEventsCount() const override { return m_categories; }
    int ActiveEventsCount() const override { return m_categories; }
    Ref<ModelBase> GetEvent(int index, int filteringMode) override;
    bool UsesCategorySeparators() const override { return true; }
    int GetEventCategory(const Ref<ModelBase>& eventModel) const override;
    String GetCategoryTitle(int category) const override;
    std::pair<int64_t, String> GetCountdown() const override { return {0, {}}; }
    int FilteringModesCount() const override { return 5; }
    String GetFilteringModeLabel(int index) const override;
    void OnFilteringModeChanged(int) override {}
    int GetVisibleEventsCount(int) const override { return 0; }

private:
    String m_eventType;
    int m_categories;
    int m_eventsPerCategory;
    std::vector<Ref<NamedModelCollection>> m_events;
};

/// The conflict and the leadership events in one list, the conflicts first.
class AllEventSummariesFetcher final : public EventSummariesFetcherBase {
public:
    static constexpr const char* CONFLICT_EVENTS_HEADER = "txt_tasks_operations_conflictevent_all_header";
    static constexpr const char* LEADERSHIP_EVENTS_HEADER = "txt_tasks_operations_leadershipevent_all_header";
    static constexpr const char* SORT_FILTER_ENDTIME = "txt_event_startend_timer_filter_label";
    static constexpr const char* SORT_FILTER_PROXIMITY = "txt_event_proximity_filter_label";
    BRASK_NESTED_ENUM(Categories, ConflictEvents, LeadershipEvents);
    BRASK_NESTED_ENUM(AllEvent_SortModes, EndTime, Proximity);

    AllEventSummariesFetcher(Ref<IEventSummariesFetcher> conflicts, Ref<IEventSummariesFetcher> leadership);

    String Title() const override { return "txt_tasksandops_all_events_list_title"; }
    void Cleanup() override { m_fetchersByModel.clear(); }
    int TotalEventsCount() const override;
    int ActiveEventsCount() const override;
    Ref<ModelBase> GetEvent(int index, int filteringMode) override;
    bool UsesCategorySeparators() const override { return true; }
    int GetEventCategory(const Ref<ModelBase>& eventModel) const override;
    String GetCategoryTitle(int category) const override;
    int FilteringModesCount() const override { return 2; }
    String GetFilteringModeLabel(int index) const override;
    void OnFilteringModeChanged(int mode) override;
    int GetVisibleEventsCount(int filteringMode) const override;

private:
    WeakRef<IEventSummariesFetcher> m_conflicts;
    WeakRef<IEventSummariesFetcher> m_leadership;
    std::vector<std::pair<Ref<ModelBase>, WeakRef<IEventSummariesFetcher>>> m_fetchersByModel;
};

}  // namespace Brask
