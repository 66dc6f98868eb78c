#pragma once

#include "engine/render/mesh_renderer.h"
#include "world/geometry/deformable_mesh.h"
#include "world/geometry/spline.h"

namespace Brask {

/// A flat strip along the `Spline` of its object, such as a road: an inner band and two edges that fade out, with rows
/// about `SegmentLength` apart. It is run through its deformers and rebuilt whenever the spline, a deformer or its own
/// placement changes.
class SplineMesh final : public DeformableMesh, public ISplineListener {
public:
    static void Describe(Fields<SplineMesh>& fields);

    /// Runs when it first updates.
    void Startup() { Setup(); }
    /// Attaches to the object's spline once there is one, and builds.
    void Setup();
    void OnSplineChanged() override;
    /// The strip along the spline, deformed, in the generated mesh.
    Ref<Engine::Mesh> CreateMesh(const Spline& spline);
    /// The direction across the strip at a point, and the distance to the next point.
    static Vector3 FindPerpindicular(int index, const Spline::Points& splinePoints, float& magnitude);

    const Ref<Engine::Mesh>& GetMesh() const { return m_mesh; }

    float Width = 30;
    float EdgeWidthPercent = 50;
    float SegmentLength = 40;
    float TileX = 1;
    float TileY = 1;

private:
    void OnStart() override { Startup(); }
    void OnUpdate() override { Setup(); }
    void OnDeformerChanged(DeformerChangeType /*changeType*/, IMeshDeformer& /*deformer*/) override {
        OnSplineChanged();
    }
    void OnDeformerListChanged() override { OnSplineChanged(); }
    void OnTransformed() override { OnSplineChanged(); }

    Ref<Engine::Mesh> m_mesh;
    WeakRef<Engine::MeshRenderer> m_meshRendererComponent;
    WeakRef<Spline> m_splineComponent;
};

}  // namespace Brask
