/*
 * Draws pooled meshes and object templates at listed places, with their geometry run through the
 * inherited deformer stack. The mesh variant keeps its deformed copies and rebuilds them when its
 * entries differ from a snapshot or a base class hook reports a change. The object variant keeps
 * nothing: at each redraw it walks every template's hierarchy, deforms fresh data and draws it at
 * once. The base class calls the update hook at the end of its frame, after the stack has been
 * refreshed.
 */
#include "world/geometry/dynamic_selectables.h"

#include <array>

#include "engine/math/matrix.h"
#include "engine/math/rotation.h"
#include "engine/render/mesh_renderer.h"
#include "world/geometry/mesh_deformers.h"

namespace Brask {

using Engine::Matrix4;

namespace {

constexpr int DrawLayer = 0;

Matrix4 Translation(const Vector3& position) {
    return Engine::ComposeMatrix(position, Engine::IdentityRotation, Vector3(1));
}

}  // namespace

void SelectableMeshData::Describe(Fields<SelectableMeshData>& fields) {
    fields.Add("MeshIndex", &SelectableMeshData::MeshIndex)
        .Add("Position", &SelectableMeshData::Position)
        .Add("Rotation", &SelectableMeshData::Rotation)
        .Add("Scale", &SelectableMeshData::Scale);
}

bool SelectableMeshData::Compare(const SelectableMeshData& data) const {
    return MeshIndex == data.MeshIndex && SameVector(Position, data.Position) && SameVector(Rotation, data.Rotation) &&
           SameVector(Scale, data.Scale);
}

void SelectableObjectData::Describe(Fields<SelectableObjectData>& fields) {
    fields.Add("ObjectIndex", &SelectableObjectData::ObjectIndex)
        .Add("Position", &SelectableObjectData::Position)
        .Add("Rotation", &SelectableObjectData::Rotation)
        .Add("Scale", &SelectableObjectData::Scale);
}

// --- Meshes ---------------------------------------------------------------------------------------------------------

void DynamicSelectableMesh::Describe(Fields<DynamicSelectableMesh>& fields) {
    fields.Base<DeformableMesh>()
        .Add("SelectableMeshes", &DynamicSelectableMesh::SelectableMeshes)
        .Add("MeshPool", &DynamicSelectableMesh::MeshPool)
        .Add("Material", &DynamicSelectableMesh::Material);
}

bool DynamicSelectableMesh::HasChanged() const {
    // No snapshot exists before the first update, so even an empty list counts as changed once.
    // The size test also keeps the index below inside the snapshot.
    if (!m_selectableMeshes || m_selectableMeshes->size() != SelectableMeshes.size()) return true;
    for (size_t i = 0; i < SelectableMeshes.size(); ++i) {
        if (!SelectableMeshes[i].Compare((*m_selectableMeshes)[i])) return true;
    }
    return false;
}

void DynamicSelectableMesh::OnUpdate() {
    if (HasChanged()) {
        // The snapshot holds values, so a later edit to an entry in place shows up as a
        // difference.
        std::vector<SelectableMeshData> copies;
        for (const auto& entry : SelectableMeshes) copies.push_back(entry.Duplicate());
        m_selectableMeshes = std::move(copies);
        DeformMeshes();
    }
    Draw();
}

void DynamicSelectableMesh::DeformMeshes() {
    std::vector<DeformerData> data;
    for (const auto& entry : SelectableMeshes) {
        // Indices are clamped: in a pool of 3, index 7 gives the last mesh and -1 the first.
        // Entries without a mesh are skipped, so positions in the result need not match those in
        // `SelectableMeshes`.
        const auto* mesh = PoolEntry(MeshPool, entry.MeshIndex);
        if (!mesh || !*mesh) continue;
        // Each entry deforms its own copy, because entries may share a pooled mesh and yet bend
        // differently at their positions.
        data.push_back({entry.Position, Make<DeformableMeshData>(**mesh)});
    }
    RunDeformers(data);
    // Stored only once the whole stack has run, so a deformer that throws leaves the previous
    // copies to be drawn.
    m_deformerData = std::move(data);
}

void DynamicSelectableMesh::Draw() {
    if (!m_deformerData) return;
    for (const auto& copy : *m_deformerData) {
        Engine::DrawMeshOnce(copy.MeshData->ToMesh(), Translation(copy.Postion), Material, DrawLayer);
    }
}

// --- Objects --------------------------------------------------------------------------------------------------------

void DynamicSelectableObject::Describe(Fields<DynamicSelectableObject>& fields) {
    fields.Base<DeformableMesh>()
        .Add("SelectableObjects", &DynamicSelectableObject::SelectableObjects)
        .Add("ObjectPool", &DynamicSelectableObject::ObjectPool);
}

void DynamicSelectableObject::Redraw() {
    for (const auto& entry : SelectableObjects) {
        const auto* source = PoolEntry(ObjectPool, entry.ObjectIndex);
        if (!source || !*source) continue;
        DrawGameObject(**source, Engine::ComposeMatrix(entry.Position, Engine::FromEuler(entry.Rotation), entry.Scale));
    }
}

// Goes down the hierarchy, multiplying each local pose onto the matrix from above. Without
// rotation or scaling, an entry at x 10, a template at local 2 and its child at local 3 put the
// child at 15.
void DynamicSelectableObject::DrawGameObject(const Engine::SceneObject& source, const Matrix4& matrix) {
    const auto& transform = *source.GetTransform();
    const Matrix4 combined =
        matrix * Engine::ComposeMatrix(transform.LocalPosition(), transform.LocalRotation(), transform.LocalScale());
    if (const auto renderer = source.GetComponent<Engine::MeshRenderer>(); renderer && renderer->GetMesh()) {
        DrawMesh(Make<DeformableMeshData>(*renderer->GetMesh()), combined, renderer->SharedMaterial());
    }
    // Outside the renderer test, so an object without a mesh still passes its pose on to its
    // children.
    for (const auto& child : source.Children()) DrawGameObject(*child, combined);
}

void DynamicSelectableObject::DrawMesh(const Ref<IDeformableMeshData>& meshData, const Matrix4& matrix,
                                       const Ref<Engine::Material>& material) {
    // Column 3 of the matrix is its translation. Rotation and scale do not reach the deformers;
    // they are applied when the mesh is drawn.
    std::array<DeformerData, 1> entry{DeformerData{Vector3(matrix[3]), meshData}};
    // Changes `meshData` in place, so callers must hand over a copy of their own, as
    // `DrawGameObject` does.
    RunDeformers(entry);
    Engine::DrawMeshOnce(meshData->ToMesh(), matrix, material, DrawLayer);
}

}  // namespace Brask
