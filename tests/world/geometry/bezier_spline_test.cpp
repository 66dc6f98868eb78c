/*
 * Checks arc-length splines by building scene objects, adding spline components and comparing
 * sampled points, lengths and knot indices with values worked out by hand. Knots and handles go in
 * as local coordinates and points come out in world space, so many cases place the object away
 * from the origin to tell the two apart. The later cases add the components that lean on a spline:
 * a merger that reads the splines below it, and rotation offsets that look at the spline beside
 * them. The last one loads the same components from scene content.
 */
#include "world/geometry/bezier_spline.h"

#include "engine/scene/scene_document.h"
#include "world/geometry/register_types.h"

#include <functional>

#include <gmock/gmock.h>

#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/vector_matchers.h"

namespace Brask {
namespace {

using Engine::SceneObject;
using testing::HasSubstr;

class BezierSplineTest : public EngineFixture {
protected:
    /// A spline on a new object at `position`, with straight handles a third of the way to each neighbour.
    Ref<BezierSpline> MakeSpline(const std::vector<Vector3>& knots, const Vector3& position = Vector3(0),
                                 const Ref<SceneObject>& parent = nullptr, bool closed = false) {
        const auto object = SceneObject::Create("spline", parent);
        // The object is placed before the component is added, because a spline keeps the world
        // matrix it started with and a later move would not shift its points.
        object->GetTransform()->SetPosition(position);
        const auto spline = object->AddComponent<BezierSpline>();
        spline->Init();
        const int n = static_cast<int>(knots.size());
        for (int i = 0; i < n; ++i) {
            // An open end counts as its own neighbour, so its outer handle collapses onto the
            // knot. A closed spline wraps round instead: with knots at x = 0 and 10, knot 0 has
            // knot 1 on both sides and both its handles lie at 3.33.
            const Vector3 previous = knots[i > 0 ? i - 1 : closed ? n - 1 : i];
            const Vector3 next = knots[i + 1 < n ? i + 1 : closed ? 0 : i];
            spline->AddKnot(knots[i], knots[i] + (previous - knots[i]) / 3.0f, knots[i] + (next - knots[i]) / 3.0f);
        }
        spline->SetClosed(closed);
        return spline;
    }
};

TEST_F(BezierSplineTest, EndsAreTheKnotsAndTheMiddleIsHalfTheLength) {
    // Straight handles that are uneven in length: the curve's own parameter runs unevenly along it, arc length does
    // not.
    const auto object = SceneObject::Create("line");
    object->GetTransform()->SetPosition({100, 0, 0});
    const auto spline = object->AddComponent<BezierSpline>();
    // The control points along x are 0, 9, 9.5 and 10, so a plain parameter of 0.5 would give
    // 8.19. Only a lookup by distance gives the 5 expected below, or 105 in the world.
    spline->AddKnot({0, 0, 0}, {0, 0, 0}, {9, 0, 0});
    spline->AddKnot({10, 0, 0}, {9.5f, 0, 0}, {10, 0, 0});

    EXPECT_NEAR(spline->Length(), 10, 1e-3);
    EXPECT_THAT(spline->GetPoint(0), IsAt(100, 0, 0));
    EXPECT_THAT(spline->GetPoint(1), IsAt(110, 0, 0));
    // Values outside 0 to 1 are held at the ends rather than extrapolated.
    EXPECT_THAT(spline->GetPoint(2), IsAt(110, 0, 0));
    EXPECT_THAT(spline->GetPoint(-1), IsAt(100, 0, 0));
    EXPECT_NEAR(spline->GetPoint(0.5f).x, 105, 0.05);
    EXPECT_NEAR(spline->GetPoint(0.25f).x, 102.5, 0.05);
    EXPECT_THAT(spline->GetDirection(0.3f), IsAt(1, 0, 0));

    int first = -1;
    int second = -1;
    float remapped = -1;
    spline->GetKnotAndT(0.5f, first, second, remapped);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The static overload takes the bare control points, so the answer is the local 5 and not 105.
    // It shows that the remapped value is the curve's own parameter, here about 0.23, and not the
    // distance fraction 0.5.
    EXPECT_NEAR(BezierSpline::GetPoint({0, 0, 0}, {9, 0, 0}, {9.5f, 0, 0}, {10, 0, 0}, remapped).x, 5, 0.05);
}

TEST_F(BezierSplineTest, AClosedSplineHasACurveBackToItsFirstKnot) {
    const auto open = MakeSpline({{0, 0, 0}, {10, 0, 0}});
    const auto closed = MakeSpline({{0, 0, 0}, {10, 0, 0}}, Vector3(0), nullptr, true);
    EXPECT_EQ(open->CurveCount(), 1);
    EXPECT_EQ(closed->CurveCount(), 2);
    EXPECT_THAT(open->GetPoint(1), IsAt(10, 0, 0));
    EXPECT_THAT(closed->GetPoint(1), IsAt(0, 0, 0));
    EXPECT_NEAR(closed->Length(), 20, 1e-3);
    // Each of the two curves is 10 long, so 0.75 of 20 is 15: the whole first curve and half of
    // the way back.
    EXPECT_THAT(closed->GetPoint(0.75f), IsAt(5, 0, 0));

    EXPECT_EQ(closed->GetKnotCountAtVal(0.25f), 0);
    EXPECT_EQ(closed->GetKnotCountAtVal(0.75f), 1);
    // A value past the end names the last curve, here the one that starts at knot 1.
    EXPECT_EQ(closed->GetKnotCountAtVal(5), 1);
    int first = -1;
    int second = -1;
    float remapped = -1;
    closed->GetKnotAndT(0.75f, first, second, remapped);
    EXPECT_EQ(first, 1);
    // The closing curve's second knot wraps round to 0 instead of running past the list.
    EXPECT_EQ(second, 0);
    EXPECT_NEAR(remapped, 0.5f, 1e-3);
}

TEST_F(BezierSplineTest, APointPastTheLastCurveIsTheEndPoint) {
    // Thirty zigzag curves: the lengths summed sample by sample outrun those summed curve by curve, so the running
    // distance of a t just below 1 is left over after the last curve.
    const auto object = SceneObject::Create("zigzag");
    const auto spline = object->AddComponent<BezierSpline>();
    for (int i = 0; i < 30; ++i) {
        const Vector3 knot(i * 7.7f, 0, (i % 2) * 2.31f);
        // Both handles sit on the knot, which keeps each curve straight but its speed uneven. The
        // 30 knots give 29 curves, the last from knot 28 to knot 29.
        spline->AddKnot(knot, knot, knot);
    }
    const Vector3 end = spline->GetTransformedKnotPoint(29);
    // Stepping with nextafter visits every float from the start value up to 1, about 168 of them,
    // so no single rounding case is skipped. The spline is about 233 long, which puts even the
    // first of them only 0.0023 before the end.
    for (float t = 0.99999f; t < 1; t = std::nextafter(t, 2.0f)) {
        ASSERT_LT(glm::distance(spline->GetPoint(t), end), 0.01f) << t;
        // The curve found there is the last, at its end.
        int first = -1;
        int second = -1;
        float remapped = -1;
        spline->GetKnotAndT(t, first, second, remapped);
        ASSERT_EQ(first, 28) << t;
        ASSERT_EQ(second, 29) << t;
        ASSERT_NEAR(remapped, 1, 0.01) << t;
    }

    // One knot makes no curve at all: every t is at the knot.
    const auto single = MakeSpline({{5, 0, 5}});
    EXPECT_EQ(single->Length(), 0);
    EXPECT_THAT(single->GetPoint(0.5f), IsAt(5, 0, 5));
    // With no curve to name, the index is -1, so callers have to check it before using it as a
    // knot.
    EXPECT_EQ(single->GetKnotCountAtVal(0.5f), -1);
}

TEST_F(BezierSplineTest, ReversingRunsTheSameCurveBackwards) {
    const auto spline = MakeSpline({{0, 0, 0}, {10, 0, 3}, {12, 0, 15}, {-4, 0, 20}});
    std::vector<Vector3> before;
    for (int i = 0; i <= 10; ++i) before.push_back(spline->GetPoint(i / 10.0f));
    spline->Reverse();
    for (int i = 0; i <= 10; ++i) {
        // The ends alone would match if only the knot order were turned round. The inner samples
        // also need each knot's in and out handles to change places.
        const Vector3& expected = before[10 - i];
        EXPECT_THAT(spline->GetPoint(i / 10.0f), IsAt(expected.x, expected.y, expected.z)) << i;
    }
}

TEST_F(BezierSplineTest, KnotAccessIsCheckedAndTwoKnotsStay) {
    LogCapture log;
    const auto spline = MakeSpline({{0, 0, 0}, {10, 0, 0}});
    spline->RemoveKnot(0);
    EXPECT_EQ(spline->KnotCount(), 2);
    // Removing below two knots is refused with a log entry and no exception, so the capture has to
    // exist before the call.
    EXPECT_TRUE(log.Contains("Trying to remove too many knots from Bezier Spline.  2 Points are required."));
    spline->RemoveKnot(7);
    // The component answers a bad index with null, while the data object below it throws for the
    // same index.
    EXPECT_FALSE(spline->GetKnot(2));
    EXPECT_FALSE(spline->GetKnot(-1));
    EXPECT_THROW(spline->SplineData()->GetKnot(2), OutOfRangeError);

    // The clone must own its knots: writing to its first knot may not reach the spline it was
    // taken from.
    const auto copy = spline->SplineData()->Clone();
    copy->GetKnot(0)->SetKnot({1, 2, 3});
    EXPECT_THAT(spline->GetKnot(0)->Knot(), IsAt(0, 0, 0));
}

TEST_F(BezierSplineTest, NewDataReplacesTheCurveAndItsLength) {
    const auto spline = MakeSpline({{0, 0, 0}, {10, 0, 0}});
    const auto longer = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    // Reading the length before the swap makes the spline work it out for the old data, so a stale
    // value would show up in the second check.
    EXPECT_NEAR(spline->Length(), 10, 1e-3);

    spline->SetSplineData(longer->SplineData()->Clone());
    EXPECT_EQ(spline->KnotCount(), 3);
    EXPECT_NEAR(spline->Length(), longer->Length(), 1e-3);
    EXPECT_THAT(spline->GetPoint(1), IsAt(10, 0, 10));

    // No data reads as a spline without knots.
    spline->SetSplineData(nullptr);
    EXPECT_EQ(spline->KnotCount(), 0);
    EXPECT_EQ(spline->Length(), 0);
}

TEST_F(BezierSplineTest, TheWorldMatrixIsTheOneTheSplineWokeWith) {
    const auto object = SceneObject::Create("turned");
    object->GetTransform()->SetPosition({0, 0, 10});
    object->GetTransform()->SetEulerAngles({0, 90, 0});
    const auto spline = object->AddComponent<BezierSpline>();
    spline->AddKnot({0, 0, 0}, {0, 0, 0}, {1, 0, 0});
    spline->AddKnot({3, 0, 0}, {2, 0, 0}, {3, 0, 0});
    // A turn of 90 degrees about y takes local +x to world -z, so the knot at 3 lands at 10 - 3 =
    // 7.
    EXPECT_THAT(spline->GetPoint(1), IsAt(0, 0, 7));
    EXPECT_THAT(spline->GetDirection(0.5f), IsAt(0, 0, -1));

    object->GetTransform()->SetPosition({50, 0, 0});
    // Marking the spline dirty rebuilds its curve but does not read the transform again, so the
    // end stays at 7 after the move.
    spline->SetDirty();
    EXPECT_THAT(spline->GetPoint(1), IsAt(0, 0, 7));
}

TEST_F(BezierSplineTest, AMergerJoinsItsDescendantsSplines) {
    const auto root = SceneObject::Create("route");
    const auto first = MakeSpline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, Vector3(0), root);
    // This spline sits two levels below the root, so the merger has to search the whole hierarchy
    // and not just direct children.
    const auto second = MakeSpline({{0, 0, 0}, {10, 0, 0}}, {30, 0, 0}, SceneObject::Create("group", root));
    const auto merger = root->AddComponent<BezierSplineMerger>();

    EXPECT_EQ(merger->KnotCount(), 5);
    EXPECT_EQ(merger->ChildSplines(), (std::vector{first, second}));
    int spline = -1;
    int knot = -1;
    // Merged indices run through the children in order: 0 to 2 belong to the first, so 3 is knot 0
    // of the second.
    merger->GetSplineIndexForKnotIndex(3, spline, knot);
    EXPECT_EQ(spline, 1);
    EXPECT_EQ(knot, 0);
    EXPECT_EQ(merger->GetKnot(3), second->GetKnot(0)) << "a knot is its child's";
    EXPECT_EQ(merger->GetKnot(2), first->GetKnot(2));
    try {
        merger->GetSplineIndexForKnotIndex(5, spline, knot);
        ADD_FAILURE();
    } catch (const OutOfRangeError& error) {
        EXPECT_EQ(error.Message(), "Index 5 is out of bounds got Bezier Spline Merger route");
    }

    // 20 along the first child, a joining curve of 10 to the second child's start, then 10 more.
    EXPECT_NEAR(merger->Length(), 40, 1e-2);
    // 0.625 of 40 is 25, the middle of the joining curve from 20 to 30.
    EXPECT_THAT(merger->GetPoint(0.625f), IsAt(25, 0, 0));
    EXPECT_THAT(merger->GetPoint(1), IsAt(40, 0, 0));

    // It has no knots of its own to change.
    const std::pair<std::function<void()>, const char*> refusals[] = {
        {[&] { merger->SplineData(); }, "Bezier Spline Mergers do not contain any real Spline data"},
        {[&] { merger->SetSplineData(Make<BezierSplineData>()); },
         "Bezier Spline Mergers can not have their data set.  Data is read from child splines."},
        {[&] { merger->AddKnot({0, 0, 0}, {0, 0, 0}, {0, 0, 0}); }, "Bezier Spline Mergers are unable to add knots."},
        {[&] { merger->AddKnot({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1); },
         "Bezier Spline Mergers are unable to add knots."},
        {[&] { merger->RemoveKnot(0); }, "Bezier Spline Mergers are unable to remove knots."},
        {[&] { merger->Reverse(); }, "Bezier Spline Mergers are unable be reversed."},
    };
    // The message is compared as well as the type, hence the try block. A call that returns
    // normally is reported as a failure.
    for (const auto& [refused, message] : refusals) {
        try {
            refused();
            ADD_FAILURE() << message;
        } catch (const NotSupportedError& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
    EXPECT_EQ(merger->KnotCount(), 5);
}

TEST_F(BezierSplineTest, RotationOffsetsInterpolateBetweenTheirFractions) {
    struct Case {
        bool Closed;
        float T;
        float ExpectedY;
    };
    // Offsets of 10 degrees at 0.2 and 50 at 0.6.
    const Case cases[] = {
        {false, 0.4f, 30},      {false, 0.8f, 50}, {false, 0.1f, 50}, {false, 0.2f, 10},
        {true, 0.8f, 36.6667f}, {true, 0.1f, 50},  {true, 1.2f, 10},
    };
    // Between the offsets, 0.4 is halfway and gives 30. When closed, the stretch from 0.6 on to
    // 1.2 is interpolated too: 0.8 is a third of the way, 50 - 40 / 3 = 36.67. At 0.1, before the
    // first offset, both kinds give the last one's 50.
    for (const Case& each : cases) {
        const auto object = SceneObject::Create("offsets");
        const auto spline = object->AddComponent<BezierSpline>();
        spline->SetClosed(each.Closed);
        const auto offsets = object->AddComponent<BezierSplineRotationOffset>();
        // The later fraction is listed first, so the result cannot depend on the list being in
        // order.
        offsets->RotationOffsets = {Make<RotationOffset>(0.6f, Vector3(0, 50, 0)),
                                    Make<RotationOffset>(0.2f, Vector3(0, 10, 0))};
        EXPECT_NEAR(offsets->GetRotationOffset(each.T).y, each.ExpectedY, 1e-3)
            << (each.Closed ? "closed " : "open ") << each.T;
    }
}

TEST_F(BezierSplineTest, ContentWritesSplinesWithTheirKnotsAndOffsets) {
    // The types must be registered before the scene is loaded, since the content refers to them by
    // name.
    RegisterGeometryTypes(Engine::ContentTypes());
    LoadScene(R"({"objects": [{"name": "path", "components": [
        {"type": "BezierSpline", "fields": {"Closed": false, "SplineData": {"Knots": [
            {"Knot": [0, 0, 0], "InHandle": [0, 0, 0], "OutHandle": [1, 0, 0]},
            {"Knot": [3, 0, 0], "InHandle": [2, 0, 0], "OutHandle": [3, 0, 0]}]}}},
        {"type": "BezierSplineRotationOffset", "fields": {"RotationOffsets": [
            {"PercentValue": 0, "Rotation": [0, 0, 0]}, {"PercentValue": 1, "Rotation": [0, 0, 90]}]}}]}]})");
    const auto path = SceneObject::Find("path");
    const auto spline = path->GetComponent<BezierSpline>();
    EXPECT_THAT(spline->GetPoint(1), IsAt(3, 0, 0));
    EXPECT_NEAR(spline->Length(), 3, 1e-3);
    // The spline finds the offsets on its own object. This is an assertion because the next line
    // dereferences the result.
    ASSERT_TRUE(spline->RotationOffset());
    EXPECT_THAT(spline->RotationOffset()->GetRotationOffset(0.5f), IsAt(0, 0, 45));
}

}  // namespace
}  // namespace Brask
