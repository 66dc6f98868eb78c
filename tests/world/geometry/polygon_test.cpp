/*
 * Checks flat geometry in the x and z plane, then the helpers that feed it: sampling a spline into
 * an outline, scattering points, debug drawing and hexagonal tiles. Polygon tests work on plain
 * objects built from point lists, while splines, scattering and editor helpers run under the
 * engine fixture. A polygon is closed by repeating its first point, so a closed square counts five
 * points and four segments. The expected values are worked out from these small shapes, so
 * changing a shape means reworking its numbers.
 */
#include <gmock/gmock.h>

#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"
#include "support/vector_matchers.h"
#include "world/geometry/bezier_spline_utils.h"
#include "world/geometry/editor_utils.h"
#include "world/geometry/hex_grid.h"
#include "world/geometry/line_utils.h"
#include "world/geometry/polygon_data.h"

namespace Brask {
namespace {

using testing::ElementsAre;

/// The unit square traced clockwise in (x, z), closed by repeating its first point.
Ref<PolygonData> UnitSquare(float size = 1, bool closed = true) {
    std::vector<Vector3> points{{0, 0, 0}, {0, 0, size}, {size, 0, size}, {size, 0, 0}};
    if (closed) points.emplace_back(0, 0, 0);
    return Make<PolygonData>(points);
}

std::vector<Vector3> PointsOf(PolygonData& polygon) {
    return polygon.Points();
}

TEST(LineUtilsTest, SegmentsCrossOnlyInsideBothAndNotAtTheirEnds) {
    Vector2 at;
    EXPECT_TRUE(LineUtils::LineSegmentIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, at));
    EXPECT_FLOAT_EQ(at.x, 1);
    EXPECT_FLOAT_EQ(at.y, 1);
    EXPECT_FALSE(LineUtils::LineSegmentIntersection({0, 0}, {1, 1}, {1, 1}, {2, 0}, at));
    EXPECT_FALSE(LineUtils::LineSegmentIntersection({0, 0}, {1, 1}, {0, 1}, {1, 2}, at));
    // The lines meet at (1.5, 1.5), past the end of the first segment and before the start of the
    // second.
    EXPECT_FALSE(LineUtils::LineSegmentIntersection({0, 0}, {1, 1}, {3, 0}, {4, -1}, at));
    EXPECT_FALSE(LineUtils::LineIntersectionPoint({0, 0}, {1, 1}, {0, 1}, {1, 2}, at));
    // Two vertical lines have no slope to compare, so only the denominator finds them parallel.
    EXPECT_FALSE(LineUtils::AreParallel({0, 0}, {0, 1}, {1, 0}, {1, 1}));
}

TEST(PolygonDataTest, ASquareWindsClockwiseAndContainsItsInside) {
    auto square = UnitSquare();
    EXPECT_EQ(square->Winding(), PolygonWinding::CW);
    EXPECT_EQ(square->SegmentCount(), 4);
    EXPECT_TRUE(square->ContainsPoint({0.5f, 7, 0.5f}));
    EXPECT_FALSE(square->ContainsPoint({2, 0, 0.5f}));
    EXPECT_THAT(square->Bounds().Min(), IsAt(0, 0, 0));
    EXPECT_THAT(square->Bounds().Max(), IsAt(1, 0, 1));

    // Without the repeated first point the edge from (1, 0) back to (0, 0) is missing: a point below the square
    // crosses only the top edge on its way up.
    auto open = UnitSquare(1, false);
    EXPECT_EQ(open->SegmentCount(), 3);
    EXPECT_FALSE(square->ContainsPoint({0.5f, 0, -0.5f}));
    // Going up from z = -0.5, the closed square is crossed at z = 0 and z = 1, an even count and
    // so outside. The open one is crossed at z = 1 alone, an odd count, and reports the point as
    // inside.
    EXPECT_TRUE(open->ContainsPoint({0.5f, 0, -0.5f}));
    square->Reverse();
    EXPECT_EQ(square->Winding(), PolygonWinding::CCW);
}

TEST(PolygonDataTest, AHalfLineThroughAVertexCountsOnce) {
    // A diamond: the half-line up from its centre passes exactly through its top vertex, and one from below its
    // bottom vertex passes through both.
    auto diamond = Make<PolygonData>(std::vector<Vector3>{{0, 0, -1}, {-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}});
    // Two edges share the vertex at (0, 1). Counting both would give an even number and put the
    // centre outside.
    EXPECT_TRUE(diamond->ContainsPoint({0, 0, 0}));
    EXPECT_TRUE(diamond->ContainsPoint({0, 0, 0.99f}));
    EXPECT_FALSE(diamond->ContainsPoint({0, 0, -2}));
    EXPECT_FALSE(diamond->ContainsPoint({0, 0, 2}));
    // A vertical edge straight above the point counts for neither side.
    auto square = UnitSquare(2);
    EXPECT_TRUE(square->ContainsPoint({1, 0, 1}));
    // The half-line runs along the side at x = 0. With that side left out, the bottom and top
    // edges touching it have to count both or neither.
    EXPECT_FALSE(square->ContainsPoint({0, 0, -1}));
}

TEST(PolygonDataTest, SegmentsWrapAndClonesAreTheirOwn) {
    auto square = UnitSquare();
    // Indices wrap around the four segments, so 9 is segment 1. The remainder operator alone
    // leaves -1 negative, so that index needs a further step to reach 3.
    EXPECT_EQ(square->GetSegment(-1), square->Segments().back());
    EXPECT_EQ(square->GetSegment(4), square->Segments().front());
    EXPECT_EQ(square->GetSegment(9), square->Segments()[1]);

    auto copy = square->Clone();
    copy->Points()[1] = {5, 0, 5};
    // Points() lends the live list, and a write to it does not tell the polygon. SetDirty makes
    // the segments follow, as the copy's first segment shows by ending at (5, 0, 5).
    copy->SetDirty();
    EXPECT_THAT(square->Points()[1], IsAt(0, 0, 1));
    EXPECT_THAT(square->Segments()[0]->Point2, IsAt(0, 0, 1));
    EXPECT_THAT(copy->Segments()[0]->Point2, IsAt(5, 0, 5));
}

TEST(PolygonDataTest, OverlapIsByContainedVerticesAndIntersectionByCrossingEdges) {
    auto square = UnitSquare(2);
    auto inside = Make<PolygonData>(std::vector<Vector3>{{1, 0, 1}, {1.5f, 0, 1}});
    auto far = Make<PolygonData>(std::vector<Vector3>{{5, 0, 5}, {6, 0, 5}, {6, 0, 6}});
    // A bar across the square with both ends outside: its edges cross, but no vertex lies inside.
    auto bar = Make<PolygonData>(std::vector<Vector3>{{-1, 0, 0.5f}, {-1, 0, 1.5f}, {3, 0, 1.5f}, {3, 0, 0.5f}});
    EXPECT_TRUE(square->Overlaps(inside));
    EXPECT_FALSE(square->Overlaps(far));
    EXPECT_FALSE(square->Overlaps(bar));
    EXPECT_FALSE(square->Overlaps(nullptr));
    EXPECT_TRUE(square->Intersects(*bar));
    EXPECT_FALSE(square->Intersects(*far));

    Vector2 at;
    // The line z = 1 meets side 0 at x = 0 and side 2 at x = 2, and the lower index is returned.
    // The section search below is given 0, passes over that side and finds side 2.
    EXPECT_EQ(PolygonData::IntersectionIndex(*square, {-1, 1}, {3, 1}, at), 0);
    EXPECT_FLOAT_EQ(at.x, 0);
    EXPECT_EQ(PolygonData::SectionIntersectionIndex(*square, {-1, 1}, {3, 1}, 0, at), 2);
    EXPECT_FLOAT_EQ(at.x, 2);
}

TEST(PolygonDataTest, ExpandingGrowsAClockwiseSquareOnEverySide) {
    for (const bool reversed : {false, true}) {
        auto square = UnitSquare();
        for (auto& point : square->Points()) point.y = 3;
        if (reversed) square->Reverse();
        const auto grown = square->ExpandAlong2DNormals(1);
        EXPECT_THAT(PointsOf(*grown),
                    ElementsAre(IsAt(-1, 0, -1), IsAt(-1, 0, 2), IsAt(2, 0, 2), IsAt(2, 0, -1), IsAt(-1, 0, -1)))
            << reversed;
        // The call also changes the polygon it is made on: a reversed square has been turned
        // clockwise, and the height of 3 set above is back to 0. A caller who needs the original
        // has to clone it first.
        EXPECT_EQ(square->Winding(), PolygonWinding::CW);
        EXPECT_EQ(square->Points()[1].y, 0);
    }
}

TEST(PolygonDataTest, OptimizeDropsVerticesThatTurnByFiveDegreesOrLess) {
    const float slight = std::tan(4 * Engine::DegreesToRadians);
    const float sharp = std::tan(8 * Engine::DegreesToRadians);
    PolygonData line(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    line.Optimize();
    EXPECT_THAT(line.Points(), ElementsAre(IsAt(0, 0, 0), IsAt(3, 0, 0)));

    // The vertex at (1, 0) turns by 4 degrees and goes. At (2, slight) the original edges also
    // differ by 4 degrees, but seen from the last kept vertex (0, 0) the incoming direction is
    // about 2 degrees, so the turn is 6 and the vertex stays.
    PolygonData bends(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, slight}, {3, 0, slight + sharp}});
    bends.Optimize();
    EXPECT_THAT(bends.Points(), ElementsAre(IsAt(0, 0, 0), IsAt(2, 0, slight), IsAt(3, 0, slight + sharp)));

    PolygonData single(std::vector<Vector3>{{1, 0, 1}});
    single.Optimize();
    // A lone point comes out with a count of 2, so the count does not tell how many distinct
    // points are left.
    EXPECT_EQ(single.PointCount(), 2);
}

TEST(PolygonDataTest, SimplifyCutsTheTailsOffAnOutlineThatCrossesItself) {
    // A square traced from (0, 1) whose last stroke overshoots across the first one at (0, 1.5).
    PolygonData traced(std::vector<Vector3>{{0, 0, 1}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}, {1, 0, 0}, {-1, 0, 3}});
    traced.Simplify();
    // The stroke from (1, 0) to (-1, 3) reaches x = 0 halfway, at z = 1.5. That crossing replaces
    // the first and last traced points, and the outline, given open, comes back closed by a repeat
    // of (0, 4).
    EXPECT_THAT(traced.Points(), ElementsAre(IsAt(0, 0, 4), IsAt(4, 0, 4), IsAt(4, 0, 0), IsAt(1, 0, 0),
                                             IsAt(0, 0, 1.5f), IsAt(0, 0, 4)));
    EXPECT_TRUE(traced.ContainsPoint({2, 0, 2}));
    EXPECT_FALSE(traced.ContainsPoint({-0.5f, 0, 2.5f}));
}

TEST(PolygonDataTest, MergeKeepsTheOutsideOfBothOutlines) {
    // Two overlapping squares: the union has eight corners, and the corner of each inside the other is dropped.
    PolygonData first(std::vector<Vector3>{{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}, {0, 0, 0}});
    PolygonData second(std::vector<Vector3>{{1, 0, 1}, {1, 0, 3}, {3, 0, 3}, {3, 0, 1}, {1, 0, 1}});
    const auto merged = first.Merge(second);
    // The matcher ignores order and extra points, such as a closing repeat, so it cannot notice an
    // inner corner by itself; the loop below looks for one.
    EXPECT_THAT(PointsOf(*merged), testing::IsSupersetOf({IsAt(0, 0, 0), IsAt(0, 0, 2), IsAt(1, 0, 2), IsAt(1, 0, 3),
                                                          IsAt(3, 0, 3), IsAt(3, 0, 1), IsAt(2, 0, 1), IsAt(2, 0, 0)}));
    for (const Vector3& point : merged->Points()) {
        EXPECT_FALSE(glm::distance(point, {2, 0, 2}) < 1e-4f) << "a corner inside the other square was kept";
    }

    // Outlines that do not cross give this one's points outside the other.
    PolygonData apart(std::vector<Vector3>{{5, 0, 5}, {5, 0, 6}, {6, 0, 6}, {5, 0, 5}});
    EXPECT_EQ(UnitSquare()->Merge(apart)->PointCount(), 5);
}

class AuthoringTest : public EngineFixture {};

TEST_F(AuthoringTest, ASplineBecomesAnOutlineOfBoundedEdges) {
    // A closed square spline of side 25 with straight handles: length 100, so edges of at most 30 make 4 steps.
    const auto spline = Engine::SceneObject::Create("region")->AddComponent<BezierSpline>();
    const std::vector<Vector3> corners{{0, 0, 0}, {0, 0, 25}, {25, 0, 25}, {25, 0, 0}};
    for (size_t i = 0; i < corners.size(); ++i) {
        // Adding 3 steps back by one without taking the unsigned index below zero: for i = 0 it
        // gives 3.
        const Vector3& previous = corners[(i + 3) % 4];
        const Vector3& next = corners[(i + 1) % 4];
        // With handles a third of the way to each neighbour, a cubic curve runs straight and at
        // even speed, so equal steps of its parameter cover equal distances.
        spline->AddKnot(corners[i], corners[i] + (previous - corners[i]) / 3.0f,
                        corners[i] + (next - corners[i]) / 3.0f);
    }
    spline->SetClosed(true);
    ASSERT_NEAR(spline->Length(), 100, 1e-2);

    PolygonData sampled;
    BezierSplineUtils::UpdatePolygonData(sampled, *spline, 30);
    EXPECT_THAT(sampled.Points(),
                ElementsAre(IsAt(0, 0, 0), IsAt(0, 0, 25), IsAt(25, 0, 25), IsAt(25, 0, 0), IsAt(0, 0, 0)));
    // An index names the spline segment a sample came from. A sample on a knot goes to the segment
    // that ends there: (0, 0, 25) has 0 and the closing point has 3.
    EXPECT_THAT(sampled.SplineIndices(), ElementsAre(0, 0, 1, 2, 3));

    const auto outline = BezierSplineUtils::ConvertSplineToPolygons(*spline, 5);
    EXPECT_EQ(outline->PointCount(), 5);
    EXPECT_TRUE(outline->ContainsPoint({12, 0, 12}));
}

TEST_F(AuthoringTest, PointsAreScatteredApartInsideTheOutlines) {
    const auto field = UnitSquare(100);
    // Seeding, reading one value and seeding again leaves the shared source about to produce that
    // value once more. A draw from it during the first scatter calls would shift the sequence and
    // show in the comparison after them.
    Engine::Random::Seed(7);
    const float shared = Engine::Random::Value();
    Engine::Random::Seed(7);

    const auto points = PointPopulator::PopulatePoints(field, 3, 5, 42);
    ASSERT_EQ(points.size(), 3u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_TRUE(field->ContainsPoint(points[i]));
        for (size_t j = 0; j < i; ++j) EXPECT_GE(glm::distance(points[i], points[j]), 5);
    }
    EXPECT_EQ(PointPopulator::PopulatePoints(field, 3, 5, 42), points);
    EXPECT_NE(PointPopulator::PopulatePoints(field, 3, 5, 43), points);
    EXPECT_EQ(Engine::Random::Value(), shared) << "the game's shared random source was disturbed";

    // A request for 0 points still gives one. No second could fit in a unit square at a spacing of
    // 10.
    EXPECT_EQ(PointPopulator::PopulatePoints(UnitSquare(), 0, 10, 1).size(), 1u);
    EXPECT_TRUE(PointPopulator::PopulatePoints(std::vector<Ref<PolygonData>>{}, 3, 1, 1).empty());
    // The distance to (3, 0, 4) is exactly 5 and does not overlap; to (3, 0, 3.9) it is about 4.92
    // and does.
    EXPECT_FALSE(PointPopulator::PointsOverlap({{0, 0, 0}}, {3, 0, 4}, 5));
    EXPECT_TRUE(PointPopulator::PointsOverlap({{0, 0, 0}}, {3, 0, 3.9f}, 5));
}

TEST_F(AuthoringTest, EditorHelpers) {
    EXPECT_EQ(EditorUtils::ClampDegrees(720), 0);
    // Whole turns are removed and the sign is kept, so -450 becomes -90 rather than 270.
    EXPECT_EQ(EditorUtils::ClampDegrees(-450), -90);
    EXPECT_EQ(EditorUtils::ClampDegrees(370), 10);
    EXPECT_EQ(EditorUtils::ClampDegrees(-30), -30);

    std::vector<Vector3> starts;
    EditorUtils::SetDebugLineSink([&](const Vector3& from, const Vector3&, const Engine::Color& color) {
        starts.push_back(from);
        EXPECT_EQ(color, Engine::Color::Green);
    });
    // Turned by 90 degrees, the radius of 2 lies along z and the radius of 1 along x.
    EditorUtils::DrawEllipse({10, 0, 0}, 2, 1, 90, 4, EditorUtils::DEFAULT_ELLIPSE_COLOR);
    EXPECT_THAT(starts, ElementsAre(IsAt(10, 0, -2), IsAt(11, 0, 0), IsAt(10, 0, 2), IsAt(9, 0, 0)));
    EditorUtils::DrawEllipse({0, 0, 0}, 1, 1, 0, 0, Engine::Color::Red);
    EXPECT_EQ(starts.size(), 4u);

    const auto parent = Engine::SceneObject::Create("parent");
    for (int i = 0; i < 3; ++i) Engine::SceneObject::Create("child", parent);
    EditorUtils::DestroyChildrenImmediate(*parent->GetTransform());
    // No frame is stepped in between: the children have to be gone when the call returns.
    EXPECT_EQ(parent->ChildCount(), 0);
}

TEST(HexGridTest, TilesMeasureRoundAndConvert) {
    using namespace Hex;
    EXPECT_EQ(HexTile::Distance(HexTile(0, 0, 0), HexTile(2, -1, -1)), 2);
    EXPECT_EQ(HexTile::Neighbor(HexTile(0, 0, 0), 3), HexTile(-1, 0, 1));
    EXPECT_EQ(HexTile(3, -2), HexTile(3, -2, -1));
    EXPECT_EQ(HexTile::Multiply(HexTile(1, -1, 0), 3), HexTile(3, -3, 0));
    // Plain rounding gives (0, 0, -1), which does not sum to zero. The coordinate with the largest
    // rounding error is recomputed: q and r tie at 0.45, r is taken and becomes 1.
    EXPECT_EQ(Layout::HexRound(0.45f, 0.45f, -0.9f), HexTile(0, 1, -1));
    // Halves go to the even neighbour, then q and r tie and r is recomputed.
    EXPECT_EQ(Layout::HexRound(2.5f, -2.5f, 0), HexTile(2, -2, 0));

    const OffsetCoord offset = Layout::OffsetCoordFromHexTile(HexTile(3, -2, -1));
    // The column is q, and the row is r moved by half the column: -2 + 1 = -1. The tile with q =
    // -3 checks that an odd negative column survives the round trip.
    EXPECT_EQ(offset, OffsetCoord(3, -1));
    EXPECT_EQ(Layout::HexTileFromOffsetCoord(offset), HexTile(3, -2, -1));
    EXPECT_EQ(Layout::HexTileFromOffsetCoord(Layout::OffsetCoordFromHexTile(HexTile(-3, 1, 2))), HexTile(-3, 1, 2));

    const Layout layout{.Size = {10, 10}, .Origin = {5, -5}};
    for (const HexTile& tile : {HexTile(0, 0, 0), HexTile(2, -1, -1), HexTile(-3, 4, -1)}) {
        const Vector3 pixel = Layout::HexToPixel(layout, tile);
        EXPECT_EQ(pixel.z, 0);
        EXPECT_EQ(Layout::PixelToHex(layout, {pixel.x + 2, pixel.y - 1}), tile);
    }
    // x = 5 + 10 * 1.5 = 20 and y = -5 + 10 * sqrt(3) / 2 = 3.660254.
    EXPECT_THAT(Layout::HexToPixel(layout, HexTile(1, 0, -1)), IsAt(20, 3.660254f, 0));
}

}  // namespace
}  // namespace Brask
