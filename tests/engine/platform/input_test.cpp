/*
 * Posts made-up input events and checks what game code sees in the frames that follow. Events wait
 * until StepFrames, and one that would hide an earlier change in the same frame is held back for
 * the next.
 */
#include "engine/platform/input.h"

#include "support/engine_fixture.h"

namespace Brask::Engine {
namespace {

using InputTest = EngineFixture;

TEST_F(InputTest, AClickWithinOneFrameIsSeenPressedWhereItBeganAndThenReleased) {
    Input::Post(MouseMoveEvent{{10, 20}});
    Input::Post(MouseButtonEvent{MouseButton::Left, true});
    Input::Post(MouseMoveEvent{{30, 40}});
    Input::Post(MouseButtonEvent{MouseButton::Left, false});
    StepFrames();
    // The release waits a frame, and so does the move posted before it; otherwise the press would
    // appear at (30, 40).
    EXPECT_TRUE(Input::WasPressed(MouseButton::Left) && Input::IsHeld(MouseButton::Left));
    EXPECT_EQ(Input::MousePosition(), Vector2(10, 20));
    StepFrames();
    EXPECT_TRUE(Input::WasReleased(MouseButton::Left) && !Input::IsHeld(MouseButton::Left));
    EXPECT_EQ(Input::MousePosition(), Vector2(30, 40));
}

TEST_F(InputTest, ATouchGoesThroughItsPhases) {
    const auto nextPhase = [&] {
        StepFrames();
        return Input::Touches().at(0).Phase;
    };
    Input::Post(TouchEvent{0, TouchPhase::Began, {5, 5}});
    Input::Post(TouchEvent{0, TouchPhase::Moved, {6, 5}});
    // Both moves merge into one frame, from x 5 to 9, hence the delta of 4.
    Input::Post(TouchEvent{0, TouchPhase::Moved, {9, 5}});
    EXPECT_EQ(nextPhase(), TouchPhase::Began);
    EXPECT_EQ(nextPhase(), TouchPhase::Moved);
    EXPECT_EQ(Input::Touches()[0].DeltaPosition, Vector2(4, 0));
    EXPECT_EQ(nextPhase(), TouchPhase::Stationary);
    // Losing focus cancels the touch for one frame, after which it is gone.
    GetRuntime().SetFocused(false);
    EXPECT_EQ(nextPhase(), TouchPhase::Canceled);
    StepFrames();
    EXPECT_TRUE(Input::Touches().empty());
}

TEST_F(InputTest, ARepeatedKeyTypesAgainButIsPressedOnce) {
    Input::Post(KeyEvent{Key::Backspace, true});
    StepFrames();
    // A second key-down without a release is a repeat: a new keystroke, but no new press.
    Input::Post(KeyEvent{Key::Backspace, true});
    Input::Post(TextEvent{"é"});
    StepFrames();
    EXPECT_FALSE(Input::WasPressed(Key::Backspace));
    ASSERT_EQ(Input::Keystrokes().size(), 2);
    EXPECT_EQ(Input::Keystrokes()[1].Text, "é");
}

}  // namespace
}  // namespace Brask::Engine
