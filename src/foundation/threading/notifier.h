#pragma once

#include <atomic>

#include "foundation/threading/locked_event.h"

namespace Brask {

/// A flag that only one caller succeeds in raising. Any thread.
class AtomicActivation {
public:
    bool TryActivate() { return !m_isActive.exchange(true); }
    bool IsActive() const { return m_isActive; }
    void Reset() { m_isActive = false; }

private:
    std::atomic<bool> m_isActive = false;
};

/// A one-shot notification that also reaches listeners who come after it. Any thread.
template <class T>
class Notifier {
public:
    using Listener = Delegate<void(const T&)>;

    explicit Notifier(T parameter) : m_parameter(std::move(parameter)) {}

    /// Only the first call, since construction or `Reset`, does anything.
    void Notify() {
        std::unique_lock lock(m_mutex);
        if (!m_activated.TryActivate()) return;
        const auto listeners = m_listeners;
        lock.unlock();
        for (const auto& listener : listeners) listener(m_parameter);
    }
    void Add(Listener listener) {
        std::unique_lock lock(m_mutex);
        m_listeners.push_back(listener);
        const bool hasFired = m_activated.IsActive();
        lock.unlock();
        if (hasFired) listener(m_parameter);
    }
    void Remove(const Listener& listener) {
        std::scoped_lock lock(m_mutex);
        RemoveFirst(m_listeners, listener);
    }
    void Reset() { m_activated.Reset(); }

private:
    const T m_parameter;
    std::mutex m_mutex;
    std::vector<Listener> m_listeners;
    AtomicActivation m_activated;
};

}  // namespace Brask
