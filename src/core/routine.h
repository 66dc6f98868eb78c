#pragma once

#include <coroutine>
#include <memory>

#include "core/delegate.h"

namespace Brask {

/// What a routine can `co_await`, besides another routine.
struct RoutineWait {
    float Seconds = 0;
    bool IsUnscaled = false;
    Delegate<bool()> Condition = nullptr;
};

inline RoutineWait NextFrame() {
    return {};
}
inline RoutineWait Seconds(float seconds) {
    return {.Seconds = seconds};
}
/// Goes on at once when the condition already holds.
inline RoutineWait Until(Delegate<bool()> condition) {
    return {.Condition = std::move(condition)};
}

/// Stepwise work: a coroutine that its owner resumes once a frame. Nothing runs before the first `Resume`.
///
/// Arguments go in by value, and a lambda must not be one: its captures die before the routine does. Copies of a
/// `Routine` are the same work, which is destroyed with the last of them or by `Stop`.
class Routine {
    struct State;

public:
    class promise_type {
    public:
        struct Awaiter {
            bool await_ready() const { return IsReady; }
            void await_suspend(std::coroutine_handle<>) const {}
            void await_resume() const;

            State& Owner;
            bool IsReady;
        };

        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        Awaiter await_transform(RoutineWait wait);
        /// Runs the other routine to its end, starting at once. What it throws is thrown here.
        Awaiter await_transform(Routine inner);

    private:
        State* m_state = nullptr;  // Owns the frame that this promise lives in.
    };

    Routine() = default;

    /// Runs on to the next wait if the present one is over, and tells whether there is more to do. What the routine
    /// throws ends it and is thrown here. The routine may stop or drop itself meanwhile.
    bool Resume(float deltaTime = 0) const { return Resume(deltaTime, deltaTime); }
    bool Resume(float deltaTime, float unscaledDeltaTime) const;
    void Stop() const;
    bool IsDone() const;

    explicit operator bool() const { return m_state != nullptr; }
    bool operator==(const Routine&) const = default;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace Brask
