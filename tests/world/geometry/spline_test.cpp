/*
 * Follows splines from their samples to the meshes built and bent along them. A spline announces
 * its changes to a listener, and the road strip, the curve deformer and the soft edit react to
 * them at once. Fields written directly, such as Influences or Radius, are noticed on a later
 * frame, so tests step frames after such writes. The curve and soft edit fixtures hand a small
 * vertex list straight to Deform, which checks the arithmetic without a renderer.
 */
#include <gmock/gmock.h>

#include "core/format.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"
#include "support/vector_matchers.h"
#include "world/geometry/curve_deformers.h"
#include "world/geometry/line_utils.h"
#include "world/geometry/procedural_grid.h"
#include "world/geometry/spline_mesh.h"

namespace Brask {

namespace Engine {
// Lets a matcher print a colour.
inline void PrintTo(const Color32& color, std::ostream* out) {
    *out << int(color.R) << "," << int(color.G) << "," << int(color.B) << "," << int(color.A);
}
}  // namespace Engine

namespace {

using Engine::SceneObject;
using testing::ElementsAre;

// Fills the list of control points directly, which bypasses the edit methods that announce a
// change. The points are local to the object, so a test that moves the object moves the curve in
// the world.
Ref<Spline> MakeSpline(const Ref<SceneObject>& object, const std::vector<Vector3>& points, bool closed = false) {
    const auto spline = object->AddComponent<Spline>();
    for (const auto& point : points) spline->ControlPoints.push_back(Make<SplineTransform>(point, 1.0f));
    spline->IsClosed = closed;
    return spline;
}

class SplineTest : public EngineFixture {};

TEST_F(SplineTest, CatmullRomSamplesPassThroughTheControlPoints) {
    const auto spline = MakeSpline(SceneObject::Create("road"), {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    const auto samples = spline->GetPoints();
    // Two spans of five samples share their joint, and the end adds one: 2 * 5 + 1 = 11. Control
    // point 1 is therefore sample 5 and control point 2 is sample 10.
    ASSERT_EQ(samples.size(), 11u);
    EXPECT_THAT(samples[0]->Position, IsAt(0, 0, 0));
    EXPECT_THAT(samples[5]->Position, IsAt(10, 0, 0));
    EXPECT_THAT(samples[10]->Position, IsAt(10, 0, 10));

    // An empty range, an end past the last control point and a negative start all give an empty
    // list.
    EXPECT_TRUE(spline->GetPointsForSegments(1, 1, 5).empty());
    EXPECT_TRUE(spline->GetPointsForSegments(0, 3, 5).empty());
    EXPECT_TRUE(spline->GetPointsForSegments(-1, 1, 5).empty());

    spline->IsClosed = true;
    const auto loop = spline->GetPoints();
    // Closing adds the span from the last control point back to the first: 3 * 5 + 1 = 16, with
    // the start repeated at the end.
    EXPECT_EQ(loop.size(), 16u);
    EXPECT_THAT(loop.back()->Position, IsAt(0, 0, 0));

    spline->ControlPoints[1]->Scale = 3;
    // Scale is interpolated along with position, so the sample on control point 1 takes that
    // point's scale in full.
    EXPECT_NEAR(spline->GetPoints()[5]->Scale, 3, 1e-5);
    EXPECT_THAT(spline->CalculateCenterVector(), IsAt(20 / 3.0f, 0, 10 / 3.0f));
    // With no control points there is nothing to divide by, and the origin stands for the centre.
    EXPECT_THAT(MakeSpline(SceneObject::Create("empty"), {})->CalculateCenterVector(), IsAt(0, 0, 0));
}

TEST_F(SplineTest, EvenSpacingDividesTheLengthIntoWholeSegments) {
    const auto spline = MakeSpline(SceneObject::Create("road"), {{-10, 0, 0}, {10, 0, 0}});
    // A length of 20 at a spacing of 3 gives 6.67, taken down to 6 segments and so 7 rows, 3.33
    // apart: the spacing is stretched to fit. At 50 the quotient is below one, yet one segment
    // with its two rows remains.
    const auto rows = spline->GetUniformDistanceSegments(0, 1, 3);
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_THAT(rows[i]->Position, IsAt(-10 + 20.0f * i / 6, 0, 0)) << i;
    }
    EXPECT_EQ(spline->GetUniformDistanceSegments(0, 1, 50).size(), 2u);
}

TEST_F(SplineTest, ContainmentCountsTheOutlineOnceStraightAboveASample) {
    const auto object = SceneObject::Create("region");
    object->GetTransform()->SetPosition({100, 0, 0});
    const auto spline = MakeSpline(object, {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, true);
    // An even number of samples a span puts one at the middle of each side. With the 5 seen in the
    // tests above, none would fall on x = 0.
    spline->SplineResolution = 10;
    const auto samples = spline->GetPoints();
    // The top edge has a sample at x = 0, straight above the centre.
    ASSERT_TRUE(std::ranges::any_of(samples, [](const auto& s) { return s->Position.x == 0 && s->Position.z > 1; }));
    // The point is given in world space and brought into the object's space, while the samples
    // stay local: (100, 0, 0) is compared as (0, 0, 0). By the same step the world's origin lies
    // far outside.
    EXPECT_TRUE(spline->IsPointInSpline({100, 0, 0}, samples));
    EXPECT_TRUE(spline->IsPointInSpline({100.5f, 0, 0.3f}, samples));
    EXPECT_FALSE(spline->IsPointInSpline({0, 0, 0}, samples));
    EXPECT_FALSE(spline->IsPointInSpline({100, 0, 3}, samples));
}

// The spline's own segment test is the flat geometry's without the test for parallel slopes: lines whose slopes differ
// by less than it tolerates still cross where their denominator says.
TEST_F(SplineTest, SegmentsCrossInsideBothEvenWhenNearlyParallel) {
    struct Case {
        const char* Name;
        Vector2 A1, A2, B1, B2;
        bool Crosses;
        bool CrossesByLineUtils;
    };
    // Near 1 a float moves in steps of about 1.2e-7, so this makes the slopes differ by a few
    // steps: within the tolerance of LineUtils, yet not lost to rounding.
    const float d = 4e-7f;
    for (const auto& c : std::vector<Case>{
             {"diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, true},
             {"a shared end", {0, 0}, {1, 1}, {1, 1}, {2, 0}, false, false},
             {"beyond the second", {0, 0}, {2, 2}, {3, 0}, {4, -1}, false, false},
             {"beyond the first", {0, 0}, {1, 1}, {3, 0}, {1, 4}, false, false},
             {"parallel", {0, 0}, {1, 1}, {0, 1}, {1, 2}, false, false},
             {"nearly parallel", {-1, -1}, {1, 1}, {-1, -1 - d}, {1, 1 + d}, true, false},
         }) {
        // None of the cases crosses at (7, 7), so a crossing reported without its point being
        // written would be noticed.
        Vector2 at(7, 7);
        EXPECT_EQ(Spline::LineSegmentIntersection(c.A1, c.A2, c.B1, c.B2, at), c.Crosses) << c.Name;
        if (c.Crosses) {
            // Both crossing cases meet at the middle of the first segment: (1, 1) for the
            // diagonals and (0, 0) for the nearly parallel pair.
            const Vector2 expected = c.A1 + (c.A2 - c.A1) * 0.5f;
            EXPECT_NEAR(at.x, expected.x, 1e-5) << c.Name;
            EXPECT_NEAR(at.y, expected.y, 1e-5) << c.Name;
        }
        Vector2 unused;
        EXPECT_EQ(LineUtils::LineSegmentIntersection(c.A1, c.A2, c.B1, c.B2, unused), c.CrossesByLineUtils) << c.Name;
    }
}

/// Counts the changes that its spline announces.
class SplineChanges final : public ISplineListener {
public:
    void OnSplineChanged() override { ++Count; }
    int Count = 0;
};

// Every edit of the control points changes them in place and announces the change, an index out of range included.
TEST_F(SplineTest, EachEditOfTheControlPointsIsAnnounced) {
    const auto spline = MakeSpline(SceneObject::Create("path"), {{0, 1, 0}, {10, 2, 0}});
    const auto changes = Make<SplineChanges>();
    spline->Listener = changes;
    const auto points = [&] {
        std::vector<String> texts;
        for (const auto& point : spline->ControlPoints) {
            texts.push_back(Format("{0},{1} x{2}", point->Position.x, point->Position.y, point->Scale));
        }
        return texts;
    };
    spline->AddControlPoint(Make<SplineTransform>(Vector3(20, 3, 0), 1.0f));
    spline->AddControlPointAtIdx(1, Make<SplineTransform>(Vector3(5, 4, 0), 1.0f));
    // An index past the end appends, while the scale given below for index 7 changes no point.
    // Both still announce, so the count at the end is six: three additions, two scales and one
    // flattening.
    spline->AddControlPointAtIdx(99, Make<SplineTransform>(Vector3(30, 5, 0), 1.0f));
    spline->SetControlPointScale(0, 2);
    spline->SetControlPointScale(7, 3);
    EXPECT_THAT(points(), ElementsAre("0,1 x2", "5,4 x1", "10,2 x1", "20,3 x1", "30,5 x1"));
    spline->FlattenYAxis();
    EXPECT_THAT(points(), ElementsAre("0,0 x2", "5,0 x1", "10,0 x1", "20,0 x1", "30,0 x1"));
    EXPECT_EQ(changes->Count, 6);
}

class SplineMeshTest : public EngineFixture {
protected:
    // The member initializers further down have run by now, so m_road exists. Width reaches from
    // the centre line to either side, which makes this strip 2 units wide.
    SplineMeshTest() {
        m_road->AddComponent<Engine::MeshRenderer>();
        m_spline = MakeSpline(m_road, {{-10, 0, 0}, {10, 0, 0}});
        m_strip = m_road->AddComponent<SplineMesh>();
        m_strip->Width = 1;
        m_strip->SegmentLength = 3;
    }

    Ref<SceneObject> m_road = SceneObject::Create("road");
    Ref<Spline> m_spline;
    Ref<SplineMesh> m_strip;
};

TEST_F(SplineMeshTest, AStripHasFourVerticesARowWithFadingEdges) {
    StepFrames();
    const auto mesh = m_road->GetComponent<Engine::MeshRenderer>()->GetMesh();
    ASSERT_TRUE(mesh);
    // A length of 20 with segments of 3 gives 7 rows of 4 vertices. Between them lie 6 gaps of 3
    // quads, and at 6 indices a quad that makes 108.
    ASSERT_EQ(mesh->VertexCount(), 28);
    EXPECT_EQ(mesh->Triangles().size(), 108u);
    // Across the strip at its start: the edges 1 unit out, the inner band half a unit.
    EXPECT_THAT(std::vector(mesh->Vertices().begin(), mesh->Vertices().begin() + 4),
                ElementsAre(IsAt(-10, 0, 1), IsAt(-10, 0, 0.5f), IsAt(-10, 0, -0.5f), IsAt(-10, 0, -1)));
    const auto colors = DeformableMeshData(*mesh).Colors();
    const Engine::Color32 clear(255, 255, 255, 0);
    const Engine::Color32 opaque(255, 255, 255, 255);
    // The strip fades at its start as well as along its sides, so the whole first row is clear and
    // the inner pair turns opaque from the second row.
    EXPECT_THAT(std::vector(colors.begin(), colors.begin() + 8),
                ElementsAre(clear, clear, clear, clear, clear, opaque, opaque, clear));
    const auto& uvs = mesh->Uvs();
    EXPECT_FLOAT_EQ(uvs[0].y, 0);
    EXPECT_FLOAT_EQ(uvs[1].y, 0.25f);
    EXPECT_FLOAT_EQ(uvs[2].y, 0.75f);
    EXPECT_FLOAT_EQ(uvs[3].y, 1);
    // Along the strip the texture coordinate is half the distance covered: the second row lies
    // 3.33 units on and gets 1.67.
    EXPECT_NEAR(uvs[4].x, 20.0f / 6 * 0.5f, 1e-4);
    EXPECT_THAT(std::vector(mesh->Triangles().begin(), mesh->Triangles().begin() + 6), ElementsAre(0, 4, 1, 1, 4, 5));
}

TEST_F(SplineMeshTest, TheStripFollowsItsSplineAndItsDeformers) {
    StepFrames();
    const auto renderer = m_road->GetComponent<Engine::MeshRenderer>();
    m_strip->SegmentLength = 50;
    // The point is set to where it already is. The announcement alone makes the strip rebuild,
    // within this call and with the new segment length: one segment, so two rows of four vertices.
    m_spline->SetControlPointPosition(1, {10, 0, 0});
    EXPECT_EQ(renderer->GetMesh()->VertexCount(), 8);

    const auto lift = m_road->AddComponent<TransformVertsDeformer>();
    lift->Transformation = {0, 2, 0};
    StepFrames(2);
    EXPECT_THAT(renderer->GetMesh()->Vertices()[0], IsAt(-10, 2, 1));

    // The spline's points are where the road lies in the world, so a strip moved away is built back around them.
    m_road->GetTransform()->SetPosition({5, 0, 0});
    StepFrames();
    // World x of -10 is -15 for an object standing at x = 5; the lift of 2 still applies.
    EXPECT_THAT(renderer->GetMesh()->Vertices()[0], IsAt(-15, 2, 1));

    // One remaining control point makes no strip, and the mesh leaves the renderer at once,
    // without a frame.
    m_spline->RemoveControlPoint(1);
    EXPECT_FALSE(renderer->GetMesh());
}

TEST_F(SplineMeshTest, AStripWithoutASplineWaitsForOne) {
    const auto lone = SceneObject::Create("lone");
    lone->AddComponent<Engine::MeshRenderer>();
    lone->AddComponent<SplineMesh>();
    StepFrames(2);
    EXPECT_FALSE(lone->GetComponent<Engine::MeshRenderer>()->GetMesh());
    // The strip has already been through frames without a spline, so it has to pick up one that is
    // added to its object later.
    MakeSpline(lone, {{0, 0, 0}, {100, 0, 0}});
    StepFrames();
    EXPECT_TRUE(lone->GetComponent<Engine::MeshRenderer>()->GetMesh());
}

class GridTest : public EngineFixture {};

TEST_F(GridTest, GridDataIsCentredWithColumnsAlongX) {
    // Width 30 over 3 columns and depth 20 over 2 rows make cells of 10 by 10 with 4 * 3 vertices.
    // Index 4 therefore starts the second row, and 6 cells take 36 indices.
    ProceduralGridData data(30, 20, 2, 3);
    data.Generate();
    const auto& verts = data.MeshData->Verts();
    ASSERT_EQ(verts.size(), 12u);
    EXPECT_THAT(verts.front(), IsAt(-15, 0, -10));
    EXPECT_THAT(verts[1], IsAt(-5, 0, -10));
    EXPECT_THAT(verts[4], IsAt(-15, 0, 0));
    EXPECT_THAT(verts.back(), IsAt(15, 0, 10));
    ASSERT_EQ(data.MeshData->Tris().size(), 36u);
    EXPECT_THAT(std::vector(data.MeshData->Tris().begin(), data.MeshData->Tris().begin() + 6),
                ElementsAre(0, 4, 1, 1, 4, 5));

    ProceduralGridData empty(10, 10, 0, 4);
    empty.Generate();
    EXPECT_TRUE(empty.MeshData->Verts().empty());
}

TEST_F(GridTest, ANewGridTakesItsSizeAtItsFirstFrame) {
    const auto object = SceneObject::Create("terrain");
    object->AddComponent<Engine::MeshRenderer>();
    // The handler holds its own share of the count, which stays alive as long as the handler does,
    // even past the end of this body.
    const auto deformed = std::make_shared<int>(0);
    const auto grid = object->AddComponent<ProceduralGrid>();
    grid->Deformed.Add([deformed] { ++*deformed; });
    grid->Rows = grid->Columns = 60;
    grid->Width = grid->Height = 500;
    // Adding the component has already built a grid of four vertices. Sizes written afterwards
    // wait for the next frame, which makes 61 * 61 = 3721 vertices and 60 * 60 * 6 = 21600
    // indices.
    EXPECT_EQ(grid->MeshData()->Verts().size(), 4u);
    StepFrames();
    EXPECT_EQ(grid->MeshData()->Verts().size(), 3721u);
    EXPECT_EQ(grid->MeshData()->Tris().size(), 21600u);
    EXPECT_EQ(object->GetComponent<Engine::MeshRenderer>()->GetMesh()->VertexCount(), 3721);
    EXPECT_GE(*deformed, 1);
}

TEST_F(GridTest, ProjectionDropsVerticesOntoTheDeformedGridAndFollowsIt) {
    const auto terrain = SceneObject::Create("terrain");
    const auto grid = terrain->AddComponent<ProceduralGrid>();
    grid->Rows = grid->Columns = 4;
    // Cells are 10 units wide, with lines at -20, -10, 0, 10 and 20. The places of the authored
    // vertices below depend on these numbers.
    grid->Width = grid->Height = 40;
    const auto raise = terrain->AddComponent<TransformVertsDeformer>();

    const auto road = SceneObject::Create("road");
    auto authored = Make<Engine::Mesh>();
    // Inside a cell; on the edge between two cells; on a grid corner; outside; far below; above.
    authored->SetVertices({{3, 7, 3}, {10, -5, 4}, {0, 2, 0}, {30, 3, 0}, {4, -2000, 4}, {-4, 500, -6}});
    road->AddComponent<Engine::MeshRenderer>()->SetMesh(authored);
    const auto project = road->AddComponent<ProjectToProceduralGridDeformer>();
    project->Grid = grid;
    project->Distance = 0.5f;
    road->AddComponent<DeformableStaticMesh>();
    // Asks the renderer for its mesh on each call, so it sees one that was replaced in between,
    // and returns a copy of the vertices.
    const auto shown = [&] { return road->GetComponent<Engine::MeshRenderer>()->GetMesh()->Vertices(); };

    StepFrames(2);
    // A vertex comes to rest Distance above the grid whether it started above or below. Two stay
    // where they are: the one at x = 30 has no grid under it, and the one at -2000 is out of
    // reach.
    EXPECT_THAT(shown(), ElementsAre(IsAt(3, 0.5f, 3), IsAt(10, 0.5f, 4), IsAt(0, 0.5f, 0), IsAt(30, 3, 0),
                                     IsAt(4, -2000, 4), IsAt(-4, 0.5f, -6)));

    // Raising the grid regenerates it, and the road follows within the same frame.
    raise->Transformation = {0, 2, 0};
    StepFrames();
    EXPECT_THAT(shown()[0], IsAt(3, 2.5f, 3));
}

TEST_F(GridTest, TrianglesIncludeTheirEdges) {
    const Vector3 a(0, 0, 0), b(0, 0, 10), c(10, 0, 0);
    EXPECT_TRUE(ProjectToProceduralGridDeformer::PointInTriangle({2, 0, 2}, a, b, c));
    // The slanted side is the line x + z = 10, so (5, 5) lies on it and (6, 6) beyond. If sides
    // did not count, a vertex on the line between two cells could fall in neither.
    EXPECT_TRUE(ProjectToProceduralGridDeformer::PointInTriangle({5, 0, 5}, a, b, c));
    EXPECT_TRUE(ProjectToProceduralGridDeformer::PointInTriangle({0, 0, 0}, a, b, c));
    EXPECT_FALSE(ProjectToProceduralGridDeformer::PointInTriangle({6, 0, 6}, a, b, c));
    Vector3 hit;
    // The second argument is a point the ray passes through, neither a direction nor its end: the
    // hit is 5 units down although the two points are 1 apart. A ray pointing up, or running
    // parallel to the triangle, misses.
    EXPECT_TRUE(ProjectToProceduralGridDeformer::IntersectRayTriangle({2, 5, 2}, {2, 4, 2}, a, b, c, hit));
    EXPECT_THAT(hit, IsAt(2, 0, 2));
    EXPECT_FALSE(ProjectToProceduralGridDeformer::IntersectRayTriangle({2, 5, 2}, {2, 6, 2}, a, b, c, hit));
    EXPECT_FALSE(ProjectToProceduralGridDeformer::IntersectRayTriangle({2, 5, 2}, {3, 5, 2}, a, b, c, hit));
}

class CurveDeformerTest : public EngineFixture {
protected:
    Ref<DeformableMeshData> Bend(const std::vector<Vector3>& verts) {
        auto data = Make<DeformableMeshData>();
        data->Verts() = verts;
        // The entry refers to the same data as the local variable, so the deformed vertices can be
        // read from it after the call.
        std::vector<DeformerData> entry{{{0, 0, 0}, data}};
        m_curve->Deform(entry);
        return data;
    }

    Ref<Spline> m_base = MakeSpline(SceneObject::Create("base"), {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    Ref<CurveDeformer> m_curve = SceneObject::Create("curve")->AddComponent<CurveDeformer>();
};

TEST_F(CurveDeformerTest, VerticesGoAlongWithTheirSamples) {
    // With the same spline before and after, no sample moves or turns, so the vertices must come
    // back unchanged.
    m_curve->BaseSpline = m_curve->AfterSpline = m_base;
    EXPECT_THAT(Bend({{5, 0, 1}, {12, 3, -2}})->Verts(), ElementsAre(IsAt(5, 0, 1), IsAt(12, 3, -2)));

    // The same curve moved 5 along z carries the vertices with it.
    const auto moved = SceneObject::Create("moved");
    moved->GetTransform()->SetPosition({0, 0, 5});
    m_curve->AfterSpline = MakeSpline(moved, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    EXPECT_THAT(Bend({{5, 0, 1}})->Verts(), ElementsAre(IsAt(5, 0, 6)));

    // Turned a quarter about the start: a vertex beside the line turns with it.
    m_curve->AfterSpline = MakeSpline(SceneObject::Create("turned"), {{0, 0, 0}, {0, 0, -10}, {0, 0, -20}});
    // The sample at (10, 0, 0) goes to (0, 0, -10), and the vertex's offset from it, (0, 0, 1),
    // turns into (1, 0, 0).
    EXPECT_THAT(Bend({{10, 0, 1}})->Verts(), ElementsAre(IsAt(1, 0, -10)));
}

// With two influences a vertex is carried by its nearest sample, then drawn towards where the next nearest sample would
// carry it, by that sample's share of the two distances.
TEST_F(CurveDeformerTest, TwoInfluencesBlendTheirCarriedPointsByTheFartherSamplesShare) {
    m_curve->BaseSpline = m_base;
    // Twice as long, in the same direction: each sample moves by its own distance from the start.
    m_curve->AfterSpline = MakeSpline(SceneObject::Create("stretched"), {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}});
    m_curve->Influences = 2;
    const Vector3 v(5.5f, 0, 1);
    auto samples = m_base->GetPoints();
    std::ranges::sort(samples, {}, [&](const auto& sample) { return glm::distance(v, sample->Position); });
    const Vector3 nearest = samples[0]->Position, next = samples[1]->Position;
    const float share = glm::distance(v, next) / (glm::distance(v, nearest) + glm::distance(v, next));
    // Sorting makes the share at least one half. The strict comparison rules out a tie, where
    // swapping the two samples would give the same answer and the test would prove nothing about
    // their order.
    ASSERT_GT(share, 0.5f) << "the fixture's samples are not as it expects";
    // A sample at s goes to 2s, which is a move by its own position, and the direction does not
    // turn. A carried vertex is therefore simply v plus the sample.
    const Vector3 expected = Engine::Lerp(v + nearest, v + next, share);
    EXPECT_THAT(Bend({v})->Verts(), ElementsAre(IsAt(expected.x, expected.y, expected.z)));
}

TEST_F(CurveDeformerTest, InfluencesAreAtLeastOneAndSplineChangesAreAnnounced) {
    m_curve->BaseSpline = m_curve->AfterSpline = m_base;
    m_curve->Influences = 0;
    // Shared, as the deformer outlives the test's frame and announces its end.
    const auto announced = std::make_shared<int>(0);
    m_curve->Changed.Add([announced](DeformerChangeType type, IMeshDeformer&) {
        *announced += type == DeformerChangeType::PropertiesChanged;
    });
    StepFrames();
    // Zero is raised to one by the first frame, which also brings one announcement.
    EXPECT_EQ(m_curve->Influences, 1);
    EXPECT_EQ(*announced, 1);
    // The deformer passes a change of its spline on within the call, while the new Influences
    // below waits for a frame.
    m_base->SetControlPointPosition(0, {-1, 0, 0});
    EXPECT_EQ(*announced, 2);
    m_curve->Influences = 3;
    StepFrames();
    EXPECT_EQ(*announced, 3);
    EXPECT_THAT(Bend({{5, 0, 1}})->Verts(), ElementsAre(IsAt(5, 0, 1)));
}

TEST(MeshHelpersTest, RotationsTurnPointsAboutTheirOrigin) {
    const Quaternion quarter = MeshHelpers::RotationBetweenVectors({1, 0, 0}, {0, 0, -1});
    EXPECT_THAT(MeshHelpers::RotatePoint({2, 0, 0}, quarter), IsAt(0, 0, -2));
    EXPECT_THAT(MeshHelpers::RotatePointAroundPoint({3, 0, 0}, {1, 0, 0}, quarter), IsAt(1, 0, -2));
    // The move comes first, 2 + 1 = 3, and then the turn about (1, 0, 0). Turning first would end
    // at (2, 0, -1).
    EXPECT_THAT(MeshHelpers::MoveAndRotateAroundPoint({2, 0, 0}, {1, 0, 0}, quarter, {1, 0, 0}), IsAt(1, 0, -2));
    // Opposite vectors have a zero cross product, so it yields no axis for the half turn, and one
    // has to be found another way.
    const Quaternion half = MeshHelpers::RotationBetweenVectors({1, 0, 0}, {-1, 0, 0});
    EXPECT_THAT(half * Vector3(1, 0, 0), IsAt(-1, 0, 0));
    EXPECT_THAT(MeshHelpers::AxisAngleBetweenVectors({1, 0, 0}, {0, 1, 0}), IsAt(0, 0, 1));
}

class SoftEditTest : public EngineFixture {
protected:
    SoftEditTest() {
        m_object->GetTransform()->SetPosition({0, 3, 0});
        m_edit->Radius = 50;
        m_edit->Falloff = 25;
        m_edit->EndPoint = {0, 10, 0};
    }

    std::vector<Vector3> Edit(const std::vector<Vector3>& verts) {
        auto data = Make<DeformableMeshData>();
        data->Verts() = verts;
        // Deform is called directly, so a test steps a frame after changing settings before it
        // relies on them here.
        std::vector<DeformerData> entry{{{0, 0, 0}, data}};
        m_edit->Deform(entry);
        return data->Verts();
    }

    Ref<SceneObject> m_object = SceneObject::Create("hill");
    Ref<SoftEditDeformer> m_edit = m_object->AddComponent<SoftEditDeformer>();
};

TEST_F(SoftEditTest, AnEditReachesItsTargetWithinTheFalloffAndFadesToTheRadius) {
    StepFrames();
    // Full strength reaches as far as Falloff, 25 units out, and fades evenly from there to
    // nothing at Radius, 50. At 37.5 half of the 10 remains, so a height of 3 becomes 8.
    EXPECT_THAT(Edit({{10, 3, 0}, {0, 3, 37.5f}, {50, 3, 0}, {60, 3, 0}}),
                ElementsAre(IsAt(10, 13, 0), IsAt(0, 8, 37.5f), IsAt(50, 3, 0), IsAt(60, 3, 0)));

    m_edit->DeformMode = DeformerMode::Flatten;
    StepFrames();
    // Flattening pulls towards the object's own height of 3. At 37.5 units a height of 11 goes
    // halfway, to 7. Distance is measured flat; otherwise the vertex at height 40 would already be
    // in the fading zone.
    EXPECT_THAT(Edit({{10, 40, 0}, {0, 11, 37.5f}, {0, -7, 60}}),
                ElementsAre(IsAt(10, 3, 0), IsAt(0, 7, 37.5f), IsAt(0, -7, 60)));
}

// After its first frame, each change of what shapes the edit is announced once, on the next frame, and a frame without
// one announces nothing.
TEST_F(SoftEditTest, EachChangeOfItsShapeIsAnnouncedOnceOnTheNextFrame) {
    m_edit->DeformType = DeformerType::Spline;
    StepFrames();
    ASSERT_TRUE(m_edit->RegionSpline);
    const auto announced = std::make_shared<int>(0);
    m_edit->Changed.Add([announced](DeformerChangeType type, IMeshDeformer&) {
        *announced += type == DeformerChangeType::PropertiesChanged;
    });
    const auto region = m_edit->RegionSpline->GetSceneObject()->GetTransform();
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"radius", [&] { m_edit->Radius = 40; }},
        {"falloff", [&] { m_edit->Falloff = 20; }},
        {"end point", [&] { m_edit->EndPoint = {0, 5, 0}; }},
        {"region moved", [&] { region->SetLocalPosition({3, 0, 0}); }},
        {"deformer moved", [&] { m_object->GetTransform()->SetPosition({1, 3, 0}); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Takes up whatever the previous case left pending, so that the count restarts with
        // nothing outstanding.
        StepFrames();
        *announced = 0;
        change();
        StepFrames();
        EXPECT_EQ(*announced, 1);
        StepFrames();
        EXPECT_EQ(*announced, 1) << "and no more once it is taken";
    }
}

TEST_F(SoftEditTest, ARegionSplineIsMadeForSplineModeAndEditsItsInside) {
    m_edit->DeformType = DeformerType::Spline;
    m_edit->Radius = 1;
    m_edit->Falloff = 0.5f;
    StepFrames();
    ASSERT_TRUE(m_edit->RegionSpline);
    EXPECT_EQ(m_edit->RegionSpline->Name(), "Deform Spline");
    EXPECT_EQ(m_edit->RegionSpline->GetSceneObject()->Parent(), m_object);
    EXPECT_TRUE(m_edit->RegionSpline->IsClosed);
    EXPECT_EQ(m_edit->RegionSpline->ControlPoints.size(), 4u);

    // The centre is farther than the falloff from every sample of the square, and lies below one of them.
    const auto edited = Edit({{0, 3, 0}, {2, 3, 0}, {0.9f, 3, 0}});
    EXPECT_THAT(edited[0], IsAt(0, 13, 0));
    EXPECT_THAT(edited[1], IsAt(2, 3, 0));
    EXPECT_GT(edited[2].y, 3);
    EXPECT_LT(edited[2].y, 13);

    const auto announced = std::make_shared<int>(0);
    m_edit->Changed.Add([announced](DeformerChangeType, IMeshDeformer&) { ++*announced; });
    // An edit of the region is announced through the deformer's own event at once, with no frame
    // in between.
    m_edit->RegionSpline->SetControlPointPosition(0, {-2, 0, -2});
    EXPECT_EQ(*announced, 1);
}

}  // namespace
}  // namespace Brask
