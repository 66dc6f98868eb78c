#pragma once

#include "engine/math/matrix.h"
#include "engine/math/rotation.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

class Drawable;

/// Whether a move to another parent keeps an object where it is in the world or keeps its local pose.
enum class Keep { World, Local };

/// Where a scene object is. Every object has exactly one, as its first component; adding a subclass replaces it and
/// takes over its pose. World values are worked out when read and then cached.
class Transform : public Component {
public:
    static void Describe(Fields<Transform>& fields);
    ~Transform() override;

    const Vector3& LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& position);
    const Quaternion& LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& rotation);
    Vector3 LocalEulerAngles() const { return ToEuler(m_localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(FromEuler(degrees)); }
    const Vector3& LocalScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& scale);

    Vector3 Position() const { return Vector3(LocalToWorld()[3]); }
    void SetPosition(const Vector3& position);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 EulerAngles() const { return ToEuler(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(FromEuler(degrees)); }
    /// Exact unless an ancestor that is scaled unevenly skews this object.
    Vector3 WorldScale() const;

    Vector3 Forward() const { return Rotation() * Axis::Forward; }
    Vector3 Right() const { return Rotation() * Axis::Right; }
    Vector3 Up() const { return Rotation() * Axis::Up; }
    /// Does nothing when the point is the object's own position.
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Axis::Up);
    /// Turns about the object's own axes.
    void Rotate(const Vector3& eulerDegrees);
    void RotateAround(const Vector3& worldPoint, const Vector3& worldAxis, float degrees);

    const Matrix4& LocalToWorld() const;
    /// Changes whenever the world pose is worked out anew, and differs between transforms: what is cached from the
    /// pose stays good while it stays the same.
    uint64_t WorldVersion() const {
        UpdateWorld();
        return m_worldVersion;
    }
    Matrix4 WorldToLocal() const;
    Vector3 TransformPoint(const Vector3& local) const { return MultiplyPoint(LocalToWorld(), local); }
    Vector3 InverseTransformPoint(const Vector3& world) const { return MultiplyPoint(WorldToLocal(), world); }
    /// Directions ignore scale.
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return Inverse(Rotation()) * world; }

    /// Set whenever this or an ancestor moves, turns, scales or is re-parented; only callers clear it.
    bool HasChanged() const { return m_hasChanged; }
    void SetHasChanged(bool changed) { m_hasChanged = changed; }

    /// Asks for this transform's memory ahead of a walk over many that will read it: a hint, which changes nothing.
    void Prefetch() const {
        const auto* first = reinterpret_cast<const char*>(&m_worldIsStale);
        const auto* last = reinterpret_cast<const char*>(&m_localMatrix + 1);
        for (const char* line = first; line < last; line += 64) __builtin_prefetch(line);
        __builtin_prefetch(last - 1);
    }
    /// What marking it moved reads, not its pose: enough for a transform whose ancestor moves.
    void PrefetchMarks() const {
        __builtin_prefetch(&m_worldIsStale);
        __builtin_prefetch(&m_nextSibling);
    }
    /// What moving this one reads and writes: its marks and its local pose, in the fields and in the matrix's last
    /// column, not its world pose.
    void PrefetchMove() const {
        PrefetchMarks();
        __builtin_prefetch(&m_localMatrix[3], 1);
        __builtin_prefetch(&m_localPosition, 1);
        __builtin_prefetch(&m_localScale, 1);
    }
    /// The link, for such hints: the transform that a move or a pose of this one reads next.
    const Transform* FirstChildLink() const { return m_firstChild; }

    // The hierarchy belongs to the scene objects; these are short cuts.
    Ref<Transform> Parent() const;
    void SetParent(const Ref<Transform>& parent, Keep keep = Keep::World);
    int ChildCount() const;
    Ref<Transform> GetChild(int index) const;

protected:
    // Hooks for subclasses. Unlike a component's, they run on inactive objects and templates too.

    /// The local position was set through `SetLocalPosition` or `SetPosition`. Called only on a transform whose
    /// constructor asked for it with `HearPositionSets`, so that a move does not read the start of the object.
    virtual void OnLocalPositionSet() {}
    void HearPositionSets() { m_hearsPositionSets = true; }
    /// The world pose changed, by this transform's doing or an ancestor's. Must not change the hierarchy. Called only
    /// on a transform whose constructor asked for it with `HearMoves`: a move reaches every transform below, and most
    /// have nothing to do.
    virtual void OnMoved() {}
    void HearMoves() { m_hearsMoves = true; }
    /// The object is in its place: it was re-parented (with `Keep::World` the local pose has been adjusted already),
    /// or this transform was added, loaded or copied (`Keep::Local`; parents come first).
    virtual void OnPlaced(Keep /*keep*/) {}

    /// Changes the local position without calling `OnLocalPositionSet`.
    void StoreLocalPosition(const Vector3& position);

private:
    friend class SceneObject;
    friend class RenderWorld;
    friend class Drawable;

    void TearDown() final;
    /// Marks this and its subtree.
    void MarkMoved();
    void MarkSubtreeMoved();
    /// Links this among the children of that parent's transform, out of any place it had.
    void LinkUnder(Transform* parent);
    /// Out of its parent's children, which keeps its own children.
    void UnlinkFromParent();
    /// Out of the hierarchy altogether: its children are left without a parent link.
    void UnlinkAll();
    void UpdateWorld() const;
    /// The transform whose world pose this one has: itself, or the nearest ancestor that does not share its own.
    const Transform& PoseOwner() const;
    void SetWorldScale(const Vector3& scale);
    /// The rotation and scale changed: the local matrix must be composed anew.
    void MarkTurned();

    // What the walk down a moved subtree reads comes first, together: the marks, the drawables and the links down, 32
    // bytes from a 16-byte boundary, which a block of the pool starts on, so that most transforms have them in one
    // line. Then what a pose is read from, the link up and the local matrix, and what a move writes, the local pose:
    // a moved root's frame reads a few lines after its marks and nothing of the start of the object. The rest after.
    alignas(16) mutable bool m_worldIsStale = true;
    bool m_hasChanged = true;
    mutable bool m_localIsStale = false;
    mutable bool m_localIsIdentity = true;
    /// At its parent's origin, unturned and unscaled: the world pose is the parent's, read from it, not copied.
    mutable bool m_sharesParentPose = false;
    /// Has `OnMoved` called, which reads the start of the object as well as its marks.
    bool m_hearsMoves = false;
    /// Has `OnLocalPositionSet` called.
    bool m_hearsPositionSets = false;
    /// The transform of a scene object that is not destroyed: a move marks its subtree and calls its hooks. Kept by
    /// the scene object, so that a move tells without a visit to the start of the object.
    bool m_isPlaced = false;
    /// The drawables on this object that the render world knows, linked through `Drawable::m_nextOnTransform`, so
    /// that a move marks their bounds without a search. Kept by the render world.
    Drawable* m_drawables = nullptr;
    /// The hierarchy again, as plain links between transforms, so that a move reaches the subtree and a pose its
    /// parent without a walk through the scene objects. Kept by the scene object with its own links (`LinkUnder`,
    /// `Unlink`): a parent owns its children's objects while they are linked, and a transform unlinks itself when it
    /// goes.
    Transform* m_firstChild = nullptr;
    Transform* m_nextSibling = nullptr;
    Transform* m_parentLink = nullptr;
    mutable uint64_t m_worldVersion = 0;
    // The local pose as a matrix. A move writes only its last column; a turn or a new scale composes it anew.
    mutable Matrix4 m_localMatrix{1};
    Vector3 m_localPosition{0};
    Quaternion m_localRotation = IdentityRotation;
    Vector3 m_localScale{1};
    Transform* m_previousSibling = nullptr;
    mutable Matrix4 m_localToWorld{1};
    mutable Quaternion m_worldRotation = IdentityRotation;
};

}  // namespace Brask::Engine
