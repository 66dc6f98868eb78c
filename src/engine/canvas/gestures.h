#pragma once

#include "core/vectors.h"

namespace Brask::Engine {

/// What one or two fingers did in this frame, in screen pixels from the bottom left. A press becomes a drag once it has
/// moved further than the event system's drag threshold from where it began, and a tap when it is lifted before that.
///
/// On a desktop the mouse stands in: the left button drags and taps, the wheel pinches (one notch is a tenth), and
/// holding Control while dragging pinches and turns as if a second finger mirrored the mouse about the centre of the
/// screen.
struct Gestures {
    /// Read once a frame, after input and before the frame hooks.
    static const Gestures& Instance();

    /// Dragging with one finger; begins in the frame in which the threshold was passed.
    bool IsDragging = false;
    bool DragBegan = false;
    bool DragEnded = false;
    /// Since the last frame. The first frame of a drag moves by all of it since the press.
    Vector2 DragDelta{0};
    Vector2 DragPosition{0};

    /// Two fingers, or the wheel.
    bool IsPinching = false;
    /// The distance between the fingers over the one in the last frame: above 1 spreads them apart.
    float PinchScale = 1;
    /// The change of the angle from one finger to the other, in degrees, anticlockwise.
    float TwistDegrees = 0;
    Vector2 PinchCenter{0};
    /// The centre's move since the last frame, for a two-finger pan.
    Vector2 PinchCenterDelta{0};

    /// A press let go without dragging, in this frame.
    bool Tapped = false;
    Vector2 TapPosition{0};

    /// Whether a finger or the left button is down.
    bool IsPressed = false;
    Vector2 PressPosition{0};

private:
    friend class Runtime;

    /// Works out this frame's gestures from `Input`.
    static void Update();
};

}  // namespace Brask::Engine
