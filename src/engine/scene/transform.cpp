#include "engine/scene/transform.h"

#include "core/engine_log.h"
#include "core/fields.h"
#include "engine/scene/drawable_tracker.h"
#include "engine/scene/scene_object.h"

namespace Brask::Engine {
namespace {

bool IsIdentityPose(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    return position == Vector3(0) && rotation == IdentityRotation && scale == Vector3(1);
}

void TellPoseSharingChanged() {
    if (IDrawableTracker* tracker = IDrawableTracker::Instance()) tracker->PoseSharingChanged();
}

}  // namespace

void Transform::Describe(Fields<Transform>& fields) {
    // The angles are for authors. They come before the rotation, so that a copy ends up with the exact quaternion.
    fields.Base<Component>()
        .Property("LocalPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
        .Property("LocalEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("LocalRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
        .Property("LocalScale", &Transform::LocalScale, &Transform::SetLocalScale);
}

void Transform::SetLocalPosition(const Vector3& position) {
    StoreLocalPosition(position);
    if (m_hearsPositionSets) OnLocalPositionSet();
}

void Transform::StoreLocalPosition(const Vector3& position) {
    if (position == m_localPosition) return;
    m_localPosition = position;
    // The translation is the matrix's last column, whatever the rotation and scale.
    m_localMatrix[3] = Vector4(position, 1);
    const bool isIdentity = IsIdentityPose(m_localPosition, m_localRotation, m_localScale);
    if (std::exchange(m_localIsIdentity, isIdentity) != isIdentity) TellPoseSharingChanged();
    MarkMoved();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    if (rotation == m_localRotation) return;
    const bool isUnit = std::abs(glm::dot(rotation, rotation) - 1) < 1e-6f;
    m_localRotation = isUnit ? rotation : Normalized(rotation);
    MarkTurned();
    MarkMoved();
}

void Transform::SetLocalScale(const Vector3& scale) {
    if (scale == m_localScale) return;
    m_localScale = scale;
    MarkTurned();
    MarkMoved();
}

void Transform::SetPosition(const Vector3& position) {
    const Ref<Transform> parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const {
    const Transform& owner = PoseOwner();
    return owner.m_parentLink ? owner.m_worldRotation : owner.m_localRotation;
}

void Transform::SetRotation(const Quaternion& rotation) {
    const Ref<Transform> parent = Parent();
    SetLocalRotation(parent ? Inverse(parent->Rotation()) * rotation : rotation);
}

Vector3 Transform::WorldScale() const {
    const glm::mat3 unrotated = glm::mat3_cast(Inverse(Rotation())) * glm::mat3(LocalToWorld());
    return {unrotated[0][0], unrotated[1][1], unrotated[2][2]};
}

void Transform::SetWorldScale(const Vector3& scale) {
    SetLocalScale(Vector3(1));
    SetLocalScale(scale * SafeReciprocal(WorldScale()));
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 direction = Normalized(worldPoint - Position());
    if (direction != Vector3(0)) SetRotation(LookRotation(direction, worldUp));
}

void Transform::Rotate(const Vector3& eulerDegrees) {
    SetLocalRotation(m_localRotation * FromEuler(eulerDegrees));
}

void Transform::RotateAround(const Vector3& worldPoint, const Vector3& worldAxis, float degrees) {
    const Quaternion turn = AngleAxis(degrees, worldAxis);
    SetPosition(worldPoint + turn * (Position() - worldPoint));
    SetRotation(turn * Rotation());
}

const Matrix4& Transform::LocalToWorld() const {
    const Transform& owner = PoseOwner();
    return owner.m_parentLink ? owner.m_localToWorld : owner.m_localMatrix;
}

const Transform& Transform::PoseOwner() const {
    const Transform* owner = this;
    owner->UpdateWorld();
    while (owner->m_sharesParentPose && owner->m_parentLink) {
        owner = owner->m_parentLink;
        owner->UpdateWorld();
    }
    return *owner;
}

Matrix4 Transform::WorldToLocal() const {
    const Matrix4 own = ComposeInverseMatrix(m_localPosition, m_localRotation, m_localScale);
    const Ref<Transform> parent = Parent();
    return parent ? own * parent->WorldToLocal() : own;
}

Ref<Transform> Transform::Parent() const {
    const Ref<SceneObject> parent = GetSceneObject() ? GetSceneObject()->Parent() : nullptr;
    return parent ? parent->GetTransform() : nullptr;
}

void Transform::SetParent(const Ref<Transform>& parent, Keep keep) {
    GetSceneObject()->SetParent(parent.Get() ? parent->GetSceneObject() : nullptr, keep);
}

int Transform::ChildCount() const {
    return GetSceneObject()->ChildCount();
}

Ref<Transform> Transform::GetChild(int index) const {
    return GetSceneObject()->GetChild(index)->GetTransform();
}

void Transform::TearDown() {
    if (!GetSceneObject() || GetTransform() != this) {
        m_isPlaced = false;
        return Component::TearDown();
    }
    EngineLog::Error(fmt::format("The transform of {} cannot be destroyed on its own", GetSceneObject()->Path()));
}

void Transform::MarkTurned() {
    m_localIsStale = true;
    // The flag itself is set once the matrix is composed; whoever remembers whose pose is shared hears of it now.
    if (IsIdentityPose(m_localPosition, m_localRotation, m_localScale) != m_localIsIdentity) TellPoseSharingChanged();
}

void Transform::MarkMoved() {
    m_worldIsStale = true;
    m_hasChanged = true;
    // A transform is destroyed with its object, so its own mark tells without a visit to the object.
    if (!m_isPlaced) return;
    if (m_drawables) {
        if (IDrawableTracker* tracker = IDrawableTracker::Instance()) tracker->MarkMoved(m_drawables);
    }
    for (Transform* child = m_firstChild; child; child = child->m_nextSibling) child->MarkSubtreeMoved();
    if (m_hearsMoves) OnMoved();
}

void Transform::MarkSubtreeMoved() {
    // Runs for every object of a moved subtree each frame: the links only, no references and no scene objects.
    m_worldIsStale = true;
    m_hasChanged = true;
    if (m_drawables) {
        if (IDrawableTracker* tracker = IDrawableTracker::Instance()) tracker->MarkMoved(m_drawables);
    }
    for (Transform* child = m_firstChild; child; child = child->m_nextSibling) child->MarkSubtreeMoved();
    if (m_hearsMoves) OnMoved();
}

Transform::~Transform() {
    UnlinkAll();
}

void Transform::LinkUnder(Transform* parent) {
    UnlinkFromParent();
    if (!parent || parent == this) return;
    m_parentLink = parent;
    TellPoseSharingChanged();
    // Order among siblings means nothing to the walks, so the new one goes first.
    m_nextSibling = std::exchange(parent->m_firstChild, this);
    if (m_nextSibling) m_nextSibling->m_previousSibling = this;
}

void Transform::UnlinkFromParent() {
    if (m_previousSibling) {
        m_previousSibling->m_nextSibling = m_nextSibling;
    } else if (m_parentLink) {
        m_parentLink->m_firstChild = m_nextSibling;
    }
    if (m_nextSibling) m_nextSibling->m_previousSibling = m_previousSibling;
    // Without a parent the pose is worked out anew from its own.
    if (m_parentLink) {
        m_worldIsStale = true;
        TellPoseSharingChanged();
    }
    m_parentLink = m_nextSibling = m_previousSibling = nullptr;
}

void Transform::UnlinkAll() {
    UnlinkFromParent();
    while (m_firstChild) m_firstChild->UnlinkFromParent();
}

void Transform::UpdateWorld() const {
    if (!std::exchange(m_worldIsStale, false)) return;
    // One count for all transforms, so that a replaced transform never repeats a version of the one before.
    static uint64_t s_versions = 0;
    m_worldVersion = ++s_versions;
    if (std::exchange(m_localIsStale, false)) {
        m_localMatrix = ComposeMatrix(m_localPosition, m_localRotation, m_localScale);
        m_localIsIdentity = IsIdentityPose(m_localPosition, m_localRotation, m_localScale);
    }
    const Transform* parent = m_parentLink;
    // Most children of a model sit at their parent's origin: they read the parent's pose when asked.
    m_sharesParentPose = parent && m_localIsIdentity;
    // Without a parent the world pose is the local one, read where it lies: a moved root writes no copy of it.
    if (m_sharesParentPose || !parent) return;
    const Transform& owner = parent->PoseOwner();
    const bool ownerIsRoot = !owner.m_parentLink;
    m_localToWorld = (ownerIsRoot ? owner.m_localMatrix : owner.m_localToWorld) * m_localMatrix;
    m_worldRotation = (ownerIsRoot ? owner.m_localRotation : owner.m_worldRotation) * m_localRotation;
}

}  // namespace Brask::Engine
