#include "engine/render/mesh_renderer.h"

#include "engine/render/i_renderer.h"
#include "engine/render/render_world.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {

void MeshRenderer::Describe(Fields<MeshRenderer>& fields) {
    fields.Base<Drawable>().Add("Mesh", &MeshRenderer::m_mesh);
}

Bounds MeshRenderer::WorldBounds() const {
    return (m_mesh ? m_mesh->GetBounds() : Bounds()).Transformed(GetTransform()->LocalToWorld());
}

void MeshRenderer::Draw(IRenderer& renderer, const Camera&) {
    if (m_mesh)
        renderer.DrawMesh(m_mesh, {.Surface = SharedMaterial(), .LocalToWorld = GetTransform()->LocalToWorld()});
}

void SkinnedMeshRenderer::Describe(Fields<SkinnedMeshRenderer>& fields) {
    fields.Base<MeshRenderer>().Add("LocalBounds", &SkinnedMeshRenderer::LocalBounds);
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    if (LocalBounds.Extents == Vector3(0)) return MeshRenderer::WorldBounds();
    return LocalBounds.Transformed(GetTransform()->LocalToWorld());
}

void DrawMeshOnce(const Ref<Mesh>& mesh, const Matrix4& localToWorld, const Ref<Material>& material, int layer) {
    if (mesh) RenderWorld::Get().LooseMeshes.push_back({mesh, material, localToWorld, layer});
}

}  // namespace Brask::Engine
