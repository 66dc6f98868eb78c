#pragma once

#include "core/delegate.h"
#include "foundation/collections/worry_free_list.h"

namespace Brask {

/// The event of a model. Unlike `Event`, a listener that is removed before its turn is not called, and a raise from
/// inside a raise takes the outer one's place, so that later listeners hear only the newer state.
template <class... Args>
class ChangeSafeEvent {
public:
    using Listener = Delegate<void(Args...)>;

    ChangeSafeEvent() = default;
    ChangeSafeEvent(const ChangeSafeEvent&) = delete;
    ChangeSafeEvent& operator=(const ChangeSafeEvent&) = delete;

    void Add(Listener listener) {
        if (!m_listeners) m_listeners = std::make_shared<List>();
        m_listeners->Add(std::move(listener));
    }
    void Remove(const Listener& listener) {
        if (m_listeners) m_listeners->Remove(listener);
    }
    [[nodiscard]] Action Subscribe(Listener listener) {
        Add(listener);
        return [weak = std::weak_ptr(m_listeners), listener] {
            if (auto listeners = weak.lock()) listeners->Remove(listener);
        };
    }
    void Clear() { m_listeners = nullptr; }
    bool HasListeners() const { return m_listeners && !m_listeners->IsEmpty(); }

    void Raise(Args... args) const {
        const auto listeners = m_listeners;
        if (!listeners) return;
        const unsigned raise = ++listeners->Raises;
        listeners->Walk([&](Listener listener) {
            if (listener.IsExpired()) {
                listeners->Remove(listener);
            } else if (listeners->Raises == raise) {
                listener(args...);
            }
        });
    }

private:
    struct List : WorryFreeList<Listener> {
        unsigned Raises = 0;
    };

    std::shared_ptr<List> m_listeners;
};

}  // namespace Brask
