/*
 * Collects callbacks under a mutex and runs them in the thread that calls `Dispatch`.
 */
#include "engine/platform/main_thread_queue.h"

#include "core/engine_log.h"
#include "core/global.h"

namespace Brask::Engine {

const std::shared_ptr<MainThreadQueue>& MainThreadQueue::Instance() {
    struct Holder {
        std::shared_ptr<MainThreadQueue> Queue = std::make_shared<MainThreadQueue>();
    };
    return Global<Holder>::Get().Queue;
}

void MainThreadQueue::Post(std::function<void()> action) {
    {
        std::scoped_lock lock(m_mutex);
        m_actions.push_back(std::move(action));
    }
    m_posted.notify_all();
}

bool MainThreadQueue::WaitForPost(std::chrono::microseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_posted.wait_for(lock, timeout, [&] { return !m_actions.empty(); });
}

void MainThreadQueue::Dispatch() {
    std::vector<std::function<void()>> due;
    {
        std::scoped_lock lock(m_mutex);
        // Swapped out so that no lock is held while the callbacks run: one of them may call `Post`
        // without a deadlock, and what it posts waits for the next `Dispatch`.
        due.swap(m_actions);
    }
    for (const auto& action : due) CatchAndLog("main thread callback", action);
}

}  // namespace Brask::Engine
