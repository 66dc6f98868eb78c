#include "engine/animation/animator.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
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

    /// Why each of that many frames that was drawn was drawn.
    std::vector<DrawReason> ReasonsOf(int frames) {
        std::vector<DrawReason> reasons;
        for (int i = 0; i < frames; ++i) {
            StepFrames();
            if (GetRuntime().WasDrawn()) reasons.push_back(GetRuntime().LastDrawReason());
        }
        return reasons;
    }

    /// The parts that a change drew again, in number and area, for a frame that a full drawing of it must equal pixel
    /// for pixel, and that the window must show once only those parts were copied to it; no parts, and the whole
    /// screen, where the frame was drawn whole.
    std::pair<int, int> Redraw(const char* what, DrawReason reason, const std::function<void()>& change) {
        change();
        StepFrames();
        EXPECT_EQ(GetRuntime().LastDrawReason(), reason) << what;
        const std::vector<PixelRect> parts = GetRuntime().Renderer().Statistics().Redrawn;
        EXPECT_EQ(GetRuntime().Renderer().Statistics().Presented, parts) << what << ": the offscreen window is kept";
        const Ref<Texture> partial = GetRuntime().Renderer().Capture();
        EXPECT_TRUE(std::ranges::equal(partial->RawPixels(), GetRuntime().Renderer().CaptureWindow()->RawPixels()))
            << what << ": in the window";
        m_partialDrawCalls = GetRuntime().Renderer().Statistics().DrawCalls;
        m_partialTriangles = GetRuntime().Renderer().Statistics().Triangles;
        m_partialDeviceDraws = GetRuntime().Renderer().Statistics().DeviceDraws;
        GetRuntime().RequestDraw();
        StepFrames();
        m_wholeDrawCalls = GetRuntime().Renderer().Statistics().DrawCalls;
        EXPECT_TRUE(GetRuntime().Renderer().Statistics().Redrawn.empty()) << "a frame asked for is drawn whole";
        EXPECT_TRUE(std::ranges::equal(partial->RawPixels(), GetRuntime().Renderer().Capture()->RawPixels())) << what;
        int area = 0;
        for (const PixelRect& part : parts) area += part.Width * part.Height;
        return std::pair(static_cast<int>(parts.size()), parts.empty() ? ScreenArea : area);
    }

    /// A red cube a fifth of the big one's size.
    Ref<Transform> AddCraft(const Vector3& at) {
        const auto craft = SceneObject::Create("craft")->AddComponent<MeshRenderer>();
        craft->SetMesh(m_cube->GetMesh());
        craft->SetSharedMaterial(Make<Material>(Shader::Find(ShaderNames::Lit)));
        craft->SharedMaterial()->SetMainColor(Color::Red);
        craft->GetTransform()->SetLocalScale(Vector3(0.4f));
        craft->GetTransform()->SetPosition(at);
        return craft->GetTransform();
    }

    static constexpr int ScreenArea = 160 * 90;
    /// What the last `Redraw` sent, drawing parts and then all of it.
    int m_partialDrawCalls = 0;
    int m_partialTriangles = 0;
    int m_partialDeviceDraws = 0;
    int m_wholeDrawCalls = 0;

    /// A cube that a looping clip of `Blink` grows for a fifth of each second, starting with the frame's clock.
    Ref<Transform> AddLamp() {
        const auto scene = LoadScene(R"({"objects": [{"name": "lamp", "components": [
            {"type": "Animator", "fields": {"Graph": {"States": [{"Name": "Blink", "Clip": {
                "Loop": true, "InStep": true, "Tracks": [{"Component": "Transform", "Field": "LocalScale", "Keys": [
                    {"Time": 0, "Value": [1, 1, 1], "Ease": "Step"}, {"Time": 0.8, "Value": [2, 2, 2], "Ease": "Step"},
                    {"Time": 1, "Value": [1, 1, 1]}]}]}}]}}}]}]})");
        const Ref<SceneObject> lamp = scene->Roots()[0];
        const auto renderer = lamp->AddComponent<MeshRenderer>();
        renderer->SetMesh(m_cube->GetMesh());
        renderer->SetSharedMaterial(m_cube->SharedMaterial());
        return lamp->GetTransform();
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

TEST_F(StillFramesTest, EachChangeToWhatIsShownDrawsOneFrameAndSaysWhy) {
    using enum DrawReason;
    const std::tuple<const char*, DrawReason, std::function<void()>> changes[] = {
        {"a mesh moves", Moved, [&] { m_cube->GetTransform()->SetPosition({1, 0, 0}); }},
        {"a mesh is disabled", Moved, [&] { m_cube->SetEnabled(false); }},
        {"a material's colour", Marked, [&] { m_cube->SharedMaterial()->SetMainColor(Color::Red); }},
        {"a global shader value", Marked, [&] { ShaderProperties::Globals().SetFloat("_AlbedoMultiplier", 2); }},
        {"a texture's pixel", Marked, [&] { Texture::White()->SetPixel(0, 0, Color::Gray); }},
        {"a line's point", Marked, [&] { m_line->SetPosition(0, {0, 1, 0}); }},
        {"the camera moves", View, [&] { m_camera->GetTransform()->SetPosition({0, 1, -10}); }},
        {"the camera's field", View, [&] { m_camera->FieldOfView = 40; }},
        {"the camera's background", View, [&] { m_camera->BackgroundColor = Color::Blue; }},
        {"the light", View, [&] { m_sun->Intensity = 0.5f; }},
        {"the scene's fog", View, [&] { RenderSettings::Active().Fog = true; }},
        {"a canvas image's colour", Marked, [&] { m_image->SetColor(Color::Green); }},
        {"a canvas element moves", Marked, [&] { m_image->GetRectTransform()->SetAnchoredPosition({5, 5}); }},
        {"a canvas element turns", Marked,
         [&] { m_image->GetRectTransform()->SetLocalRotation(FromEuler(Vector3(0, 0, -30))); }},
        {"the screen's size", Marked, [&] { Screen::ReportSize(320, 180); }},
        {"a request", Asked, [&] { GetRuntime().RequestDraw(); }},
    };
    DrawnOf(3);
    for (const auto& [what, reason, change] : changes) {
        change();
        EXPECT_EQ(ReasonsOf(3), std::vector{reason}) << what;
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

TEST_F(StillFramesTest, LampsThatBlinkInStepDrawOnlyWhenTheyChange) {
    m_cube->SetEnabled(false);
    const Ref<Transform> first = AddLamp();
    first->SetPosition({-2, 0, 0});
    StepSeconds(0.3, 0.05);
    const Ref<Transform> second = AddLamp();
    second->SetPosition({2, 0, 0});
    DrawnOf(1);

    // Two seconds in frames of a twentieth: the lamps grow and shrink twice, together, and nothing else is drawn.
    int changes = 0, drawn = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const Vector3 before = first->LocalScale();
        StepFrames(1, 0.05);
        EXPECT_EQ(second->LocalScale(), first->LocalScale()) << "at frame " << frame;
        changes += first->LocalScale() != before ? 1 : 0;
        drawn += GetRuntime().WasDrawn() ? 1 : 0;
    }
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(drawn, changes);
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

// A craft beyond the screen's edge whose box still reaches into the view, as the base's traffic is as it turns out
// there, covers no pixel: its moves leave the last frame on screen, with its picture and figures, until it comes in.
TEST_F(StillFramesTest, WhatMovesJustBeyondTheScreensEdgeChangesNothing) {
    using enum DrawReason;
    const Ref<Mesh> boxed = Mesh::CreateCube();
    boxed->SetBounds(Bounds(Vector3(0), Vector3(8)));
    const Ref<Transform> craft = AddCraft({11.2f, 0, 0});
    craft->GetSceneObject()->GetComponent<MeshRenderer>()->SetMesh(boxed);
    DrawnOf(3);
    const Ref<Texture> before = GetRuntime().Renderer().Capture();
    const int drawCalls = GetRuntime().Renderer().Statistics().DrawCalls;
    std::vector<DrawReason> reasons;
    for (const float y : {0.5f, 1.0f, -1.0f}) {
        craft->SetPosition({11.4f, y, 0});
        const std::vector<DrawReason> drawn = ReasonsOf(1);
        reasons.insert(reasons.end(), drawn.begin(), drawn.end());
    }
    EXPECT_EQ(reasons, std::vector<DrawReason>()) << "its box reaches into the view, but it shows nowhere";
    EXPECT_EQ(GetRuntime().Renderer().Statistics().DrawCalls, drawCalls) << "the last frame drawn keeps its figures";
    EXPECT_TRUE(std::ranges::equal(GetRuntime().Renderer().Capture()->RawPixels(), before->RawPixels()));

    const auto [in, inArea] = Redraw("into the view", Moved, [&] { craft->SetPosition({9.5f, 0, 0}); });
    EXPECT_EQ(in, 1);
    EXPECT_LT(inArea, ScreenArea / 8);
    const auto [out, outArea] = Redraw("out again", Moved, [&] { craft->SetPosition({11.4f, 0, 0}); });
    EXPECT_EQ(out, 1) << "where it was";
    EXPECT_EQ(DrawnOf(3), 0);
}

// Many meshes that fly where no camera sees them, frame after frame, as a base's escorts do on their high loop, leave
// a small change in view its own part, both in the frame where they move with it and after frames drawn for nothing.
TEST_F(StillFramesTest, WhatFliesOutOfViewMeanwhileLeavesASmallChangeItsPart) {
    using enum DrawReason;
    const Ref<Transform> craft = AddCraft({0.5f, 0.3f, -1});
    std::vector<Ref<Transform>> escorts;
    for (int i = 0; i < 120; ++i) escorts.push_back(AddCraft({500.0f + i, 0, 5}));
    const auto flyEscorts = [&](float by) {
        for (const Ref<Transform>& escort : escorts) escort->SetPosition(escort->Position() + Vector3(0, by, 0));
    };
    DrawnOf(3);
    const auto [along, alongArea] = Redraw("with them in the same frame", Moved, [&] {
        flyEscorts(1);
        craft->SetPosition({0.2f, 0.3f, -1});
    });
    EXPECT_EQ(along, 1);
    EXPECT_LT(alongArea, ScreenArea / 8);
    for (int frame = 0; frame < 3; ++frame) {
        flyEscorts(1);
        EXPECT_EQ(DrawnOf(1), 0) << "they show nowhere";
    }
    const auto [after, afterArea] = Redraw("after them", Moved, [&] { craft->SetPosition({0.5f, 0.3f, -1}); });
    EXPECT_EQ(after, 1);
    EXPECT_LT(afterArea, ScreenArea / 8);
}

// Small craft that move in front of the scenery and under the canvas are drawn again in the parts of the screen that
// they covered and cover, over the rest of the last frame, and that frame is the one a full drawing gives.
TEST_F(StillFramesTest, SmallMovesRedrawOnlyTheirRectanglesAndLookAsAFullFrame) {
    using enum DrawReason;
    const Ref<Transform> craft = AddCraft({0.5f, 0.3f, -1});
    const Ref<Transform> far = AddCraft({-5, 2, 0});
    m_image->SetColor(Color(0, 0, 1, 0.5f));
    DrawnOf(3);

    const auto [onto, ontoArea] =
        Redraw("onto the big cube, under the image", Moved, [&] { craft->SetPosition({0.2f, 0.3f, -1}); });
    EXPECT_EQ(onto, 1);
    EXPECT_LT(ontoArea, ScreenArea / 8);
    EXPECT_GT(ontoArea, 0);
    EXPECT_EQ(m_partialDrawCalls, m_wholeDrawCalls - 2) << "the far craft and the line reach no part, and are not sent";
    const auto [off, offArea] =
        Redraw("off it, so that what it hid comes back", Moved, [&] { craft->SetPosition({1.6f, 0.3f, -1}); });
    EXPECT_EQ(off, 1);
    EXPECT_LT(offArea, ScreenArea / 4);
    const auto [both, bothArea] = Redraw("two far apart", Moved, [&] {
        craft->SetPosition({1.4f, 0.3f, -1});
        far->SetPosition({-5, 1.8f, 0});
    });
    EXPECT_EQ(both, 2) << "each is drawn in a part of its own";
    EXPECT_LT(bothArea, ScreenArea / 4);

    // What cannot be bounded, or changes more than the moved meshes, is drawn whole.
    const auto isWhole = [&](const char* what, const std::function<void()>& change) {
        change();
        StepFrames();
        EXPECT_TRUE(GetRuntime().WasDrawn()) << what;
        EXPECT_TRUE(GetRuntime().Renderer().Statistics().Redrawn.empty()) << what;
    };
    isWhole("a move with the camera's", [&] {
        craft->SetPosition({0.4f, 0.3f, -1});
        m_camera->GetTransform()->SetPosition({0, 0.1f, -10});
    });
    isWhole("a move onto the camera, reaching behind it", [&] {
        craft->SetLocalScale(Vector3(2));
        craft->SetPosition({0, 0, -9.5f});
    });
    isWhole("a move with a line's", [&] {
        craft->SetLocalScale(Vector3(0.4f));
        craft->SetPosition({0.4f, 0.3f, -1});
        m_line->GetTransform()->SetPosition({0, 0.1f, 0});
    });
}

// A flock of craft that moves in view at once is drawn whole, as parts round each would cover most of the screen; a
// craft of it that moves alone after that is drawn in a part again.
TEST_F(StillFramesTest, AFlockThatMovesInViewIsDrawnWholeAndOneOfItAfterwardsInAPart) {
    using enum DrawReason;
    std::vector<Ref<Transform>> flock;
    for (int i = 0; i < 60; ++i) {
        flock.push_back(AddCraft({static_cast<float>(i % 12) * 0.3f - 1.8f, static_cast<float>(i / 12) * 0.3f, -1}));
    }
    DrawnOf(3);
    const auto [all, allArea] = Redraw("the whole flock", Moved, [&] {
        for (const Ref<Transform>& craft : flock) craft->SetPosition(craft->Position() + Vector3(0.05f, 0, 0));
    });
    EXPECT_EQ(all, 0);
    const auto [one, oneArea] = Redraw("one of it", Moved, [&] { flock[0]->SetPosition({-2, -1, -1}); });
    EXPECT_EQ(one, 1);
    EXPECT_LT(oneArea, ScreenArea / 8);
}

// The parts drawn again begin black and far, as a frame drawn whole does, whether the camera clears them itself or
// leaves some of that to the frame.
TEST_F(StillFramesTest, PartsBeginAsAWholeFrameDoesWhateverTheCameraClears) {
    using enum DrawReason;
    const Ref<Transform> craft = AddCraft({1.6f, 0.3f, -1});  // Beside the big cube, before the background.
    // A colour whose bytes lie halfway between two, which a clear and a draw over the part must round alike.
    m_camera->BackgroundColor = Color(0.1f, 0.3f, 0.7f);
    const std::tuple<const char*, CameraClear, Rect> cameras[] = {
        {"a camera that clears its colour and depth", CameraClear::Color, Rect(0, 0, 1, 1)},
        {"a camera that clears only the depth", CameraClear::Depth, Rect(0, 0, 1, 1)},
        {"a camera that clears nothing", CameraClear::Nothing, Rect(0, 0, 1, 1)},
        {"a camera that sees a part of the screen", CameraClear::Color, Rect(0.25f, 0, 0.75f, 1)},
    };
    float x = 1.6f;
    for (const auto& [what, clear, viewport] : cameras) {
        m_camera->Clear = clear;
        m_camera->Viewport = viewport;
        DrawnOf(3);
        x -= 0.1f;
        EXPECT_EQ(Redraw(what, Moved, [&] { craft->SetPosition({x, 0.3f, -1}); }).first, 1) << what;
    }
}

// A craft that moves over the rim of a big ball has the ball sent only in the pieces of it that show in the part drawn
// again, and that frame is the one a full drawing gives; a ball whose shader moves its corners from where its mesh has
// them is sent whole, as its pieces' boxes no longer hold them.
TEST_F(StillFramesTest, ABigMeshIsSentOnlyInThePiecesThatAPartShows) {
    using enum DrawReason;
    m_cube->SetEnabled(false);
    const auto ball = SceneObject::Create("ball")->AddComponent<MeshRenderer>();
    ball->SetMesh(Mesh::CreateSphere(32));
    const int ballTriangles = CountOf(ball->GetMesh()->Triangles()) / 3;
    ball->SetSharedMaterial(Make<Material>(Shader::Find(ShaderNames::Lit)));
    ball->GetTransform()->SetLocalScale(Vector3(4));
    const Ref<Transform> craft = AddCraft({1.2f, 1.2f, -2.5f});
    DrawnOf(3);
    Redraw("over the ball's rim", Moved, [&] { craft->SetPosition({1.25f, 1.2f, -2.5f}); });
    EXPECT_GT(m_partialTriangles, 12) << "the craft and a few pieces of the ball";
    EXPECT_LT(m_partialTriangles, ballTriangles / 4);
    EXPECT_GT(m_partialDeviceDraws, m_partialDrawCalls) << "the ball's pieces that show go as runs, a draw each";

    // The ball moved up and to the right by its vertex part: the craft now shows in front of its middle.
    const auto moved = Make<Shader>();
    moved->SetName("Test/Moved");
    moved->Vertex = "vec3 Displace(vec3 position) { return position + vec3(0.5, 0.5, 0.0); }";
    moved->Fragment = Shader::Find(ShaderNames::Unlit)->Fragment;
    moved->Blend = BlendMode::Opaque;
    moved->DepthWrite = true;
    moved->Cull = CullMode::Back;
    ball->SetSharedMaterial(Make<Material>(moved));
    ball->SharedMaterial()->SetMainColor(Color::Green);
    DrawnOf(3);
    Redraw("over the moved ball", Moved, [&] { craft->SetPosition({1.2f, 1.2f, -2.5f}); });
    EXPECT_GE(m_partialTriangles, ballTriangles);
}

// A craft that flies at a slant is drawn again round what its corners cover, which is much less than its box in the
// world shows; one whose shader moves its corners, round its own box at its pose. Either frame is a full one's.
TEST_F(StillFramesTest, ASlantedCraftRedrawsRoundItsCornersAndLookAsAFullFrame) {
    using enum DrawReason;
    m_camera->GetTransform()->SetPosition({0, 6, -8});
    m_camera->GetTransform()->SetRotation(FromEuler(Vector3(35, 0, 0)));
    const Ref<Transform> craft = AddCraft({2, 1, 0});
    craft->SetLocalScale({5, 0.4f, 1});
    craft->SetRotation(FromEuler(Vector3(-20, 45, 30)));
    DrawnOf(3);
    // Where the craft's box in the world shows, before and after its move.
    const auto renderer = craft->GetSceneObject()->GetComponent<MeshRenderer>();
    Vector2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    const auto addBox = [&] {
        const Bounds box = renderer->WorldBounds();
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
            const Vector3 screen = m_camera->WorldToScreenPoint(box.Center + sign * box.Extents);
            low = glm::min(low, Vector2(screen));
            high = glm::max(high, Vector2(screen));
        }
    };
    addBox();
    const auto [parts, area] = Redraw("a slanted craft", Moved, [&] { craft->SetPosition({2.2f, 1, 0}); });
    addBox();
    // With the pixel round it that a part keeps for rounding.
    const float slantedBox = (std::ceil(high.x) - std::floor(low.x) + 2) * (std::ceil(high.y) - std::floor(low.y) + 2);
    EXPECT_EQ(parts, 1);
    EXPECT_GT(area, 0);
    EXPECT_LT(static_cast<float>(area), 0.75f * slantedBox) << "its box in the world covers " << slantedBox;

    // A shader that pushes each corner out from the middle, within bounds that the mesh is given to hold it.
    const auto puffed = Make<Shader>();
    puffed->Blend = BlendMode::Opaque;
    puffed->DepthWrite = true;
    puffed->RenderQueue = RenderQueues::Opaque;
    puffed->Vertex = "vec3 Displace(vec3 position) { return position * 1.8; }";
    puffed->Fragment = "vec4 Shade() { return vec4(0, 1, 0, 1); }";
    const auto mesh = Mesh::CreateCube();
    mesh->SetBounds(Bounds(Vector3(0), Vector3(2)));
    renderer->SetMesh(mesh);
    renderer->SetSharedMaterial(Make<Material>(puffed));
    DrawnOf(3);
    const auto [puffedParts, puffedArea] =
        Redraw("a craft whose shader moves its corners", Moved, [&] { craft->SetPosition({2.4f, 1, 0}); });
    EXPECT_EQ(puffedParts, 1);
    EXPECT_LT(puffedArea, ScreenArea);
}

// Labels in the world of one material are drawn as one batch; while craft move over two of them, in two parts of the
// screen, the batch goes to both parts, whatever the mesh drawn before it reached.
TEST_F(StillFramesTest, LabelsInTheWorldRedrawWithTheirPartsAndLookAsAFullFrame) {
    using enum DrawReason;
    const auto ink = Make<Material>(Shader::Find(ShaderNames::Sprite));
    ink->SetMainColor(Color(0, 1, 0, 0.8f));
    std::vector<Ref<Transform>> crafts;
    for (const float x : {-4.0f, 4.0f}) {
        // A mesh of its own, as each text's is.
        const auto label = Mesh::CreateQuad();
        label->SetNormals({});
        const auto text = SceneObject::Create("label")->AddComponent<MeshRenderer>();
        text->SetMesh(label);
        text->SetSharedMaterial(ink);
        text->GetTransform()->SetPosition({x, 1.5f, -2});
        crafts.push_back(AddCraft({x, 1.5f, -1}));
    }
    DrawnOf(3);
    const auto [parts, area] = Redraw("craft over both labels", Moved, [&] {
        crafts[0]->SetPosition({-3.8f, 1.5f, -1});
        crafts[1]->SetPosition({3.8f, 1.5f, -1});
    });
    EXPECT_EQ(parts, 2);
    EXPECT_LT(area, ScreenArea / 4);
}

// Craft of one mesh and material are drawn in one run; while two of them move far apart, each part of the screen gets
// the craft of the run that reach it, and the frame is the one a full drawing gives.
TEST_F(StillFramesTest, CraftOfOneRunRedrawInTheirOwnPartsAndLookAsAFullFrame) {
    using enum DrawReason;
    std::vector<Ref<Transform>> crafts;
    for (const Vector3& at : {Vector3(-4, 1.5f, -1), Vector3(4, -1.5f, -1), Vector3(0, 2.5f, -1)}) {
        crafts.push_back(AddCraft(at));
        crafts.back()->GetSceneObject()->GetComponent<MeshRenderer>()->SetSharedMaterial(
            crafts.front()->GetSceneObject()->GetComponent<MeshRenderer>()->SharedMaterial());
    }
    DrawnOf(3);
    const auto [parts, area] = Redraw("two of the run apart", Moved, [&] {
        crafts[0]->SetPosition({-3.8f, 1.5f, -1});
        crafts[1]->SetPosition({3.8f, -1.3f, -1});
    });
    EXPECT_EQ(parts, 2);
    EXPECT_LT(area, ScreenArea / 4);
}

// Lights that change in step all over the screen, as the beacons of a base's buildings do, are each drawn again in a
// part of its own rather than in a few parts that join them across the screen.
TEST_F(StillFramesTest, ManySmallChangesApartRedrawEachInAPartOfItsOwn) {
    using enum DrawReason;
    std::vector<Ref<Transform>> beacons;
    for (const float x : {-5.0f, 0.0f, 5.0f}) {
        for (const float y : {-2.5f, 2.5f}) beacons.push_back(AddCraft({x, y, -1}));
    }
    DrawnOf(3);
    const auto [parts, area] = Redraw("six beacons", Moved, [&] {
        for (const Ref<Transform>& beacon : beacons) beacon->SetLocalScale(Vector3(0.5f));
    });
    EXPECT_EQ(parts, 6);
    EXPECT_LT(area, ScreenArea / 8);
}

// A craft that lands switches its engines' glow off and its gear on: the glow that goes and the gear that comes are
// drawn again where they were and are, also while another craft moves in the same frame.
TEST_F(StillFramesTest, PartsSwitchedOnAndOffRedrawOnlyTheirRectanglesAndLookAsAFullFrame) {
    using enum DrawReason;
    const Ref<Transform> glow = AddCraft({-3, 1, -1});
    const Ref<Transform> gear = AddCraft({-3, 0.4f, -1});
    gear->GetSceneObject()->SetActive(false);
    const Ref<Transform> other = AddCraft({3, -1, -1});
    DrawnOf(3);
    const auto [parts, area] = Redraw("the glow off and the gear on", Moved, [&] {
        glow->GetSceneObject()->SetActive(false);
        gear->GetSceneObject()->SetActive(true);
    });
    EXPECT_EQ(parts, 1);
    EXPECT_LT(area, ScreenArea / 8);
    const auto [both, bothArea] = Redraw("the gear off while another craft moves", Moved, [&] {
        other->SetPosition({3.2f, -1, -1});
        gear->GetSceneObject()->SetActive(false);
    });
    EXPECT_EQ(both, 2);
    EXPECT_LT(bothArea, ScreenArea / 4);
}

// A counter of the HUD that ticks over the scenery, or an image's fill, is drawn again where it was and is, world first
// and the canvas over it, and that frame is the one a full drawing gives.
TEST_F(StillFramesTest, CanvasChangesInPlaceRedrawOnlyTheirRectanglesAndLookAsAFullFrame) {
    using enum DrawReason;
    const auto rect = RectTransform::Create("counter", m_canvas->GetSceneObject());
    rect->SetSizeDelta({60, 16});
    rect->SetAnchoredPosition({-30, 20});
    const auto counter = rect->GetSceneObject()->AddComponent<CanvasText>();
    counter->SetFontSize(12);
    counter->SetText("0123456789");  // Every digit in the glyph atlas before the counting starts.
    m_image->SetColor(Color(0, 0, 1, 0.5f));
    // A badge in the corner with a texture of its own, so a batch of its own, that the counter never reaches.
    const auto corner = RectTransform::Create("badge", m_canvas->GetSceneObject());
    corner->SetSizeDelta(Vector2(10));
    corner->SetAnchoredPosition({70, -35});
    corner->GetSceneObject()->AddComponent<CanvasImage>()->SetSprite(
        Make<Sprite>(Texture::White(), Rect(), Vector2(0.5f), 1));
    const Ref<Transform> craft = AddCraft({1.6f, 0.3f, -1});
    DrawnOf(3);
    counter->SetText("1200");
    DrawnOf(3);
    GetRuntime().RequestDraw();
    StepFrames();
    const int wholeDrawCalls = GetRuntime().Renderer().Statistics().DrawCalls;

    const auto [ticks, ticksArea] = Redraw("a label's text", Marked, [&] {
        counter->SetText("1215");
        StepFrames();
        EXPECT_LT(GetRuntime().Renderer().Statistics().DrawCalls, wholeDrawCalls) << "the badge's batch is left out";
        counter->SetText("1216");
    });
    EXPECT_EQ(ticks, 1);
    EXPECT_LT(ticksArea, ScreenArea / 8);
    EXPECT_GT(ticksArea, 0);
    const auto [every, everyArea] = Redraw("every digit of a label", Marked, [&] { counter->SetText("3478"); });
    EXPECT_EQ(every, 1);
    EXPECT_LT(2 * ticksArea, everyArea) << "a digit that ticks is drawn again alone";
    const auto [shorter, shorterArea] = Redraw("a shorter text", Marked, [&] { counter->SetText("98"); });
    EXPECT_EQ(shorter, 1) << "what the longer one covered is drawn again too";
    EXPECT_LT(shorterArea, ScreenArea / 8);
    const auto [fill, fillArea] =
        Redraw("an image's fill, over the cube", Marked, [&] { m_image->SetColor(Color(0, 1, 0, 0.5f)); });
    EXPECT_EQ(fill, 1);
    EXPECT_LT(fillArea, ScreenArea / 8);
    const auto [both, bothArea] = Redraw("a label's text while a craft moves", Marked, [&] {
        counter->SetText("99");
        craft->SetPosition({1.4f, 0.3f, -1});
    });
    EXPECT_GE(both, 1);
    EXPECT_LT(bothArea, ScreenArea / 4);

    // What changes more than elements in place is drawn whole.
    const auto isWhole = [&](const char* what, const std::function<void()>& change) {
        EXPECT_EQ(Redraw(what, Marked, change).second, ScreenArea) << what;
    };
    isWhole("a label's text with a material's colour", [&] {
        counter->SetText("100");
        m_cube->SharedMaterial()->SetMainColor(Color::Gray);
    });
    isWhole("a label that is switched off", [&] { counter->SetEnabled(false); });
    m_canvas->SetMode(CanvasMode::World);
    DrawnOf(3);
    isWhole("an image's fill on a canvas in the world", [&] { m_image->SetColor(Color::Red); });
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
