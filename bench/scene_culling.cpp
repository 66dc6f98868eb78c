#include <benchmark/benchmark.h>

#include "core/global.h"
#include "engine/math/rotation.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {
namespace {

constexpr int GridSide = 40;

/// Where the i-th of the things stands: a square field around a camera that sees about half of it.
Vector3 PlaceOf(int i) {
    return {static_cast<float>(i % GridSide - GridSide / 2) * 3, 0, static_cast<float>(i / GridSide) * 3 - 30};
}

Quaternion TurnOf(int i, int frame) {
    return FromEuler(0, static_cast<float>((i * 7 + frame) % 360), 0);
}

/// One frame's share of the engine for that many mesh renderers that all turn: their world matrices, the culling by
/// the camera's frustum and the sorted draw list, drawn by the renderer that draws nothing.
void SceneCulling(benchmark::State& state) {
    {
        Runtime runtime({.Display = DisplayMode::None});
        const auto camera = SceneObject::Create("Camera")->AddComponent<Camera>();
        camera->GetTransform()->SetPosition({0, 20, -40});
        camera->GetTransform()->SetEulerAngles({30, 0, 0});
        const Ref<Mesh> cube = Mesh::CreateCube();
        const auto material = Make<Material>(Shader::Find(ShaderNames::Lit));
        std::vector<Ref<Transform>> things;
        for (int i = 0; i < state.range(0); ++i) {
            const auto renderer = SceneObject::Create("Thing")->AddComponent<MeshRenderer>();
            renderer->SetMesh(cube);
            renderer->SetSharedMaterial(material);
            renderer->GetTransform()->SetPosition(PlaceOf(i));
            things.push_back(renderer->GetTransform());
        }
        const Ref<IRenderer> renderer = MakeNullRenderer();
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            for (size_t i = 0; i < things.size(); ++i) things[i]->SetLocalRotation(TurnOf(static_cast<int>(i), frame));
            renderer->BeginFrame(1280, 720, {});
            RenderWorld::Instance().Draw(*renderer);
            benchmark::DoNotOptimize(renderer->Statistics().DrawCalls);
        }
        // Repeated meshes are drawn together: what was drawn is counted in triangles.
        state.counters["Drawn"] = renderer->Statistics().Triangles / static_cast<int>(cube->Triangles().size() / 3);
        state.counters["DrawCalls"] = renderer->Statistics().DrawCalls;
    }
    TearDownGlobals();
}
BENCHMARK(SceneCulling)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// The least that such a frame takes: the same world matrices and box tests against the same frustum, in a plain loop
/// over plain arrays, keeping the indices of what is seen.
void SceneCullingFloor(benchmark::State& state) {
    {
        Runtime runtime({.Display = DisplayMode::None});
        const auto camera = SceneObject::Create("Camera")->AddComponent<Camera>();
        camera->GetTransform()->SetPosition({0, 20, -40});
        camera->GetTransform()->SetEulerAngles({30, 0, 0});
        const Frustum frustum = camera->GetFrustum();
        const Bounds box = Mesh::CreateCube()->GetBounds();
        const auto count = static_cast<size_t>(state.range(0));
        std::vector<Vector3> positions(count);
        std::vector<Matrix4> matrices(count);
        for (size_t i = 0; i < count; ++i) positions[i] = PlaceOf(static_cast<int>(i));
        std::vector<int> seen;
        seen.reserve(count);
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            seen.clear();
            for (size_t i = 0; i < count; ++i) {
                matrices[i] = ComposeMatrix(positions[i], TurnOf(static_cast<int>(i), frame), Vector3(1));
                if (frustum.Intersects(box.Transformed(matrices[i]))) seen.push_back(static_cast<int>(i));
            }
            benchmark::DoNotOptimize(seen.data());
        }
        state.counters["Drawn"] = static_cast<double>(seen.size());
    }
    TearDownGlobals();
}
BENCHMARK(SceneCullingFloor)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Brask::Engine

namespace Brask::Engine {
namespace {

/// A whole frame of a lit and fogged field of 400 turning things with a particle effect, drawn at 1280x720 by the
/// real renderer offscreen: on a machine without a graphics card this is the software rasteriser's speed.
void SceneFrame(benchmark::State& state) {
    {
        Runtime runtime({.Display = DisplayMode::Offscreen, .Width = 1280, .Height = 720});
        SceneLighting& lighting = Scenes::Active()->Lighting;
        lighting.Fog = true;
        lighting.FogStart = 20;
        lighting.FogEnd = 120;
        lighting.Ambient = AmbientMode::Gradient;
        const auto camera = SceneObject::Create("Camera")->AddComponent<Camera>();
        camera->GetTransform()->SetPosition({0, 20, -40});
        camera->GetTransform()->SetEulerAngles({30, 0, 0});
        camera->BackgroundColor = lighting.FogColor;
        const auto material = Make<Material>(Shader::Find(ShaderNames::Lit));
        material->SetColor("_RimColor", Color(0.4f, 0.7f, 1, 0.5f));
        const Ref<Mesh> shapes[] = {Mesh::CreateCube(), Mesh::CreateSphere(24)};
        std::vector<Ref<Transform>> things;
        for (int i = 0; i < 400; ++i) {
            const auto renderer = SceneObject::Create("Thing")->AddComponent<MeshRenderer>();
            renderer->SetMesh(shapes[i % 2]);
            renderer->SetSharedMaterial(material);
            renderer->GetTransform()->SetPosition(PlaceOf(i * 2));
            things.push_back(renderer->GetTransform());
        }
        const auto effect = SceneObject::Create("Effect")->AddComponent<ParticleSystem>();
        effect->EmissionRate = 200;
        effect->GetTransform()->SetPosition({0, 2, 0});
        effect->GetTransform()->SetEulerAngles({-90, 0, 0});
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            for (size_t i = 0; i < things.size(); ++i) things[i]->SetLocalRotation(TurnOf(static_cast<int>(i), frame));
            runtime.RunFrame();
        }
        state.counters["DrawCalls"] = runtime.Renderer().Statistics().DrawCalls;
    }
    TearDownGlobals();
}
BENCHMARK(SceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Brask::Engine
