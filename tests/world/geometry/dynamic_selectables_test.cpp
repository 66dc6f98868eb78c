#include <gmock/gmock.h>

#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/scene/frame_loop.h"
#include "support/engine_fixture.h"
#include "support/vector_matchers.h"
#include "world/geometry/dynamic_selectables.h"
#include "world/geometry/mesh_deformers.h"

namespace Brask {
namespace {

using Engine::RenderWorld;
using Engine::SceneObject;
using testing::ElementsAre;

/// A one-vertex mesh whose vertex tells which pool element it came from.
Ref<Engine::Mesh> Marker(float id) {
    auto mesh = Make<Engine::Mesh>();
    mesh->SetVertices({{id, 0, 0}, {id, 0, 1}, {id, 1, 0}});
    mesh->SetTriangles({0, 1, 2});
    return mesh;
}

class DynamicSelectablesTest : public EngineFixture {
protected:
    /// What was drawn this frame, as the first vertex and the placement of each mesh.
    static std::vector<std::pair<Vector3, Vector3>> Drawn() {
        std::vector<std::pair<Vector3, Vector3>> drawn;
        for (const auto& loose : RenderWorld::Instance().LooseMeshes) {
            drawn.emplace_back(loose.Shape->Vertices().front(), Vector3(loose.LocalToWorld[3]));
        }
        RenderWorld::Instance().LooseMeshes.clear();
        return drawn;
    }
};

TEST_F(DynamicSelectablesTest, CopiesOfPooledMeshesAreDeformedAndDrawnAtTheirPositions) {
    const auto object = SceneObject::Create("rocks");
    const auto lift = object->AddComponent<TransformVertsDeformer>();
    lift->Transformation = {0, 2, 0};
    const auto rocks = object->AddComponent<DynamicSelectableMesh>();
    rocks->MeshPool = {Marker(0), Marker(1), Marker(2), Marker(3), Marker(4)};
    SelectableMeshData first;
    first.MeshIndex = 4;
    first.Position = {10, 0, 0};
    SelectableMeshData second;
    second.MeshIndex = -3;
    SelectableMeshData third;
    third.MeshIndex = 1;
    third.Position = {0, 0, 5};
    rocks->SelectableMeshes = {first, second, third};
    StepFrames(2);

    rocks->Draw();
    // The index is limited to the pool, not to the number of entries.
    EXPECT_THAT(Drawn(),
                ElementsAre(testing::Pair(IsAt(4, 2, 0), IsAt(10, 0, 0)), testing::Pair(IsAt(0, 2, 0), IsAt(0, 0, 0)),
                            testing::Pair(IsAt(1, 2, 0), IsAt(0, 0, 5))));
    EXPECT_THAT(rocks->MeshPool[4]->Vertices()[0], IsAt(4, 0, 0)) << "the pool keeps its own geometry";

    // A turn of an entry rebuilds the copy but does not turn it.
    const auto* before = &rocks->DeformedCopies()->front();
    const auto beforeData = before->MeshData;
    rocks->SelectableMeshes[0].Rotation = {0, 90, 0};
    EXPECT_TRUE(rocks->HasChanged());
    StepFrames();
    EXPECT_NE(rocks->DeformedCopies()->front().MeshData, beforeData);
    rocks->Draw();
    EXPECT_THAT(Drawn().front().first, IsAt(4, 2, 0));
    EXPECT_FALSE(rocks->HasChanged());

    // A move of its own rebuilds the copies too, though no entry changed.
    const auto unmoved = rocks->DeformedCopies()->front().MeshData;
    object->GetTransform()->SetPosition({0, 0, 1});
    StepFrames();
    EXPECT_NE(rocks->DeformedCopies()->front().MeshData, unmoved);

    rocks->SelectableMeshes.clear();
    StepFrames();
    EXPECT_TRUE(rocks->DeformedCopies()->empty());
    rocks->MeshPool.clear();
    rocks->SelectableMeshes = {first};
    StepFrames();
    EXPECT_TRUE(rocks->DeformedCopies()->empty());
}

TEST_F(DynamicSelectablesTest, CopiesOfTemplatesDrawEveryMeshOfTheirHierarchy) {
    const auto tree = SceneObject::Create("tree");
    tree->GetTransform()->SetLocalPosition({0, 1, 0});
    tree->AddComponent<Engine::MeshRenderer>()->SetMesh(Marker(7));
    const auto crown = SceneObject::Create("crown", tree);
    crown->GetTransform()->SetLocalPosition({0, 3, 0});
    crown->AddComponent<Engine::MeshRenderer>()->SetMesh(Marker(8));
    tree->SetActive(false);

    const auto object = SceneObject::Create("forest");
    object->GetTransform()->SetPosition({100, 0, 0});
    const auto forest = object->AddComponent<DynamicSelectableObject>();
    forest->ObjectPool = {tree};
    SelectableObjectData entry;
    entry.ObjectIndex = 3;
    entry.Position = {5, 0, 0};
    entry.Rotation = {0, 0, 0};
    entry.Scale = {2, 2, 2};
    forest->SelectableObjects = {entry};

    forest->Redraw();
    // Scaled by 2 about the entry's position, and not moved by the forest's own placement.
    EXPECT_THAT(Drawn(),
                ElementsAre(testing::Pair(IsAt(7, 0, 0), IsAt(5, 2, 0)), testing::Pair(IsAt(8, 0, 0), IsAt(5, 8, 0))));
    EXPECT_THAT(tree->GetComponent<Engine::MeshRenderer>()->GetMesh()->Vertices()[0], IsAt(7, 0, 0));

    // It draws again every frame, and a deformer that changes later in a frame is drawn changed in that frame.
    std::vector<std::pair<Vector3, Vector3>> frame;
    Engine::FrameLoop::Attach(Engine::FramePhase::Layout, [&] { frame = Drawn(); });
    StepFrames(2);
    EXPECT_THAT(frame, ElementsAre(testing::Pair(IsAt(7, 0, 0), IsAt(5, 2, 0)), testing::_));
    const auto lift = object->AddComponent<TransformVertsDeformer>();
    StepFrames();
    lift->Transformation = {0, 2, 0};
    StepFrames();
    EXPECT_THAT(frame, testing::Contains(testing::Pair(IsAt(7, 2, 0), IsAt(5, 2, 0))));
}

}  // namespace
}  // namespace Brask
