#pragma once

#include <chrono>
#include <condition_variable>
#include <optional>
#include <thread>

#include "core/engine_log.h"
#include "foundation/threading/locked_event.h"

namespace Brask {

/// Merges a burst of changes into one notification after a quiet period, in real time. Any thread. The notification
/// comes on a thread of its own, and its handlers must not destroy the coalescer.
template <class T>
class ChangeCoalescer {
public:
    explicit ChangeCoalescer(double timeoutInSeconds) : m_timeout(timeoutInSeconds) {}

    T Value() const {
        std::scoped_lock lock(m_mutex);
        return m_value;
    }
    /// Cancels a pending notification, and schedules none.
    void SetValue(T value) { Store(std::move(value), std::nullopt); }
    /// Begins the quiet period anew.
    void ChangeValue(T value) { Store(std::move(value), std::chrono::steady_clock::now() + m_timeout); }
    void Dispose() { m_timer.request_stop(); }

    LockedEvent<void(ChangeCoalescer&, const T&)> ChangeDidOccur;

private:
    using Duration = std::chrono::duration<double>;
    using Deadline = std::optional<std::chrono::time_point<std::chrono::steady_clock, Duration>>;

    void Store(T value, Deadline deadline) {
        std::scoped_lock lock(m_mutex);
        m_value = std::move(value);
        m_deadline = deadline;
        m_wake.notify_one();
    }

    void RunTimer(const std::stop_token& stop) {
        std::unique_lock lock(m_mutex);
        while (m_wake.wait(lock, stop, [&] { return m_deadline.has_value(); })) {
            const auto deadline = *m_deadline;
            const bool wasMoved = m_wake.wait_until(lock, stop, deadline, [&] { return m_deadline != deadline; });
            if (stop.stop_requested()) return;
            if (wasMoved) continue;
            m_deadline.reset();
            const T value = m_value;
            lock.unlock();
            CatchAndLog("a coalesced change", [&] { ChangeDidOccur.Raise(*this, value); });
            lock.lock();
        }
    }

    const Duration m_timeout;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    T m_value{};
    Deadline m_deadline;
    std::jthread m_timer{[this](const std::stop_token& stop) { RunTimer(stop); }};  // Last: it is joined first.
};

}  // namespace Brask
