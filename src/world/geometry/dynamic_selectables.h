#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "world/geometry/deformable_mesh.h"

namespace Brask {

/// Where one copy of a pooled mesh is drawn.
struct SelectableMeshData {
    static void Describe(Fields<SelectableMeshData>& fields);

    /// Whether the index and all three vectors are equal.
    bool Compare(const SelectableMeshData& data) const;
    SelectableMeshData Duplicate() const { return *this; }

    int MeshIndex = 0;
    /// In the world.
    Vector3 Position{0};
    /// Not applied to the drawn copy; a change only rebuilds it.
    Vector3 Rotation{1, 1, 1};
    Vector3 Scale{1, 1, 1};
};

/// Where one copy of a pooled object template is drawn.
struct SelectableObjectData {
    static void Describe(Fields<SelectableObjectData>& fields);

    int ObjectIndex = 0;
    Vector3 Position{0};
    /// Degrees about x, y and z.
    Vector3 Rotation{1, 1, 1};
    Vector3 Scale{1, 1, 1};
};

/// Draws many copies of pooled meshes, each run through the deformer stack at its own position, without a scene
/// object a copy. The deformed copies are kept and drawn every frame; they are rebuilt when the entries, the stack, a
/// deformer or this object's placement change.
class DynamicSelectableMesh final : public DeformableMesh {
public:
    static void Describe(Fields<DynamicSelectableMesh>& fields);

    bool HasChanged() const;
    void DeformMeshes();
    /// Draws the deformed copies for this frame, each moved to its position only.
    void Draw();
    const std::optional<std::vector<DeformerData>>& DeformedCopies() const { return m_deformerData; }

    std::vector<SelectableMeshData> SelectableMeshes;
    std::vector<Ref<Engine::Mesh>> MeshPool;
    Ref<Engine::Material> Material;

private:
    void OnUpdate() override;
    void OnDeformerChanged(DeformerChangeType /*changeType*/, IMeshDeformer& /*deformer*/) override { Rebuild(); }
    void OnDeformerListChanged() override { Rebuild(); }
    void OnTransformed() override { Rebuild(); }
    void Rebuild() {
        DeformMeshes();
        Draw();
    }

    std::optional<std::vector<SelectableMeshData>> m_selectableMeshes;
    std::optional<std::vector<DeformerData>> m_deformerData;
};

/// Draws many copies of pooled object templates, with their meshes run through the deformer stack, every frame.
class DynamicSelectableObject final : public DeformableMesh {
public:
    static void Describe(Fields<DynamicSelectableObject>& fields);

    void Redraw();
    /// Draws the template's meshes and those of its children, placed by the matrix and their own local poses.
    void DrawGameObject(const Engine::SceneObject& source, const Engine::Matrix4& matrix);
    void DrawMesh(const Ref<IDeformableMeshData>& meshData, const Engine::Matrix4& matrix,
                  const Ref<Engine::Material>& material);

    std::vector<SelectableObjectData> SelectableObjects;
    std::vector<Ref<Engine::SceneObject>> ObjectPool;

private:
    void OnUpdate() override { Redraw(); }
    void OnDeformerChanged(DeformerChangeType /*changeType*/, IMeshDeformer& /*deformer*/) override { Redraw(); }
    void OnDeformerListChanged() override { Redraw(); }
    void OnTransformed() override { Redraw(); }
};

/// The pool element an entry names: its index limited to the pool, or none for an empty pool.
template <class T>
const Ref<T>* PoolEntry(const std::vector<Ref<T>>& pool, int index) {
    if (pool.empty()) return nullptr;
    return &pool[std::clamp(index, 0, static_cast<int>(pool.size()) - 1)];
}

}  // namespace Brask
