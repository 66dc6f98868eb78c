#pragma once

#include "foundation/collections/worry_free_list.h"
#include "foundation/frame/i_application_manager.h"

namespace Brask {

class ApplicationBehaviour;

/// The first object of the process; see `IApplicationManager`. Its callbacks run from the second frame on.
class ApplicationManager final : public IApplicationManager {
public:
    /// The start-up hook that makes the instance. The engine must be running.
    static void InitializeOnLoadBeforeScene();
    /// Null until then.
    static Ref<ApplicationManager> Instance() { return IApplicationManager::Instance().As<ApplicationManager>(); }

    ApplicationManager();
    ~ApplicationManager() override;

    void AddExecutable(const Ref<IExecutable>& executable) override;
    void RemoveExecutable(const Ref<IExecutable>& executable) override;
    using IApplicationManager::StartSteppedTask;
    Ref<Engine::RoutineHandle> StartSteppedTask(Routine routine) override;
    void SendToBackground(std::string_view reason) override;

    Event<> OnDestroy;

private:
    void FirstUpdateCallback();
    void OnUpdateCallback();
    void OnLateUpdateCallback();
    void OnQuitCallback();
    void OnDestroyCallback();
    void OnFocusCallback(bool focus);
    void OnPauseCallback(bool paused);
    bool IsRunningTasks() const;
    /// Lets the screen turn between the two landscape orientations as far as the device's setting allows.
    static void SetScreenRotation();

    WorryFreeList<WeakRef<IExecutable>> m_executables;
    Ref<ApplicationBehaviour> m_applicationBehaviour;
    Subscriptions m_untilQuit;
};

}  // namespace Brask
