/*
 * Routes an event to the listeners filed under its runtime class, either at once or from a
 * first-in, first-out queue that is drained through the same path. Adding searches the lists of
 * every class, so a callback is not filed twice. Removing the last listener of a class also drops
 * its key, which is why queueing can take a present key to mean that somebody listens.
 */
#include "foundation/event_dispatcher.h"

#include "core/clock.h"

namespace Brask {
namespace {

std::type_index ClassOf(const IEvent& event) {
    return typeid(event);
}

}  // namespace

void EventDispatcher::TriggerEvent(const Ref<IEvent>& event) {
    const Ref self(this);
    const auto held = event;
    // A copy, so that listeners may add or remove others during the loop: if A removes B, B is
    // still called this time.
    const auto listeners = m_delegates.GetOrDefault(ClassOf(*held));
    for (const auto& listener : listeners) listener->Invoke(*held);
    for (const auto& listener : listeners) {
        // A callback may already have taken this listener out; Remove then finds nothing and does
        // nothing.
        if (listener->IsOnce || listener->IsExpired()) Remove(listener);
    }
}

bool EventDispatcher::QueueEvent(Ref<IEvent> event) {
    if (!m_delegates.Contains(ClassOf(*event))) return false;
    m_eventQueue.push_back(std::move(event));
    return true;
}

void EventDispatcher::ProcessEvents() {
    const Ref self(this);
    const double start = Clock::Monotonic();
    while (!m_eventQueue.empty()) {
        // Checked between events, so one slow listener can overrun the limit. What is left stays
        // queued in order for the next call.
        if (LimitQueueProcesing && Clock::Monotonic() - start > QueueProcessTime) return;
        const auto event = std::move(m_eventQueue.front());
        // Popped before the dispatch: if a listener throws, its event is not sent again by the
        // next call.
        m_eventQueue.pop_front();
        TriggerEvent(event);
    }
}

void EventDispatcher::RemoveAll() {
    m_delegates.Clear();
}

void EventDispatcher::CleanUp() {
    RemoveAll();
    m_eventQueue.clear();
}

void EventDispatcher::AddDelegate(std::shared_ptr<Listener> listener) {
    if (Find(*listener)) {
        throw Error(
            "Delegate already registered with EventDispatcher. You cannot use the same callback function for multiple "
            "events.");
    }
    auto& listeners = m_delegates.GetOrAdd(listener->Type);
    listeners.push_back(std::move(listener));
}

std::shared_ptr<EventDispatcher::Listener> EventDispatcher::Find(const Listener& wanted) const {
    for (const auto& [type, listeners] : m_delegates) {
        const auto found = std::ranges::find_if(listeners, [&](const auto& each) { return each->Equals(wanted); });
        if (found != listeners.end()) return *found;
    }
    return nullptr;
}

void EventDispatcher::Remove(const std::shared_ptr<Listener>& listener) {
    auto* listeners = listener ? m_delegates.Find(listener->Type) : nullptr;
    if (listeners && RemoveFirst(*listeners, listener) && listeners->empty()) m_delegates.Remove(listener->Type);
}

}  // namespace Brask
