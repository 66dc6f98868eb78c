/*
 * Feeds mouse, touch, wheel and key events to the input and checks the gestures recognised from
 * them: taps, drags and pinches. The results sit in one shared object that is brought up to date
 * with the frames, so flags such as a tap or the start of a drag hold for a single frame and must
 * be read before the next.
 */
#include "engine/canvas/gestures.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "support/engine_fixture.h"
#include "support/vector_matchers.h"

namespace Brask::Engine {
namespace {

class GesturesTest : public EngineFixture {
protected:
    static const Gestures& Now() { return Gestures::Instance(); }

    // Only posts the event. The caller steps the frame, so that two fingers can move within the
    // same one.
    void Touch(int finger, TouchPhase phase, const Vector2& position) {
        Input::Post(TouchEvent{finger, phase, position});
    }
};

TEST_F(GesturesTest, APressBecomesADragPastTheThresholdAndATapBelowIt) {
    PressMouse({100, 100});
    EXPECT_TRUE(Now().IsPressed);
    MoveMouse({106, 100});
    EXPECT_FALSE(Now().IsDragging) << "within the event system's ten pixels";
    ReleaseMouse();
    EXPECT_TRUE(Now().Tapped);
    // The tap counts where the press was, not at (106, 100), where the button was let go.
    EXPECT_EQ(Now().TapPosition, Vector2(100, 100));
    StepFrames();
    EXPECT_FALSE(Now().Tapped);

    PressMouse({100, 100});
    MoveMouse({115, 100});
    EXPECT_TRUE(Now().DragBegan);
    EXPECT_EQ(Now().DragDelta, Vector2(15, 0)) << "the whole way since the press";
    MoveMouse({115, 90});
    EXPECT_FALSE(Now().DragBegan);
    EXPECT_EQ(Now().DragDelta, Vector2(0, -10));
    StepFrames();
    EXPECT_TRUE(Now().IsDragging);
    // A pointer held still is still dragging, but has moved by nothing in this frame.
    EXPECT_EQ(Now().DragDelta, Vector2(0, 0));
    ReleaseMouse();
    EXPECT_TRUE(Now().DragEnded);
    EXPECT_FALSE(Now().Tapped);
}

TEST_F(GesturesTest, TwoFingersTheWheelAndControlDragPinch) {
    Touch(0, TouchPhase::Began, {100, 100});
    Touch(1, TouchPhase::Began, {200, 100});
    StepFrames();
    EXPECT_TRUE(Now().IsPinching);
    EXPECT_EQ(Now().PinchScale, 1);
    Touch(0, TouchPhase::Moved, {50, 100});
    Touch(1, TouchPhase::Moved, {250, 200});
    StepFrames();
    // The fingers go from 100 apart to (200, 100) apart, about 223.6, so the scale is 2.236 and
    // the twist is atan(100 / 200). Their centre moves from (150, 100) to (150, 150).
    EXPECT_NEAR(Now().PinchScale, std::hypot(200.0f, 100.0f) / 100, 1e-4f);
    EXPECT_NEAR(Now().TwistDegrees, 26.565f, 1e-2f);
    EXPECT_EQ(Now().PinchCenter, Vector2(150, 150));
    EXPECT_EQ(Now().PinchCenterDelta, Vector2(0, 50));
    EXPECT_FALSE(Now().IsDragging);
    Touch(0, TouchPhase::Ended, {50, 100});
    Touch(1, TouchPhase::Ended, {250, 200});
    StepFrames();
    EXPECT_FALSE(Now().IsPinching);
    EXPECT_FALSE(Now().Tapped) << "a pinch is no tap";

    Input::Post(WheelEvent{{0, 2}});
    StepFrames();
    EXPECT_TRUE(Now().IsPinching);
    // Each wheel step scales by 1.1, so two give 1.1 * 1.1 = 1.21.
    EXPECT_NEAR(Now().PinchScale, 1.21f, 1e-5f);

    // With Control held, the second finger mirrors the mouse about the centre of the screen.
    const Vector2 centre = Screen::Size() / 2.0f;
    Input::Post(KeyEvent{Key::LeftControl, true});
    PressMouse(centre + Vector2(100, 0));
    MoveMouse(centre + Vector2(200, 0));
    EXPECT_TRUE(Now().IsPinching);
    // The mirrored fingers go from 200 apart to 400, and their centre stays in the middle of the
    // screen.
    EXPECT_NEAR(Now().PinchScale, 2, 1e-5f);
    EXPECT_THAT(Vector3(Now().PinchCenter, 0), IsAt(centre.x, centre.y, 0));
}

}  // namespace
}  // namespace Brask::Engine
