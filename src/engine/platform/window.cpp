/*
 * Opens an SDL window with an OpenGL ES 3 context and translates SDL's events into the engine's
 * own. `PollEvents` empties SDL's queue: application and window events go to the listener, size
 * changes to `Screen`, and input to `Input::Post`, where it waits for the next frame. Positions
 * are flipped and scaled to `Screen::Size()` on the way. `Close` undoes the constructor, also one
 * that failed half-way. Once `WindowWatch` says that the display has taken the window, `Present`
 * and `Close` leave it alone.
 */
#include "engine/platform/window.h"

#include <SDL.h>

#include "core/containers.h"
#include "engine/platform/driver_leak_guard.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/window_watch.h"

namespace Brask::Engine {
namespace {

// Main thread only.
Window* s_current = nullptr;

// Letters, digits and function keys are mapped by their distance from the first of their range, so
// `Key` has to list them in SDL's order: `SDLK_c` is 2 past `SDLK_a` and gives `Key::A` + 2, which
// is `Key::C`. Keys without a counterpart give `Key::None`, which `OnInputEvent` drops.
Key ToKey(SDL_Keycode code) {
    const auto offset = [&](Key first, SDL_Keycode firstCode) {
        return static_cast<Key>(static_cast<int>(first) + code - firstCode);
    };
    if (code >= SDLK_a && code <= SDLK_z) return offset(Key::A, SDLK_a);
    if (code >= SDLK_0 && code <= SDLK_9) return offset(Key::Digit0, SDLK_0);
    if (code >= SDLK_F1 && code <= SDLK_F12) return offset(Key::F1, SDLK_F1);
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_TAB: return Key::Tab;
        case SDLK_SPACE: return Key::Space;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RCTRL: return Key::RightControl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        default: return Key::None;
    }
}

std::optional<MouseButton> ToButton(int button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return std::nullopt;
    }
}

// Has to run before the window is created, because SDL chooses the window's pixel format by these
// attributes.
void AskForOpenGlEs3() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    for (const auto channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE}) SDL_GL_SetAttribute(channel, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // The renderer draws into a frame buffer of its own.
}

}  // namespace

Window::Window(const WindowOptions& options) : m_offscreen(options.Offscreen) {
    // Lives until the constructor ends, and so covers both the start of the video driver and the
    // creation of the context.
    const DriverLeakGuard guard;
    // Otherwise SDL would make up mouse events from touches, and a finger would move the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // SDL holds off the screen saver by default; this leaves it to the system until `SetKeepAwake`
    // says otherwise.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The click that gives the window the focus also reaches the game.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The override priority beats an `SDL_VIDEODRIVER` set in the environment. The driver is
    // chosen in the call below, so the hint has to come first.
    if (m_offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw NotSupportedError(fmt::format("Cannot open the display: {}", SDL_GetError()));
    }

    // Without a display SDL falls back to drawing offscreen, which would look to the player like a hang.
    if (!SDL_GetHint(SDL_HINT_VIDEODRIVER) && std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen") {
        // No destructor runs for an object whose constructor throws, so what was opened is closed
        // by hand.
        Close();
        throw NotSupportedError("There is no display. Set SDL_VIDEODRIVER=offscreen to run without one.");
    }

    AskForOpenGlEs3();
    m_window = SDL_CreateWindow(options.Title.CStr(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.Width,
                                options.Height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // The context stays null when there is no window, so the one test below catches both failures.
    if (m_window) m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        // Copied before `Close`, whose SDL calls may overwrite the error text.
        const std::string reason = SDL_GetError();
        Close();
        throw NotSupportedError(fmt::format("Cannot open a window with OpenGL ES 3: {}", reason));
    }
    if (!m_offscreen) SDL_GL_SetSwapInterval(1);
    m_isOneBuffer = std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen";
    // SDL may begin with text input switched on; from here on it is on only when
    // `SetTextInputActive` asks for it.
    SDL_StopTextInput();
    ReportSize();
    WindowWatch::Begin(m_window);
    // Set last, so that `Instance` never returns a window whose constructor threw.
    s_current = this;
}

Window::~Window() {
    if (s_current == this) s_current = nullptr;
    Close();
}

Window* Window::Instance() {
    return s_current;
}

void Window::Close() {
    // A window that the display has destroyed already cannot be destroyed again: the request would be refused, and
    // the display library ends the process on that. The process is ending anyway.
    if (WindowWatch::IsLost()) return;
    // The context goes before its window, and both before the video subsystem. The watch ends
    // last, so that X errors raised during the closing are still logged.
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    WindowWatch::End();
    // The override would otherwise outlive this window and force the next one offscreen too.
    if (m_offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

void Window::PollEvents(IWindowListener& listener) {
    for (SDL_Event event; SDL_PollEvent(&event);) {
        switch (event.type) {
            case SDL_QUIT: listener.OnCloseRequested(); break;
            case SDL_APP_LOWMEMORY: listener.OnLowMemory(); break;
            case SDL_APP_WILLENTERBACKGROUND: listener.OnPaused(true); break;
            case SDL_APP_DIDENTERFOREGROUND: listener.OnPaused(false); break;
            case SDL_WINDOWEVENT: OnWindowEvent(event, listener); break;
            case SDL_SYSWMEVENT: break;
            default: OnInputEvent(event);
        }
        // Gone without a word to the game: it ends as if the window had been closed.
        if (WindowWatch::IsDestroyedBy(event)) listener.OnCloseRequested();
    }
    // An X error can show the loss without any event. The listener may hear of it more than once:
    // from the loop above, from here, and again in every later poll.
    if (WindowWatch::IsLost()) listener.OnCloseRequested();
}

void Window::OnWindowEvent(const SDL_Event& event, IWindowListener& listener) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: ReportSize(); break;
        // What was shown may be lost; it is drawn again.
        case SDL_WINDOWEVENT_EXPOSED: listener.OnExposed(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: listener.OnFocused(false); break;
        case SDL_WINDOWEVENT_MINIMIZED: listener.OnPaused(true); break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: listener.OnPaused(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            listener.OnPaused(false);  // Not every window system reports a restore.
            listener.OnFocused(true);
            break;
        default: break;
    }
}

void Window::OnInputEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION: Input::Post(MouseMoveEvent{ToScreen(event.motion.x, event.motion.y)}); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const auto button = ToButton(event.button.button)) {
                // The position goes first: a move queued behind the press would be held over to
                // the next frame, and the press would be seen at the old place.
                Input::Post(MouseMoveEvent{ToScreen(event.button.x, event.button.y)});
                Input::Post(MouseButtonEvent{*button, event.type == SDL_MOUSEBUTTONDOWN});
            }
            break;
        case SDL_MOUSEWHEEL: Input::Post(WheelEvent{{event.wheel.preciseX, event.wheel.preciseY}}); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (const Key key = ToKey(event.key.keysym.sym); key != Key::None) {
                Input::Post(KeyEvent{key, event.type == SDL_KEYDOWN});
            }
            break;
        case SDL_TEXTINPUT: Input::Post(TextEvent{event.text.text}); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: OnFingerEvent(event); break;
        default: break;
    }
}

void Window::OnFingerEvent(const SDL_Event& event) {
    const SDL_TouchFingerEvent& finger = event.tfinger;
    const SDL_TouchDeviceType device = SDL_GetTouchDeviceType(finger.touchId);
    // A finger on a touch pad points at no place on the screen, so it does not count as a touch.
    const bool isTouchPad =
        device == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || device == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
    if (isTouchPad) return;

    int id = IndexOf(m_fingers, finger.fingerId);
    if (id < 0) {
        // A finger whose start was not seen gets no id from a move or a lift.
        if (event.type != SDL_FINGERDOWN) return;
        // Freed ids are used again before the list grows. With fingers 0 and 1 down, lifting 0 and
        // putting down another gives the new one id 0, while the other keeps id 1.
        if (!Contains(m_fingers, std::nullopt)) m_fingers.emplace_back();
        id = IndexOf(m_fingers, std::nullopt);
        m_fingers[id] = finger.fingerId;
    }
    TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began : TouchPhase::Moved;
    if (event.type == SDL_FINGERUP) {
        phase = TouchPhase::Ended;
        // Free at once, though `Input` may still list the touch. A new finger with the same id
        // then waits in its queue until the ended touch has been removed.
        m_fingers[id].reset();
    }
    // SDL gives finger positions as fractions from the top left. On a screen of 1280 by 720,
    // (0.25, 0.25) becomes (320, 540).
    Input::Post(TouchEvent{id, phase, Vector2(finger.x, 1 - finger.y) * Screen::Size()});
}

Vector2 Window::ToScreen(int x, int y) const {
    int width = 1, height = 1;
    SDL_GetWindowSize(m_window, &width, &height);
    // Mouse positions come in window units, which can be larger than pixels. Rows count from 0,
    // hence the 1: in a window of 1280 by 720 with a surface of 2560 by 1440, (100, 719) is in the
    // bottom row and becomes (200, 0).
    return Vector2(x, height - 1 - y) * (Screen::Size() / Vector2(width, height));
}

void Window::ReportSize() {
    int width = 0, height = 0;
    // An offscreen surface keeps the size it was made with, and nobody looks at it.
    m_offscreen ? SDL_GetWindowSize(m_window, &width, &height) : SDL_GL_GetDrawableSize(m_window, &width, &height);
    float dpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(m_window), &dpi, nullptr, nullptr) != 0) dpi = 0;
    Screen::ReportDpi(dpi);
    Screen::ReportSize(width, height);
}

void Window::Present() {
    if (!WindowWatch::IsLost()) SDL_GL_SwapWindow(m_window);
}

int Window::BufferAge() const {
    // SDL's offscreen window, asked for here or by SDL_VIDEODRIVER, is a single pbuffer, which a present leaves as it
    // is. What a display's swap leaves in the next buffer would be its driver's to say.
    return m_isOneBuffer ? 1 : 0;
}

void Window::Resize(int width, int height) {
    SDL_SetWindowSize(m_window, width, height);
    // Reported without waiting for the size event, so `Screen` is current on return if the resize
    // took effect at once; if not, the event brings the new size later.
    ReportSize();
}

void Window::SetKeepAwake(bool keepAwake) {
    keepAwake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
}

void Window::SetTextInputActive(bool active) {
    active ? SDL_StartTextInput() : SDL_StopTextInput();
}

String Window::Clipboard() const {
    // SDL allocates the text for the caller, who has to release it with `SDL_free`.
    const std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetClipboardText(), SDL_free);
    return text.get();
}

void Window::SetClipboard(const String& text) {
    SDL_SetClipboardText(text.CStr());
}

}  // namespace Brask::Engine
