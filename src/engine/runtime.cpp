#include "engine/runtime.h"

#include <chrono>
#include <thread>

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "engine/net/http.h"
#include "engine/platform/device.h"
#include "engine/platform/gestures.h"
#include "engine/platform/input.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/register_types.h"
#include "engine/render/i_renderer.h"
#include "engine/render/render_world.h"
#include "engine/scene/scheduler.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"

namespace Brask::Engine {
namespace {

/// Enough to keep connections alive while nobody is looking.
constexpr int PausedFrameRate = 10;

Runtime* s_current = nullptr;

void WaitUntil(double time) {
    const double remaining = time - Clock::Monotonic();
    if (remaining <= 0) return;
    Clock::IsStepped() ? Clock::Step(remaining) : std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

}  // namespace

Runtime::Runtime(const RuntimeOptions& options) {
    if (s_current) throw InvalidOperationError("The engine is already running");
    Screen::ReportSize(options.Width, options.Height);
    if (options.Display != DisplayMode::None) m_window = std::make_unique<Window>(options);
    m_renderer = m_window ? MakeGlRenderer() : MakeNullRenderer();
    if (m_window) {
        Device::Description().GraphicsDeviceName = m_renderer->DeviceName();
        Device::Description().GraphicsDeviceType = "OpenGLES3";
    }
    RegisterTypes(ContentTypes());
    Time::Restart();
    s_current = this;
}

Runtime::~Runtime() {
    Stop();
    s_current = nullptr;
}

bool Runtime::Exists() {
    return s_current != nullptr;
}

Runtime& Runtime::Current() {
    if (!s_current) throw InvalidOperationError("The engine is not running");
    return *s_current;
}

Window* Runtime::CurrentWindow() {
    return s_current ? s_current->m_window.get() : nullptr;
}

ApplicationEvents& Runtime::Events() {
    return Global<ApplicationEvents>::Get();
}

void Runtime::Start(const StartUpHooks& hooks) {
    CatchAndLog("the hook before the first scene", hooks.BeforeFirstScene);
    hooks.LoadFirstScene();
    CatchAndLog("the hook after the first scene", hooks.AfterFirstScene);
}

void Runtime::RunFrame() {
    Scheduler& scheduler = Scheduler::Get();
    Time::BeginFrame();
    if (m_window) m_window->PollEvents(*this);
    Input::BeginFrame();
    Gestures::Update();
    MainThreadQueue::Instance()->Dispatch();
    FrameLoop::Run(FramePhase::Poll);

    World::Get().RunOperations();
    FrameLoop::Run(FramePhase::Input);

    scheduler.RunStarts();
    scheduler.RunFrameHooks();
    scheduler.RunCalls();
    scheduler.RunRoutines();
    FrameLoop::Run(FramePhase::Update);
    FrameLoop::Run(FramePhase::Animation);

    scheduler.RunStarts();
    scheduler.RunLateFrameHooks();
    FrameLoop::Run(FramePhase::LateUpdate);

    RenderWorld::Get().EvaluateQueries();
    FrameLoop::Run(FramePhase::Layout);
    if (!m_paused) CatchAndLog("drawing", [&] { Draw(); });
    RenderWorld::Get().LooseMeshes.clear();

    scheduler.RunDestroys();
    FrameLoop::Run(FramePhase::End);
}

void Runtime::Draw() {
    m_renderer->BeginFrame(Screen::Width(), Screen::Height());
    RenderWorld::Get().Draw(*m_renderer);
    m_renderer->SetView(RenderView::ForScreen(Screen::Width(), Screen::Height()));
    FrameLoop::Run(FramePhase::Draw);
    m_renderer->EndFrame();
    if (m_window) m_window->Present();
}

void Runtime::Run() {
    double due = Clock::Monotonic();
    while (!m_quitting) {
        RunFrame();
        // A late frame is not made up for with a burst of quick ones.
        due = std::max(due + 1.0 / (m_paused ? PausedFrameRate : Time::TargetFrameRate()), Clock::Monotonic());
        if (!m_quitting) WaitUntil(due);
    }
    Stop();
}

void Runtime::Quit(int exitCode) {
    if (!std::exchange(m_quitting, true)) m_exitCode = exitCode;
}

void Runtime::Stop() {
    m_quitting = true;
    if (std::exchange(m_stopped, true)) return;
    World::Get().BroadcastQuit();
    CatchAndLog("the quitting event", [] { Events().Quitting.Raise(); });
    CatchAndLog("shutting the network down", HttpClient::Quit);
    World::Get().DestroyAll();
}

void Runtime::SetFocused(bool focused) {
    if (std::exchange(m_focused, focused) == focused) return;
    if (!focused) Input::ReleaseAll();
    World::Get().BroadcastFocus(focused);
    CatchAndLog("the focus event", [&] { Events().FocusChanged.Raise(focused); });
}

void Runtime::SetPaused(bool paused) {
    if (std::exchange(m_paused, paused) == paused) return;
    World::Get().BroadcastPause(paused);
    CatchAndLog("the pause event", [&] { Events().PauseChanged.Raise(paused); });
}

void Runtime::ReportLowMemory() {
    CatchAndLog("the low-memory event", [] { Events().LowMemory.Raise(); });
}

void Runtime::SendToBackground() {
    Quit();
}

IRenderer& Runtime::Renderer() const {
    return *m_renderer;
}

void Runtime::SaveScreenshot(const Path& file) const {
    WriteFile(file, m_renderer->Capture()->EncodePng());
}

}  // namespace Brask::Engine
