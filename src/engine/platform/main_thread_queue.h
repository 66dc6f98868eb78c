#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Brask::Engine {

/// How the engine's own threads (network, loading) hand results to the main thread.
class MainThreadQueue {
public:
    /// The process's queue; ask for it on the main thread. Another thread keeps the pointer, so it may go on posting
    /// while the process's state is torn down.
    static const std::shared_ptr<MainThreadQueue>& Instance();

    /// Any thread.
    void Post(std::function<void()> action);
    /// Runs, in order, what was posted before this call, and logs what it throws. The frame loop calls it once a frame;
    /// a test without a frame loop calls it itself.
    void Dispatch();
    /// Blocks until something is posted that has not been dispatched yet, or the time is up, and tells whether it was:
    /// for a test that has nothing to do until another thread reports.
    bool WaitForPost(std::chrono::microseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::vector<std::function<void()>> m_actions;
};

}  // namespace Brask::Engine
