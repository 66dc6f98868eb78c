#include <benchmark/benchmark.h>

#include "core/global.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime.h"
#include "engine/scene/scene_object.h"
#include "world/geometry/bezier_spline.h"
#include "world/geometry/mesh_deformers.h"
#include "world/geometry/procedural_grid.h"
#include "world/geometry/spline_mesh.h"

namespace Brask {
namespace {

/// The base terrain's shape: a grid of 60 x 60 cells over 500 units, raised by a deformer, with a road of `range(0)`
/// control points laid onto it. One iteration raises the grid once more, which rebuilds grid and road.
void TerrainWithRoad(benchmark::State& state) {
    {
        Engine::Runtime runtime({.Display = Engine::DisplayMode::None});
        const auto terrain = Engine::SceneObject::Create("Terrain");
        terrain->AddComponent<Engine::MeshRenderer>();
        const auto grid = terrain->AddComponent<ProceduralGrid>();
        grid->Rows = grid->Columns = 60;
        grid->Width = grid->Height = 500;
        const auto raise = terrain->AddComponent<TransformVertsDeformer>();

        const auto road = Engine::SceneObject::Create("Road");
        road->AddComponent<Engine::MeshRenderer>();
        const auto spline = road->AddComponent<Spline>();
        for (int i = 0; i < state.range(0); ++i) {
            const float along = -200 + 400.0f * i / static_cast<float>(state.range(0) - 1);
            spline->ControlPoints.push_back(Make<SplineTransform>(Vector3(along, 0, (i % 2) * 40.0f), 1.0f));
        }
        const auto project = road->AddComponent<ProjectToProceduralGridDeformer>();
        project->Grid = grid;
        project->Distance = 0.5f;
        const auto strip = road->AddComponent<SplineMesh>();
        strip->SegmentLength = 10;
        runtime.RunFrame();
        runtime.RunFrame();
        const auto mesh = road->GetComponent<Engine::MeshRenderer>()->GetMesh();
        if (!mesh || mesh->VertexCount() == 0) state.SkipWithError("The road was not built");

        float height = 0;
        for (auto _ : state) {
            height += 0.01f;
            raise->Transformation = {0, height, 0};
            runtime.RunFrame();
        }
        state.counters["road vertices"] = mesh ? mesh->VertexCount() : 0;
    }
    TearDownGlobals();
}
BENCHMARK(TerrainWithRoad)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

/// Points along a spline of 40 curves once its length tables exist, as a cinematic moves an object each frame.
void SplinePoints(benchmark::State& state) {
    {
        Engine::Runtime runtime({.Display = Engine::DisplayMode::None});
        const auto spline = Engine::SceneObject::Create("Path")->AddComponent<BezierSpline>();
        for (int i = 0; i < 40; ++i) {
            const Vector3 knot(i * 10.0f, 0, (i % 3) * 5.0f);
            spline->AddKnot(knot, knot - Vector3(3, 0, 0), knot + Vector3(3, 0, 0));
        }
        spline->Length();
        float t = 0;
        for (auto _ : state) {
            t = t >= 1 ? 0 : t + 0.001f;
            benchmark::DoNotOptimize(spline->GetPoint(t));
            benchmark::DoNotOptimize(spline->GetDirection(t));
        }
    }
    TearDownGlobals();
}
BENCHMARK(SplinePoints)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace Brask
