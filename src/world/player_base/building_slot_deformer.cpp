/*
 * Levels the ground under building slots and sets the slot objects on it. OnFrame compares the
 * public settings with private copies, moves the subscription to the current slot manager and asks
 * for a new deformation. Deform then works in three passes: it measures a box for the slots, sorts
 * the mesh's vertices into those boxes, and flattens what each box caught.
 */
#include "world/player_base/building_slot_deformer.h"

#include "core/fields.h"
#include "core/numbers.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/player_base/building_slots.h"

namespace Brask {
namespace {

// Working data for one Deform call. The vertex pointers point into the mesh data's own array, so
// that array must not grow or shrink while they are in use.
struct SlotFrame {
    Ref<Engine::SceneObject> Object;
    Engine::Bounds Box;
    Quaternion Inverse{1, 0, 0, 0};
    std::vector<Vector3*> Vertices;
};

}  // namespace

void BuildingSlotDeformer::Describe(Fields<BuildingSlotDeformer>& fields) {
    fields.Base<MeshDeformer>()
        .Add("slotManager", &BuildingSlotDeformer::slotManager)
        .Add("slotDistanceBuffer", &BuildingSlotDeformer::slotDistanceBuffer);
}

void BuildingSlotDeformer::OnFrame() {
    if (slotManager == m_slotManager && Approximately(slotDistanceBuffer, m_slotDistanceBuffer)) return;
    // Unsubscribes from the old manager, so it must come before the copy is overwritten. If just
    // the distance changed, the same manager is removed and added again, which leaves one
    // subscription.
    if (m_slotManager) m_slotManager->Changed.Remove(Bind(this, &BuildingSlotDeformer::OnSlotDataChaged));
    m_slotManager = slotManager;
    m_slotDistanceBuffer = slotDistanceBuffer;
    if (m_slotManager) m_slotManager->Changed.Add(Bind(this, &BuildingSlotDeformer::OnSlotDataChaged));
    UpdateDeformed(DeformerChangeType::PropertiesChanged);
}

void BuildingSlotDeformer::OnDeformerDestroyed() {
    if (m_slotManager) m_slotManager->Changed.Remove(Bind(this, &BuildingSlotDeformer::OnSlotDataChaged));
}

Engine::Bounds BuildingSlotDeformer::GetBounds(const Ref<Engine::SceneObject>& footprint) {
    // Starting from an empty box at zero is what keeps the origin inside; a null footprint returns
    // that empty box.
    Engine::Bounds box(Vector3(0), Vector3(0));
    if (!footprint) return box;
    // Skinned renderers first, then the others, as both kinds of holder give the mesh.
    for (const auto& renderer : footprint->GetComponentsInChildren<Engine::SkinnedMeshRenderer>()) {
        if (renderer->GetMesh()) box.Encapsulate(renderer->GetMesh()->GetBounds());
    }
    for (const auto& renderer : footprint->GetComponentsInChildren<Engine::MeshRenderer>()) {
        // A skinned renderer can turn up in this search as well, and the loop above has already
        // dealt with it.
        if (renderer.As<Engine::SkinnedMeshRenderer>() || !renderer->GetMesh()) continue;
        box.Encapsulate(renderer->GetMesh()->GetBounds());
    }
    return box;
}

void BuildingSlotDeformer::Deform(std::span<DeformerData> deformerData) {
    // Tests the private copy, so nothing is deformed until OnFrame has taken over the manager.
    if (!GetSceneObject() || !GetSceneObject()->ActiveInHierarchy() || !Enabled() || !m_slotManager) return;
    const auto& slotObjects = m_slotManager->BuildingSlotGameObjects;
    if (slotObjects.empty()) return;

    std::vector<SlotFrame> slots;
    for (const auto& object : slotObjects) {
        SlotFrame slot;
        slot.Object = object;
        if (object) {
            const auto controller = object->GetComponentInChildren<BuildingSlotController>(Engine::Include::Inactive);
            // A slot's own footprint wins; the manager's shared one stands in when the slot has no
            // controller or names none.
            const auto footprint = controller && controller->FootprintObject ? controller->FootprintObject
                                                                             : m_slotManager->footprint;
            slot.Box = GetBounds(footprint);
            slot.Box.Expand(slotDistanceBuffer);
            // Yaw alone is used, so a tilted slot object is still matched as an upright box.
            const float yaw = object->GetTransform()->EulerAngles().y;
            slot.Inverse = glm::inverse(glm::angleAxis(glm::radians(yaw), Vector3(0, 1, 0)));
        }
        slots.push_back(std::move(slot));
    }

    const Vector3 origin = GetTransform()->Position();
    for (auto& entry : deformerData) {
        if (!entry.MeshData) continue;
        auto& vertices = entry.MeshData->Verts();
        for (auto& slot : slots) slot.Vertices.clear();
        for (auto& vertex : vertices) {
            const Vector3 world = vertex + origin;
            for (auto& slot : slots) {
                if (!slot.Object) continue;
                const Vector3 offset =
                    slot.Inverse * (world - slot.Object->GetTransform()->Position() - slot.Box.Center);
                // Height is not compared, so ground far above or below the slot is caught too. A
                // vertex can fall into more than one slot.
                if (std::abs(offset.x) < slot.Box.Extents.x && std::abs(offset.z) < slot.Box.Extents.z)
                    slot.Vertices.push_back(&vertex);
            }
        }
        for (auto& slot : slots) {
            // A slot that caught nothing keeps its height, and the division below never sees a
            // zero count.
            if (slot.Vertices.empty()) continue;
            double sum = 0;
            for (const Vector3* vertex : slot.Vertices) sum += vertex->y + origin.y;
            // The mean is a world height. With origin.y 10 and vertex heights 1, 2 and 6 it is 13:
            // the slot object goes to 13 and the vertices to 3. Where slots overlap, a later one
            // averages heights already levelled by an earlier one.
            const float target = static_cast<float>(sum / static_cast<double>(slot.Vertices.size()));
            Vector3 position = slot.Object->GetTransform()->Position();
            position.y = target;
            slot.Object->GetTransform()->SetPosition(position);
            for (Vector3* vertex : slot.Vertices) vertex->y = target - origin.y;
        }
    }
}

}  // namespace Brask
