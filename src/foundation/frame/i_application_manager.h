#pragma once

#include "core/delegate.h"
#include "core/routine.h"
#include "foundation/frame/frame_callbacks.h"
#include "foundation/frame/stepped_task.h"

namespace Brask {

namespace Engine {
class RoutineHandle;
}

/// Work that the application manager runs every frame, after the per-frame callbacks.
class IExecutable : public virtual Object {
public:
    virtual void Execute() = 0;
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
