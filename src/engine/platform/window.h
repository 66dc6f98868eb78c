#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/string.h"
#include "core/vectors.h"

struct SDL_Window;
union SDL_Event;

namespace Brask::Engine {

class Runtime;
struct RuntimeOptions;

/// The SDL window and its OpenGL ES 3 context, on a display or offscreen. It passes what happens to it on to `Input`,
/// `Screen` and the `Runtime`.
class Window {
public:
    /// Throws `NotSupportedError` when there is no display or no OpenGL ES 3.
    explicit Window(const RuntimeOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void PollEvents(Runtime& runtime);
    void Present();

    void Resize(int width, int height);
    void SetKeepAwake(bool keepAwake);
    void SetTextInputActive(bool active);
    String Clipboard() const;
    void SetClipboard(const String& text);

private:
    void Close();
    void ReportSize();
    void OnWindowEvent(const SDL_Event& event, Runtime& runtime);
    void OnInputEvent(const SDL_Event& event);
    void OnFingerEvent(const SDL_Event& event);
    Vector2 ToScreen(int x, int y) const;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    /// The system's id of the finger that has each of our small finger ids; free ones hold nothing.
    std::vector<std::optional<int64_t>> m_fingers;
    bool m_offscreen;
};

}  // namespace Brask::Engine
