#pragma once

#include "engine/render/drawable.h"
#include "engine/render/mesh.h"

namespace Brask::Engine {

/// Draws a mesh where its object is.
class MeshRenderer : public Drawable {
public:
    static void Describe(Fields<MeshRenderer>& fields);

    const Ref<Mesh>& GetMesh() const { return m_mesh; }
    void SetMesh(Ref<Mesh> mesh) { m_mesh = std::move(mesh); }

    Bounds WorldBounds() const override;
    void Draw(IRenderer& renderer, const Camera& camera) override;

private:
    Ref<Mesh> m_mesh;
};

/// Draws a mesh in this frame only, without a scene object, for every camera that sees the layer.
void DrawMeshOnce(const Ref<Mesh>& mesh, const Matrix4& localToWorld, const Ref<Material>& material, int layer);

}  // namespace Brask::Engine
