#include "engine/animation/animator.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_image.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"

namespace Brask::Engine {
namespace {

/// A small scene drawn for real: a lit cube, a line, an effect and a canvas image, seen by one camera.
class StillFramesTest : public EngineFixture {
protected:
    StillFramesTest() : EngineFixture({.Display = DisplayMode::Offscreen, .Width = 160, .Height = 90}) {
        m_camera->GetTransform()->SetPosition({0, 0, -10});
        m_cube->SetMesh(Mesh::CreateCube());
        m_cube->SetSharedMaterial(Make<Material>(Shader::Find(ShaderNames::Lit)));
        m_cube->SharedMaterial()->SetMainColor(Color::White);
        m_line->SetPositions({{-1, -1, 0}, {1, -1, 0}});
        m_effect->Stop(true, true);
        m_effect->EmissionRate = 0;
        const auto rect = RectTransform::Create("image", m_canvas->GetSceneObject());
        rect->SetSizeDelta(Vector2(20));
        m_image = rect->GetSceneObject()->AddComponent<CanvasImage>();
    }

    /// How many of that many frames were drawn.
    int DrawnOf(int frames) {
        int drawn = 0;
        for (int i = 0; i < frames; ++i) {
            StepFrames();
            drawn += GetRuntime().WasDrawn() ? 1 : 0;
        }
        return drawn;
    }

    Ref<Camera> m_camera = SceneObject::Create("camera")->AddComponent<Camera>();
    Ref<MeshRenderer> m_cube = SceneObject::Create("cube")->AddComponent<MeshRenderer>();
    Ref<LineRenderer> m_line = SceneObject::Create("line")->AddComponent<LineRenderer>();
    Ref<ParticleSystem> m_effect = SceneObject::Create("effect")->AddComponent<ParticleSystem>();
    Ref<Light> m_sun = SceneObject::Create("sun")->AddComponent<Light>();
    Ref<Canvas> m_canvas = SceneObject::Create("canvas")->AddComponent<Canvas>();
    Ref<CanvasImage> m_image;
};

TEST_F(StillFramesTest, AStillSceneIsDrawnOnceAndStaysCapturable) {
    EXPECT_GE(DrawnOf(3), 1);
    EXPECT_EQ(DrawnOf(30), 0);
    const auto drawn = GetRuntime().Renderer().Capture();
    EXPECT_EQ(DrawnOf(30), 0);
    const auto later = GetRuntime().Renderer().Capture();
    EXPECT_EQ(later->RawPixels().size(), drawn->RawPixels().size());
    EXPECT_TRUE(std::ranges::equal(later->RawPixels(), drawn->RawPixels())) << "the last frame is still there to save";
    EXPECT_GT(GetRuntime().Renderer().Statistics().DrawCalls, 0) << "and so are its figures";

    // Views that write their state every frame, changed or not, draw nothing new.
    m_cube->SharedMaterial()->SetMainColor(m_cube->SharedMaterial()->MainColor());
    m_cube->SharedMaterial()->SetShader(m_cube->SharedMaterial()->GetShader());
    m_cube->SharedMaterial()->SetKeyword("_EMISSION", false);
    m_line->SetPositions(m_line->Positions());
    m_line->SetPosition(0, m_line->GetPosition(0));
    m_image->SetColor(m_image->GetColor());
    EXPECT_EQ(DrawnOf(3), 0);
}

TEST_F(StillFramesTest, EachChangeToWhatIsShownDrawsOneFrame) {
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a mesh moves", [&] { m_cube->GetTransform()->SetPosition({1, 0, 0}); }},
        {"a mesh is disabled", [&] { m_cube->SetEnabled(false); }},
        {"a material's colour", [&] { m_cube->SharedMaterial()->SetMainColor(Color::Red); }},
        {"a global shader value", [&] { ShaderProperties::Globals().SetFloat("_AlbedoMultiplier", 2); }},
        {"a texture's pixel", [&] { Texture::White()->SetPixel(0, 0, Color::Gray); }},
        {"a line's point", [&] { m_line->SetPosition(0, {0, 1, 0}); }},
        {"the camera moves", [&] { m_camera->GetTransform()->SetPosition({0, 1, -10}); }},
        {"the camera's field", [&] { m_camera->FieldOfView = 40; }},
        {"the camera's background", [&] { m_camera->BackgroundColor = Color::Blue; }},
        {"the light", [&] { m_sun->Intensity = 0.5f; }},
        {"the scene's fog", [&] { RenderSettings::Active().Fog = true; }},
        {"a canvas image's colour", [&] { m_image->SetColor(Color::Green); }},
        {"a canvas element moves", [&] { m_image->GetRectTransform()->SetAnchoredPosition({5, 5}); }},
        {"the screen's size", [&] { Screen::ReportSize(320, 180); }},
        {"a request", [&] { GetRuntime().RequestDraw(); }},
    };
    DrawnOf(3);
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_EQ(DrawnOf(3), 1) << what;
    }
}

// A lamp that a looping clip switches on and off, as an idle building's does, is drawn again at each switch and at no
// frame between.
TEST_F(StillFramesTest, ALampThatAClipSwitchesIsDrawnOnlyAtItsSwitches) {
    const auto scene = LoadScene(R"({"objects": [{"name": "blinker", "children": [{"name": "lamp"}], "components": [
        {"type": "Animator", "fields": {"Graph": {"States": [{"Name": "Blinking", "Clip": {"Loop": true, "Tracks": [
            {"Path": "lamp", "Field": "Active",
             "Keys": [{"Value": true}, {"Time": 1.2, "Value": false}, {"Time": 2, "Value": false}]}]}}]}}}]}]})");
    const auto lamp = scene->Roots()[0]->FindChild("lamp")->AddComponent<MeshRenderer>();
    lamp->SetMesh(Mesh::CreateCube());
    lamp->SetSharedMaterial(m_cube->SharedMaterial());
    DrawnOf(3);
    EXPECT_EQ(DrawnOf(60), 0) << "lit";
    EXPECT_EQ(DrawnOf(60), 2) << "out at 1.2 s, on again at 2 s";
    EXPECT_TRUE(lamp->GetSceneObject()->ActiveSelf());
}

TEST_F(StillFramesTest, WhatMovesOutOfEveryViewChangesNothing) {
    const auto moveTo = [&](const Vector3& position) {
        m_cube->GetTransform()->SetPosition(position);
        return DrawnOf(1);
    };
    DrawnOf(3);
    EXPECT_EQ(moveTo({0, 0, 5}), 1) << "within view";
    EXPECT_EQ(moveTo({0, 0, -50}), 1) << "out of view: once, to take it away";
    EXPECT_EQ(moveTo({0, 0, -60}), 0) << "behind the camera";
    EXPECT_EQ(moveTo({500, 0, 5}), 0) << "far to the side";
    m_camera->CullingMask = ~(1 << m_cube->GetSceneObject()->Layer());
    DrawnOf(1);
    EXPECT_EQ(moveTo({0, 0, 5}), 0) << "in front, on a layer that no camera draws";
    m_camera->CullingMask = -1;
    EXPECT_EQ(DrawnOf(3), 1);
    EXPECT_EQ(moveTo({0, 0, 500}), 1) << "beyond the far plane, after being seen";
}

TEST_F(StillFramesTest, LiveParticlesAndAPauseDecide) {
    DrawnOf(3);
    m_effect->StartLifetime = m_effect->StartLifetimeMax = 0.5f;
    m_effect->Play(false);
    m_effect->Emit(3);
    EXPECT_EQ(DrawnOf(10), 10) << "particles move every frame";
    StepSeconds(1);
    ASSERT_EQ(m_effect->ParticleCount(), 0);
    EXPECT_EQ(DrawnOf(10), 0) << "once the last one died";

    GetRuntime().SetPaused(true);
    m_cube->GetTransform()->SetPosition({2, 0, 0});
    EXPECT_EQ(DrawnOf(3), 0) << "nothing is drawn while paused";
    GetRuntime().SetPaused(false);
    EXPECT_EQ(DrawnOf(3), 1);
}

}  // namespace
}  // namespace Brask::Engine
