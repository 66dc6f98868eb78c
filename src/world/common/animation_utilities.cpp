/*
 * Implements small components and animator state behaviours that vary animation, turn objects and
 * pick materials. Parameter sets resolve names to hashes once, then write their values to an
 * animator whenever they are applied. A pool makes its copies on waking and searches them by a
 * free flag, which a state behaviour can set on entering a state and clear on leaving it.
 * Billboards share a listener base that hands them camera transforms late in the frame, and they
 * skip the turn when too little has changed. Other parts randomise start times, delays and idles,
 * or aim an object at a target.
 */
#include "world/common/animation_utilities.h"

#include "core/fields.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/math/random.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "world/cameras/galaxy_map_camera.h"
#include "world/cameras/game_camera.h"

namespace Brask {

void AnimatorParam::Describe(Fields<AnimatorParam>& fields) {
    fields.Add("Name", &AnimatorParam::Name);
}

void AnimatorParam::Initialize() {
    // -1 marks a hash not yet worked out. Once it is set, a later change to Name has no effect,
    // while OnInitialize still runs on every call.
    if (m_nameHash == -1) m_nameHash = Engine::Animator::StringToHash(Name);
    OnInitialize();
}

void AnimatorIntParam::Describe(Fields<AnimatorIntParam>& fields) {
    fields.Base<AnimatorParam>().Add("Value", &AnimatorIntParam::Value);
}

void AnimatorIntParam::OnApply(Engine::Animator& animator) {
    animator.SetInteger(m_nameHash, Value);
}

void AnimatorTriggerParam::OnApply(Engine::Animator& animator) {
    animator.SetTrigger(m_nameHash);
}

void AnimatorParams::Describe(Fields<AnimatorParams>& fields) {
    fields.Add("Ints", &AnimatorParams::Ints).Add("Triggers", &AnimatorParams::Triggers);
}

void AnimatorParams::Initialize() {
    if (m_bInitialized) return;
    // From here on the list is fixed: entries added to Ints or Triggers later are not picked up,
    // though a changed Value is, because it is read when applied.
    m_bInitialized = true;
    m_params.reserve(Ints.size() + Triggers.size());
    // The order of these two loops is the order of application. Empty slots are dropped here so
    // that the loops over m_params need no null check.
    for (const auto& trigger : Triggers) {
        if (trigger) m_params.push_back(trigger);
    }
    for (const auto& integer : Ints) {
        if (integer) m_params.push_back(integer);
    }
    for (const auto& param : m_params) param->Initialize();
}

void AnimatorParams::ApplyParams(Engine::Animator& animator) {
    // Callers need not initialize the set first; after the first call this returns at once.
    Initialize();
    for (const auto& param : m_params) param->Apply(animator);
}

void ResetableAnimator::Describe(Fields<ResetableAnimator>& fields) {
    fields.Base<Component>()
        .Add("IsFree", &ResetableAnimator::IsFree)
        .Method("AnimationReset", &ResetableAnimator::AnimationReset)
        .Method("InUse", &ResetableAnimator::InUse);
}

void ResetableAnimator::AnimationReset() {
    // The flag is set before the event is raised, so a listener that asks the pool for a free
    // animator can already be given this one.
    IsFree = true;
    OnReset.Raise(Ref<ResetableAnimator>(this));
}

void ResetableAnimatorPool::Describe(Fields<ResetableAnimatorPool>& fields) {
    fields.Base<Component>()
        .Add("Template", &ResetableAnimatorPool::Template)
        .Add("PoolSize", &ResetableAnimatorPool::PoolSize);
}

void ResetableAnimatorPool::OnWake() {
    // Without a template the pool stays empty and GetFree returns null, as it does with a PoolSize
    // of zero or less.
    if (!Template) return;
    for (int i = 0; i < PoolSize; ++i) {
        m_resetableAnimators.push_back(Engine::Instantiate(Template, GetSceneObject(), Engine::Keep::Local));
    }
}

// Finding an animator does not reserve it: until InUse clears the flag, a second call returns the
// same one. The pool does not grow, so callers must handle null when none is free.
Ref<ResetableAnimator> ResetableAnimatorPool::GetFree() const {
    for (const auto& animator : m_resetableAnimators) {
        if (animator && animator->IsFree) return animator;
    }
    return nullptr;
}

void ResetStateBehaviour::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& /*state*/) {
    // The flag records that the search was made, not that it succeeded, so an animator without the
    // component is searched only once.
    if (!m_looked) {
        m_looked = true;
        m_resetableAnimator = animator.GetComponent<ResetableAnimator>();
    }
    if (const auto resetable = m_resetableAnimator.Lock()) resetable->AnimationReset();
}

// Relies on OnStateEnter having looked up the component; if none was found, leaving the state does
// nothing.
void ResetStateBehaviour::OnStateExit(Engine::Animator& /*animator*/, const Engine::AnimatorStateInfo& /*state*/) {
    if (const auto resetable = m_resetableAnimator.Lock()) resetable->InUse();
}

void AnimatorSpeedAdjuster::Describe(Fields<AnimatorSpeedAdjuster>& fields) {
    fields.Base<Component>()
        .Add("TargetAnimator", &AnimatorSpeedAdjuster::TargetAnimator)
        .Add("AdjustedSpeed", &AnimatorSpeedAdjuster::AdjustedSpeed);
}

void AnimatorSpeedAdjuster::OnStart() {
    if (TargetAnimator) TargetAnimator->SetSpeed(AdjustedSpeed);
}

void StateRandomDelay::Describe(Fields<StateRandomDelay>& fields) {
    fields.Base<StateBehaviour>().Add("DelayRange", &StateRandomDelay::DelayRange);
}

void StateRandomDelay::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& /*state*/) {
    // Speed 0 freezes the animator on entry, and OnStateUpdate releases it. With a drawn delay of
    // 1.2 seconds and frames of 0.5, the timer goes 0.7, 0.2, -0.3, so the third update starts
    // playback.
    animator.SetSpeed(0);
    m_timer = Engine::Random::Range(DelayRange.x, DelayRange.y);
}

void StateRandomDelay::OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& /*state*/) {
    m_timer -= Engine::Time::DeltaTime();
    // The timer stays below zero afterwards, so each later update in this state sets speed 1 again
    // and replaces any other speed given meanwhile.
    if (m_timer <= 0) animator.SetSpeed(1);
}

void RandomAnim::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& /*state*/) {
    // The integer range leaves out its upper bound, so the index is 0, 1, 2 or 3.
    animator.SetInteger(IdleIndexParameter, Engine::Random::Range(0, 4));
}

void RandomStartTime::Describe(Fields<RandomStartTime>& fields) {
    fields.Base<Component>().Add("_layerIndex", &RandomStartTime::_layerIndex);
}

void RandomStartTime::OnEnable() {
    const auto animator = GetComponent<Engine::Animator>();
    if (!animator) return;
    const auto state = animator->CurrentState();
    // A hash of 0 is taken to mean that there is no current state to replay.
    if (state.NameHash == 0) return;
    // The second argument is a fraction of the state's length, not seconds. A new one is drawn
    // each time the component is enabled.
    animator->Play(state.NameHash, Engine::Random::Range(0.0f, 1.0f));
}

void RandomStartTimeLegacy::Describe(Fields<RandomStartTimeLegacy>& fields) {
    fields.Base<Component>()
        .Add("AnimationComponent", &RandomStartTimeLegacy::AnimationComponent)
        .Add("AnimationName", &RandomStartTimeLegacy::AnimationName);
}

void RandomStartTimeLegacy::OnWake() {
    if (!AnimationComponent || !AnimationComponent->Graph()) return;
    for (const auto& state : AnimationComponent->Graph()->States) {
        // The first state with the name is used; if none matches, nothing is played.
        if (state.Name != AnimationName) continue;
        const float length = state.Clip ? state.Clip->Length() : 0;
        m_clipToOffset = Engine::Random::Range(0.0f, length);
        // Play takes a fraction, so the drawn seconds are divided by the length: 1 second into a 4
        // second clip gives 0.25. A missing or zero-length clip starts at 0 and avoids dividing by
        // zero.
        AnimationComponent->Play(AnimationName, length > 0 ? m_clipToOffset / length : 0);
        return;
    }
}

void AnimationEventController::Describe(Fields<AnimationEventController>& fields) {
    fields.Base<Component>()
        .Add("Targets", &AnimationEventController::Targets)
        .Method("ToggleTarget", &AnimationEventController::ToggleTarget);
}

void AnimationEventController::ToggleTarget(int targetID) {
    if (targetID < 0 || targetID >= static_cast<int>(Targets.size())) return;
    if (const auto& target = Targets[static_cast<size_t>(targetID)]) target->SetActive(!target->ActiveSelf());
}

void DestroySelfParticle::OnWake() {
    const auto particles = GetComponent<Engine::ParticleSystem>();
    // Destruction is scheduled at once with the effect's duration as delay; an object without a
    // particle system gets a delay of 0.
    Engine::Destroy(GetSceneObject(), particles ? particles->Duration : 0);
}

// OwnTransform is filled here, so a subclass that overrides OnWake must call this one before its
// billboard code runs.
void GameCameraListener::OnWake() {
    m_transform = GetTransform();
}

void GameCameraListener::OnLateFrame() {
    // The rig carries the game camera; what turns and moves is the camera below it.
    if (const auto camera = GameCamera::Active(); camera && camera->CameraComponent) {
        OnCameraTransformChanged(*camera->CameraComponent->GetTransform());
    }
    // Not an alternative to the game camera: if both are active, listeners are called twice and
    // the galaxy map camera has the last word.
    if (const auto camera = GalaxyMapCamera::Active(); camera && camera->CachedTransform()) {
        OnCameraTransformChanged(*camera->CachedTransform());
    }
}

void AtmosphereBillboard::OnCameraTransformChanged(const Engine::Transform& cameraTransform) {
    const Vector3 distance = cameraTransform.Position() - OwnTransform()->Position();
    // The comparison is with the offset last acted on, not last frame's, so slow drift adds up
    // until it exceeds about 0.003 units, the square root of 0.00001. The huge initial
    // m_prevDistance lets the first call through.
    if (Engine::SquaredLength(distance - m_prevDistance) < 0.00001f) return;
    m_prevDistance = distance;
    OwnTransform()->SetRotation(Engine::LookRotation(distance, Engine::Axis::Up));
}

void AxisAlignedBillboard::OnCameraTransformChanged(const Engine::Transform& cameraTransform) {
    const Quaternion rotation = cameraTransform.Rotation();
    // For unit rotations the dot product is the cosine of half the angle between them, so this
    // tolerance ignores turns below roughly 0.1 degrees. The all-zero initial rotation gives 0,
    // which forces the first update.
    if (glm::dot(m_prevCameraRotation, rotation) >= RotTolerance) return;
    m_prevCameraRotation = rotation;
    const Vector3 facing = -cameraTransform.Forward();
    const Vector3 up = Engine::Axis::Up;
    // The double cross product removes the vertical part of facing and flips its sign. With up (0,
    // 1, 0) and a camera forward of (0, -0.6, 0.8), facing is (0, 0.6, -0.8), the inner product
    // (-0.8, 0, 0) and the outer (0, 0, 0.8): the camera's forward, flattened.
    OwnTransform()->SetRotation(Engine::LookRotation(glm::cross(up, glm::cross(up, facing)), up));
}

void ScreenAlignedBillboard::OnCameraTransformChanged(const Engine::Transform& cameraTransform) {
    const Quaternion rotation = cameraTransform.Rotation();
    // Comparing with the object's own rotation needs no stored value, and also corrects a turn
    // made by other code.
    if (glm::dot(rotation, OwnTransform()->Rotation()) < RotTolerance) OwnTransform()->SetRotation(rotation);
}

void LookAt::Describe(Fields<LookAt>& fields) {
    fields.Base<Component>().Add("TargetName", &LookAt::TargetName);
}

void LookAt::OnWake() {
    // The name is looked up only on waking, so an object that appears later or a changed
    // TargetName is not noticed.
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
    // _lookAtAxis serves as the up direction here. The offset must follow, since LookAt replaces
    // the rotation, and the axis lock comes last so that it also covers the offset.
    transform->LookAt(_objectToLookAt->Position(), _lookAtAxis);
    transform->Rotate(_rotationOffset);
    const Vector3 euler = transform->EulerAngles();
    // A lock keeps one angle and zeroes the other two: (20, 75, 5) locked on Y becomes (0, 75, 0).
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
    // The main camera is fetched once and kept, and this must come before the single look below.
    // If there is none, LookAtTheCamera does nothing.
    if (!lookAtCamera) lookAtCamera = Engine::Camera::Main();
    if (lookOnlyOnAwake) LookAtTheCamera();
}

void LookAtCamera::OnFrame() {
    if (!lookOnlyOnAwake) LookAtTheCamera();
}

void LookAtCamera::LookAtTheCamera() {
    if (lookAtCamera) GetTransform()->LookAt(lookAtCamera->GetTransform()->Position());
}

void RandomMaterial::Describe(Fields<RandomMaterial>& fields) {
    fields.Base<Component>()
        .Add("targetRenderer", &RandomMaterial::targetRenderer)
        .Add("materials", &RandomMaterial::materials);
}

void RandomMaterial::OnStart() {
    if (materials.empty() || !targetRenderer) return;
    // The upper bound is exclusive, so three materials give index 0 to 2; the check above keeps
    // the range from being empty.
    const int index = Engine::Random::Range(0, static_cast<int>(materials.size()));
    targetRenderer->SetSharedMaterial(materials[static_cast<size_t>(index)]);
}

// Converts a size in screen pixels to world units at the position's depth; without a main camera
// the size comes back unchanged.
float GizmoUtils::GetGizmoSize(const Vector3& position, float size) {
    const auto camera = Engine::Camera::Main();
    if (!camera) return size;
    const auto& transform = camera->GetTransform();
    const Vector3 cameraPosition = transform->Position();
    // Depth along the view direction, not straight distance, because that is what sets the scale
    // on screen.
    const float z = glm::dot(position - cameraPosition, transform->Forward());
    const Vector3 a = camera->WorldToScreenPoint(cameraPosition + transform->TransformDirection({0, 0, z}));
    const Vector3 b = camera->WorldToScreenPoint(cameraPosition + transform->TransformDirection({1, 0, z}));
    // The two points lie one unit apart sideways at that depth, so their screen distance is pixels
    // per unit: at 50 pixels, a size of 100 gives 2 units. The lower limit prevents division by
    // zero.
    return size / std::max(glm::length(a - b), 0.0001f);
}

}  // namespace Brask
