#include "engine/canvas/gestures.h"

#include "core/global.h"
#include "engine/canvas/event_system.h"
#include "engine/math/scalar.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"

namespace Brask::Engine {
namespace {

/// The default of the event system, used while there is none.
constexpr float DefaultDragThreshold = 10;
/// How much one notch of the wheel pinches.
constexpr float WheelPinchPerNotch = 0.1f;

struct GestureState {
    Gestures Now;
    /// Where the press began, and whether it has passed the threshold.
    bool Pressed = false;
    bool Dragging = false;
    Vector2 Origin{0};
    Vector2 Last{0};
    /// The two fingers of the last frame of a pinch.
    bool WasPinching = false;
    Vector2 LastA{0}, LastB{0};
};

float DragThreshold() {
    const Ref<EventSystem> events = EventSystem::Instance();
    return events ? static_cast<float>(events->PixelDragThreshold()) : DefaultDragThreshold;
}

/// The fingers down in this frame, or the mouse; the second finger is the mouse mirrored about the centre of the
/// screen while Control is held.
std::vector<Vector2> Pointers(bool& released) {
    std::vector<Vector2> fingers;
    released = false;
    for (const Touch& touch : Input::Touches()) {
        if (touch.Phase == TouchPhase::Ended || touch.Phase == TouchPhase::Canceled) {
            released = true;
            continue;
        }
        fingers.push_back(touch.Position);
    }
    if (!Input::Touches().empty()) return fingers;

    if (Input::WasReleased(MouseButton::Left)) released = true;
    if (!Input::IsHeld(MouseButton::Left) || Input::WasReleased(MouseButton::Left)) return fingers;
    fingers.push_back(Input::MousePosition());
    if (Input::IsHeld(Key::LeftControl) || Input::IsHeld(Key::RightControl)) {
        fingers.push_back(Screen::Size() - Input::MousePosition());
    }
    return fingers;
}

float AngleOf(const Vector2& from, const Vector2& to) {
    return std::atan2(to.y - from.y, to.x - from.x) / DegreesToRadians;
}

}  // namespace

const Gestures& Gestures::Instance() {
    return Global<GestureState>::Get().Now;
}

void Gestures::Update() {
    GestureState& state = Global<GestureState>::Get();
    Gestures& now = state.Now;
    now = {};
    bool released = false;
    const std::vector<Vector2> fingers = Pointers(released);

    if (fingers.size() >= 2) {
        // A second finger ends any drag without a tap; the pinch starts from here.
        if (state.Dragging) now.DragEnded = true;
        state.Dragging = false;
        state.Pressed = false;
        const Vector2 a = fingers[0], b = fingers[1];
        now.IsPinching = true;
        now.PinchCenter = (a + b) * 0.5f;
        if (state.WasPinching) {
            const float before = glm::distance(state.LastA, state.LastB);
            now.PinchScale = before > 1 ? glm::distance(a, b) / before : 1;
            now.TwistDegrees = DeltaAngle(AngleOf(state.LastA, state.LastB), AngleOf(a, b));
            now.PinchCenterDelta = now.PinchCenter - (state.LastA + state.LastB) * 0.5f;
        }
        state.WasPinching = true;
        state.LastA = a;
        state.LastB = b;
        now.IsPressed = true;
        now.PressPosition = now.PinchCenter;
        return;
    }
    state.WasPinching = false;

    if (fingers.size() == 1) {
        const Vector2 position = fingers[0];
        now.IsPressed = true;
        if (!state.Pressed) {
            state.Pressed = true;
            state.Dragging = false;
            state.Origin = state.Last = position;
        }
        now.PressPosition = state.Origin;
        if (!state.Dragging && glm::distance(position, state.Origin) >= DragThreshold()) {
            state.Dragging = true;
            now.DragBegan = true;
            state.Last = state.Origin;
        }
        if (state.Dragging) {
            now.IsDragging = true;
            now.DragDelta = position - state.Last;
            now.DragPosition = position;
        }
        state.Last = position;
    } else if (state.Pressed && released) {
        if (state.Dragging) {
            now.DragEnded = true;
            now.DragPosition = state.Last;
        } else {
            now.Tapped = true;
            now.TapPosition = state.Origin;
        }
        state.Pressed = state.Dragging = false;
    } else if (state.Pressed) {
        // Lost without a release, as when the window loses the focus.
        now.DragEnded = state.Dragging;
        state.Pressed = state.Dragging = false;
    }

    const float wheel = Input::WheelDelta().y;
    if (wheel != 0 && !now.IsPinching) {
        now.IsPinching = true;
        now.PinchScale = std::pow(1 + WheelPinchPerNotch, wheel);
        now.PinchCenter = Input::MousePosition();
    }
}

}  // namespace Brask::Engine
