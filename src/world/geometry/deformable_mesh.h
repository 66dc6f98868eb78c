#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/delegate.h"
#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace Brask {

/// Why a deformer raised `Changed`.
BRASK_ENUM(DeformerChangeType, PropertiesChanged, Created, Enabled, Disabled, Destroyed);

/// Editable mesh geometry. `Verts` and `Tris` are always there; any other channel may be absent (empty), and every
/// reader checks before use.
class IDeformableMeshData : public virtual Object {
public:
    static constexpr int UvChannelCount = 4;

    /// Positions in the mesh's own space.
    virtual std::vector<Vector3>& Verts() = 0;
    /// Three indices into `Verts` a triangle.
    virtual std::vector<uint32_t>& Tris() = 0;
    /// Texture coordinate sets 0 to 3, one entry a vertex.
    virtual std::vector<Vector2>& UVs(int channel) = 0;
    std::vector<Vector2>& UVs1() { return UVs(0); }
    std::vector<Vector2>& UVs2() { return UVs(1); }
    std::vector<Vector2>& UVs3() { return UVs(2); }
    std::vector<Vector2>& UVs4() { return UVs(3); }
    virtual std::vector<Engine::Color32>& Colors() = 0;
    virtual std::vector<Vector3>& Normals() = 0;

    /// A new engine mesh of this geometry, with normals and bounds worked out by the engine.
    virtual Ref<Engine::Mesh> ToMesh() = 0;
    /// The smallest box around every vertex moved by `position`.
    virtual Engine::Bounds CalculateBounds(const Vector3& position) = 0;
};

class DeformableMeshData final : public IDeformableMeshData {
public:
    DeformableMeshData() = default;
    /// Copies the mesh's lists.
    explicit DeformableMeshData(const Engine::Mesh& mesh);
    /// A deep copy.
    explicit DeformableMeshData(IDeformableMeshData& source);

    std::vector<Vector3>& Verts() override { return m_verts; }
    std::vector<uint32_t>& Tris() override { return m_tris; }
    std::vector<Vector2>& UVs(int channel) override;
    std::vector<Engine::Color32>& Colors() override { return m_colors; }
    std::vector<Vector3>& Normals() override { return m_normals; }

    Ref<Engine::Mesh> ToMesh() override;
    Engine::Bounds CalculateBounds(const Vector3& position) override;
    /// Puts the geometry into an existing mesh, replacing what it held; normals and bounds are not worked out.
    void CopyTo(Engine::Mesh& mesh);

    /// The meshes one after another, with their vertices, triangles and first texture coordinates.
    static Ref<DeformableMeshData> Merge(std::span<const Ref<IDeformableMeshData>> meshes);
    /// Moves every vertex, in place.
    static void Transform(IDeformableMeshData& meshdata, const Vector3& transform);

private:
    std::vector<Vector3> m_verts;
    std::vector<uint32_t> m_tris;
    std::array<std::vector<Vector2>, UvChannelCount> m_uvs;
    std::vector<Engine::Color32> m_colors;
    std::vector<Vector3> m_normals;
};

/// Geometry handed to a deformer: where the mesh sits in the world, and the data to change in place.
struct DeformerData {
    Vector3 Postion{0};
    Ref<IDeformableMeshData> MeshData;
};

class IMeshDeformer : public virtual Object {
public:
    virtual void Deform(std::span<DeformerData> deformerDataList) = 0;
};

/// The base of every deformer. It tells the meshes that use it when it was created, enabled, disabled or destroyed and
/// when its own settings changed; they rebuild at once, inside that call.
class MeshDeformer : public Engine::Component, public IMeshDeformer {
public:
    static void Describe(Fields<MeshDeformer>& fields);

    /// Does nothing in the base.
    void Deform(std::span<DeformerData> /*deformerDataList*/) override {}

    void UpdateDeformed(DeformerChangeType changeType) { Changed.Raise(changeType, *this); }

    /// A handler added twice is called twice.
    Event<DeformerChangeType, IMeshDeformer&> Changed;

protected:
    void OnWake() override { UpdateDeformed(DeformerChangeType::Created); }
    void OnEnable() override { UpdateDeformed(DeformerChangeType::Enabled); }
    void OnDisable() override { UpdateDeformed(DeformerChangeType::Disabled); }
    void OnDestroy() override { OnDeformerDestroyed(); }
    /// Announces `Destroyed`; a deformer with its own clean-up may do that instead.
    virtual void OnDeformerDestroyed() { UpdateDeformed(DeformerChangeType::Destroyed); }
};

/// A list of deformers, possibly on other objects, that apply to the deformable meshes at and below this object.
class DeformerStack final : public Engine::Component {
public:
    static void Describe(Fields<DeformerStack>& fields);

    std::vector<Ref<MeshDeformer>> Deformers;
};

/// A mesh reshaped at run time by the deformers that apply to it: the stacks and deformer components of every object
/// from the root of its hierarchy down to its own, then its own list. Outermost deformers run first. It follows their
/// change notifications and tells subclasses when the stack, a deformer or its own placement changed.
class DeformableMesh : public Engine::Component {
public:
    static void Describe(Fields<DeformableMesh>& fields);

    /// The stack as gathered now. Entries may repeat and may be null; users skip null ones.
    std::vector<Ref<MeshDeformer>> GatherDeformers() const;
    /// The stack as last seen, to which this is subscribed.
    const std::vector<Ref<MeshDeformer>>& AllDeformers() const { return m_allDeformers; }
    /// Runs every deformer of the last seen stack over the data, in order.
    void RunDeformers(std::span<DeformerData> data) const;

    std::vector<Ref<MeshDeformer>> Deformers;

protected:
    virtual void OnDeformerChanged(DeformerChangeType /*changeType*/, IMeshDeformer& /*deformer*/) {}
    virtual void OnUpdate() {}
    virtual void OnDeformerListChanged() {}
    virtual void OnTransformed() {}

    void OnDestroy() override;

private:
    void OnFrame() override;
    void HandleDeformerChanged(DeformerChangeType changeType, IMeshDeformer& deformer) {
        OnDeformerChanged(changeType, deformer);
    }
    void Subscribe(bool subscribe);

    Engine::Matrix4 m_transform{1};
    std::vector<Ref<MeshDeformer>> m_allDeformers;
};

/// A mesh authored in the scene, shown deformed by its stack. Every generation starts again from the authored
/// geometry.
class DeformableStaticMesh final : public DeformableMesh {
public:
    static void Describe(Fields<DeformableStaticMesh>& fields);

    /// Deforms a fresh copy of the authored geometry and shows it. A deformer that throws leaves the mesh as it was.
    void Generate();
    const Ref<Engine::Mesh>& GetMesh() const { return m_mesh; }

private:
    void OnWake() override { Create(); }
    void Create();
    void OnDeformerChanged(DeformerChangeType /*changeType*/, IMeshDeformer& /*deformer*/) override { Generate(); }
    void OnDeformerListChanged() override { Generate(); }
    void OnTransformed() override { Generate(); }

    Ref<Engine::Mesh> m_mesh;
    Ref<Engine::Mesh> m_originalMesh;
    Ref<DeformableMeshData> m_origData;
};

}  // namespace Brask
