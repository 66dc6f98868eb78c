// The render world keeps the bounds of plain meshes between frames and reuses the last frame's order: what it keeps
// must follow every way a drawable can change.

#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/probe.h"

namespace Brask::Engine {
namespace {

/// A transparent drawable that writes its name to the probes' journal when drawn, and may do more.
class Marker final : public Drawable {
public:
    Bounds WorldBounds() const override { return {GetTransform()->Position(), Vector3(1)}; }
    void Draw(IRenderer&, const Camera&) override {
        Global<std::vector<String>, Probe>::Get().push_back(Name());
        if (OnDraw) OnDraw();
    }

    std::function<void()> OnDraw;
};

class CullingTest : public ProbeFixture {
protected:
    CullingTest() {
        const auto transparent = Make<Material>(Shader::Find(ShaderNames::Unlit));
        transparent->SetRenderQueue(RenderQueues::Transparent);
        m_transparent = transparent;
    }

    /// A cube in front of the camera, which looks down +z from the origin.
    Ref<MeshRenderer> MakeCube(const Vector3& position, const Ref<SceneObject>& parent = nullptr) {
        const auto cube = SceneObject::Create("cube", parent)->AddComponent<MeshRenderer>();
        cube->SetMesh(Mesh::CreateCube());
        cube->GetTransform()->SetLocalPosition(position);
        return cube;
    }

    Ref<Marker> MakeMarker(String name, float depth) {
        const auto marker = SceneObject::Create(std::move(name))->AddComponent<Marker>();
        marker->SetSharedMaterial(m_transparent);
        marker->GetTransform()->SetPosition({0, 0, depth});
        return marker;
    }

    int DrawCalls() {
        StepFrames();
        return GetRuntime().Renderer().Statistics().DrawCalls;
    }

    Ref<Camera> m_camera = SceneObject::Create("camera")->AddComponent<Camera>();
    Ref<Material> m_transparent;
};

TEST_F(CullingTest, KeptBoundsFollowMovesOfAncestorsLayersMeshesAndNewTransforms) {
    const auto root = SceneObject::Create("root");
    const auto middle = SceneObject::Create("middle", root);
    const auto cube = MakeCube({0, 0, 0}, middle);
    root->GetTransform()->SetPosition({0, 0, 10});
    m_camera->CullingMask = ~(1 << 5);
    ASSERT_EQ(DrawCalls(), 1);
    const auto far = SceneObject::Create("far");
    far->GetTransform()->SetPosition({0, 0, -100});

    struct Case {
        const char* What;
        std::function<void()> Change;
        int Draws;
    };
    const Case cases[] = {
        {"the root moves behind the camera", [&] { root->GetTransform()->SetPosition({0, 0, -10}); }, 0},
        {"the middle object moves it back", [&] { middle->GetTransform()->SetLocalPosition({0, 0, 20}); }, 1},
        {"the root turns it away", [&] { root->GetTransform()->SetEulerAngles({0, 180, 0}); }, 0},
        {"the root turns back", [&] { root->GetTransform()->SetEulerAngles({0, 0, 0}); }, 1},
        {"the camera turns away from it", [&] { m_camera->GetTransform()->SetEulerAngles({0, 180, 0}); }, 0},
        {"the camera turns back to the frustum it had", [&] { m_camera->GetTransform()->SetEulerAngles({0, 0, 0}); },
         1},
        {"the field of view narrows to miss it after a move aside",
         [&] {
             root->GetTransform()->SetPosition({15, 0, 10});
             m_camera->FieldOfView = 20;
         },
         0},
        {"the field of view widens again", [&] { m_camera->FieldOfView = 90; }, 1},
        {"the root moves back in front",
         [&] {
             root->GetTransform()->SetPosition({0, 0, 10});
             m_camera->FieldOfView = 60;
         },
         1},
        {"its layer leaves the mask", [&] { cube->GetSceneObject()->SetLayer(5); }, 0},
        {"its layer comes back", [&] { cube->GetSceneObject()->SetLayer(0); }, 1},
        {"the middle moves out again", [&] { middle->GetTransform()->SetLocalPosition({0, 0, -20}); }, 0},
        {"its mesh grows into view in place",
         [&] {
             auto vertices = cube->GetMesh()->Vertices();
             for (auto& vertex : vertices) vertex.z += 50;
             cube->GetMesh()->SetVertices(std::move(vertices));
         },
         1},
        {"it loses its mesh", [&] { cube->SetMesh(nullptr); }, 0},
        {"it gets another, out of view", [&] { cube->SetMesh(Mesh::CreateQuad()); }, 0},
        {"a transform subclass takes the old one's place and moves",
         [&] { cube->GetSceneObject()->AddComponent<Transform>()->SetLocalPosition({0, 0, 50}); }, 1},
        {"the middle is re-parented under a far object", [&] { middle->SetParent(far, Keep::Local); }, 0},
        {"the middle comes back to the root's origin and the cube to the middle's, behind the camera",
         [&] {
             middle->SetParent(root, Keep::Local);
             middle->GetTransform()->SetLocalPosition({0, 0, 0});
             cube->GetTransform()->SetLocalPosition({0, 0, 0});
             cube->SetMesh(Mesh::CreateCube());
             root->GetTransform()->SetPosition({0, 0, -10});
         },
         0},
        // The cube shared the root's pose through the middle; now the middle has one of its own.
        {"the middle grows a hundredfold, and the cube with it reaches into view",
         [&] { middle->GetTransform()->SetLocalScale(Vector3(100)); }, 1},
        {"the middle shrinks back", [&] { middle->GetTransform()->SetLocalScale(Vector3(1)); }, 0},
    };
    for (const Case& change : cases) {
        change.Change();
        EXPECT_EQ(DrawCalls(), change.Draws) << change.What;
    }
}

TEST_F(CullingTest, BoxesAcrossEveryEdgeOfTheViewAreDrawnJustWhereTheFrustumHoldsThem) {
    m_camera->GetTransform()->SetEulerAngles({10, -20, 5});
    // Each cube its own mesh, so that each drawn is a call of its own.
    std::vector<Ref<MeshRenderer>> cubes;
    for (int step = -12; step <= 12; ++step) {
        const float across = static_cast<float>(step) * 0.75f;
        // Across the sides, the near plane and the far one.
        for (const Vector3& at : {Vector3(across, 0, 10), Vector3(0, across, 10), Vector3(across, across, 1),
                                  Vector3(0, 0, across * 0.2f), Vector3(0, 0, 1000 + across)}) {
            cubes.push_back(MakeCube(m_camera->GetTransform()->TransformPoint(at)));
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cubes.push_back(MakeCube({nan, 0, 10}));
    cubes.push_back(MakeCube({0, 0, 10}));
    cubes.back()->GetTransform()->SetLocalScale({1, nan, 1});
    const Frustum frustum = m_camera->GetFrustum();
    // Which holds the two at an absurd place nowhere.
    const auto held =
        std::ranges::count_if(cubes, [&](const auto& cube) { return frustum.Intersects(cube->WorldBounds()); });
    ASSERT_GT(held, 20);
    ASSERT_LT(held, CountOf(cubes) - 20);
    EXPECT_EQ(DrawCalls(), held);
}

TEST_F(CullingTest, OpaqueMeshesOfOneMeshAndMaterialAreDrawnInOneCall) {
    const auto shape = Mesh::CreateCube();
    const auto paint = Make<Material>(Shader::Find(ShaderNames::Lit));
    const auto other = Make<Material>(Shader::Find(ShaderNames::Lit));
    std::vector<Ref<MeshRenderer>> cubes;
    // Near and far, the two materials taking turns: the sort brings each material's together.
    for (int i = 0; i < 6; ++i) {
        cubes.push_back(MakeCube({0, 0, 10.0f + static_cast<float>((i * 7) % 5)}));
        cubes.back()->SetMesh(shape);
        cubes.back()->SetSharedMaterial(i % 2 ? other : paint);
    }
    EXPECT_EQ(DrawCalls(), 2);
    cubes[2]->SetMesh(Mesh::CreateCube());
    EXPECT_EQ(DrawCalls(), 3) << "another mesh is another call";
    cubes[3]->SetSharedMaterial(m_transparent);
    cubes[3]->SetMesh(shape);
    EXPECT_EQ(DrawCalls(), 4) << "and so is a transparent one";
    cubes[0]->GetSceneObject()->SetActive(false);
    cubes[4]->GetTransform()->SetPosition({0, 0, -10});
    EXPECT_EQ(DrawCalls(), 3) << "what is not drawn leaves the rest together";
}

// A bent model is seen by the box that it is given, which covers every pose, and drawn as its mesh stands; without a
// box, by its mesh.
TEST_F(CullingTest, ASkinnedMeshIsSeenByItsGivenBoxAndOtherwiseByItsMesh) {
    const auto model = SceneObject::Create("model")->AddComponent<SkinnedMeshRenderer>();
    model->SetMesh(Mesh::CreateCube());
    model->GetTransform()->SetPosition({0, 0, -10});
    model->LocalBounds = Bounds({0, 0, 20}, Vector3(2));
    EXPECT_EQ(DrawCalls(), 1) << "its box lies in view, its mesh behind the camera";
    model->LocalBounds = Bounds();
    model->GetTransform()->SetPosition({0, 0, -11});
    EXPECT_EQ(DrawCalls(), 0);
    model->GetTransform()->SetPosition({0, 0, 10});
    EXPECT_EQ(DrawCalls(), 1);
}

TEST_F(CullingTest, TransparentThingsStayBackToFrontAsTheyOvertakeEachOther) {
    std::vector<Ref<Marker>> markers;
    for (int i = 0; i < 40; ++i) markers.push_back(MakeMarker(fmt::format("m{}", i), 10 + i));
    const auto drawn = [&] {
        StepFrames();
        return Probe::Journal();
    };
    // Back to front: the far one first.
    const auto expected = [&] {
        auto sorted = markers;
        std::ranges::sort(sorted, std::greater<>(), [](const auto& m) { return m->GetTransform()->Position().z; });
        std::vector<String> names;
        for (const auto& marker : sorted) names.push_back(marker->Name());
        return Join(" ", names);
    };
    EXPECT_EQ(drawn(), expected());
    // A few overtake their neighbours, then all turn round at once, then a crowd comes into view.
    for (int step = 0; step < 3; ++step) {
        for (int i = 0; i < 40; i += 7) markers[i]->GetTransform()->SetPosition({0, 0, 10 + i + 1.3f * (step + 1)});
        EXPECT_EQ(drawn(), expected()) << step;
    }
    for (int i = 0; i < 40; ++i) markers[i]->GetTransform()->SetPosition({0, 0, 60.0f - i});
    EXPECT_EQ(drawn(), expected());
    for (int i = 0; i < 60; ++i) markers.push_back(MakeMarker(fmt::format("n{}", i), 5.5f + i));
    EXPECT_EQ(drawn(), expected());
}

TEST_F(CullingTest, ADrawingThatDisablesOrDestroysOthersLeavesTheFrameSound) {
    const auto near = MakeMarker("near", 5);
    const auto far = MakeMarker("far", 50);
    const auto middle = MakeMarker("middle", 20);
    const auto cube = MakeCube({0, 0, 10});
    cube->SetSharedMaterial(m_transparent);
    // The far one is drawn first and takes the middle one and the cube out of the frame, and then itself.
    far->OnDraw = [&] {
        DestroyNow(middle->GetSceneObject());
        cube->SetEnabled(false);
        far->SetEnabled(false);
        MakeMarker("late", 30);
    };
    EXPECT_EQ(DrawCalls(), 0);
    EXPECT_EQ(Probe::Journal(), "far near");
    EXPECT_TRUE(near->IsVisible());
    EXPECT_FALSE(far->IsVisible());
    EXPECT_FALSE(cube->IsVisible());

    // The next frame has the newcomer and none of those that left.
    far->OnDraw = nullptr;
    cube->SetEnabled(true);
    EXPECT_EQ(DrawCalls(), 1);
    EXPECT_EQ(Probe::Journal(), "late near");
    EXPECT_FALSE(far->IsVisible());
    EXPECT_TRUE(cube->IsVisible());
}

}  // namespace
}  // namespace Brask::Engine
