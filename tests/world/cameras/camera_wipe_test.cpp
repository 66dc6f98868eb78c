/*
 * Plays screen wipes through the manager and checks them twice: as numbers on the material, then
 * as rendered pixels. A style template has to be picked by trigger name before a play; its style
 * leads to a material and its durations set the pace. While StepSeconds moves time on,
 * "_WipeValue" rises from 0 to 1 on the way in and falls back on the way out, and the callback
 * comes at the end. The second fixture renders offscreen at a known size, so that fixed pixel
 * positions can tell covered from open.
 */
#include "core/files.h"
#include "engine/render/i_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_layers.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "world/cameras/camera_fixture.h"
#include "world/cameras/camera_wipe_manager.h"

namespace Brask {
namespace {

using Engine::SceneObject;

/// The wipe camera as the main scene carries it, with a left-to-right style for "ToSector".
class CameraWipeTest : public CameraFixture {
protected:
    CameraWipeTest() {
        const auto object = SceneObject::Create("WipeCamera");
        // Kept inactive until the components and both tables are in place, so nothing on the
        // object starts up half configured.
        object->SetActive(false);
        m_camera = object->AddComponent<Engine::Camera>();
        m_camera->OrthographicSize = 1;
        m_camera->SetEnabled(false);
        m_renderer = object->AddComponent<Engine::MeshRenderer>();
        m_renderer->SetEnabled(false);
        m_quad = object->AddComponent<WipeQuad>();
        m_wipe = object->AddComponent<CameraWipeManager>();
        m_material = Make<Engine::Material>(Engine::Shader::Find(Engine::ShaderNames::Wipe));
        m_wipe->WipeMaterials = {{.Material = m_material, .Style = CameraWipeStyles::LeftRight}};
        // Two entries share "ToSector": Up over 1 s, for which no material is listed, and
        // LeftRight over 0.5 s. The timings in the tests hold only if the second one wins.
        // "ToBase" gives no durations, which the zero-length case builds on.
        m_wipe->WipeStyleTemplates = {
            {.TriggerName = "ToSector", .InStyle = CameraWipeStyles::Up, .InDuration = 1},
            {.TriggerName = "ToSector",
             .InStyle = CameraWipeStyles::LeftRight,
             .OutStyle = CameraWipeStyles::LeftRight,
             .InDuration = 0.5f,
             .OutDuration = 0.5f},
            {.TriggerName = "ToBase", .InStyle = CameraWipeStyles::LeftRight, .OutStyle = CameraWipeStyles::LeftRight},
        };
        object->SetActive(true);
    }

    float WipeValue() const { return *m_material->FindFloat("_WipeValue"); }

    Ref<Engine::Camera> m_camera;
    Ref<Engine::MeshRenderer> m_renderer;
    Ref<WipeQuad> m_quad;
    Ref<CameraWipeManager> m_wipe;
    Ref<Engine::Material> m_material;
};

TEST_F(CameraWipeTest, AWipeCoversTheScreenAndOpensItAgain) {
    EXPECT_EQ(ICameraWipeManager::Instance(), m_wipe);
    EXPECT_FALSE(m_wipe->IsPlaying());
    m_wipe->SetStyleTemplate("ToSector");
    ASSERT_TRUE(m_wipe->CurrentStyleTemplate());
    EXPECT_EQ(m_wipe->CurrentStyleTemplate()->InStyle, CameraWipeStyles::LeftRight) << "the last of the name";

    int covered = 0;
    m_wipe->PlayIn([&] { ++covered; });
    EXPECT_TRUE(m_wipe->IsPlaying());
    EXPECT_TRUE(m_camera->Enabled());
    EXPECT_TRUE(m_renderer->Enabled());
    EXPECT_EQ(m_renderer->SharedMaterial(), m_material);
    EXPECT_EQ(WipeValue(), 0);
    // A quarter of a second into 0.5 s is half way. The margin of 0.05 stands for 0.025 s of play,
    // room for whole frames.
    StepSeconds(0.25);
    EXPECT_NEAR(WipeValue(), 0.5f, 0.05f);
    // 0.25 + 0.3 = 0.55 s runs past the 0.5 s, so the value has to stop at exactly 1 and the
    // callback must not repeat.
    StepSeconds(0.3);
    EXPECT_EQ(WipeValue(), 1);
    EXPECT_EQ(covered, 1);
    EXPECT_FALSE(m_wipe->IsPlaying());
    EXPECT_TRUE(m_renderer->Enabled()) << "it stays shown until hidden";

    int opened = 0;
    m_wipe->PlayOut([&] { ++opened; });
    StepSeconds(0.6);
    EXPECT_EQ(WipeValue(), 0);
    EXPECT_EQ(opened, 1);
    m_wipe->Hide();
    EXPECT_FALSE(m_camera->Enabled());
    EXPECT_FALSE(m_renderer->Enabled());
}

TEST_F(CameraWipeTest, WithoutAStyleOrALengthTheCallbackComesAtOnce) {
    int calls = 0;
    m_wipe->SetStyleTemplate("ToNowhere");
    EXPECT_FALSE(m_wipe->CurrentStyleTemplate());
    m_wipe->PlayIn([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(m_renderer->Enabled()) << "nothing shows";

    m_wipe->SetStyleTemplate("ToBase");
    m_wipe->PlayIn([&] { ++calls; });
    EXPECT_EQ(calls, 2) << "done inside the call";
    EXPECT_EQ(WipeValue(), 1) << "a length of 0 is complete, not 0/0";
}

TEST_F(CameraWipeTest, ANewPlayFinishesTheOldOneAndAPlayStartedInACallbackRuns) {
    std::vector<String> calls;
    m_wipe->SetStyleTemplate("ToSector");
    m_wipe->PlayIn([&] { calls.push_back("in"); });
    StepSeconds(0.1);
    // The way in has had only 0.1 of its 0.5 s. Starting the way out ends it early, and its
    // callback runs inside this call, before any further step.
    m_wipe->PlayOut([&] {
        calls.push_back("out");
        // Started while the old play is still reporting its end. State cleared after the callback
        // returns would wipe out this new play.
        m_wipe->PlayIn([&] { calls.push_back("again"); });
    });
    EXPECT_THAT(calls, testing::ElementsAre("in"));
    // Enough to end the way out at 0.5 s, but too little left over for the 0.5 s of the nested way
    // in.
    StepSeconds(0.6);
    EXPECT_THAT(calls, testing::ElementsAre("in", "out"));
    EXPECT_TRUE(m_wipe->IsPlaying());
    StepSeconds(0.6);
    EXPECT_THAT(calls, testing::ElementsAre("in", "out", "again"));
}

TEST_F(CameraWipeTest, TheQuadFillsTheOrthographicView) {
    const auto& mesh = m_quad->GetMesh();
    ASSERT_TRUE(mesh);
    // OrthographicSize is 1, half the view's height, so y spans -1 to 1 and x spans the aspect
    // ratio to either side. The depth is midway between 0.3 and 1000, which is 500.15.
    const float w = m_camera->Aspect();
    const float z = 0.3f + (1000 - 0.3f) * 0.5f;
    EXPECT_THAT(mesh->Vertices(),
                testing::ElementsAre(Vector3(-w, 1, z), Vector3(w, 1, z), Vector3(w, -1, z), Vector3(-w, -1, z)));
    EXPECT_TRUE(m_camera->Orthographic);
}

/// The wipe as the screen shows it: a white world, and the wipe camera drawing over it.
class CameraWipeDrawingTest : public CameraFixture {
protected:
    CameraWipeDrawingTest() : CameraFixture({.Display = Engine::DisplayMode::Offscreen, .Width = 640, .Height = 360}) {}

    Ref<Engine::Texture> Capture(std::string_view name) {
        // A frame must pass first, or the picture would show the state before the latest change.
        // It also moves a running wipe on a little.
        StepFrames();
        Ref<Engine::Texture> picture = GetRuntime().Renderer().Capture();
        if (const char* folder = std::getenv("BRASK_SCREENSHOTS")) {
            WriteFile(Path(folder) / fmt::format("wipe_{}.png", name), picture->EncodePng());
        }
        return picture;
    }

    static float Brightness(const Engine::Texture& picture, int x, int y) {
        const Engine::Color color = picture.GetPixel(x, y).ToColor();
        return (color.R + color.G + color.B) / 3;
    }
};

TEST_F(CameraWipeDrawingTest, TheWipeCoversTheScreenFromTheRightAndUncoversIt) {
    const auto world = SceneObject::Create("World")->AddComponent<Engine::Camera>();
    world->BackgroundColor = Engine::Color::White;
    const auto object = SceneObject::Create("WipeCamera");
    object->SetActive(false);
    object->SetLayer(Engine::RenderLayers::Wipe);
    object->GetTransform()->SetPosition({0, 0, -500});
    const auto camera = object->AddComponent<Engine::Camera>();
    camera->Depth = 100;
    camera->OrthographicSize = 1;
    // Leaves the white world in place wherever the wipe is open; a clear here would paint over it.
    camera->Clear = Engine::CameraClear::Nothing;
    camera->CullingMask = 1 << Engine::RenderLayers::Wipe;
    camera->SetEnabled(false);
    object->AddComponent<Engine::MeshRenderer>()->SetEnabled(false);
    object->AddComponent<WipeQuad>();
    const auto wipe = object->AddComponent<CameraWipeManager>();
    const auto material = Make<Engine::Material>(Engine::Shader::Find(Engine::ShaderNames::Wipe));
    material->SetFloat("_WipeDir", 0);
    material->SetColor("_Color", Engine::Color::Black);
    wipe->WipeMaterials = {{.Material = material, .Style = CameraWipeStyles::RightLeft}};
    // Neither style is given, so the default has to lead to the RightLeft material, the only one
    // listed.
    wipe->WipeStyleTemplates = {{.TriggerName = "ToSector", .InDuration = 1, .OutDuration = 1}};
    object->SetActive(true);

    const auto clear = Capture("none");
    EXPECT_GT(Brightness(*clear, 600, 180), 0.95f);
    wipe->SetStyleTemplate("ToSector");
    wipe->PlayIn(nullptr);
    StepSeconds(0.5);
    // Half of the 1 s puts the edge near x = 320 of 640, so the samples at 40 and 600 lie well to
    // either side of it.
    const auto half = Capture("half");
    EXPECT_GT(Brightness(*half, 40, 180), 0.95f) << "the left is still open";
    EXPECT_LT(Brightness(*half, 600, 180), 0.05f) << "the right is covered";
    StepSeconds(0.6);
    const auto full = Capture("covered");
    EXPECT_LT(Brightness(*full, 20, 20), 0.05f);
    EXPECT_LT(Brightness(*full, 620, 340), 0.05f);
    wipe->PlayOut(nullptr);
    StepSeconds(1.1);
    const auto open = Capture("open");
    EXPECT_GT(Brightness(*open, 20, 20), 0.95f);
    EXPECT_GT(Brightness(*open, 620, 340), 0.95f);
}

}  // namespace
}  // namespace Brask
