#pragma once

#include <atomic>

#include "core/delegate.h"

namespace Brask {

class IApplicationManager;

/// Defers work to a later frame of the main thread. What an action throws is logged, and the rest still run.
class MainThreadDispatcher {
public:
    MainThreadDispatcher() = delete;

    /// Any thread. Runs at the next update or, with a delay above 0, after that many seconds of unscaled frame time.
    static void QueueOnMainThread(Action action, float delaySeconds = 0);

    /// Has `Update` called every frame until the application quits. The application manager does this as it is made,
    /// since a first use may come from a thread that must not touch the frame callbacks.
    static void AttachTo(IApplicationManager& application);
    /// Actions that are queued meanwhile wait for a later update.
    static void Update(float unscaledDeltaTime);
    /// Stops the updates, and drops what is queued.
    static void CleanUp();
};

/// An action that any thread may ask for any number of times, and that runs once on the main thread for each burst.
class QueudAction final : public Object {
public:
    explicit QueudAction(Action action) : m_action(std::move(action)) {}

    void Queue();

private:
    void DoTask();

    const Action m_action;
    std::atomic<bool> m_isQueued = false;
};

}  // namespace Brask
