#pragma once

#include <memory>
#include <vector>

#include "core/delegate.h"
#include "core/files.h"
#include "engine/platform/window.h"
#include "engine/scene/frame_loop.h"

namespace Brask::Engine {

class IRenderer;

enum class DisplayMode {
    Window,
    /// Really draws, but needs no display and shows nothing.
    Offscreen,
    /// No window and the null renderer.
    None,
};

/// Why a frame was drawn: the first of the reasons that held, in this order.
enum class DrawReason {
    /// Not drawn: it would have shown what the last one showed, or the game is paused.
    NotDrawn,
    /// Asked for: the first frame, one after a pause, an uncovered window or a screenshot.
    Asked,
    /// Something marked `ShownChanges`.
    Marked,
    /// The cameras, the light or the screen changed.
    View,
    /// A drawable was added, moved or changed where a camera sees it.
    Moved,
    /// The last frame drew a shader that reads the time.
    ShaderTime,
};

struct RuntimeOptions {
    DisplayMode Display = DisplayMode::Window;
    String Title = WindowOptions().Title;
    int Width = WindowOptions().Width;
    int Height = WindowOptions().Height;
    /// With `Offscreen`, only the frames that `DrawNextFrame` asks for are drawn, and the others go through the null
    /// renderer: for tests, which look at a few frames of thousands. The launch parameter "frames_drawn" set to
    /// "when_asked" does the same for a program that a test host runs.
    bool DrawsOnlyWhenAsked = false;
};

/// What `Runtime::Start` calls, in this order. Each may be empty.
struct StartUpHooks {
    Action BeforeFirstScene;
    Action LoadFirstScene;
    Action AfterFirstScene;
};

/// What happens to the application as a whole. Components hear of focus, pause and quit first, through their hooks.
struct ApplicationEvents {
    Event<bool> FocusChanged;
    Event<bool> PauseChanged;
    Event<> LowMemory;
    Event<> Quitting;
};

/// The running engine: it owns the window and the renderer and drives the frames. There is one at a time, on the main
/// thread. After it is gone and the globals are torn down, another may be made.
class Runtime final : private IWindowListener {
public:
    /// Throws when the window cannot be opened.
    explicit Runtime(const RuntimeOptions& options = {});
    /// Stops, if that has not been done.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static bool Exists();
    /// Throws when there is none.
    static Runtime& Instance();
    static ApplicationEvents& Events();

    /// An error from loading the first scene reaches the caller; those of the other hooks are logged.
    void Start(const StartUpHooks& hooks);
    /// One frame, without waiting. See `FramePhase` for its steps. A frame that would show what the last one showed
    /// is not drawn: nothing marked `ShownChanges`, nothing was added to or moved in the render world, and the cameras,
    /// the light and the screen are as they were. Its draw phase does not run, and the last frame stays on screen.
    void RunFrame();
    /// Draws the next frame even if nothing changed, as when the window was uncovered.
    void RequestDraw() { m_mustDraw = true; }
    /// Whether the last frame was drawn.
    bool WasDrawn() const { return m_drawReason != DrawReason::NotDrawn; }
    /// Why the last frame was drawn.
    DrawReason LastDrawReason() const { return m_drawReason; }
    /// Runs frames at the target rate, sleeping between them, until `Quit`; then stops.
    void Run();
    /// Asks `Run` to end after this frame.
    void Quit(int exitCode = 0);
    bool IsQuitting() const { return m_quitting; }
    int ExitCode() const { return m_exitCode; }
    /// Runs the quit hooks, then disables and destroys every scene object.
    void Stop();

    // The window reports through these, and so can tests. Frames go on while paused, but nothing is drawn.
    void SetFocused(bool focused);
    void SetPaused(bool paused);
    void ReportLowMemory();
    /// A phone puts the game aside; a desktop window has no background to go to (and without a window manager could not
    /// even be minimized), so there it ends the game as closing the window does.
    void SendToBackground();

    /// The renderer of the frame being drawn.
    IRenderer& Renderer() const;
    /// Draws the next frame, where frames are drawn only when asked.
    /// The picture on screen is then stale, whatever changed since, so that frame is drawn.
    void DrawNextFrame() { m_drawsNext = m_mustDraw = true; }
    /// Writes the last frame that was drawn as a PNG file.
    void SaveScreenshot(const Path& file) const;
    /// Draws the next frame and writes it as a PNG file, where the last one drawn may be long gone from the screen
    /// (frames drawn only when asked).
    void SaveNextFrame(const Path& file);

private:
    void OnCloseRequested() override { Quit(); }
    void OnLowMemory() override { ReportLowMemory(); }
    void OnPaused(bool paused) override { SetPaused(paused); }
    void OnFocused(bool focused) override { SetFocused(focused); }
    void OnExposed() override { RequestDraw(); }

    /// Why the frame about to be drawn would differ from the last one drawn; `NotDrawn` where it would not.
    DrawReason WhyFrameIsNew();
    void Draw();

    std::unique_ptr<Window> m_window;
    Ref<IRenderer> m_renderer;
    /// The null renderer for the frames that are not drawn, where frames are drawn only when asked.
    Ref<IRenderer> m_undrawn;
    /// The null renderer for a frame whose changes cover no pixel of the screen, made once one comes.
    Ref<IRenderer> m_unseen;
    /// One of them.
    Ref<IRenderer> m_drawing;
    bool m_drawsNext = true;
    /// Where `SaveNextFrame` writes the next frame drawn.
    std::vector<Path> m_nextFrameFiles;
    int m_exitCode = 0;
    bool m_focused = true;
    bool m_paused = false;
    bool m_quitting = false;
    bool m_stopped = false;
    bool m_mustDraw = true;
    DrawReason m_drawReason = DrawReason::NotDrawn;
    /// `ShownChanges` and the view, as of the last frame drawn; and the view being looked at.
    uint64_t m_drawnChanges = 0;
    std::vector<uint32_t> m_drawnView;
    std::vector<uint32_t> m_view;
    /// With the frame timer on: what the frame drew again, for it to name what wakes a still screen.
    bool m_namesChanges = false;
    std::vector<std::string> m_changes;
};

}  // namespace Brask::Engine
