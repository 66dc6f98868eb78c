/*
 * Runs queued loading work in the poll phase of each frame, within a time budget. `Enqueue` stores
 * the work in its operation and adds that to the one `LoadQueue`, which holds it until its turn.
 * `RunNext` takes out the most urgent operation, runs it, marks it done, tells its listeners and
 * then drops both work and listeners.
 */
#include "engine/assets/load_operation.h"

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "engine/scene/frame_loop.h"

namespace Brask::Engine {

/// The operations that wait for their turn.
class LoadQueue final : public Object {
public:
    LoadQueue() { FrameLoop::Attach(FramePhase::Poll, Bind(this, &LoadQueue::RunFrame)); }
    ~LoadQueue() override {
        // Operations still waiting are dropped without running, and their listeners are not told.
        for (const auto& operation : m_waiting) Release(*operation);
    }

    void Add(Ref<LoadOperation> operation) { m_waiting.push_back(std::move(operation)); }

    LoadingPriority Priority = LoadingPriority::Normal;

private:
    void RunFrame() {
        // Indexed by `LoadingPriority`, so the order must match: `High` is 3, which gives 0.050
        // seconds.
        static constexpr double BudgetSeconds[] = {0.002, 0.004, 0.010, 0.050};
        const double deadline = Clock::Monotonic() + BudgetSeconds[static_cast<int>(Priority)];
        // Bounded by the count, since a stepped clock stands still and a listener may queue more.
        for (size_t remaining = m_waiting.size(); remaining > 0; --remaining) {
            RunNext();
            // Checked after the work, so even a long operation is never starved, but it can
            // overrun the budget.
            if (Clock::Monotonic() >= deadline) break;
        }
    }

    // The queue must not be empty. `RunFrame` sees to that, because nothing else removes
    // operations.
    void RunNext() {
        // Among equals `max_element` returns the first, which keeps the order of asking:
        // priorities 0, 5, 5 give the second.
        const auto next = std::ranges::max_element(m_waiting, {}, [](const auto& each) { return each->Priority; });
        const Ref<LoadOperation> operation = *next;
        // Taken out before it runs, since the work may queue more and so invalidate the iterator.
        m_waiting.erase(next);
        CatchAndLog("loading", operation->m_work);
        // Set before the event, so listeners see it as done, and also when the work threw.
        operation->m_isDone = true;
        CatchAndLog("completing a load", [&] { operation->Completed.Raise(); });
        Release(*operation);
    }

    /// The work and the listeners usually hold the operation.
    static void Release(LoadOperation& operation) {
        // The work of a `LoadRequest` captures the request itself, a cycle that would never be
        // freed without this.
        operation.m_work = nullptr;
        operation.Completed.Clear();
    }

    std::vector<Ref<LoadOperation>> m_waiting;
};

Ref<LoadOperation> LoadOperation::Start(Action work) {
    auto operation = Make<LoadOperation>();
    operation->Enqueue(std::move(work));
    return operation;
}

void LoadOperation::Enqueue(Action work) {
    m_work = std::move(work);
    Global<LoadQueue>::Get().Add(this);
}

void SetBackgroundLoadingPriority(LoadingPriority priority) {
    Global<LoadQueue>::Get().Priority = priority;
}

LoadingPriority BackgroundLoadingPriority() {
    return Global<LoadQueue>::Get().Priority;
}

}  // namespace Brask::Engine
