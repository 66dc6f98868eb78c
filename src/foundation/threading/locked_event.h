#pragma once

#include <memory>
#include <mutex>

#include "core/containers.h"
#include "core/delegate.h"

namespace Brask {

template <class Signature>
class LockedEvent;

/// An `Event` for any thread. Listeners are called outside the lock, on the thread that raises, so one that was just
/// removed may still get a last call.
template <class R, class... Args>
class LockedEvent<R(Args...)> {
public:
    using Listener = Delegate<R(Args...)>;

    void Add(Listener listener) {
        std::scoped_lock lock(m_state->Mutex);
        m_state->Listeners.push_back(std::move(listener));
    }
    void Remove(const Listener& listener) { m_state->Remove(listener); }
    /// Adds a listener and returns what removes it again, which stays safe to call after the event is gone.
    [[nodiscard]] Action Subscribe(Listener listener) {
        Add(listener);
        return [weak = std::weak_ptr(m_state), listener] {
            if (auto state = weak.lock()) state->Remove(listener);
        };
    }

    std::vector<Listener> Listeners() const {
        std::scoped_lock lock(m_state->Mutex);
        return m_state->Listeners;
    }
    void Raise(Args... args) const {
        for (const auto& listener : Listeners()) listener(args...);
    }

private:
    struct State {
        void Remove(const Listener& listener) {
            std::scoped_lock lock(Mutex);
            RemoveFirst(Listeners, listener);
        }

        std::mutex Mutex;
        std::vector<Listener> Listeners;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace Brask
