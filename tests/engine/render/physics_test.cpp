/*
 * Casts rays at boxes and meshes in a scene and checks which collider is hit, where, and at what
 * distance. Most tests share one ray straight down from a height of 100, so the distance of a hit
 * is 100 minus its height. The helpers build each collider on an object of its own, and the tests
 * then change layers, transforms or meshes and cast again, which shows that queries follow the
 * current state of the scene.
 */
#include <gmock/gmock.h>

#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"
#include "support/vector_matchers.h"

namespace Brask::Engine {
namespace {

class PhysicsTest : public EngineFixture {
protected:
    static Ref<BoxCollider> Box(const Vector3& position, int layer = 0) {
        const auto object = SceneObject::Create("box");
        object->SetLayer(layer);
        object->GetTransform()->SetPosition(position);
        return object->AddComponent<BoxCollider>();
    }

    /// A ground of two triangles, 20 units square, facing up.
    static Ref<MeshCollider> Ground(float height) {
        const auto object = SceneObject::Create("ground");
        object->SetLayer(RenderLayers::Terrain);
        object->GetTransform()->SetPosition({0, height, 0});
        auto mesh = Make<Mesh>();
        mesh->SetVertices({{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        // The mesh is given to the renderer before the collider is added, and the collider is
        // expected to use it without being told.
        object->AddComponent<MeshRenderer>()->SetMesh(mesh);
        return object->AddComponent<MeshCollider>();
    }

    // At x = 1, z = 1 it passes through the boxes placed there and meets the ground on the
    // diagonal that its two triangles share.
    static const Ray Down;
};

const Ray PhysicsTest::Down({1, 100, 1}, Axis::Down);

TEST_F(PhysicsTest, RaycastFindsTheNearestHitOnTheMasksLayers) {
    const auto near = Box({1, 5, 1});
    const auto far = Box({1, 2, 1}, RenderLayers::BuildingSlots);
    const auto ground = Ground(0);

    const auto hit = Physics::Raycast(Down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Collider, near);
    // The box has sides of 1 by default, so its top is at 5.5 and the ray travels 94.5.
    EXPECT_THAT(hit->Point, IsAt(1, 5.5f, 1));
    EXPECT_THAT(hit->Normal, IsAt(0, 1, 0));
    EXPECT_NEAR(hit->Distance, 94.5f, 1e-4f);

    EXPECT_EQ(Physics::Raycast(Down, 1000, RenderLayers::MaskOf(RenderLayers::BuildingSlots))->Collider, far);
    const auto terrain = Physics::Raycast(Down, 1000, RenderLayers::GetMask({"Terrain"}));
    ASSERT_TRUE(terrain);
    EXPECT_EQ(terrain->Collider, ground);
    EXPECT_THAT(terrain->Point, IsAt(1, 0, 1));
    EXPECT_FALSE(Physics::Raycast(Down, 90)) << "too short";
    EXPECT_FALSE(Physics::Raycast(Ray({1, 100, 1}, Axis::Up)));

    // Three ways to leave a query are tried in turn: a disabled component, an inactive object and
    // a trigger. Each removes the nearest collider left, so the next one down must answer, until
    // only the trigger remains and has to be asked for.
    near->SetEnabled(false);
    EXPECT_EQ(Physics::Raycast(Down)->Collider, far);
    far->GetSceneObject()->SetActive(false);
    EXPECT_EQ(Physics::Raycast(Down)->Collider, ground);
    ground->IsTrigger = true;
    EXPECT_FALSE(Physics::Raycast(Down));
    EXPECT_TRUE(Physics::Raycast(Down, Physics::Infinity, RenderLayers::Everything, TriggerInteraction::Collide));
}

TEST_F(PhysicsTest, RaycastAllGivesEveryColliderOnce) {
    Box({1, 5, 1});
    Box({1, 2, 1}, RenderLayers::IgnoreRaycast);
    const auto ground = Ground(0);
    // The ground is hit from below as well: mesh colliders have two sides.
    Ground(-3)->GetTransform()->SetEulerAngles({180, 0, 0});

    std::vector<float> distances;
    for (const RaycastHit& hit : Physics::RaycastAll(Down)) distances.push_back(hit.Distance);
    std::ranges::sort(distances);
    // These are the upper box and the two grounds. The box on the IgnoreRaycast layer, at 97.5, is
    // missing until the mask names everything. Each ground counts once, although the ray meets the
    // edge between its two triangles.
    EXPECT_THAT(distances, testing::Pointwise(testing::FloatNear(1e-4f), std::vector{94.5f, 100.0f, 103.0f}));
    EXPECT_EQ(Physics::RaycastAll(Down, 1000, RenderLayers::Everything).size(), 4u);
    EXPECT_TRUE(Physics::RaycastAll(Down, 1000, 0).empty());
}

TEST_F(PhysicsTest, CollidersTurnAndScaleWithTheirObjectAndFollowMeshChanges) {
    const auto box = Box({0, 0, 10});
    box->Size = {2, 2, 2};
    box->GetTransform()->SetLocalScale({4, 1, 1});
    box->GetTransform()->SetEulerAngles({0, 90, 0});
    // Turned a quarter, the long side lies along z: from z = 6 to 14.
    const auto hit = Physics::Raycast(Ray({0, 0, 0}, Axis::Forward));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->Distance, 6, 1e-4f);
    EXPECT_THAT(hit->Normal, IsAt(0, 0, -1));
    // The size of 2 is multiplied by the scale of 4 along x, and the turn lays those 8 units along
    // z.
    EXPECT_THAT(box->WorldBounds().Size(), IsAt(2, 2, 8));

    const auto ground = Ground(0);
    auto vertices = ground->SharedMesh()->Vertices();
    // The vertices are moved after the collider was made, so anything it worked out from the old
    // ones must be renewed. The ground is now at 7, hence a distance of 93.
    for (Vector3& vertex : vertices) vertex.y = 7;
    ground->SharedMesh()->SetVertices(vertices);
    EXPECT_NEAR(Physics::Raycast(Down, 1000, RenderLayers::MaskOf(RenderLayers::Terrain))->Distance, 93, 1e-4f);
}

TEST_F(PhysicsTest, AMeshColliderSortsManyTrianglesAndFindsTheNearest) {
    // A bumpy grid of 64 by 64 cells: the ray must find the cell under it, not just any.
    auto mesh = Make<Mesh>();
    std::vector<Vector3> vertices;
    std::vector<uint32_t> triangles;
    for (int z = 0; z <= 64; ++z) {
        for (int x = 0; x <= 64; ++x) {
            vertices.emplace_back(x, std::sin(x * 0.3f) + std::cos(z * 0.2f), z);
            // The last row and column add vertices but no cells, because a cell needs neighbours
            // at x + 1 and z + 1.
            if (x == 64 || z == 64) continue;
            // A row holds 65 vertices, so 65 more is the next row. The cell at x = 2, z = 1 starts
            // at 67 and uses 132, 133 and 68.
            const auto corner = static_cast<uint32_t>(z * 65 + x);
            triangles.insert(triangles.end(), {corner, corner + 65, corner + 66, corner, corner + 66, corner + 1});
        }
    }
    mesh->SetVertices(vertices);
    mesh->SetTriangles(triangles);
    const auto object = SceneObject::Create("terrain");
    object->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
    for (const Vector2& at : {Vector2(10, 10), Vector2(33, 47), Vector2(63.5f, 0.5f)}) {
        const auto hit = Physics::Raycast(Ray({at.x, 50, at.y}, Axis::Down));
        ASSERT_TRUE(hit) << at.x;
        // The first two points lie exactly on a vertex, where the heights agree. The third is half
        // a cell off in both directions, where the slopes of at most 0.3 and 0.2 add up to 0.25,
        // within the margin of 0.35.
        const float cornerHeight = std::sin(std::floor(at.x) * 0.3f) + std::cos(std::floor(at.y) * 0.2f);
        EXPECT_NEAR(hit->Point.y, cornerHeight, 0.35f) << at.x;
    }
}

}  // namespace
}  // namespace Brask::Engine
