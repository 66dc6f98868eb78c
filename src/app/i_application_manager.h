#pragma once

#include "core/delegate.h"
#include "core/routine.h"

namespace Brask {

namespace Engine {
class RoutineHandle;
}

/// Work that the application manager runs every frame, after the per-frame callbacks.
class IExecutable : public virtual Object {
public:
    virtual void Execute() = 0;
};

/// Callbacks that run once a frame, in order of adding. One added during a run first runs in the next; one removed
/// before its turn does not run. What one throws is logged, and the rest still run.
class FrameCallbacks {
public:
    using Listener = Action;

    FrameCallbacks();

    void Add(Listener callback);
    /// Removes one occurrence, if there is one.
    void Remove(const Listener& callback);
    [[nodiscard]] Action Subscribe(Listener callback);
    int Count() const;
    void Run();

private:
    struct List;
    std::shared_ptr<List> m_list;
};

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

/// Carries the engine's frames and the application's events to whatever has no scene component of its own. It lives as
/// long as the process's globals. Main thread only.
class IApplicationManager : public virtual Object {
public:
    /// The instance that the start-up hook made; null before it.
    static Ref<IApplicationManager> Instance();
    static bool IsInitialized() { return Instance() != nullptr; }

    /// Raised once; no frame work follows it.
    Event<> OnQuit;
    /// True when focus was gained.
    Event<bool> OnFocus;
    /// True when paused.
    Event<bool> OnPause;
    FrameCallbacks OnUpdate;
    FrameCallbacks OnLateUpdate;

    /// Executables are held weakly.
    virtual void AddExecutable(const Ref<IExecutable>& executable) = 0;
    virtual void RemoveExecutable(const Ref<IExecutable>& executable) = 0;

    /// Runs the routine to its first wait, then resumes it once a frame.
    virtual Ref<Engine::RoutineHandle> StartSteppedTask(Routine routine) = 0;
    template <class T>
    Ref<SteppedTask<T>> StartSteppedTask(Routine (*makeRoutine)(Ref<SteppedTask<T>>)) {
        auto task = Make<SteppedTask<T>>();
        task->Enumerator = StartSteppedTask(SteppedTask<T>::Drive(task, makeRoutine(task)));
        return task;
    }

    virtual void SendToBackground(std::string_view reason) = 0;
};

}  // namespace Brask
