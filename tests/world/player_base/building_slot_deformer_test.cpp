/*
 * Checks how a deformer flattens the mesh vertices that lie under building slots and moves a slot
 * to the mean height it finds there. The fixture makes one manager and one deformer; AddSlot
 * enters slots in the manager's list, and Deform hands the deformer a single mesh and returns its
 * vertices afterwards. Slots keep the height an earlier Deform gave them, so calls within one test
 * build on each other. The deformer takes up its manager during a frame, which is why the tests
 * that deform or count announcements step frames first.
 */
#include "world/player_base/building_slot_deformer.h"

#include <gmock/gmock.h>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"
#include "world/player_base/building_slots.h"

namespace Brask {
namespace {

using Engine::SceneObject;

/// A manager with slots whose footprints are unit cubes stretched to `size` (x, z).
class SlotDeformerTest : public EngineFixture {
protected:
    // Enters the slot in the manager's list by hand. The order of the calls therefore decides
    // which of two overlapping slots is the later one.
    Ref<SceneObject> AddSlot(const Vector3& position, const Vector2& size, float yaw = 0) {
        const auto slot = SceneObject::Create("Slot", m_manager->GetSceneObject());
        slot->GetTransform()->SetPosition(position);
        slot->GetTransform()->SetLocalEulerAngles({0, yaw, 0});
        const auto footprint = SceneObject::Create("Footprint", slot);
        auto mesh = Engine::Mesh::CreateCube();
        // The size sits in the mesh's own bounds, not in a scale, because the deformer measures a
        // footprint by those bounds. A size of (4, 2) reaches from -2 to 2 in x and from -1 to 1
        // in z.
        mesh->SetBounds(Engine::Bounds(Vector3(0), Vector3(size.x, 0.2f, size.y)));
        footprint->AddComponent<Engine::MeshRenderer>()->SetMesh(mesh);
        slot->AddComponent<BuildingSlotController>()->FootprintObject = footprint;
        m_manager->BuildingSlotGameObjects.push_back(slot);
        return slot;
    }
    std::vector<Vector3> Deform(std::vector<Vector3> verts) {
        auto data = Make<DeformableMeshData>();
        data->Verts() = std::move(verts);
        std::vector<DeformerData> entries{{Vector3(0), data}};
        // Deform changes the vertices in place through the shared data, so the result is read from
        // the same object after the call.
        m_deformer->Deform(entries);
        return data->Verts();
    }

    Ref<BuildingSlotManager> m_manager = SceneObject::Create("Slots")->AddComponent<BuildingSlotManager>();
    // Members are initialised in the order they are declared, so this one must stay below
    // m_manager, which the lambda reads. The zero buffer keeps the footprint edges exact; tests of
    // the buffer set their own.
    Ref<BuildingSlotDeformer> m_deformer = [this] {
        auto deformer = SceneObject::Create("Deformer")->AddComponent<BuildingSlotDeformer>();
        deformer->slotManager = m_manager;
        deformer->slotDistanceBuffer = 0;
        return deformer;
    }();
};

TEST_F(SlotDeformerTest, VerticesUnderAFootprintAreFlattenedAndTheSlotStandsAtTheirMeanHeight) {
    StepFrames();  // takes up the manager
    EXPECT_EQ(Deform({{0, 1, 0}}), (std::vector<Vector3>{{0, 1, 0}})) << "no slots: nothing changes";

    const auto slot = AddSlot({0, 5, 0}, {4, 2});
    // The first three vertices lie within 2 in x and 1 in z and average (1 + 3 + 7) / 3 = 11 / 3.
    // The last two lie outside and must stay out of the mean as well as keep their height: with
    // them it would be 29 / 5 = 5.8.
    const auto ground = Deform({{1, 1, 0}, {-1, 3, 0.5f}, {1.9f, 7, 0}, {3, 9, 0}, {0, 9, 1.5f}});
    EXPECT_FLOAT_EQ(ground[0].y, 11.0f / 3);
    EXPECT_FLOAT_EQ(ground[1].y, 11.0f / 3);
    EXPECT_FLOAT_EQ(ground[2].y, 11.0f / 3);
    EXPECT_EQ(ground[3].y, 9) << "outside in x";
    EXPECT_EQ(ground[4].y, 9) << "outside in z";
    EXPECT_FLOAT_EQ(slot->GetTransform()->Position().y, 11.0f / 3);

    // Turned a quarter about the vertical, the long side lies along z.
    slot->GetTransform()->SetLocalEulerAngles({0, 90, 0});
    // The limits have changed places, 1 in x and 2 in z, so x = 1.5 is now outside and z = 1.5
    // inside.
    const auto turned = Deform({{1.5f, 2, 0}, {0, 4, 1.5f}});
    EXPECT_EQ(turned[0].y, 2) << "x is now limited by the short side";
    EXPECT_EQ(turned[1].y, 4);
}

TEST_F(SlotDeformerTest, OverlappingSlotsLeaveSharedVerticesAtTheLaterSlotsHeight) {
    AddSlot({0, 0, 0}, {4, 4});
    // This slot covers x from -0.5 to 3.5 and the first one from -2 to 2, so of the three vertices
    // only the one at 0.5 lies under both.
    const auto later = AddSlot({1.5f, 0, 0}, {4, 4});
    StepFrames();
    const auto ground = Deform({{-1.5f, 0, 0}, {0.5f, 6, 0}, {3, 12, 0}});
    // The first slot makes its two vertices 3; the later one averages 3 and 12.
    EXPECT_FLOAT_EQ(ground[0].y, 3);
    // The later slot works on what the first one left: (3 + 12) / 2 = 7.5. Taken from the
    // untouched heights it would be (6 + 12) / 2 = 9.
    EXPECT_FLOAT_EQ(ground[1].y, 7.5f);
    EXPECT_FLOAT_EQ(ground[2].y, 7.5f);
    EXPECT_FLOAT_EQ(later->GetTransform()->Position().y, 7.5f);
}

// The mesh's vertices are the deformer's own: they stand in the world where the deformer stands. A slot whose
// controller names no footprint uses the manager's.
TEST_F(SlotDeformerTest, VerticesAreMeasuredFromTheDeformerAndASlotWithoutAFootprintTakesTheManagers) {
    // The zero size plays no part, since the slot's own footprint is dropped on the next line and
    // the manager's 4 by 2 one decides.
    const auto slot = AddSlot({10, 5, 0}, {0, 0});
    slot->GetComponent<BuildingSlotController>()->FootprintObject = nullptr;
    auto mesh = Engine::Mesh::CreateCube();
    mesh->SetBounds(Engine::Bounds(Vector3(0), Vector3(4, 0.2f, 2)));
    m_manager->footprint = SceneObject::Create("DefaultFootprint");
    m_manager->footprint->AddComponent<Engine::MeshRenderer>()->SetMesh(mesh);
    m_deformer->GetTransform()->SetPosition({10, 2, 0});
    StepFrames();
    // In the world (10, 3, 0) and (11, 5, 0) lie under the slot, at a mean height of 4; (13, 2, 0) lies beside it.
    const auto ground = Deform({{0, 1, 0}, {1, 3, 0}, {3, 0, 0}});
    EXPECT_FLOAT_EQ(slot->GetTransform()->Position().y, 4);
    // The slot takes the mean as a world height, while the vertices get it in the deformer's own
    // space: 4 - 2 = 2.
    EXPECT_FLOAT_EQ(ground[0].y, 2);
    EXPECT_FLOAT_EQ(ground[1].y, 2);
    EXPECT_EQ(ground[2].y, 0);

    // Its end is no change for the meshes to follow, and it no longer hears the manager.
    const auto heard = std::make_shared<int>(0);
    m_deformer->Changed += [heard](DeformerChangeType type, IMeshDeformer&) {
        *heard += type == DeformerChangeType::Destroyed || type == DeformerChangeType::PropertiesChanged;
    };
    // The deformer has to be gone before the manager raises its event. A subscription left behind
    // would then show up in the count.
    Engine::DestroyNow(m_deformer->GetSceneObject());
    m_manager->Changed.Raise();
    EXPECT_EQ(*heard, 0);
}

TEST_F(SlotDeformerTest, AFootprintsBoxHoldsTheOriginAndTheOwnBoundsOfEachActiveMeshSkinnedOrNot) {
    const auto meshWithin = [](const Vector3& min, const Vector3& max) {
        auto mesh = Engine::Mesh::CreateCube();
        mesh->SetBounds(Engine::Bounds::FromMinMax(min, max));
        return mesh;
    };
    const auto footprint = SceneObject::Create("Footprint");
    // The scale here and the body's offset would show at once if a transform were applied: the
    // greatest x would be 40 with the scale alone and 104 with the offset alone, not 4.
    footprint->GetTransform()->SetLocalScale(Vector3(10));
    const auto body = SceneObject::Create("Body", footprint);
    body->GetTransform()->SetLocalPosition({100, 0, 0});
    body->AddComponent<Engine::SkinnedMeshRenderer>()->SetMesh(meshWithin({2, 0, 2}, {4, 1, 3}));
    SceneObject::Create("Base", footprint)
        ->AddComponent<Engine::MeshRenderer>()
        ->SetMesh(meshWithin({-1, -2, 1}, {1, 0, 2}));
    const auto hidden = SceneObject::Create("Hidden", footprint);
    hidden->AddComponent<Engine::SkinnedMeshRenderer>()->SetMesh(meshWithin({-50, -50, -50}, {50, 50, 50}));
    hidden->SetActive(false);
    // A renderer without a mesh has no bounds to add and must be passed over.
    SceneObject::Create("Empty", footprint)->AddComponent<Engine::SkinnedMeshRenderer>();

    const auto box = BuildingSlotDeformer::GetBounds(footprint);
    // The least z is 0 although both visible meshes begin beyond it, at 1 and 2, because the box
    // grows from the origin.
    EXPECT_EQ(box.Min(), Vector3(-1, -2, 0)) << "the origin and the meshes' own bounds, no transform applied";
    EXPECT_EQ(box.Max(), Vector3(4, 1, 3));
    EXPECT_EQ(BuildingSlotDeformer::GetBounds(SceneObject::Create("Bare")).Size(), Vector3(0));
}

TEST_F(SlotDeformerTest, TheBufferWidensEachFootprintAndADisabledDeformerOrAnEmptyFootprintChangesNothing) {
    const auto slot = AddSlot({0, 5, 0}, {4, 2});
    StepFrames();
    // At 2.5 in x a vertex lies beside the 4 wide footprint, and under it once the buffer adds 1 on each side.
    EXPECT_EQ(Deform({{2.5f, 1, 0}}), (std::vector<Vector3>{{2.5f, 1, 0}}));
    EXPECT_EQ(slot->GetTransform()->Position().y, 5) << "no vertex under it: the slot keeps its height";
    m_deformer->slotDistanceBuffer = 2;
    // The limit in x is now (4 + 2) / 2 = 3, so both vertices count and their mean is (1 + 3) / 2
    // = 2.
    const auto widened = Deform({{2.5f, 1, 0}, {0, 3, 0}});
    EXPECT_FLOAT_EQ(widened[0].y, 2);
    EXPECT_FLOAT_EQ(slot->GetTransform()->Position().y, 2);

    // Neither side may move now: the vertex keeps its 7, and the slot the 2 it got from the run
    // before.
    m_deformer->SetEnabled(false);
    EXPECT_EQ(Deform({{0, 7, 0}}), (std::vector<Vector3>{{0, 7, 0}}));
    EXPECT_FLOAT_EQ(slot->GetTransform()->Position().y, 2);
}

TEST_F(SlotDeformerTest, ItAnnouncesANewManagerOrBufferAndTheSlotsChangesButNotAStepWithinTheTolerance) {
    // Held by the listener too, which hears the deformer's end after the test.
    const auto count = std::make_shared<int>(0);
    m_deformer->Changed +=
        [count](DeformerChangeType type, IMeshDeformer&) { *count += type == DeformerChangeType::PropertiesChanged; };
    const int& announced = *count;
    StepFrames(2);
    EXPECT_EQ(announced, 1) << "the manager taken up, once";
    m_deformer->slotDistanceBuffer = 2;
    StepFrames();
    EXPECT_EQ(announced, 2);
    // The new value differs from 2 as a float, so an exact comparison would announce it.
    m_deformer->slotDistanceBuffer = 2.000001f;
    StepFrames();
    EXPECT_EQ(announced, 2) << "within the tolerance";
    // No frame is stepped here: the manager's event is passed on at once, whereas new values in
    // the deformer's own fields are picked up by the next frame.
    m_manager->Changed.Raise();
    EXPECT_EQ(announced, 3) << "the slots changed";

    m_deformer->slotManager = SceneObject::Create("Other")->AddComponent<BuildingSlotManager>();
    StepFrames();
    EXPECT_EQ(announced, 4);
    m_manager->Changed.Raise();
    EXPECT_EQ(announced, 4) << "the old manager is no longer heard";
    m_deformer->slotManager->Changed.Raise();
    EXPECT_EQ(announced, 5);
}

}  // namespace
}  // namespace Brask
