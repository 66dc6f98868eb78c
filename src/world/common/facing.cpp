/*
 * Turns scene objects towards cameras or other objects. The billboards share a late-frame hook
 * that hands them the active game camera's transform and then the galaxy map camera's, and they
 * skip the write when little has changed. The other components turn themselves at start or in
 * their frame hook, towards a target that was assigned or looked up once.
 */
#include "world/common/facing.h"

#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/cameras/galaxy_map_camera.h"
#include "world/cameras/game_camera.h"

namespace Brask {

void GameCameraListener::OnWake() {
    m_transform = GetTransform();
}

void GameCameraListener::OnLateFrame() {
    // The rig carries the game camera; what turns and moves is the camera below it.
    if (const auto camera = GameCamera::Active(); camera && camera->CameraComponent) {
        OnCameraTransformChanged(*camera->CameraComponent->GetTransform());
    }
    // With both cameras active a listener is called twice in the frame, and this second call has
    // the last word.
    if (const auto camera = GalaxyMapCamera::Active(); camera && camera->CachedTransform()) {
        OnCameraTransformChanged(*camera->CachedTransform());
    }
}

void AtmosphereBillboard::OnCameraTransformChanged(const Engine::Transform& cameraTransform) {
    const Vector3 distance = cameraTransform.Position() - OwnTransform()->Position();
    // The limit is on a squared length, so shifts under about 0.003 units are ignored. The offset
    // is stored only when applied, so slow drift adds up until it passes.
    if (Engine::SquaredLength(distance - m_prevDistance) < 0.00001f) return;
    m_prevDistance = distance;
    OwnTransform()->SetRotation(Engine::LookRotation(distance, Engine::Axis::Up));
}

void AxisAlignedBillboard::OnCameraTransformChanged(const Engine::Transform& cameraTransform) {
    const Quaternion rotation = cameraTransform.Rotation();
    // The dot product is the cosine of half the angle between the rotations, so the tolerance is
    // about 0.1 degrees. The initial zero quaternion gives 0 and forces the first turn.
    if (glm::dot(m_prevCameraRotation, rotation) >= RotTolerance) return;
    m_prevCameraRotation = rotation;
    const Vector3 facing = -cameraTransform.Forward();
    const Vector3 up = Engine::Axis::Up;
    // The double cross product drops the vertical part and flips the sign: a facing of (-0.6, 0.8,
    // 0) gives a look direction of (0.6, 0, 0).
    OwnTransform()->SetRotation(Engine::LookRotation(glm::cross(up, glm::cross(up, facing)), up));
}

void ScreenAlignedBillboard::OnCameraTransformChanged(const Engine::Transform& cameraTransform) {
    const Quaternion rotation = cameraTransform.Rotation();
    if (glm::dot(rotation, OwnTransform()->Rotation()) < RotTolerance) OwnTransform()->SetRotation(rotation);
}

void LookAt::Describe(Fields<LookAt>& fields) {
    fields.Base<Component>().Add("TargetName", &LookAt::TargetName);
}

void LookAt::OnWake() {
    if (!TargetName.IsNullOrEmpty()) m_target = Engine::SceneObject::Find(TargetName);
}

void LookAt::OnFrame() {
    if (const auto target = m_target.Lock(); target) {
        GetTransform()->LookAt(target->GetTransform()->Position(), Engine::Axis::Up);
    }
}

void LookAtObject::Describe(Fields<LookAtObject>& fields) {
    fields.Base<Component>()
        .Add("_lookAtAxis", &LookAtObject::_lookAtAxis)
        .Add("_lockOnAxis", &LookAtObject::_lockOnAxis)
        .Add("_rotationOffset", &LookAtObject::_rotationOffset)
        .Add("_objectToLookAt", &LookAtObject::_objectToLookAt);
}

void LookAtObject::OnWake() {
    _transform = GetTransform();
}

void LookAtObject::OnFrame() {
    const auto transform = _transform.Lock();
    if (!_objectToLookAt || !transform) return;
    transform->LookAt(_objectToLookAt->Position(), _lookAtAxis);
    transform->Rotate(_rotationOffset);
    const Vector3 euler = transform->EulerAngles();
    // The lock comes after the offset and zeroes the other two angles: (10, 30, 5) locked to Y
    // becomes (0, 30, 0).
    switch (_lockOnAxis) {
        case LockAxis::NONE: return;
        case LockAxis::X: transform->SetEulerAngles({euler.x, 0, 0}); return;
        case LockAxis::Y: transform->SetEulerAngles({0, euler.y, 0}); return;
        case LockAxis::Z: transform->SetEulerAngles({0, 0, euler.z}); return;
    }
}

void LookAtCamera::Describe(Fields<LookAtCamera>& fields) {
    fields.Base<Component>()
        .Add("lookAtCamera", &LookAtCamera::lookAtCamera)
        .Add("lookOnlyOnAwake", &LookAtCamera::lookOnlyOnAwake);
}

void LookAtCamera::OnStart() {
    if (!lookAtCamera) lookAtCamera = Engine::Camera::Main();
    if (lookOnlyOnAwake) LookAtTheCamera();
}

void LookAtCamera::OnFrame() {
    if (!lookOnlyOnAwake) LookAtTheCamera();
}

void LookAtCamera::LookAtTheCamera() {
    if (lookAtCamera) GetTransform()->LookAt(lookAtCamera->GetTransform()->Position());
}

}  // namespace Brask
