/*
 * Runs jobs from one shared queue on a fixed number of slots, each with at most one thread.
 * `Submit` queues the job and starts a thread if a slot is free. That thread takes jobs until the
 * queue is empty, then frees its slot and ends. `Close` refuses new jobs, drops the waiting ones
 * and joins the threads.
 */
#include "foundation/threading/threader.h"

#include <deque>
#include <mutex>
#include <thread>

#include "core/engine_log.h"
#include "core/global.h"

namespace Brask {
namespace {

/// A job is called until it returns false.
using Job = Delegate<bool()>;

class ThreadPool {
public:
    ~ThreadPool() { Close(); }

    void SetSlotCount(int count) {
        std::scoped_lock lock(m_mutex);
        // Fixed once the slots exist, because running threads hold references into the vector and
        // a resize could move them.
        if (m_slots.empty()) m_slotCount = count;
    }

    void Submit(Job job) {
        std::scoped_lock lock(m_mutex);
        if (m_isClosed) return;
        // Creates the slots on the first job; later calls find the size unchanged.
        m_slots.resize(m_slotCount);
        m_pendingJobs.push_back(std::move(job));
        const auto free = std::ranges::find_if(m_slots, &ThreadedTask::IsAvailable);
        // With no slot free, a working thread will find the job when it next looks at the queue.
        if (free == m_slots.end()) return;
        // The slot's last thread needs the lock no more, so joining it here cannot block for long.
        free->Thread = std::jthread([this, &slot = *free] { Work(slot); });
        free->IsAvailable = false;
    }

    void Close() {
        std::unique_lock lock(m_mutex);
        m_isClosed = true;
        const auto dropped = std::exchange(m_pendingJobs, {});
        // Threads need the lock to finish in `TakeJobOrFree`, so joining under it would deadlock.
        // The slots can be walked without it, since `Submit` no longer touches them once
        // `m_isClosed` is set.
        lock.unlock();
        for (auto& slot : m_slots) {
            if (slot.Thread.joinable()) slot.Thread.join();
        }
    }

private:
    struct ThreadedTask {
        std::jthread Thread;
        bool IsAvailable = true;
    };

    void Work(ThreadedTask& slot) {
        while (const auto job = TakeJobOrFree(slot)) {
            // A job that throws is not called again, and the thread goes on to the next. Closing
            // is noticed between two calls, so a long call holds up `Close` until it returns.
            CatchAndLog("a background job", [&] {
                while ((*job)() && !m_isClosed) continue;
            });
        }
    }

    std::optional<Job> TakeJobOrFree(ThreadedTask& slot) {
        std::scoped_lock lock(m_mutex);
        // Checking the queue and freeing the slot under one lock ensures that no job is left
        // waiting beside a slot that has just become free.
        slot.IsAvailable = m_pendingJobs.empty();
        if (slot.IsAvailable) return std::nullopt;
        Job job = std::move(m_pendingJobs.front());
        m_pendingJobs.pop_front();
        return job;
    }

    std::mutex m_mutex;
    int m_slotCount = Threader::DefaultMaxThreads;
    std::vector<ThreadedTask> m_slots;
    std::deque<Job> m_pendingJobs;
    // Atomic because `Work` reads it without the lock.
    std::atomic<bool> m_isClosed = false;
};

}  // namespace

void Threader::Initialize(int maxThreads) {
    if (maxThreads == -1) return;
    if (maxThreads < 1) throw OutOfRangeError("The pool needs at least one thread.");
    Global<ThreadPool>::Get().SetSlotCount(maxThreads);
}

void Threader::RunAsync(Action action) {
    RunTask([action = std::move(action)] {
        action();
        // Ends the task after a single call.
        return false;
    });
}

void Threader::RunTask(Delegate<bool()> task) {
    Global<ThreadPool>::Get().Submit(std::move(task));
}

void Threader::CleanUp() {
    Global<ThreadPool>::Get().Close();
}

}  // namespace Brask
