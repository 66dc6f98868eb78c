/*
 * Drives coroutines step by step, each step given the time that passed. `Resume` asks the state
 * whether the current wait is over and, if so, continues the frame, which runs on until a further
 * wait or its end. A routine may await another, which is then stepped through its parent.
 * Exceptions travel through `Failure`: an inner routine's is rethrown inside the awaiting frame,
 * and one that escapes the frame is rethrown by `Resume`.
 */
#include "core/routine.h"

namespace Brask {

struct Routine::State {
    ~State() { Destroy(); }

    // May run again, as the destructor also calls it. `Frame` is emptied before it is destroyed,
    // so a nested call finds nothing to destroy twice.
    void Destroy() {
        IsStopped = true;
        std::exchange(Inner, {}).Stop();
        Wait = {};
        if (auto frame = std::exchange(Frame, nullptr)) frame.destroy();
    }

    /// Runs the awaited routine for a step. True once it has ended; what it threw waits in `Failure`.
    bool StepInner(float deltaTime, float unscaledDeltaTime) {
        try {
            if (Inner.Resume(deltaTime, unscaledDeltaTime)) return false;
        } catch (...) {
            Failure = std::current_exception();
        }
        Inner = {};
        return true;
    }

    bool IsWaitOver(float deltaTime, float unscaledDeltaTime) {
        // An inner routine goes before a condition, and a condition before the countdown.
        if (Inner) return StepInner(deltaTime, unscaledDeltaTime);
        if (Wait.Condition) return Wait.Condition();
        Wait.Seconds -= Wait.IsUnscaled ? unscaledDeltaTime : deltaTime;
        // A wait of 0.05 with steps of 0.02 ends on the third step; the overshoot is not carried
        // over. NaN counts as over.
        return !(Wait.Seconds > 0);
    }

    std::coroutine_handle<> Frame;
    RoutineWait Wait;
    Routine Inner;
    std::exception_ptr Failure;
    bool IsRunning = false;
    bool IsStopped = false;
};

Routine Routine::promise_type::get_return_object() {
    Routine routine;
    routine.m_state = std::make_shared<State>();
    // The promise keeps a plain pointer: the state owns the frame, so a shared one would form a
    // cycle.
    m_state = routine.m_state.get();
    m_state->Frame = std::coroutine_handle<promise_type>::from_promise(*this);
    return routine;
}

void Routine::promise_type::unhandled_exception() {
    m_state->Failure = std::current_exception();
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(RoutineWait wait) {
    m_state->Wait = std::move(wait);
    return {*m_state, !m_state->IsStopped && m_state->Wait.Condition()};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Routine inner) {
    m_state->Wait = {};
    m_state->Inner = std::move(inner);
    // The inner routine takes its first step at once, with no time passed. `IsStopped` is tested
    // again because that step may have stopped this routine.
    return {*m_state, !m_state->IsStopped && m_state->StepInner(0, 0) && !m_state->IsStopped};
}

void Routine::promise_type::Awaiter::await_resume() const {
    // Taking the failure out keeps `Resume` from reporting it again if the frame catches it.
    if (Owner.Failure) std::rethrow_exception(std::exchange(Owner.Failure, nullptr));
}

bool Routine::Resume(float deltaTime, float unscaledDeltaTime) const {
    if (IsDone()) return false;
    // Keeps the state alive even if the step drops the last other handle to it.
    const auto state = m_state;
    // A call from within the routine's own step does nothing and reports it as still going.
    if (std::exchange(state->IsRunning, true)) return true;
    try {
        if (state->IsWaitOver(deltaTime, unscaledDeltaTime) && !state->IsStopped) state->Frame.resume();
    } catch (...) {
        state->Failure = std::current_exception();
    }
    state->IsRunning = false;

    const auto failure = std::exchange(state->Failure, nullptr);
    // Destroying comes before the rethrow, so the routine is already done when the caller sees the
    // exception.
    if (failure || state->IsStopped || state->Frame.done()) state->Destroy();
    if (failure) std::rethrow_exception(failure);
    return !state->IsStopped;
}

void Routine::Stop() const {
    const auto state = m_state;
    if (!state) return;
    if (state->IsRunning) {
        state->IsStopped = true;  // A running frame is destroyed at its next wait.
        state->Inner.Stop();
    } else {
        state->Destroy();
    }
}

bool Routine::IsDone() const {
    // Also true for a stopped routine whose frame is still running its last step.
    return !m_state || m_state->IsStopped;
}

}  // namespace Brask
