#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/string.h"
#include "core/vectors.h"

struct SDL_Window;
union SDL_Event;

namespace Brask::Engine {

struct WindowOptions {
    String Title = "Brask";
    int Width = 1280;
    int Height = 720;
    /// Really draws, but needs no display and shows nothing.
    bool Offscreen = false;
};

/// What happens to the application as a window sees it; the runtime listens.
class IWindowListener {
public:
    /// The window was closed, or the display took it away.
    virtual void OnCloseRequested() = 0;
    virtual void OnLowMemory() = 0;
    virtual void OnPaused(bool paused) = 0;
    virtual void OnFocused(bool focused) = 0;
    /// What was shown may be lost: draw the next frame.
    virtual void OnExposed() = 0;

protected:
    ~IWindowListener() = default;
};

/// The SDL window and its OpenGL ES 3 context, on a display or offscreen. It passes what happens to it on to `Input`,
/// `Screen` and its listener. There is one at a time.
class Window {
public:
    /// Throws `NotSupportedError` when there is no display or no OpenGL ES 3.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Null when no window is open.
    static Window* Instance();

    void PollEvents(IWindowListener& listener);
    void Present();
    /// How many presents ago the buffer drawn next was presented, as the drawing may rely on it: 1 where it is the one
    /// buffer, kept as it was; 0 where that is not known.
    int BufferAge() const;

    void Resize(int width, int height);
    void SetKeepAwake(bool keepAwake);
    void SetTextInputActive(bool active);
    String Clipboard() const;
    void SetClipboard(const String& text);

private:
    void Close();
    void ReportSize();
    void OnWindowEvent(const SDL_Event& event, IWindowListener& listener);
    void OnInputEvent(const SDL_Event& event);
    void OnFingerEvent(const SDL_Event& event);
    Vector2 ToScreen(int x, int y) const;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    /// The system's id of the finger that has each of our small finger ids; free ones hold nothing.
    std::vector<std::optional<int64_t>> m_fingers;
    bool m_offscreen;
    /// Drawn into one buffer that presenting leaves as it is.
    bool m_isOneBuffer = false;
};

}  // namespace Brask::Engine
