#include "engine/runtime.h"

#include <array>
#include <bit>
#include <chrono>
#include <ctime>
#include <map>
#include <thread>

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "engine/canvas/gestures.h"
#include "engine/net/http.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/register_types.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/light.h"
#include "engine/render/render_world.h"
#include "engine/scene/scheduler.h"
#include "engine/scene/shown_changes.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"

namespace Brask::Engine {
namespace {

/// Enough to keep connections alive while nobody is looking.
constexpr int PausedFrameRate = 10;

/// The launch parameter "frame_rate_floor": at least that many frames a second while not paused, whatever rate the
/// game asks for. The test host sets it: every command of a test waits for a frame and a loading screen's work goes a
/// step a frame, so at the game's own rate a test mostly waits. Unset or 0 is no floor.
int FrameRateFloor() {
    const String floor = Device::LaunchParameters().Get("frame_rate_floor");
    return floor.IsNullOrEmpty() ? 0 : std::max(0, static_cast<int>(std::strtol(floor.CStr(), nullptr, 10)));
}

/// The pixels of rectangles that do not overlap.
double AreaOf(const std::vector<PixelRect>& parts) {
    double area = 0;
    for (const PixelRect& part : parts) area += static_cast<double>(part.Width) * part.Height;
    return area;
}

/// The processor time the calling thread has used, in seconds.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// With the launch parameter "frame_timer" set to a number of seconds, logs what a frame costs the main thread,
/// averaged over each such span: its processor time, and the wall time from the frame's start to its end (the frame
/// without the wait for the next one), which also holds the waits for the graphics driver; how many were drawn, and
/// why, so that a still screen that keeps drawing shows what wakes it, with the meshes that moved in view and the
/// rectangles that canvas elements marked most often; and what a drawn frame asked of the device.
class FrameTimer {
public:
    FrameTimer() {
        const String seconds = Device::LaunchParameters().Get("frame_timer");
        if (!seconds.IsNullOrEmpty()) m_span = std::max(0.0, std::strtod(seconds.CStr(), nullptr));
        m_spanStart = Clock::Monotonic();
    }

    static bool IsOn() { return !Device::LaunchParameters().Get("frame_timer").IsNullOrEmpty(); }

    void BeginFrame() {
        if (m_span <= 0) return;
        m_frameStart = Clock::Monotonic();
        m_frameThreadStart = ThreadSeconds();
    }

    void EndFrame(DrawReason reason, const RenderStatistics& drawn, const std::vector<std::string>& changes) {
        if (m_span <= 0) return;
        ++m_reasons.at(static_cast<size_t>(reason));
        for (const std::string& change : changes) ++m_changes[change];
        if (reason != DrawReason::NotDrawn) {
            m_drawCalls += drawn.DrawCalls;
            m_triangles += drawn.Triangles;
            const double screen = std::max(1.0, static_cast<double>(Screen::Width()) * Screen::Height());
            m_screensDrawn += drawn.Redrawn.empty() ? 1.0 : AreaOf(drawn.Redrawn) / screen;
        }
        const double end = Clock::Monotonic();
        const double wall = end - m_frameStart;
        m_wall += wall;
        m_thread += ThreadSeconds() - m_frameThreadStart;
        m_longest = std::max(m_longest, wall);
        ++m_frames;
        if (end - m_spanStart < m_span) return;
        const auto count = [&](DrawReason reason) { return m_reasons.at(static_cast<size_t>(reason)); };
        const int drawnFrames = std::max(1, m_frames - count(DrawReason::NotDrawn));
        EngineLog::Info(fmt::format(
            "Frame timer: {:.2f} ms of the main thread's time a frame, {:.2f} ms of wall time (longest {:.2f} ms), "
            "over {} frames in {:.1f} s, of which {} were drawn ({} asked for, {} marked changed, {} for the view, "
            "{} for moved drawables, {} for shaders that read the time); {} draw calls and {} triangles a drawn frame, "
            "which drew {:.0f}% of the screen on average",
            m_thread * 1000 / m_frames, m_wall * 1000 / m_frames, m_longest * 1000, m_frames, end - m_spanStart,
            m_frames - count(DrawReason::NotDrawn), count(DrawReason::Asked), count(DrawReason::Marked),
            count(DrawReason::View), count(DrawReason::Moved), count(DrawReason::ShaderTime), m_drawCalls / drawnFrames,
            m_triangles / drawnFrames, 100 * m_screensDrawn / drawnFrames));
        if (!m_changes.empty()) {
            std::vector<std::pair<int, std::string>> often;
            for (const auto& [change, times] : m_changes) often.emplace_back(-times, change);
            std::ranges::sort(often);
            constexpr size_t Named = 6;
            std::string named;
            for (size_t i = 0; i < std::min(often.size(), Named); ++i)
                named += fmt::format("{}{} ({} frames)", i ? ", " : "", often[i].second, -often[i].first);
            EngineLog::Info(fmt::format("Frames drawn again for: {}", named));
            m_changes.clear();
        }
        m_spanStart = end;
        m_wall = m_thread = m_longest = 0;
        m_frames = 0;
        m_reasons = {};
        m_drawCalls = m_triangles = 0;
        m_screensDrawn = 0;
    }

private:
    double m_span = 0;
    double m_spanStart = 0;
    double m_frameStart = 0;
    double m_frameThreadStart = 0;
    double m_wall = 0;
    double m_thread = 0;
    double m_longest = 0;
    int m_frames = 0;
    std::array<int, static_cast<size_t>(DrawReason::ShaderTime) + 1> m_reasons{};
    int64_t m_drawCalls = 0;
    int64_t m_triangles = 0;
    /// The drawn frames' parts of the screen that they drew, added up.
    double m_screensDrawn = 0;
    /// How many of the span's frames each moved mesh or marked rectangle drew again.
    std::map<std::string, int> m_changes;
};

Runtime* s_current = nullptr;

/// Writes what the frame is seen through and lit by, as bits: a change of any shows everywhere, and none of it marks
/// `ShownChanges`, as cameras and lights are moved and set field by field.
void WriteView(std::vector<uint32_t>& view) {
    const auto put = [&](auto... values) { (view.push_back(std::bit_cast<uint32_t>(values)), ...); };
    const auto putColor = [&](const Color& color) { put(color.R, color.G, color.B, color.A); };
    const auto putVector = [&](const Vector3& vector) { put(vector.x, vector.y, vector.z); };
    view.clear();
    put(Screen::Width(), Screen::Height());
    for (const Ref<Camera>& camera : RenderWorld::Instance().Cameras) {
        const Matrix4 worldToView = camera->WorldToView();
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) put(worldToView[column][row]);
        }
        put(camera->InstanceId(), static_cast<int>(camera->Orthographic), camera->FieldOfView, camera->OrthographicSize,
            camera->NearClipPlane, camera->FarClipPlane, camera->Depth, camera->CullingMask,
            static_cast<int>(camera->Clear), camera->AspectOverride, camera->Viewport.X, camera->Viewport.Y,
            camera->Viewport.Width, camera->Viewport.Height);
        putColor(camera->BackgroundColor);
    }
    const SceneLighting lighting = RenderSettings::Effective();
    put(static_cast<int>(lighting.Ambient), static_cast<int>(lighting.Fog), static_cast<int>(lighting.FogKind),
        lighting.FogStart, lighting.FogEnd, lighting.FogDensity);
    putColor(lighting.AmbientColor);
    putColor(lighting.AmbientGroundColor);
    putColor(lighting.SunColor);
    putColor(lighting.FogColor);
    putVector(lighting.SunDirection);
}

void WaitUntil(double time) {
    const double remaining = time - Clock::Monotonic();
    if (remaining <= 0) return;
    Clock::IsStepped() ? Clock::Step(remaining) : std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

}  // namespace

Runtime::Runtime(const RuntimeOptions& options) {
    if (s_current) throw InvalidOperationError("The engine is already running");
    Screen::ReportSize(options.Width, options.Height);
    if (options.Display != DisplayMode::None)
        m_window = std::make_unique<Window>(WindowOptions{.Title = options.Title,
                                                          .Width = options.Width,
                                                          .Height = options.Height,
                                                          .Offscreen = options.Display == DisplayMode::Offscreen});
    m_renderer = m_window ? MakeGlRenderer() : MakeNullRenderer();
    if (m_window && (options.DrawsOnlyWhenAsked || Device::LaunchParameters().Get("frames_drawn") == "when_asked"))
        m_undrawn = MakeNullRenderer();
    m_drawing = m_renderer;
    IRenderer::SetDrawing(m_drawing.Get());
    if (m_window) {
        Device::Description().GraphicsDeviceName = m_renderer->DeviceName();
        Device::Description().GraphicsDeviceType = "OpenGLES3";
    }
    RegisterTypes(ContentTypes());
    Time::Restart();
    m_namesChanges = FrameTimer::IsOn();
    s_current = this;
}

Runtime::~Runtime() {
    Stop();
    IRenderer::SetDrawing(nullptr);
    s_current = nullptr;
}

bool Runtime::Exists() {
    return s_current != nullptr;
}

Runtime& Runtime::Instance() {
    if (!s_current) throw InvalidOperationError("The engine is not running");
    return *s_current;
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
    Scheduler& scheduler = Scheduler::Instance();
    Time::BeginFrame();
    if (m_window) m_window->PollEvents(*this);
    Input::BeginFrame();
    Gestures::Update();
    MainThreadQueue::Instance()->Dispatch();
    FrameLoop::Run(FramePhase::Poll);

    World::Instance().RunOperations();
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

    RenderWorld::Instance().EvaluateQueries();
    FrameLoop::Run(FramePhase::Layout);
    m_drawReason = m_paused ? DrawReason::NotDrawn : WhyFrameIsNew();
    if (m_drawReason != DrawReason::NotDrawn) {
        m_mustDraw = false;
        m_drawnChanges = ShownChanges::Count();
        std::swap(m_drawnView, m_view);
        CatchAndLog("drawing", [&] { Draw(); });
        if (m_drawing == m_renderer) {
            for (const Path& file : std::exchange(m_nextFrameFiles, {}))
                CatchAndLog("a screenshot", [&] { SaveScreenshot(file); });
        }
    }
    RenderWorld::Instance().LooseMeshes.clear();

    scheduler.RunDestroys();
    FrameLoop::Run(FramePhase::End);
}

DrawReason Runtime::WhyFrameIsNew() {
    WriteView(m_view);
    if (m_mustDraw) return DrawReason::Asked;
    if (ShownChanges::Count() != m_drawnChanges) return DrawReason::Marked;
    if (m_view != m_drawnView) return DrawReason::View;
    if (RenderWorld::Instance().HasUndrawnChanges()) return DrawReason::Moved;
    if (m_renderer->Statistics().ReadsTime) return DrawReason::ShaderTime;
    return DrawReason::NotDrawn;
}

void Runtime::Draw() {
    // What only moved plain meshes in view and changed canvas elements in place, with no shader that reads the time
    // and the same view, is drawn again where they were and are, over the frame kept from the last time. The views
    // were swapped as the frame was taken on: the one drawn last is in `m_view` now. Unset, the frame is drawn whole.
    std::optional<std::vector<PixelRect>> parts;
    std::optional<std::vector<PixelRect>> marked = ShownChanges::TakeAreas();
    m_changes.clear();
    if (m_namesChanges) {
        for (const Ref<Drawable>& drawable : RenderWorld::Instance().UndrawnDrawables())
            m_changes.push_back("moved " + drawable->GetSceneObject()->Path().Str());
        for (const PixelRect& area : marked.value_or(std::vector<PixelRect>()))
            m_changes.push_back(fmt::format("marked {}x{} at {},{}", area.Width, area.Height, area.X, area.Y));
        if (!marked) m_changes.emplace_back("a change without a rectangle");
    }
    if (!m_undrawn && !m_renderer->Statistics().ReadsTime) {
        RenderWorld& world = RenderWorld::Instance();
        if (m_drawReason == DrawReason::Moved) {
            parts = world.UndrawnAreas();
        } else if (m_drawReason == DrawReason::Marked && marked && !marked->empty() && m_view == m_drawnView) {
            parts = world.HasUndrawnChanges() ? world.UndrawnAreas(std::move(*marked))
                                              : std::optional(RenderWorld::JoinApart(std::move(*marked)));
        }
    }
    // Changes that cover no pixel of the screen (a craft beyond its edge whose box still reaches into a view) leave
    // the last frame as it is: the frame is taken on and goes through the null renderer, with a part of no pixels
    // that every bounded draw misses, so that what it tells the drawables and the render world's lists stay true.
    const bool showsNothingNew = parts && parts->empty();
    if (showsNothingNew) {
        if (!m_unseen) m_unseen = MakeNullRenderer();
        parts->push_back({});
        m_drawReason = DrawReason::NotDrawn;
        m_changes.clear();
    }
    // A frame that is not drawn still runs every draw call up to the renderer. Assets that change meanwhile reach the
    // real renderer by their versions when it next draws them.
    const bool draws = !showsNothingNew && (!m_undrawn || std::exchange(m_drawsNext, false));
    // The renderer of the last frame shown stays the one asked for its picture and figures.
    const Ref<IRenderer> shown = m_drawing;
    m_drawing = showsNothingNew ? m_unseen : draws ? m_renderer : m_undrawn;
    IRenderer::SetDrawing(m_drawing.Get());
    const std::vector<PixelRect> redrawn = std::move(parts).value_or(std::vector<PixelRect>());
    m_drawing->BeginFrame(Screen::Width(), Screen::Height(), redrawn);
    RenderWorld::Instance().Draw(*m_drawing);
    m_drawing->SetView(RenderView::ForScreen(Screen::Width(), Screen::Height()));
    FrameLoop::Run(FramePhase::Draw);
    m_drawing->EndFrame(m_window ? m_window->BufferAge() : 0);
    if (m_window && draws) m_window->Present();
    if (showsNothingNew) {
        m_drawing = shown;
        IRenderer::SetDrawing(m_drawing.Get());
    }
}

void Runtime::Run() {
    double due = Clock::Monotonic();
    FrameTimer timer;
    const int floor = FrameRateFloor();
    while (!m_quitting) {
        timer.BeginFrame();
        RunFrame();
        timer.EndFrame(m_drawReason, m_renderer->Statistics(), m_changes);
        m_changes.clear();
        // A late frame is not made up for with a burst of quick ones.
        const int rate = m_paused ? PausedFrameRate : std::max(Time::TargetFrameRate(), floor);
        due = std::max(due + 1.0 / rate, Clock::Monotonic());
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
    World::Instance().BroadcastQuit();
    CatchAndLog("the quitting event", [] { Events().Quitting.Raise(); });
    CatchAndLog("shutting the network down", HttpClient::Quit);
    World::Instance().DestroyAll();
}

void Runtime::SetFocused(bool focused) {
    if (std::exchange(m_focused, focused) == focused) return;
    if (!focused) Input::ReleaseAll();
    World::Instance().BroadcastFocus(focused);
    CatchAndLog("the focus event", [&] { Events().FocusChanged.Raise(focused); });
}

void Runtime::SetPaused(bool paused) {
    if (std::exchange(m_paused, paused) == paused) return;
    if (!paused) m_mustDraw = true;
    World::Instance().BroadcastPause(paused);
    CatchAndLog("the pause event", [&] { Events().PauseChanged.Raise(paused); });
}

void Runtime::ReportLowMemory() {
    CatchAndLog("the low-memory event", [] { Events().LowMemory.Raise(); });
}

void Runtime::SendToBackground() {
    Quit();
}

IRenderer& Runtime::Renderer() const {
    return *m_drawing;
}

void Runtime::SaveScreenshot(const Path& file) const {
    WriteFile(file, m_renderer->Capture()->EncodePng());
}

void Runtime::SaveNextFrame(const Path& file) {
    m_nextFrameFiles.push_back(file);
    DrawNextFrame();
}

}  // namespace Brask::Engine
