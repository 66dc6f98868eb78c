#pragma once

#include <exception>

#include "core/object.h"
#include "core/routine.h"

namespace Brask {

namespace Engine {
class RoutineHandle;
}

/// A stepwise task with a result. Its routine is handed the task, and calls `Return`, which also ends the routine.
template <class T>
class SteppedTask final : public Object {
public:
    void Return(T value) {
        m_returnValue = std::move(value);
        m_routine.Stop();
    }

    /// The result, or the default while there is none. Throws what the routine threw.
    const T& Value() const {
        if (m_exception) std::rethrow_exception(m_exception);
        return m_returnValue;
    }

    /// The engine's handle of the running task.
    Ref<Engine::RoutineHandle> Enumerator;

private:
    friend class IApplicationManager;

    static Routine Drive(Ref<SteppedTask> task, Routine routine) {
        try {
            task->m_routine = routine;
            co_await routine;
        } catch (...) {
            task->m_exception = std::current_exception();
        }
    }

    Routine m_routine;
    T m_returnValue{};
    std::exception_ptr m_exception;
};

}  // namespace Brask
