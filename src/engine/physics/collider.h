#pragma once

#include <memory>
#include <optional>

#include "engine/math/geometry.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

class Mesh;

/// Where a ray met a collider.
struct RaycastHit {
    Ref<class Collider> Collider;
    /// In world units.
    Vector3 Point{0};
    /// Of unit length, facing the ray.
    Vector3 Normal = Axis::Up;
    /// From the ray's origin, in world units.
    float Distance = 0;
};

/// A shape that ray casts hit, on its object's layer. There are no dynamics: colliders only answer rays and say where
/// they are. They take part while active and enabled.
class Collider : public Component {
public:
    static void Describe(Fields<Collider>& fields);

    /// The box around it in world units; empty while it is not active and enabled.
    virtual Bounds WorldBounds() const = 0;
    /// The nearest hit within `maxDistance` along the ray, which is in world units.
    virtual std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const = 0;

    /// Rays ignore a trigger unless asked not to.
    bool IsTrigger = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// A box in its object's space, which turns and scales with it.
class BoxCollider final : public Collider {
public:
    static void Describe(Fields<BoxCollider>& fields);

    Bounds WorldBounds() const override;
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;

    Vector3 Center{0};
    Vector3 Size{1};
};

/// The triangles of a mesh, hit from either side. Without a mesh of its own it takes the one of the object's mesh
/// renderer when it wakes. A mesh that changes is taken up again at the next cast.
class MeshCollider final : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;
    static void Describe(Fields<MeshCollider>& fields);

    const Ref<Mesh>& SharedMesh() const { return m_mesh; }
    void SetSharedMesh(Ref<Mesh> mesh);

    Bounds WorldBounds() const override;
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;

protected:
    void OnWake() override;

private:
    class Tree;

    /// The mesh's triangles sorted into boxes, rebuilt when the mesh changes.
    const Tree& Triangles() const;

    Ref<Mesh> m_mesh;
    mutable std::unique_ptr<Tree> m_tree;
};

}  // namespace Brask::Engine
