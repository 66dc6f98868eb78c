/*
 * Relays the engine's frame, focus, pause and quit hooks to the client's own events and runs the
 * registered executables on updates. A component on an object that outlives scene loads raises the
 * events, and the manager listens to them. At first it listens for a single update, whose handler
 * then swaps itself for the lasting subscriptions. Focus and pause changes also mark or clear the
 * crash sentinel, and quitting clears it.
 */
#include "app/application_manager.h"

#include "app/crash_sentinal.h"
#include "core/engine_log.h"
#include "core/fields.h"
#include "core/global.h"
#include "core/routine.h"
#include "engine/platform/screen.h"
#include "engine/runtime.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/device/native_calls.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "foundation/threading/threader.h"

namespace Brask {

/// Turns the engine's hooks into events.
class ApplicationBehaviour final : public Engine::Component {
public:
    Event<> OnQuit;
    Event<> OnUpdate;
    Event<> OnLateUpdate;
    Event<> OnDestroyCallback;
    Event<bool> OnFocus;
    Event<bool> OnPause;

private:
    void OnFrame() override { OnUpdate.Raise(); }
    void OnLateFrame() override { OnLateUpdate.Raise(); }
    // Disabling and quitting raise the same event, so one shutdown can raise it twice; the manager
    // drops its subscription on the first.
    void OnDisable() override { OnQuit.Raise(); }
    void OnQuitting() override { OnQuit.Raise(); }
    void OnDestroy() override { OnDestroyCallback.Raise(); }
    void OnFocusChanged(bool focused) override { OnFocus.Raise(focused); }
    void OnPauseChanged(bool paused) override { OnPause.Raise(paused); }
};

void ApplicationManager::InitializeOnLoadBeforeScene() {
    EngineLog::Info("Initializing ApplicationManager");
    auto manager = Make<ApplicationManager>();
    // Set only once the constructor has returned, so code called from there cannot find the
    // manager here and must be handed it, as the dispatcher is.
    Global<Ref<IApplicationManager>, IApplicationManager>::Get() = manager;
}

ApplicationManager::ApplicationManager() {
    // Has to come before the focus and pause callbacks can mark the sentinel, or it would see this
    // run's mark instead of what the last run left.
    CrashSentinal::CheckIfCrashDetected();
    auto object = Engine::SceneObject::Create("ApplicationBehaviour");
    object->KeepAcrossSceneLoads();
    m_applicationBehaviour = object->AddComponent<ApplicationBehaviour>();
    m_applicationBehaviour->OnUpdate.Add(Bind(this, &ApplicationManager::FirstUpdateCallback));
    MainThreadDispatcher::AttachTo(*this);
    OnQuit.Add(&Threader::CleanUp);
    TAFBrask::IsLoadingInProgress.Add(Bind(this, &ApplicationManager::IsRunningTasks));
}

ApplicationManager::~ApplicationManager() = default;

void ApplicationManager::AddExecutable(const Ref<IExecutable>& executable) {
    m_executables.Add(executable);
}

void ApplicationManager::RemoveExecutable(const Ref<IExecutable>& executable) {
    m_executables.Remove(executable);
}

Ref<Engine::RoutineHandle> ApplicationManager::StartSteppedTask(Routine routine) {
    // The routine belongs to the behaviour, so it carries on across scene loads and counts in
    // IsRunningTasks.
    return m_applicationBehaviour->StartRoutine(std::move(routine));
}

void ApplicationManager::SendToBackground(std::string_view) {
    Engine::Runtime::Instance().SendToBackground();
}

// Runs once: it removes itself with a binding equal to the one added in the constructor. Before it
// has run, the manager passes on no quit, focus or pause event.
void ApplicationManager::FirstUpdateCallback() {
    ApplicationBehaviour& behaviour = *m_applicationBehaviour;
    behaviour.OnUpdate.Remove(Bind(this, &ApplicationManager::FirstUpdateCallback));
    // These three subscriptions end together at quit; the destroy, focus and pause ones below
    // stay.
    m_untilQuit.Add(behaviour.OnQuit, Bind(this, &ApplicationManager::OnQuitCallback));
    m_untilQuit.Add(behaviour.OnUpdate, Bind(this, &ApplicationManager::OnUpdateCallback));
    m_untilQuit.Add(behaviour.OnLateUpdate, Bind(this, &ApplicationManager::OnLateUpdateCallback));
    behaviour.OnDestroyCallback.Add(Bind(this, &ApplicationManager::OnDestroyCallback));
    behaviour.OnFocus.Add(Bind(this, &ApplicationManager::OnFocusCallback));
    behaviour.OnPause.Add(Bind(this, &ApplicationManager::OnPauseCallback));
    SetScreenRotation();
}

void ApplicationManager::SetScreenRotation() {
    Engine::Screen::SetAutoRotation(NativeCalls::Instance().Utils->AutoRotationEnabled());
}

void ApplicationManager::OnUpdateCallback() {
    OnUpdate.Run();
    // Update listeners have run by now. An exception from one executable is logged and the rest
    // still run, while a reference whose object is gone is dropped from the list during the walk.
    m_executables.Walk([this](WeakRef<IExecutable> executable) {
        if (executable) {
            CatchAndLog("an executable", [&] { executable->Execute(); });
        } else {
            m_executables.Remove(executable);
        }
    });
}

void ApplicationManager::OnLateUpdateCallback() {
    OnLateUpdate.Run();
}

void ApplicationManager::OnQuitCallback() {
    // Comes first, so that a second quit event finds no handler and no further update reaches the
    // executables.
    m_untilQuit.Clear();
    CatchAndLog("a quit handler", [this] { OnQuit.Raise(); });
    // Walks a copy, since each removal changes the list itself.
    for (const auto& executable : std::vector(m_executables.Data())) m_executables.Remove(executable);
    // Comes last, so a sentinel that was marked stays marked if the process dies in a quit
    // handler.
    CrashSentinal::ClearSentinal();
}

void ApplicationManager::OnDestroyCallback() {
    OnDestroy.Raise();
}

void ApplicationManager::OnFocusCallback(bool focus) {
    OnFocus.Raise(focus);
    // Losing focus ends here; only gaining it marks the sentinel and reads the rotation setting
    // again.
    if (!focus) return CrashSentinal::ClearSentinal();
    CrashSentinal::MarkSentinal();
    // The player may have turned the device's rotation lock while away.
    SetScreenRotation();
}

void ApplicationManager::OnPauseCallback(bool paused) {
    OnPause.Raise(paused);
    paused ? CrashSentinal::ClearSentinal() : CrashSentinal::MarkSentinal();
}

bool ApplicationManager::IsRunningTasks() const {
    return m_applicationBehaviour->RoutineCount() > 0;
}

}  // namespace Brask
