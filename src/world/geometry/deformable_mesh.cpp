/*
 * Keeps mesh geometry in editable lists and reshapes it with the deformers that apply to an
 * object. Each frame the base class gathers the current stack and compares it with the one it is
 * subscribed to. It then tells subclasses through hooks about a new stack or a new placement, and
 * ends with the update hook. The static mesh answers those hooks by copying its authored data,
 * running the stack over the copy and writing the result into the mesh it shows. Deformers run
 * from the last seen stack, which is empty until the first frame has gathered it.
 */
#include "world/geometry/deformable_mesh.h"

#include "core/error.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"

namespace Brask {

using Engine::Color32;
using Engine::Mesh;

// --- Mesh data ------------------------------------------------------------------------------------------------------

DeformableMeshData::DeformableMeshData(const Mesh& mesh)
    : m_verts(mesh.Vertices()), m_tris(mesh.Triangles()), m_colors(mesh.Colors32()), m_normals(mesh.Normals()) {
    for (int channel = 0; channel < UvChannelCount; ++channel) m_uvs[channel] = mesh.Uvs(channel);
}

DeformableMeshData::DeformableMeshData(IDeformableMeshData& source)
    : m_verts(source.Verts()), m_tris(source.Tris()), m_colors(source.Colors()), m_normals(source.Normals()) {
    for (int channel = 0; channel < UvChannelCount; ++channel) m_uvs[channel] = source.UVs(channel);
}

std::vector<Vector2>& DeformableMeshData::UVs(int channel) {
    // The array does not check its index itself, so a channel such as 4 has to be stopped here.
    if (channel < 0 || channel >= UvChannelCount) throw OutOfRangeError("texture coordinate set outside 0 to 3");
    return m_uvs[channel];
}

void DeformableMeshData::CopyTo(Mesh& mesh) {
    // Empty channels are skipped below, so without the clear a reused mesh would keep colours or
    // coordinates from its previous content.
    mesh.Clear();
    mesh.SetVertices(m_verts);
    mesh.SetTriangles(m_tris);
    for (int channel = 0; channel < UvChannelCount; ++channel) {
        if (!m_uvs[channel].empty()) mesh.SetUvs(channel, m_uvs[channel]);
    }
    if (!m_colors.empty()) mesh.SetColors32(m_colors);
    if (!m_normals.empty()) mesh.SetNormals(m_normals);
}

Ref<Mesh> DeformableMeshData::ToMesh() {
    auto mesh = Make<Mesh>();
    CopyTo(*mesh);
    // Has to follow `CopyTo`, which sets the stored normals; these give way to ones worked out
    // from the present positions.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

Engine::Bounds DeformableMeshData::CalculateBounds(const Vector3& position) {
    if (m_verts.empty()) return Engine::Bounds(position, Vector3(0));
    // Growing from the first vertex keeps the origin out of the box: vertices at x 2 and 5 with a
    // position of 10 give 12 to 15, not 0 to 15.
    Engine::Bounds bounds(m_verts.front() + position, Vector3(0));
    for (const auto& vertex : m_verts) bounds.Encapsulate(vertex + position);
    return bounds;
}

Ref<DeformableMeshData> DeformableMeshData::Merge(std::span<const Ref<IDeformableMeshData>> meshes) {
    auto merged = Make<DeformableMeshData>();
    for (const auto& mesh : meshes) {
        if (!mesh) continue;
        // Taken before this mesh's vertices are appended. After a first mesh of 4 vertices, index
        // 0 of the second becomes 4.
        const auto offset = static_cast<uint32_t>(merged->m_verts.size());
        const auto& verts = mesh->Verts();
        merged->m_verts.insert(merged->m_verts.end(), verts.begin(), verts.end());
        for (const uint32_t index : mesh->Tris()) merged->m_tris.push_back(index + offset);
        // A mesh without texture coordinates gets zeros, so that the set stays one entry a vertex.
        auto uvs = mesh->UVs(0);
        // Works on a copy, so the source keeps its own list; a list longer than the vertices is
        // cut to fit.
        uvs.resize(verts.size());
        merged->m_uvs[0].insert(merged->m_uvs[0].end(), uvs.begin(), uvs.end());
    }
    return merged;
}

void DeformableMeshData::Transform(IDeformableMeshData& meshdata, const Vector3& transform) {
    for (auto& vertex : meshdata.Verts()) vertex += transform;
}

// --- Deformers ------------------------------------------------------------------------------------------------------

void MeshDeformer::Describe(Fields<MeshDeformer>& fields) {
    fields.Base<Component>();
}

void DeformerStack::Describe(Fields<DeformerStack>& fields) {
    fields.Base<Component>().Add("Deformers", &DeformerStack::Deformers);
}

// --- Deformable mesh ------------------------------------------------------------------------------------------------

void DeformableMesh::Describe(Fields<DeformableMesh>& fields) {
    fields.Base<Component>().Add("Deformers", &DeformableMesh::Deformers);
}

// Climbs from this object to the root, then reads the chain backwards. For a mesh M under C under
// R the order is R, C, M, then the mesh's own list, and on each object the stack's entries come
// before its deformer components. A deformer reached by two routes is listed twice and runs twice.
std::vector<Ref<MeshDeformer>> DeformableMesh::GatherDeformers() const {
    std::vector<Ref<Engine::SceneObject>> chain;
    for (auto object = GetSceneObject(); object; object = object->Parent()) chain.push_back(object);
    std::vector<Ref<MeshDeformer>> stack;
    for (auto object = chain.rbegin(); object != chain.rend(); ++object) {
        if (const auto list = (*object)->GetComponent<DeformerStack>()) {
            stack.insert(stack.end(), list->Deformers.begin(), list->Deformers.end());
        }
        for (auto& deformer : (*object)->GetComponents<MeshDeformer>()) stack.push_back(std::move(deformer));
    }
    stack.insert(stack.end(), Deformers.begin(), Deformers.end());
    return stack;
}

void DeformableMesh::RunDeformers(std::span<DeformerData> data) const {
    // A copy: a deformer's change notification may gather the stack again.
    const auto deformers = m_allDeformers;
    for (const auto& deformer : deformers) {
        if (deformer) deformer->Deform(data);
    }
}

// Works on `m_allDeformers`, so that list must be the same when handlers are removed as when they
// were added. A repeated deformer gets one call for each time it is listed, in both directions.
void DeformableMesh::Subscribe(bool subscribe) {
    for (const auto& deformer : m_allDeformers) {
        if (!deformer) continue;
        if (subscribe) {
            deformer->Changed.Add(Bind(this, &DeformableMesh::HandleDeformerChanged));
        } else {
            deformer->Changed.Remove(Bind(this, &DeformableMesh::HandleDeformerChanged));
        }
    }
}

void DeformableMesh::OnFrame() {
    // Compares identity and order only. A changed setting inside a deformer leaves the stack equal
    // and arrives through `Changed` instead.
    const auto same = [](const Ref<MeshDeformer>& a, const Ref<MeshDeformer>& b) {
        return (a ? a.Get() : nullptr) == (b ? b.Get() : nullptr);
    };
    const auto stack = GatherDeformers();
    if (!std::ranges::equal(stack, m_allDeformers, same)) {
        // The handlers must come off while the member still holds the old list; the hook comes
        // last so that a subclass regenerating in it already runs the new one.
        Subscribe(false);
        m_allDeformers = GatherDeformers();
        Subscribe(true);
        OnDeformerListChanged();
    }
    // The world matrix also changes when a parent moves. The stored one starts as identity, so a
    // mesh placed anywhere else gets `OnTransformed` on its first frame.
    if (const auto& transform = GetTransform(); transform && transform->LocalToWorld() != m_transform) {
        m_transform = transform->LocalToWorld();
        OnTransformed();
    }
    OnUpdate();
}

void DeformableMesh::OnDestroy() {
    // Deformers can sit on other objects and outlive this mesh, and their events would then call
    // into a destroyed object. A subclass with its own `OnDestroy` must still call this one.
    Subscribe(false);
}

// --- Static mesh ----------------------------------------------------------------------------------------------------

void DeformableStaticMesh::Describe(Fields<DeformableStaticMesh>& fields) {
    fields.Base<DeformableMesh>();
}

void DeformableStaticMesh::Create() {
    m_mesh = Make<Mesh>();
    const auto renderer = GetComponent<Engine::MeshRenderer>();
    // Must be read before `Generate` gives the renderer the deformed mesh, which would otherwise
    // be taken for the authored one.
    m_originalMesh = renderer ? renderer->GetMesh() : nullptr;
    m_origData = m_originalMesh ? Make<DeformableMeshData>(*m_originalMesh) : Make<DeformableMeshData>();
    Generate();
}

void DeformableStaticMesh::Generate() {
    // `Create` fills both members before it calls back here, so the two methods call each other
    // once at most.
    if (!m_origData || !m_mesh) return Create();
    // Each generation deforms a copy, so that the authored geometry is deformed once and not again at every change.
    auto data = Make<DeformableMeshData>(*m_origData);
    // Deformers get the world position only; the vertices stay in the mesh's own space, without
    // the object's rotation or scale.
    std::array<DeformerData, 1> entry{DeformerData{GetTransform()->Position(), data}};
    RunDeformers(entry);
    data->CopyTo(*m_mesh);
    if (const auto renderer = GetComponent<Engine::MeshRenderer>()) renderer->SetMesh(m_mesh);
}

}  // namespace Brask
