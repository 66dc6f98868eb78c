/*
 * Pins down the conventions and edge cases of the engine's rotations, smoothing, ray tests, random
 * numbers and colours. Each test works on plain values with results that can be checked by hand,
 * and rotations are compared by what they do to a vector or by the angle between them wherever
 * their numbers are not unique.
 */
#include "core/json.h"
#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/math/random.h"
#include "engine/math/rotation.h"
#include "support/vector_matchers.h"

namespace Brask::Engine {
namespace {

TEST(RotationTest, FollowsTheAxisConventions) {
    // A quarter turn about up takes forward to right and right to back, so x becomes the old z, 3,
    // and z becomes minus the old x, -1.
    EXPECT_THAT(AngleAxis(90, Axis::Up) * Vector3(1, 2, 3), IsAt(3, 2, -1));
    // About z first (right becomes up), then x (up becomes forward), then y (forward becomes right).
    EXPECT_THAT(FromEuler(90, 90, 90) * Axis::Right, IsAt(1, 0, 0));
    EXPECT_THAT(FromEuler(90, 0, 90) * Axis::Right, IsAt(0, 0, 1));
}

TEST(RotationTest, EulerAnglesReadBackPositive) {
    EXPECT_THAT(ToEuler(FromEuler(-30, -100, 400)), IsAt(330, 260, 40));
    EXPECT_THAT(ToEuler(FromEuler(0, 360, 0)), IsAt(0, 0, 0));
    // At 90 and -90 about x the other two angles turn about the same line, and 120 reads back as a
    // different triple for the same rotation. So the rotations are compared, not the angles.
    for (const Vector3& angles : {Vector3(90, 20, 50), Vector3(-90, 20, 50), Vector3(120, 10, 5)}) {
        EXPECT_LT(Angle(FromEuler(ToEuler(FromEuler(angles))), FromEuler(angles)), 0.01f) << angles.x;
    }
}

TEST(RotationTest, DegenerateDirectionsGiveUsableRotations) {
    EXPECT_EQ(LookRotation(Vector3(0)), IdentityRotation);
    // Looking straight down is parallel to the up direction, which then cannot settle the turn
    // about the view; the forward direction still has to be right.
    EXPECT_THAT(LookRotation(Axis::Down) * Axis::Forward, IsAt(0, -1, 0));
    EXPECT_THAT(LookRotation({5, 0, 0}) * Axis::Up, IsAt(0, 1, 0));
    // Opposite directions have no single axis between them, so one has to be chosen.
    EXPECT_THAT(FromToRotation(Axis::Left, Axis::Right) * Axis::Left, IsAt(1, 0, 0));
    // Direction and length are blended apart: halfway is 45 degrees at length 3, and 3 * 0.7071 =
    // 2.1213.
    EXPECT_THAT(Slerp(Axis::Right * 2.0f, Axis::Up * 4.0f, 0.5f), IsAt(2.1213f, 2.1213f, 0));
    // The shorter way from 0 to 350 is 10 degrees back, so halfway is 355 and not 175.
    EXPECT_THAT(ToEuler(Slerp(IdentityRotation, FromEuler(0, 350, 0), 0.5f)), IsAt(0, 355, 0));
}

TEST(SmoothDampTest, ArrivesWithinItsSpeedLimitAndNeverOvershoots) {
    float value = 0, velocity = 0;
    for (int step = 0; step < 300; ++step) {
        const float next = SmoothDamp(value, 10, velocity, 0.3f, 5, 0.02f);
        ASSERT_GE(next, value);
        // At 5 a second a step of 0.02 seconds covers at most 0.1; the small extra allows for
        // rounding. The velocity is carried from one call to the next.
        ASSERT_LE(next, std::min(10.0f, value + 5 * 0.02f + 1e-4f));
        value = next;
    }
    EXPECT_NEAR(value, 10, 1e-3);
    velocity = 1000;
    // At this speed the step would run far past 10, yet it has to end exactly on the target.
    EXPECT_EQ(SmoothDamp(9, 10, velocity, 0.3f, Infinity, 0.1f), 10);
}

TEST(GeometryTest, RaysHitOnlyWhatLiesAhead) {
    const Plane ground(Axis::Up, Vector3(0, 1, 0));
    EXPECT_EQ(ground.Raycast({{0, 5, 0}, Axis::Down}), 4);
    EXPECT_FALSE(ground.Raycast({{0, 5, 0}, Axis::Up}));
    EXPECT_EQ(ground.Intersect({{0, 5, 0}, Axis::Up}), -4) << "behind the origin";
    EXPECT_FALSE(ground.Raycast({{0, 5, 0}, Axis::Right}));

    const Bounds box({0, 0, 10}, Vector3(2));
    // The box is 2 wide in all, so its near face is at 10 - 1 = 9 and a ray at x = 2 passes beside
    // it.
    EXPECT_EQ(box.Raycast({{}, Axis::Forward}), 9);
    EXPECT_FALSE(box.Raycast({{}, Axis::Back}));
    EXPECT_FALSE(box.Raycast({{2, 0, 0}, Axis::Forward}));
}

TEST(RandomTest, RepeatsForASeedAndKeepsItsRanges) {
    const auto draw = [] {
        Random::Seed(7);
        std::vector<int> values(100);
        // The upper bound is left out, and 100 draws are plenty to meet all three values.
        for (int& value : values) value = Random::Range(-1, 2);
        return values;
    };
    const auto values = draw();
    EXPECT_EQ(values, draw());
    EXPECT_EQ(std::set(values.begin(), values.end()), (std::set{-1, 0, 1}));
    EXPECT_EQ(Random::Range(4, 4), 4);
    // The width of this range does not fit a signed 32-bit integer.
    EXPECT_LT(Random::Range(INT32_MIN, INT32_MAX), INT32_MAX);
}

TEST(ColorTest, ReadsEveryAuthoredForm) {
    // Channels that are not given take defaults: green and blue are 0 and alpha is 1.
    for (const char* text : {R"("#F00")", R"("#ff0000FF")", R"("red")", "[1, 0, 0]", R"({"r": 1})"}) {
        EXPECT_EQ(FromJson<Color>(ParseJson(text)), Color::Red) << text;
    }
    for (const char* text : {R"("#F0")", R"("#GG0000")", "[1, 0]", "3"}) {
        EXPECT_THROW(FromJson<Color>(ParseJson(text)), JsonError) << text;
    }
    // These channels are exact in binary, so they must come back equal; rounding them to bytes on
    // the way would show.
    const Color colour(0.25f, 0.5f, 0.75f, 0.125f);
    EXPECT_EQ(FromJson<Color>(ToJson(colour)), colour) << "what is written reads back";
}

}  // namespace
}  // namespace Brask::Engine
