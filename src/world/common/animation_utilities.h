#pragma once

#include <vector>

#include "core/delegate.h"
#include "core/enum.h"
#include "engine/animation/animation_graph.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Animator;
class Camera;
class Drawable;
class Material;
}  // namespace Engine

/// One parameter that an object template sets on an animator.
class AnimatorParam : public Object {
public:
    static void Describe(Fields<AnimatorParam>& fields);

    /// Works out the parameter's id once.
    void Initialize();
    void Apply(Engine::Animator& animator) { OnApply(animator); }
    int NameHash() const { return m_nameHash; }

    String Name;

protected:
    virtual void OnApply(Engine::Animator& /*animator*/) {}
    virtual void OnInitialize() {}

    int m_nameHash = -1;
};

class AnimatorIntParam final : public AnimatorParam {
public:
    static void Describe(Fields<AnimatorIntParam>& fields);

    int Value = 0;

private:
    void OnApply(Engine::Animator& animator) override;
};

class AnimatorTriggerParam final : public AnimatorParam {
public:
    static void Describe(Fields<AnimatorTriggerParam>& fields) { fields.Base<AnimatorParam>(); }

private:
    void OnApply(Engine::Animator& animator) override;
};

/// A set of animator parameters, applied triggers first.
class AnimatorParams final : public Object {
public:
    static void Describe(Fields<AnimatorParams>& fields);

    void Initialize();
    void ApplyParams(Engine::Animator& animator);

    std::vector<Ref<AnimatorIntParam>> Ints;
    std::vector<Ref<AnimatorTriggerParam>> Triggers;

private:
    std::vector<Ref<AnimatorParam>> m_params;
    bool m_bInitialized = false;
};

/// An animation that a pool hands out, and that tells when it has played through and is free again.
class ResetableAnimator final : public Engine::Component {
public:
    static void Describe(Fields<ResetableAnimator>& fields);

    /// Bound to the animation's events.
    void AnimationReset();
    void InUse() { IsFree = false; }

    bool IsFree = true;
    Event<const Ref<ResetableAnimator>&> OnReset;

private:
    void OnDestroy() override { OnReset.Clear(); }
};

/// `PoolSize` copies of a resettable animation, made when the pool wakes.
class ResetableAnimatorPool final : public Engine::Component {
public:
    static void Describe(Fields<ResetableAnimatorPool>& fields);

    /// The first free one in the order made, or none.
    Ref<ResetableAnimator> GetFree() const;
    const std::vector<Ref<ResetableAnimator>>& Animators() const { return m_resetableAnimators; }

    Ref<ResetableAnimator> Template;
    int PoolSize = 5;

private:
    void OnWake() override;

    std::vector<Ref<ResetableAnimator>> m_resetableAnimators;
};

/// Frees the animated object's `ResetableAnimator` while its state plays.
class ResetStateBehaviour final : public Engine::StateBehaviour {
public:
    static void Describe(Fields<ResetStateBehaviour>& fields) { fields.Base<StateBehaviour>(); }

    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;
    void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;

private:
    WeakRef<ResetableAnimator> m_resetableAnimator;
    bool m_looked = false;
};

/// Gives an animator its playback speed when started.
class AnimatorSpeedAdjuster final : public Engine::Component {
public:
    static void Describe(Fields<AnimatorSpeedAdjuster>& fields);

    Ref<Engine::Animator> TargetAnimator;
    float AdjustedSpeed = 1;

private:
    void OnStart() override;
};

/// Holds its state for a random time before it plays.
class StateRandomDelay final : public Engine::StateBehaviour {
public:
    static void Describe(Fields<StateRandomDelay>& fields);

    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;
    void OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;

    /// Least and greatest seconds.
    Vector2 DelayRange{0, 0};

private:
    float m_timer = 0;
};

/// Picks one of four idle animations on entering its state.
class RandomAnim final : public Engine::StateBehaviour {
public:
    static constexpr const char* IdleIndexParameter = "IdleIndex";

    static void Describe(Fields<RandomAnim>& fields) { fields.Base<StateBehaviour>(); }

    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;
};

/// Replays the animator's current state from a random point, so that copies of one template do not move in step.
class RandomStartTime final : public Engine::Component {
public:
    static void Describe(Fields<RandomStartTime>& fields);

    /// Our animators have one layer; other indices reach that one too.
    int _layerIndex = 0;

private:
    void OnEnable() override;
};

/// Starts a named state of a clip animation at a random time of its clip when the object wakes.
class RandomStartTimeLegacy final : public Engine::Component {
public:
    static void Describe(Fields<RandomStartTimeLegacy>& fields);

    Ref<Engine::Animator> AnimationComponent;
    String AnimationName;

private:
    void OnWake() override;

    float m_clipToOffset = 0;
};

/// Flips the active state of listed objects from animation events.
class AnimationEventController final : public Engine::Component {
public:
    static void Describe(Fields<AnimationEventController>& fields);

    void ToggleTarget(int targetID);

    std::vector<Ref<Engine::SceneObject>> Targets;
};

/// Destroys its object once its particle effect has run its course.
class DestroySelfParticle final : public Engine::Component {
public:
    static void Describe(Fields<DestroySelfParticle>& fields) { fields.Base<Component>(); }

private:
    void OnWake() override;
};

/// Told, after the frame, where the world camera and the galaxy map camera are.
class GameCameraListener : public Engine::Component {
public:
    static constexpr float RotTolerance = 0.99999964f;
    static constexpr float DstTolerance = 1e-5f;

    static void Describe(Fields<GameCameraListener>& fields) { fields.Base<Component>(); }

protected:
    virtual void OnCameraTransformChanged(const Engine::Transform& cameraTransform) = 0;
    const Ref<Engine::Transform>& OwnTransform() const { return m_transform; }

    void OnWake() override;

private:
    void OnLateFrame() override;

    Ref<Engine::Transform> m_transform;
};

/// Faces the camera from wherever it is.
class AtmosphereBillboard final : public GameCameraListener {
public:
    static void Describe(Fields<AtmosphereBillboard>& fields) { fields.Base<GameCameraListener>(); }

private:
    void OnCameraTransformChanged(const Engine::Transform& cameraTransform) override;

    Vector3 m_prevDistance = Vector3(0, 0, 1) * 1e10f;
};

/// Stays upright and turns about the vertical axis with the camera.
class AxisAlignedBillboard final : public GameCameraListener {
public:
    static void Describe(Fields<AxisAlignedBillboard>& fields) { fields.Base<GameCameraListener>(); }

private:
    void OnCameraTransformChanged(const Engine::Transform& cameraTransform) override;

    Quaternion m_prevCameraRotation{0, 0, 0, 0};
};

/// Takes the camera's rotation.
class ScreenAlignedBillboard final : public GameCameraListener {
public:
    static void Describe(Fields<ScreenAlignedBillboard>& fields) { fields.Base<GameCameraListener>(); }

private:
    void OnCameraTransformChanged(const Engine::Transform& cameraTransform) override;
};

/// Looks every frame at the scene object of a name.
class LookAt final : public Engine::Component {
public:
    static void Describe(Fields<LookAt>& fields);

    String TargetName;

private:
    void OnWake() override;
    void OnFrame() override;

    WeakRef<Engine::SceneObject> m_target;
};

BRASK_ENUM(LockAxis, NONE, X, Y, Z);

/// Looks every frame at an object, turned by an offset, and optionally about one axis only.
class LookAtObject final : public Engine::Component {
public:
    static void Describe(Fields<LookAtObject>& fields);

    const Ref<Engine::Transform>& ObjectToLookAt() const { return _objectToLookAt; }
    void SetObjectToLookAt(const Ref<Engine::Transform>& target) { _objectToLookAt = target; }

    Vector3 _lookAtAxis{0, 1, 0};
    LockAxis _lockOnAxis = LockAxis::NONE;
    /// Euler degrees, applied locally.
    Vector3 _rotationOffset{0};
    Ref<Engine::Transform> _objectToLookAt;

private:
    void OnWake() override;
    void OnFrame() override;

    WeakRef<Engine::Transform> _transform;
};

/// Looks at a camera, the main one unless another is given: once, or every frame.
class LookAtCamera final : public Engine::Component {
public:
    static void Describe(Fields<LookAtCamera>& fields);

    void LookAtTheCamera();

    Ref<Engine::Camera> lookAtCamera;
    bool lookOnlyOnAwake = false;

private:
    void OnStart() override;
    void OnFrame() override;
};

/// Gives a renderer one of several materials at random.
class RandomMaterial final : public Engine::Component {
public:
    static void Describe(Fields<RandomMaterial>& fields);

    Ref<Engine::Drawable> targetRenderer;
    std::vector<Ref<Engine::Material>> materials;

private:
    void OnStart() override;
};

class GizmoUtils {
public:
    GizmoUtils() = delete;

    /// A size that looks the same on screen at that position, for the current camera.
    static float GetGizmoSize(const Vector3& position, float size);
};

}  // namespace Brask
