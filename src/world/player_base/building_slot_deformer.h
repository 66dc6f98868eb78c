#pragma once

#include "engine/math/geometry.h"
#include "world/geometry/deformable_mesh.h"

namespace Brask {

class BuildingSlotManager;

/// Makes room for buildings on the base's ground: the vertices under each slot's footprint are flattened to their mean
/// height, and the slot object stands at that height, so that buildings stand level on rolling ground.
class BuildingSlotDeformer final : public MeshDeformer {
public:
    static void Describe(Fields<BuildingSlotDeformer>& fields);

    void Deform(std::span<DeformerData> deformerData) override;
    /// The footprint model's box in its own space; it always holds the model's origin.
    static Engine::Bounds GetBounds(const Ref<Engine::SceneObject>& footprint);
    void OnSlotDataChaged() { UpdateDeformed(DeformerChangeType::PropertiesChanged); }

    Ref<BuildingSlotManager> slotManager;
    float slotDistanceBuffer = 4.0f;

private:
    void OnFrame() override;
    void OnDeformerDestroyed() override;

    Ref<BuildingSlotManager> m_slotManager;
    float m_slotDistanceBuffer = 0;
};

}  // namespace Brask
