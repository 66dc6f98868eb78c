#include "world/player_base/terrain_system.h"

#include <gmock/gmock.h>

#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"
#include "world/geometry/deformable_mesh.h"
#include "world/geometry/procedural_grid.h"
#include "world/player_base/building_slots.h"

namespace Brask {
namespace {

using Engine::SceneObject;

class TerrainTest : public EngineFixture {
protected:
    Ref<TerrianSystem> m_terrain = SceneObject::Create("Terrain")->AddComponent<TerrianSystem>();
};

TEST_F(TerrainTest, ANewTerrainBuildsItsPartsAndDropsPropsOntoItsGround) {
    const auto& root = m_terrain->GetSceneObject();
    for (const char* part : {"Buildable Terrain", "Deformers", "Roads", "Props"})
        EXPECT_TRUE(root->FindChild(part)) << part;
    ASSERT_TRUE(m_terrain->Grid());
    EXPECT_EQ(m_terrain->Grid()->Rows, 60);
    EXPECT_EQ(m_terrain->Grid()->Width, 500);
    StepFrames(2);
    ASSERT_TRUE(m_terrain->Grid()->MeshData());

    // The grid lies flat at its object's height; a prop on it falls to that height, one beside it stays put.
    m_terrain->Grid()->GetSceneObject()->GetTransform()->SetPosition({0, 3, 0});
    StepFrames(2);
    const auto inside = SceneObject::Create("Prop", root);
    inside->GetTransform()->SetPosition({10, 40, 10});
    const auto outside = SceneObject::Create("Far", root);
    outside->GetTransform()->SetPosition({4000, 40, 4000});
    m_terrain->ProjectToGround(inside);
    m_terrain->ProjectToGround(outside);
    EXPECT_NEAR(inside->GetTransform()->Position().y, 3, 1e-3);
    EXPECT_EQ(outside->GetTransform()->Position().y, 40);
}

TEST_F(TerrainTest, EachNewSlotManagerGetsOneSlotDeformer) {
    const auto manager = SceneObject::Create("Slots")->AddComponent<BuildingSlotManager>();
    const auto deformers = m_terrain->GetSceneObject()->FindChild("Deformers");
    const size_t before = deformers->Children().size();
    m_terrain->SetBuildingSlotManager(manager);
    m_terrain->SetBuildingSlotManager(manager);
    EXPECT_EQ(deformers->Children().size(), before + 1);
    m_terrain->SetBuildingSlotManager(SceneObject::Create("Other")->AddComponent<BuildingSlotManager>());
    EXPECT_EQ(deformers->Children().size(), before + 2);
}

}  // namespace
}  // namespace Brask
