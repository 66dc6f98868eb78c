/*
 * Collects actions from any thread and runs them in the application's update callback.
 * `QueueOnMainThread` files each one as immediate or timed under a lock. `Update` advances the
 * clock, takes what is due under that lock and runs it after the lock is released, so an action
 * may queue another without a deadlock.
 */
#include "foundation/threading/main_thread_dispatcher.h"

#include <mutex>

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/scene/time.h"
#include "foundation/frame/i_application_manager.h"

namespace Brask {
namespace {

struct TimedAction {
    // On the scale of `CurrentTime`, which sums the frame deltas passed to `Update`.
    double DoneTime;
    Action Run;
};

struct Queues {
    std::mutex Mutex;
    std::vector<Action> Actions;
    std::vector<TimedAction> TimedActions;
    double CurrentTime = 0;
    Subscriptions Attachment;
};

void RunAction(const Action& action) {
    CatchAndLog("a queued action", [&] {
        if (!action) throw NullReferenceError("An empty action was queued on the main thread.");
        action();
    });
}

/// Takes the immediate actions, then those whose time has come.
std::vector<Action> TakeDueActions(Queues& queues, float deltaTime) {
    std::scoped_lock lock(queues.Mutex);
    auto due = std::exchange(queues.Actions, {});
    queues.CurrentTime += deltaTime;
    // An action queued at 10 with a delay of 0.5 gets the time 10.5, and is taken by the first
    // update that reaches or passes it. Timed actions due together run in the order they were
    // queued, not by their times.
    auto isDue = [&](const TimedAction& timed) { return timed.DoneTime <= queues.CurrentTime; };
    for (const auto& timed : queues.TimedActions) {
        if (isDue(timed)) due.push_back(timed.Run);
    }
    std::erase_if(queues.TimedActions, isDue);
    return due;
}

}  // namespace

void MainThreadDispatcher::QueueOnMainThread(Action action, float delaySeconds) {
    auto& queues = Global<Queues>::Get();
    std::scoped_lock lock(queues.Mutex);
    if (delaySeconds > 0) {
        queues.TimedActions.push_back({queues.CurrentTime + delaySeconds, std::move(action)});
    } else {
        queues.Actions.push_back(std::move(action));
    }
}

void MainThreadDispatcher::AttachTo(IApplicationManager& application) {
    auto& attachment = Global<Queues>::Get().Attachment;
    // A second call replaces the subscriptions; otherwise `Update` would run twice a frame and
    // delays would pass at double speed.
    attachment.Clear();
    attachment.Add(application.OnUpdate, [] { Update(Engine::Time::UnscaledDeltaTime()); });
    attachment.Add(application.OnQuit, &CleanUp);
}

void MainThreadDispatcher::Update(float unscaledDeltaTime) {
    for (const auto& action : TakeDueActions(Global<Queues>::Get(), unscaledDeltaTime)) RunAction(action);
}

void MainThreadDispatcher::CleanUp() {
    auto& queues = Global<Queues>::Get();
    queues.Attachment.Clear();
    // The result is discarded, which drops the immediate actions; the 0 keeps the clock still.
    TakeDueActions(queues, 0);
    std::unique_lock lock(queues.Mutex);
    // A capture's destructor may queue an action, which needs this same mutex.
    const auto dropped = std::exchange(queues.TimedActions, {});
    lock.unlock();  // Before their captures are released.
}

void QueudAction::Queue() {
    // `exchange` returns the old value, so just the first request of a burst queues the task.
    if (!m_isQueued.exchange(true)) MainThreadDispatcher::QueueOnMainThread(BindStrong(this, &QueudAction::DoTask));
}

void QueudAction::DoTask() {
    // Cleared before the action runs, so that a request made during the run queues another one,
    // and an exception cannot leave the flag set.
    m_isQueued = false;
    m_action();
}

}  // namespace Brask
