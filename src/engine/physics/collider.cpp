/*
 * Answers ray casts against boxes and triangle meshes, and keeps the list of enabled colliders
 * that `Physics` walks. A cast brings the world ray into the object's space with the inverse of
 * its matrix and tests the shape there. The distance found holds for the world ray unchanged, so
 * only the normal has to be brought back. Mesh colliders build a tree over their triangles at the
 * first cast and rebuild it when the mesh's version differs from the one the tree was built from.
 */
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

#include "core/fields.h"
#include "core/global.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {
namespace {

/// A ray in an object's space. The direction is the world direction brought into that space and not normalised, so
/// that a distance along it is a distance in world units.
struct LocalRay {
    Vector3 Origin;
    Vector3 Direction;
};

// With an object scaled by 2, a world ray from x = -10 along (1, 0, 0) gets the origin -5 and the
// direction 0.5. A face at local -0.5 is met at 4.5 / 0.5 = 9, which is also the world distance to
// x = -1. Normalising the direction would break this.
LocalRay ToLocal(const Matrix4& worldToLocal, const Ray& ray) {
    return {MultiplyPoint(worldToLocal, ray.Origin), MultiplyVector(worldToLocal, ray.Direction)};
}

/// The entry and exit distances along the ray through a box, if it passes.
std::optional<std::pair<float, float>> Slabs(const LocalRay& ray, const Vector3& min, const Vector3& max,
                                             float maxDistance) {
    // Starting at 0 drops whatever lies behind the origin, and makes a ray that starts inside the
    // box enter at 0.
    float enter = 0, leave = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = ray.Origin[axis], direction = ray.Direction[axis];
        // A ray parallel to these two faces never crosses them, so it passes only if it starts
        // between them. Dividing by a zero direction could give NaN for an origin on a face.
        if (std::abs(direction) < 1e-12f) {
            if (origin < min[axis] || origin > max[axis]) return std::nullopt;
            continue;
        }
        float near = (min[axis] - origin) / direction, far = (max[axis] - origin) / direction;
        // A ray with a negative direction meets the `max` face first.
        if (near > far) std::swap(near, far);
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        if (enter > leave) return std::nullopt;
    }
    return std::pair(enter, leave);
}

/// A local normal brought into world space, facing against the ray.
Vector3 WorldNormal(const Matrix4& worldToLocal, const Vector3& localNormal, const Vector3& rayDirection) {
    // Normals need the inverse transpose of the object's matrix to stay perpendicular under uneven
    // scale. The matrix given is already the inverse, so transposing is enough: at scale 2 in x,
    // (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
    Vector3 normal = glm::transpose(glm::mat3(worldToLocal)) * localNormal;
    // A triangle without area has a zero normal, which cannot be normalised.
    normal = glm::dot(normal, normal) > 0 ? glm::normalize(normal) : Axis::Up;
    return glm::dot(normal, rayDirection) > 0 ? -normal : normal;
}

struct ColliderList {
    std::vector<Ref<Collider>> Live;
};

}  // namespace

// This is the live list itself, which changes whenever a collider is enabled or disabled. Copy it
// before running code that may do either.
const std::vector<Ref<Collider>>& Physics::Colliders() {
    return Global<ColliderList>::Get().Live;
}

void Collider::Describe(Fields<Collider>& fields) {
    fields.Base<Component>().Add("IsTrigger", &Collider::IsTrigger);
}

void Collider::OnEnable() {
    Global<ColliderList>::Get().Live.emplace_back(this);
}

void Collider::OnDisable() {
    RemoveFirst(Global<ColliderList>::Get().Live, this);
}

void BoxCollider::Describe(Fields<BoxCollider>& fields) {
    fields.Base<Collider>().Add("Center", &BoxCollider::Center).Add("Size", &BoxCollider::Size);
}

Bounds BoxCollider::WorldBounds() const {
    if (!IsActiveAndEnabled()) return {};
    return Bounds(Center, Size).Transformed(GetTransform()->LocalToWorld());
}

std::optional<RaycastHit> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
    const Matrix4 worldToLocal = glm::inverse(GetTransform()->LocalToWorld());
    const LocalRay local = ToLocal(worldToLocal, ray);
    // A negative size would put the minimum above the maximum, so its sign is dropped.
    const Vector3 half = glm::abs(Size) * 0.5f;
    const auto span = Slabs(local, Center - half, Center + half, maxDistance);
    // With an unlimited distance, an infinite entry can get through `Slabs`, because infinity is
    // not greater than infinity. No point can be worked out from it.
    if (!span || !std::isfinite(span->first)) return std::nullopt;

    // The face that was entered: the axis on which the point lies furthest out, relative to the box's half size.
    const Vector3 point = local.Origin + local.Direction * span->first;
    // Dividing by the half size makes the sides comparable: with half sizes (1, 2, 1), a point at
    // (1, 1.5, 0) from the centre gives (1, 0.75, 0), so the x face was entered although y is
    // larger. The lower bound avoids dividing by zero.
    const Vector3 offset = (point - Center) / glm::max(half, Vector3(1e-6f));
    int axis = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::abs(offset[i]) > std::abs(offset[axis])) axis = i;
    }
    Vector3 localNormal(0);
    localNormal[axis] = offset[axis] < 0 ? -1.0f : 1.0f;
    return RaycastHit{Ref<Collider>(const_cast<BoxCollider*>(this)), ray.GetPoint(span->first),
                      WorldNormal(worldToLocal, localNormal, ray.Direction), span->first};
}

/// A bounding volume tree over a mesh's triangles, in the mesh's space.
class MeshCollider::Tree {
public:
    struct Node {
        Vector3 Min, Max;
        // A leaf holds `Count` triangles from `First` on; an inner node has its children at `First` and `First + 1`.
        uint32_t First = 0;
        // Zero marks an inner node. A mesh without triangles has no nodes at all, so a leaf is
        // never empty.
        uint32_t Count = 0;
    };

    // Positions and indices are copied, so the tree stays consistent in itself while the mesh is
    // edited. `Order` starts as the plain triangle numbers, and `Build` rearranges it so that each
    // node covers one unbroken range.
    Tree(const Mesh& mesh) : Version(mesh.Version()), Positions(mesh.Vertices()), Indices(mesh.ValidIndices()) {
        const auto triangles = static_cast<uint32_t>(Indices.size() / 3);
        Order.resize(triangles);
        Centres.resize(triangles);
        for (uint32_t i = 0; i < triangles; ++i) {
            Order[i] = i;
            Centres[i] = (Corner(i, 0) + Corner(i, 1) + Corner(i, 2)) / 3.0f;
        }
        if (triangles == 0) return;
        // Every leaf holds at least one triangle, so n triangles need at most 2n - 1 nodes.
        Nodes.reserve(triangles * 2);
        Nodes.push_back({});
        Build(0, 0, triangles);
    }

    std::optional<std::pair<float, Vector3>> Cast(const LocalRay& ray, float maxDistance) const {
        if (Nodes.empty()) return std::nullopt;
        std::optional<std::pair<float, Vector3>> nearest;
        // Shrinks to the nearest hit so far, so that later boxes and triangles beyond it are
        // rejected early.
        float limit = maxDistance;
        uint32_t stack[64];
        int depth = 0;
        stack[depth++] = 0;
        while (depth > 0) {
            const Node& node = Nodes[stack[--depth]];
            // The box is tested when it is popped, not when it is pushed, so that a hit found in
            // between can still rule it out.
            if (!Slabs(ray, node.Min, node.Max, limit)) continue;
            if (node.Count == 0) {
                // Each level leaves at most one sibling waiting on the stack, so its use grows
                // with the tree's depth and not with the number of nodes.
                stack[depth++] = node.First;
                stack[depth++] = node.First + 1;
                continue;
            }
            for (uint32_t i = node.First; i < node.First + node.Count; ++i) {
                if (const auto hit = Intersect(ray, Order[i], limit)) {
                    limit = hit->first;
                    nearest = hit;
                }
            }
        }
        return nearest;
    }

    uint32_t Version;

private:
    static constexpr uint32_t LeafSize = 4;
    // Halving the triangles at every level, a tree over at most 2^32 of them is never deeper than the stack.

    Vector3 Corner(uint32_t triangle, int corner) const { return Positions[Indices[triangle * 3 + corner]]; }

    // Fills in an existing node for the triangles `Order[first]` to `Order[first + count - 1]`,
    // then splits them at the median centre along the widest axis. Ten triangles become two
    // children of five, and each of those becomes leaves of two and three.
    void Build(uint32_t nodeIndex, uint32_t first, uint32_t count) {
        Vector3 min(std::numeric_limits<float>::max()), max(-std::numeric_limits<float>::max());
        Vector3 centreMin = min, centreMax = max;
        for (uint32_t i = first; i < first + count; ++i) {
            for (int corner = 0; corner < 3; ++corner) {
                min = glm::min(min, Corner(Order[i], corner));
                max = glm::max(max, Corner(Order[i], corner));
            }
            centreMin = glm::min(centreMin, Centres[Order[i]]);
            centreMax = glm::max(centreMax, Centres[Order[i]]);
        }
        Nodes[nodeIndex].Min = min;
        Nodes[nodeIndex].Max = max;
        const Vector3 extent = centreMax - centreMin;
        // Triangles whose centres all coincide cannot be told apart by a split, so they form one
        // leaf, even if it exceeds `LeafSize`.
        if (count <= LeafSize || !(std::max({extent.x, extent.y, extent.z}) > 0)) {
            Nodes[nodeIndex].First = first;
            Nodes[nodeIndex].Count = count;
            return;
        }
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
        const uint32_t half = count / 2;
        // Only the halves matter, not the order within them, so a partial sort is enough.
        std::nth_element(Order.begin() + first, Order.begin() + first + half, Order.begin() + first + count,
                         [&](uint32_t a, uint32_t b) { return Centres[a][axis] < Centres[b][axis]; });
        // Both children are added before either is built. Otherwise the first child's descendants
        // would come between them, and `First + 1` would no longer be the second child. Nodes are
        // reached by index because adding may move them.
        const auto children = static_cast<uint32_t>(Nodes.size());
        Nodes[nodeIndex].First = children;
        Nodes[nodeIndex].Count = 0;
        Nodes.push_back({});
        Nodes.push_back({});
        Build(children, first, half);
        Build(children + 1, first + half, count - half);
    }

    /// Both sides of the triangle count.
    std::optional<std::pair<float, Vector3>> Intersect(const LocalRay& ray, uint32_t triangle, float limit) const {
        // Solves origin + distance * direction = a + u * ab + v * ac by determinants. The point
        // lies in the triangle when u and v are not negative and their sum is at most 1; points on
        // an edge count.
        const Vector3 a = Corner(triangle, 0), b = Corner(triangle, 1), c = Corner(triangle, 2);
        const Vector3 ab = b - a, ac = c - a;
        const Vector3 p = glm::cross(ray.Direction, ac);
        const float determinant = glm::dot(ab, p);
        // Near zero, the ray runs parallel to the triangle or the triangle has no area. The sign
        // tells which side is hit and is ignored.
        if (std::abs(determinant) < 1e-12f) return std::nullopt;
        const float inverse = 1 / determinant;
        const Vector3 s = ray.Origin - a;
        const float u = glm::dot(s, p) * inverse;
        if (u < 0 || u > 1) return std::nullopt;
        const Vector3 q = glm::cross(s, ab);
        const float v = glm::dot(ray.Direction, q) * inverse;
        if (v < 0 || u + v > 1) return std::nullopt;
        const float distance = glm::dot(ac, q) * inverse;
        if (distance < 0 || distance > limit) return std::nullopt;
        // The normal is local, not normalised, and points wherever the winding order puts it.
        // `WorldNormal` corrects all three.
        return std::pair(distance, glm::cross(ab, ac));
    }

    std::vector<Vector3> Positions;
    std::vector<uint32_t> Indices;
    std::vector<uint32_t> Order;
    std::vector<Vector3> Centres;
    std::vector<Node> Nodes;
};

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::Describe(Fields<MeshCollider>& fields) {
    fields.Base<Collider>().Property("Mesh", &MeshCollider::SharedMesh, &MeshCollider::SetSharedMesh);
}

void MeshCollider::SetSharedMesh(Ref<Mesh> mesh) {
    // `Triangles` compares only version numbers, which do not tell one mesh from another, so a
    // different mesh has to drop the tree here.
    if (mesh != m_mesh) m_tree.reset();
    m_mesh = std::move(mesh);
}

void MeshCollider::OnWake() {
    if (m_mesh) return;
    if (const auto renderer = GetComponent<MeshRenderer>()) SetSharedMesh(renderer->GetMesh());
}

const MeshCollider::Tree& MeshCollider::Triangles() const {
    // Needs a mesh, which `Raycast` checks first. This writes `m_tree` although the method is
    // const, so casts on the same collider must not run at the same time. The reference is good
    // until the next rebuild.
    if (!m_tree || m_tree->Version != m_mesh->Version()) m_tree = std::make_unique<Tree>(*m_mesh);
    return *m_tree;
}

Bounds MeshCollider::WorldBounds() const {
    if (!IsActiveAndEnabled() || !m_mesh) return {};
    return m_mesh->GetBounds().Transformed(GetTransform()->LocalToWorld());
}

std::optional<RaycastHit> MeshCollider::Raycast(const Ray& ray, float maxDistance) const {
    if (!m_mesh) return std::nullopt;
    const Matrix4 worldToLocal = glm::inverse(GetTransform()->LocalToWorld());
    const LocalRay local = ToLocal(worldToLocal, ray);
    const auto hit = Triangles().Cast(local, maxDistance);
    if (!hit) return std::nullopt;
    return RaycastHit{Ref<Collider>(const_cast<MeshCollider*>(this)), ray.GetPoint(hit->first),
                      WorldNormal(worldToLocal, hit->second, ray.Direction), hit->first};
}

}  // namespace Brask::Engine
