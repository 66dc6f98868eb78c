#pragma once

#include <variant>
#include <vector>

#include "core/enum.h"
#include "core/vectors.h"

namespace Brask::Engine {

BRASK_ENUM(TouchPhase, Began, Moved, Stationary, Ended, Canceled);
BRASK_ENUM(MouseButton, Left, Right, Middle);

/// `Escape` is also the device's back key. Letters and digits are in order.
BRASK_ENUM(Key, None, Escape, Return, Tab, Space, Backspace, Delete, Home, End, PageUp, PageDown, Left, Right, Up, Down,
           LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, A, B, C, D, E, F, G, H, I, J, K, L, M,
           N, O, P, Q, R, S, T, U, V, W, X, Y, Z, Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7,
           Digit8, Digit9, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12);

/// One finger on the screen. It is still listed in the frame in which it is lifted.
struct Touch {
    int FingerId = 0;
    TouchPhase Phase = TouchPhase::Began;
    Vector2 Position;
    /// Since the last frame.
    Vector2 DeltaPosition;
};

/// A key that went down or repeated, or else text that was typed, with the modifiers held at that moment.
struct Keystroke {
    Key Pressed = Key::None;
    String Text;
    bool Shift = false;
    bool Control = false;
};

struct MouseMoveEvent {
    Vector2 Position;
};
struct MouseButtonEvent {
    MouseButton Button;
    bool IsDown;
};
/// In notches; positive y is away from the user.
struct WheelEvent {
    Vector2 Delta;
};
struct TouchEvent {
    int FingerId;
    TouchPhase Phase;
    Vector2 Position;
};
struct KeyEvent {
    Key Code;
    bool IsDown;
};
struct TextEvent {
    String Text;
};
using InputEvent = std::variant<MouseMoveEvent, MouseButtonEvent, WheelEvent, TouchEvent, KeyEvent, TextEvent>;

/// The state of the touch screen, mouse and keyboard in this frame. Positions are screen pixels from the bottom left.
class Input {
public:
    /// Queues an event for the next frame; the window and tests both come in here. A frame takes at most one press or
    /// release of each pointer and leaves the rest queued, so that code which polls misses no tap, however quick.
    static void Post(InputEvent event);
    /// Queues the release of everything that is held, as when the window loses the focus.
    static void ReleaseAll();

    static const std::vector<Touch>& Touches();
    /// Whether the pointer used last was a finger. A desktop may have both; touches never move the mouse.
    static bool TouchSupported();

    static Vector2 MousePosition();
    static Vector2 WheelDelta();
    static bool IsHeld(MouseButton button);
    static bool WasPressed(MouseButton button);
    static bool WasReleased(MouseButton button);

    static bool IsHeld(Key key);
    static bool WasPressed(Key key);
    /// In the order typed.
    static const std::vector<Keystroke>& Keystrokes();

    /// Tells the system that a text field has the focus, which brings up its input method or keyboard.
    static void SetTextInputActive(bool active);
    static String Clipboard();
    static void SetClipboard(const String& text);

private:
    friend class Runtime;

    static void BeginFrame();
};

}  // namespace Brask::Engine
