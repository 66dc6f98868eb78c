/*
 * Exercises the base terrain from its construction to what it draws: the ground grid, deformers,
 * roads, props, materials and splat mask. The terrain builds named child objects, and the tests
 * reach its parts by those names, change them through the terrain's methods and step frames so
 * that meshes, projections and drawing catch up. Heights are tested by dropping objects onto the
 * ground. Results that involve chance are checked by range or against a second measurement, not by
 * fixed values.
 */
#include "world/player_base/terrain_system.h"

#include <gmock/gmock.h>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/texture.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"
#include "world/geometry/curve_deformers.h"
#include "world/geometry/deformable_mesh.h"
#include "world/geometry/mesh_deformers.h"
#include "world/geometry/procedural_grid.h"
#include "world/geometry/splat_mask_builder.h"
#include "world/geometry/spline_mesh.h"
#include "world/player_base/building_slots.h"

namespace Brask {
namespace {

using Engine::SceneObject;

class TerrainTest : public EngineFixture {
protected:
    // Made by a member initializer, which runs after the constructor of the fixture base, so every
    // test starts with a new terrain already on its object.
    Ref<TerrianSystem> m_terrain = SceneObject::Create("Terrain")->AddComponent<TerrianSystem>();
};

TEST_F(TerrainTest, ANewTerrainBuildsItsPartsAndDropsPropsOntoItsGround) {
    const auto& root = m_terrain->GetSceneObject();
    for (const char* part : {"Buildable Terrain", "Deformers", "Roads", "Props"})
        EXPECT_TRUE(root->FindChild(part)) << part;
    ASSERT_TRUE(m_terrain->Grid());
    EXPECT_EQ(m_terrain->Grid()->Rows, 60);
    EXPECT_EQ(m_terrain->Grid()->Width, 500);
    // The grid's mesh data and the renderer's mesh are looked at only after frames have run.
    StepFrames(2);
    ASSERT_TRUE(m_terrain->Grid()->MeshData());
    const auto renderer = m_terrain->Grid()->GetComponent<Engine::MeshRenderer>();
    ASSERT_TRUE(renderer) << "the grid carries its renderer";
    ASSERT_TRUE(renderer->GetMesh()) << "and the ground is drawn";
    EXPECT_EQ(renderer->GetMesh()->Vertices().size(), m_terrain->Grid()->MeshData()->Verts().size());
    // The ground can be taken away as a mesh of its own: the grid as it is now, apart from the grid's own data.
    const auto ground = m_terrain->GenerateMesh();
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->Vertices(), m_terrain->Grid()->MeshData()->Verts());
    EXPECT_EQ(ground->Normals().size(), ground->Vertices().size());
    // Each call makes a new mesh, so a caller can change the one it took without touching another.
    EXPECT_NE(m_terrain->GenerateMesh(), ground);

    // The grid lies flat at its object's height; a prop on it falls to that height, one beside it stays put.
    m_terrain->Grid()->GetSceneObject()->GetTransform()->SetPosition({0, 3, 0});
    StepFrames(2);
    const auto inside = SceneObject::Create("Prop", root);
    inside->GetTransform()->SetPosition({10, 40, 10});
    const auto outside = SceneObject::Create("Far", root);
    // 4000 lies far beyond the grid's width of 500, so there is no ground below to fall to.
    outside->GetTransform()->SetPosition({4000, 40, 4000});
    m_terrain->ProjectToGround(inside);
    m_terrain->ProjectToGround(outside);
    EXPECT_NEAR(inside->GetTransform()->Position().y, 3, 1e-3);
    EXPECT_EQ(outside->GetTransform()->Position().y, 40);
}

// The helpers add each part with its defaults: the deformers join the ground's stack, a road carries its renderer and
// is drawn projected onto the ground, and a prop marker falls onto the ground every frame.
TEST_F(TerrainTest, TheHelpersAddDeformersARoadThatIsDrawnAndAPropThatFallsOntoTheGround) {
    const auto& root = m_terrain->GetSceneObject();
    const auto paving = Engine::Material::Default()->Copy();
    // Set before the road exists; AddRoad has to give the new road this material, which is checked
    // once the road is drawn.
    m_terrain->SetRoadMaterial(paving);
    m_terrain->AddSoftEditDeformer();
    m_terrain->AddRandomDeformer();
    m_terrain->AddSmoothDeformer();
    m_terrain->AddRoad();
    m_terrain->AddProp();

    const auto deformers = root->FindChild("Deformers");
    const auto soft = deformers->FindChild("Soft Edit Deformer")->GetComponent<SoftEditDeformer>();
    const auto random = deformers->FindChild("Random Deformer")->GetComponent<RandomDeformer>();
    const auto smooth = deformers->FindChild("Smooth Deformer")->GetComponent<SmoothDeformer>();
    ASSERT_TRUE(soft && random && smooth);
    EXPECT_EQ(soft->Radius, 50);
    EXPECT_EQ(soft->Falloff, 25);
    EXPECT_EQ(soft->EndPoint, Vector3(0, 10, 0));
    EXPECT_EQ(random->Amplitude, 3);
    EXPECT_EQ(smooth->Amount, 0.75f);
    const auto stack = root->FindChild("Buildable Terrain")->GetComponent<DeformerStack>();
    ASSERT_TRUE(stack);
    // The stack keeps the deformers in the order in which they were added.
    EXPECT_THAT(stack->Deformers,
                testing::ElementsAre(Ref<MeshDeformer>(soft), Ref<MeshDeformer>(random), Ref<MeshDeformer>(smooth)));

    const auto road = root->FindChild("Roads")->FindChild("Road");
    ASSERT_TRUE(road);
    const auto roadMesh = road->GetComponent<SplineMesh>();
    ASSERT_TRUE(roadMesh);
    ASSERT_EQ(roadMesh->Deformers.size(), 1u);
    // The road must follow this terrain's own grid, or it would be laid on other ground or none.
    EXPECT_EQ(roadMesh->Deformers[0].As<ProjectToProceduralGridDeformer>()->Grid, m_terrain->Grid());
    const auto marker = root->FindChild("Props")->FindChild("Prop");
    ASSERT_TRUE(marker && marker->GetComponent<PlayerBasePropCatagoy>());
    // Lifted above the ground by hand; the marker has to come down during the frames, with no call
    // to ProjectToGround.
    marker->GetTransform()->SetPosition({30, 40, -20});
    StepFrames(3);
    const auto roadRenderer = road->GetComponent<Engine::MeshRenderer>();
    ASSERT_TRUE(roadRenderer) << "the road carries its renderer";
    EXPECT_EQ(roadRenderer->SharedMaterial(), paving);
    ASSERT_TRUE(roadRenderer->GetMesh()) << "and is drawn";
    EXPECT_FALSE(roadRenderer->GetMesh()->Vertices().empty());

    // A random deformer works on the ground, so the height here is not known beforehand. A probe
    // dropped at the same x and z measures it for the marker.
    const auto probe = SceneObject::Create("Probe");
    probe->GetTransform()->SetPosition({30, 40, -20});
    m_terrain->ProjectToGround(probe);
    // Rules out an empty match: if the projection found no ground, probe and marker could both
    // still be at 40 and compare equal.
    ASSERT_LT(probe->GetTransform()->Position().y, 40) << "the ground lies below";
    EXPECT_NEAR(marker->GetTransform()->Position().y, probe->GetTransform()->Position().y, 1e-3);
}

TEST_F(TerrainTest, ATerrainThatComesWithItsPartsFindsThemAndBuildsNoOthers) {
    const auto& root = m_terrain->GetSceneObject();
    const auto ground = Engine::Material::Default()->Copy();
    m_terrain->Grid()->GetComponent<Engine::MeshRenderer>()->SetSharedMaterial(ground);
    // As a saved scene brings it back: the parts are there, the terrain's own references are not.
    const auto saved = Engine::Instantiate(root);
    const auto found = saved->GetComponent<TerrianSystem>();
    ASSERT_TRUE(found && found->Grid());
    EXPECT_EQ(saved->ChildCount(), root->ChildCount());
    // The grid is a grandchild of its terrain, so this shows that the copy found the grid beneath
    // itself and not the one of the original.
    EXPECT_EQ(found->Grid()->GetSceneObject()->Parent()->Parent(), saved);
    EXPECT_EQ(found->Material(), ground) << "the material of the first renderer";

    // Without its grid it is not whole, and builds a new set beside the old.
    Engine::DestroyNow(saved->FindChild("Buildable Terrain")->FindChild("Terrain Grid"));
    const auto partial = Engine::Instantiate(saved);
    EXPECT_EQ(partial->ChildCount(), 2 * root->ChildCount());
}

TEST_F(TerrainTest, EachNewSlotManagerGetsOneSlotDeformer) {
    const auto manager = SceneObject::Create("Slots")->AddComponent<BuildingSlotManager>();
    const auto deformers = m_terrain->GetSceneObject()->FindChild("Deformers");
    // Counted beforehand so that only new deformers matter. Giving the same manager twice adds one
    // in all, and a different manager adds a second.
    const size_t before = deformers->Children().size();
    m_terrain->SetBuildingSlotManager(manager);
    m_terrain->SetBuildingSlotManager(manager);
    EXPECT_EQ(deformers->Children().size(), before + 1);
    m_terrain->SetBuildingSlotManager(SceneObject::Create("Other")->AddComponent<BuildingSlotManager>());
    EXPECT_EQ(deformers->Children().size(), before + 2);
}

TEST_F(TerrainTest, EachPropMarkerDrawsTheDefaultOfItsBiomesPropEveryFrameAtItsPlace) {
    // A prop template of two meshes, the second a child that stands one unit above its parent.
    const auto prop = [](const char* name) {
        const auto object = SceneObject::Create(name);
        object->AddComponent<Engine::MeshRenderer>()->SetMesh(Engine::Mesh::CreateCube());
        const auto top = SceneObject::Create("Top", object);
        top->GetTransform()->SetLocalPosition({0, 1, 0});
        top->AddComponent<Engine::MeshRenderer>()->SetMesh(Engine::Mesh::CreateCube());
        const auto holder = SceneObject::Create(fmt::format("{}Prop", name))->AddComponent<PlayerBaseProp>();
        holder->Default = object;
        // The other variant has a mesh too, so drawing it by mistake would show up in the count
        // and the shapes.
        holder->Dominion = SceneObject::Create("NotDrawn");
        holder->Dominion->AddComponent<Engine::MeshRenderer>()->SetMesh(Engine::Mesh::CreateCube());
        return holder;
    };
    const auto rock = prop("Rock"), tree = prop("Tree"), crystal = prop("Crystal");
    const auto props = m_terrain->GetSceneObject()->FindChild("Props");
    const auto marker = [&](int category, int index, Vector3 position) {
        const auto object = SceneObject::Create("Marker", props);
        object->GetTransform()->SetPosition(position);
        const auto placed = object->AddComponent<PlayerBasePropCatagoy>();
        placed->PropCatagory = category;
        placed->PropIndex = index;
        // Without projection the marker stays at the height it was given, so the expected
        // positions are exact.
        placed->Project = false;
        return placed;
    };
    std::vector<Engine::RenderWorld::LooseMesh> drawn;
    // Copies the list of loose meshes in the layout phase of each frame, so the tests look at what
    // was submitted by then and need not read the list after the frame.
    Engine::FrameLoop::Attach(Engine::FramePhase::Layout, [&] { drawn = Engine::RenderWorld::Instance().LooseMeshes; });
    const auto drawnAt = [&] {
        std::vector<Vector3> at;
        // The fourth column of the matrix holds the translation, which is the place where the mesh
        // is drawn.
        for (const auto& each : drawn) at.emplace_back(each.LocalToWorld[3]);
        return at;
    };

    marker(0, 0, {10, 0, 0});
    StepFrames();
    // The prop templates already stand in the scene with renderers of their own, so the empty list
    // also shows that those do not count as loose meshes.
    EXPECT_TRUE(drawn.empty()) << "no biome sets: nothing";

    // The marker placed above stays and now finds a set: category 0 and index 0 give the rock.
    m_terrain->SetPropData({{.ID = "desert", .Props = {rock, tree}}, {.ID = "ice", .Props = {crystal}}});
    marker(3, -2, {20, 0, 0});  // set 3 mod 2 = 1, prop max(-2, 0) = 0: the crystal
    marker(-1, 3, {30, 0, 0});  // set 0, prop 3 mod 2 = 1: the tree
    StepFrames();
    ASSERT_EQ(drawn.size(), 6u) << "two meshes for each of three markers";
    // Markers come in the order of their creation, and within a prop the parent's mesh comes
    // before that of the child one unit above it.
    EXPECT_THAT(drawnAt(), testing::ElementsAre(Vector3(10, 0, 0), Vector3(10, 1, 0), Vector3(20, 0, 0),
                                                Vector3(20, 1, 0), Vector3(30, 0, 0), Vector3(30, 1, 0)));
    const auto meshOf = [](const Ref<PlayerBaseProp>& holder) {
        return holder->Default->GetComponent<Engine::MeshRenderer>()->GetMesh();
    };
    // With two meshes to a prop, entries 0, 2 and 4 are the parents' meshes, one for each marker.
    EXPECT_EQ(drawn[0].Shape, meshOf(rock));
    EXPECT_EQ(drawn[2].Shape, meshOf(crystal));
    EXPECT_EQ(drawn[4].Shape, meshOf(tree));
    for (const auto& each : drawn) EXPECT_EQ(each.Layer, 0);

    StepFrames();
    EXPECT_EQ(drawn.size(), 6u) << "again every frame, nothing kept from the last";
    EXPECT_EQ(props->ChildCount(), 3) << "drawn without objects of their own";
}

TEST_F(TerrainTest, TheGroundAndRoadsTakeTheirMaterialsAndTheGroundARandomSplatMaskOfItsStamps) {
    const auto& root = m_terrain->GetSceneObject();
    // Both renderers are placed by hand under the terrain's parts, so the setters must reach what
    // already hangs there, and each only its own part.
    const auto road = SceneObject::Create("Road", root->FindChild("Roads"))->AddComponent<Engine::MeshRenderer>();
    const auto patch =
        SceneObject::Create("Patch", root->FindChild("Buildable Terrain"))->AddComponent<Engine::MeshRenderer>();
    const auto ground = Engine::Material::Default()->Copy(), paving = Engine::Material::Default()->Copy();
    m_terrain->SetMaterial(ground);
    m_terrain->SetRoadMaterial(paving);
    EXPECT_EQ(patch->SharedMaterial(), ground);
    EXPECT_EQ(road->SharedMaterial(), paving);

    const auto stamp = Make<Engine::Texture>(4, 4);
    // The second stamp has a different size and is there to show that the splats take their image
    // from the first alone.
    m_terrain->SetSplatMapStamps({stamp, Make<Engine::Texture>(2, 2)});
    const auto builder = root->GetComponent<SplatMaskBuilder>();
    ASSERT_TRUE(builder) << "added to the terrain's own object";
    EXPECT_EQ(builder->ImageSize, Vector2(128, 128));
    EXPECT_EQ(builder->Extents, Vector2(150, 150));
    size_t total = 0;
    for (const auto* channel :
         {&builder->RedChannel, &builder->GreenChannel, &builder->BlueChannel, &builder->AlphaChannel}) {
        // Number, size, place and strength of the splats vary, so only their limits are checked:
        // up to 15 in a channel, scales from 1 to 180, positions within 80 of the middle and alpha
        // from 0 to 1.
        EXPECT_LE(channel->size(), 15u);
        total += channel->size();
        for (const auto& splat : *channel) {
            EXPECT_EQ(splat->Image, stamp) << "the first stamp";
            EXPECT_TRUE(splat->Scale.x >= 1 && splat->Scale.x <= 180 && splat->Scale.y >= 1 && splat->Scale.y <= 180);
            EXPECT_TRUE(std::abs(splat->Position.x) <= 80 && std::abs(splat->Position.y) <= 80);
            EXPECT_TRUE(splat->Alpha >= 0 && splat->Alpha <= 1);
            EXPECT_EQ(splat->Rotation, 0);
        }
    }
    EXPECT_GT(total, 0u);
    // No stamps to place: the mask keeps the splats it has.
    m_terrain->SetSplatMapStamps({});
    EXPECT_EQ(builder->RedChannel.size() + builder->GreenChannel.size() + builder->BlueChannel.size() +
                  builder->AlphaChannel.size(),
              total);
    // The mask is made and put on the material while frames run, not by SetSplatMapStamps alone,
    // so it is read after stepping.
    StepFrames(2);
    ASSERT_TRUE(builder->SplatMask());
    EXPECT_EQ(ground->GetTexture("_mask"), builder->SplatMask()) << "the mask goes on the ground every frame";
}

}  // namespace
}  // namespace Brask
