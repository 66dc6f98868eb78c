/*
 * Turns queued events into a picture of mouse, keys and touches that holds still for a whole
 * frame. `Post` only appends to the queue. `BeginFrame` first clears what belonged to the last
 * frame, then applies events from the front until an `Apply` refuses one; that event and those
 * behind it wait for the next frame, so their order is kept. The getters read the one shared
 * `InputState`. The clipboard bypasses the queue and takes effect at once.
 */
#include "engine/platform/input.h"

#include <deque>

#include "core/containers.h"
#include "core/global.h"
#include "engine/platform/window.h"

namespace Brask::Engine {
namespace {

/// Which of a set of keys or buttons are held, and which changed in this frame.
template <class Code>
struct Switches {
    void Set(Code code, bool isDown) {
        // A repeated key-down stops here, so `Pressed` names a key only in the frame in which it
        // went down; the repeat still becomes a keystroke.
        if (isDown == Contains(Held, code)) return;
        isDown ? Held.push_back(code) : void(RemoveFirst(Held, code));
        (isDown ? Pressed : Released).push_back(code);
    }
    bool Changed() const { return !Pressed.empty() || !Released.empty(); }
    void BeginFrame() {
        Pressed.clear();
        Released.clear();
    }

    std::vector<Code> Held, Pressed, Released;
};

bool HasEnded(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

/// Each `Apply` returns false for an event that has to wait for the next frame.
struct InputState {
    bool Apply(const MouseMoveEvent& event) {
        // A move waits behind a click, so that `MousePosition` stays where the button changed.
        // Move to (10, 10), press, move to (50, 50): this frame ends at (10, 10) with the button
        // pressed, and the second move comes a frame later.
        if (Buttons.Changed()) return false;
        MousePosition = event.Position;
        return true;
    }

    bool Apply(const MouseButtonEvent& event) {
        if (Buttons.Changed()) return false;
        Buttons.Set(event.Button, event.IsDown);
        UsesTouch = false;
        return true;
    }

    bool Apply(const WheelEvent& event) {
        Wheel += event.Delta;
        return true;
    }

    bool Apply(const TouchEvent& event) {
        UsesTouch = true;
        const auto touch = std::ranges::find(Touches, event.FingerId, &Touch::FingerId);
        if (touch == Touches.end()) {
            // Other phases of an unlisted finger are dropped, such as the real lift that follows a
            // cancel from `ReleaseAll`.
            if (event.Phase == TouchPhase::Began) Touches.push_back({event.FingerId, event.Phase, event.Position});
            return true;
        }
        // A touch that began or ended in this frame takes nothing more, so a quick tap shows as
        // `Began` in one frame and `Ended` in the next.
        if (touch->Phase == TouchPhase::Began || HasEnded(touch->Phase)) return false;
        if (event.Position != touch->Position) touch->Phase = TouchPhase::Moved;
        // Set after the move, so a finger lifted at a new place reports its end, while the delta
        // below still counts the last stretch.
        if (HasEnded(event.Phase)) touch->Phase = event.Phase;
        // Moves within a frame add up: x from 10 to 14 to 20 gives 4 + 6 = 10.
        touch->DeltaPosition += event.Position - std::exchange(touch->Position, event.Position);
        return true;
    }

    bool Apply(const KeyEvent& event) {
        // Keys never wait: one tapped within a frame is in `Pressed` and `Released` but not in
        // `Held`. The switch comes first, so that the keystroke of a shift key itself has `Shift`
        // set.
        Keys.Set(event.Code, event.IsDown);
        if (event.IsDown) AddKeystroke(event.Code, nullptr);
        return true;
    }

    bool Apply(const TextEvent& event) {
        AddKeystroke(Key::None, event.Text);
        return true;
    }

    void AddKeystroke(Key key, String text) {
        const auto either = [&](Key a, Key b) { return Contains(Keys.Held, a) || Contains(Keys.Held, b); };
        Keystrokes.push_back({key, std::move(text), either(Key::LeftShift, Key::RightShift),
                              either(Key::LeftControl, Key::RightControl)});
    }

    std::deque<InputEvent> Queue;
    std::vector<Touch> Touches;
    Switches<MouseButton> Buttons;
    Switches<Key> Keys;
    std::vector<Keystroke> Keystrokes;
    Vector2 MousePosition;
    Vector2 Wheel;
    bool UsesTouch = false;
    String ClipboardWithoutWindow;
};

InputState& State() {
    return Global<InputState>::Get();
}

}  // namespace

void Input::Post(InputEvent event) {
    State().Queue.push_back(std::move(event));
}

void Input::ReleaseAll() {
    // Posting leaves the lists being walked untouched. Two held buttons take two frames to
    // release, as the second release waits for the first.
    for (const Key key : State().Keys.Held) Post(KeyEvent{key, false});
    for (const MouseButton button : State().Buttons.Held) Post(MouseButtonEvent{button, false});
    for (const Touch& touch : State().Touches) Post(TouchEvent{touch.FingerId, TouchPhase::Canceled, touch.Position});
}

const std::vector<Touch>& Input::Touches() {
    return State().Touches;
}

bool Input::TouchSupported() {
    return State().UsesTouch;
}

Vector2 Input::MousePosition() {
    return State().MousePosition;
}

Vector2 Input::WheelDelta() {
    return State().Wheel;
}

bool Input::IsHeld(MouseButton button) {
    return Contains(State().Buttons.Held, button);
}

bool Input::WasPressed(MouseButton button) {
    return Contains(State().Buttons.Pressed, button);
}

bool Input::WasReleased(MouseButton button) {
    return Contains(State().Buttons.Released, button);
}

bool Input::IsHeld(Key key) {
    return Contains(State().Keys.Held, key);
}

bool Input::WasPressed(Key key) {
    return Contains(State().Keys.Pressed, key);
}

const std::vector<Keystroke>& Input::Keystrokes() {
    return State().Keystrokes;
}

void Input::SetTextInputActive(bool active) {
    if (Window* window = Window::Instance()) window->SetTextInputActive(active);
}

String Input::Clipboard() {
    Window* window = Window::Instance();
    return window ? window->Clipboard() : State().ClipboardWithoutWindow;
}

void Input::SetClipboard(const String& text) {
    State().ClipboardWithoutWindow = text;
    if (Window* window = Window::Instance()) window->SetClipboard(text);
}

void Input::BeginFrame() {
    InputState& state = State();
    state.Buttons.BeginFrame();
    state.Keys.BeginFrame();
    state.Keystrokes.clear();
    state.Wheel = {};
    // Ended touches go before the rest are marked stationary, or a lifted finger would come back
    // as a resting one.
    std::erase_if(state.Touches, [](const Touch& touch) { return HasEnded(touch.Phase); });
    for (Touch& touch : state.Touches) touch = {touch.FingerId, TouchPhase::Stationary, touch.Position};

    const auto apply = [&](const auto& event) { return state.Apply(event); };
    while (!state.Queue.empty() && std::visit(apply, state.Queue.front())) state.Queue.pop_front();
}

}  // namespace Brask::Engine
