#pragma once

#include "engine/render/drawable.h"
#include "engine/render/mesh.h"

namespace Brask::Engine {

/// Draws a mesh where its object is.
class MeshRenderer : public Drawable {
public:
    static void Describe(Fields<MeshRenderer>& fields);

    const Ref<Mesh>& GetMesh() const { return m_mesh; }
    void SetMesh(Ref<Mesh> mesh);

    Bounds WorldBounds() const override;
    void Draw(IRenderer& renderer, const Camera& camera) override;

protected:
    bool IsPlainMesh() const override;

private:
    Ref<Mesh> m_mesh;
    // The last world box, and what it came from: most meshes stand still from frame to frame.
    mutable Bounds m_worldBounds;
    mutable Bounds m_boundsSource;
    mutable uint64_t m_boundsVersion = 0;
};

/// A mesh renderer for a bent model, which is seen by the box that it is given rather than by its mesh's own bounds:
/// the box that covers every pose. Bones are not played; the mesh is drawn as it stands.
class SkinnedMeshRenderer final : public MeshRenderer {
public:
    static void Describe(Fields<SkinnedMeshRenderer>& fields);

    /// In the object's units. An empty box stands for the mesh's bounds.
    Bounds LocalBounds;

    Bounds WorldBounds() const override;
};

/// Draws a mesh in this frame only, without a scene object, for every camera that sees the layer.
void DrawMeshOnce(const Ref<Mesh>& mesh, const Matrix4& localToWorld, const Ref<Material>& material, int layer);

}  // namespace Brask::Engine
