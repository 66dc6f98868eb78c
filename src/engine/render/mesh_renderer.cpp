/*
 * Draws a mesh at its object's pose and works out the world box that it is culled by. The box is
 * kept together with the transform version and the local bounds that it came from, so moving the
 * object or setting another mesh makes the next call of WorldBounds work it out anew. DrawMeshOnce
 * needs no scene object: it queues the mesh in the render world.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/i_renderer.h"
#include "engine/render/render_world.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {

void MeshRenderer::Describe(Fields<MeshRenderer>& fields) {
    fields.Base<Drawable>().Property("Mesh", &MeshRenderer::GetMesh, &MeshRenderer::SetMesh);
}

void MeshRenderer::SetMesh(Ref<Mesh> mesh) {
    if (mesh == m_mesh) return;
    m_mesh = std::move(mesh);
    MarkBoundsChanged();
}

bool MeshRenderer::IsPlainMesh() const {
    // A subclass may see or draw itself otherwise.
    return typeid(*this) == typeid(MeshRenderer);
}

Bounds MeshRenderer::WorldBounds() const {
    const Bounds& local = m_mesh ? m_mesh->GetBounds() : Bounds();
    const auto& transform = GetTransform();
    const uint64_t version = transform->WorldVersion();
    // The version tells only of moves; a mesh whose bounds change in place is found by comparing
    // the local box.
    if (version != m_boundsVersion || local != m_boundsSource) {
        m_worldBounds = local.Transformed(transform->LocalToWorld());
        m_boundsSource = local;
        m_boundsVersion = version;
    }
    return m_worldBounds;
}

void MeshRenderer::Draw(IRenderer& renderer, const Camera&) {
    if (m_mesh)
        renderer.DrawMesh(m_mesh, {.Surface = SharedMaterial(), .LocalToWorld = GetTransform()->LocalToWorld()});
}

void SkinnedMeshRenderer::Describe(Fields<SkinnedMeshRenderer>& fields) {
    fields.Base<MeshRenderer>().Add("LocalBounds", &SkinnedMeshRenderer::LocalBounds);
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    // Only a box with all three extents at 0 counts as empty; a flat one is used as given.
    if (LocalBounds.Extents == Vector3(0)) return MeshRenderer::WorldBounds();
    return LocalBounds.Transformed(GetTransform()->LocalToWorld());
}

void DrawMeshOnce(const Ref<Mesh>& mesh, const Matrix4& localToWorld, const Ref<Material>& material, int layer) {
    if (mesh) RenderWorld::Instance().LooseMeshes.push_back({mesh, material, localToWorld, layer});
}

}  // namespace Brask::Engine
