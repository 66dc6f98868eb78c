#pragma once

#include <vector>

#include "engine/math/geometry.h"
#include "engine/math/rect.h"
#include "engine/scene/scene_object.h"
#include "world/cameras/camera_mode_base.h"

namespace Brask {

namespace Engine {
class Collider;
class Drawable;
}  // namespace Engine

/// Frames an object inside a rectangle of the screen, such as the part that a panel leaves free.
class FocusCameraMode final : public CameraModeBase {
public:
    static constexpr CameraModeAttribute Mode{CameraModes::FocusTarget};

    const Ref<Engine::SceneObject>& FocusTarget() const { return m_focusTarget; }
    /// Takes the colliders and renderers of the object and its active children; none computes nothing.
    void SetFocusTarget(const Ref<Engine::SceneObject>& target);

    void Init(const Ref<ITouchCamera>& touchCamera) override;
    void Update() override;

    /// The box of the target's active colliders, else of its renderers, else a zero box at the origin.
    Engine::Bounds GetBounds() const;
    float Distance(const Engine::Bounds& bounds) const;
    /// Moves the camera and its look-at point so that the target sits at the centre of `FocusScreenRect`.
    Vector3 GetOffsetPosition(float distance) const;
    static void EncapsulateColliderBounds(const Engine::Collider& collider, Engine::Bounds& bounds);

    /// From the target towards the camera.
    Vector3 FocusVector{1, 1, 1};
    /// In screen fractions: the top-left corner measured from the screen's top left, then width and height.
    Engine::Rect FocusScreenRect{0, 0, 1, 1};
    Vector3 FocusPoint{0};
    /// `FocusVector` is in world space rather than the target's.
    bool FocusWorldSpace = false;

private:
    Ref<Engine::SceneObject> m_focusTarget;
    float m_cameraDistance = 1;
    std::vector<Ref<Engine::Collider>> m_colliders;
    std::vector<Ref<Engine::Drawable>> m_renderers;
};

/// Orbits a moving object at a zoom.
class FollowTargetMode final : public CameraModeBase {
public:
    static constexpr CameraModeAttribute Mode{CameraModes::FollowTarget};

    void Init(const Ref<ITouchCamera>& touchCamera) override;
    void Update() override;

    Ref<Engine::SceneObject> LookAtTarget;
    float Zoom = 0;
    /// Relative to the settings' reference.
    float Rotation = 0;
    float Tilt = 0;
};

/// Carries out animated moves and cuts to an orbit pose, and says `Done` when it arrives.
class AnimateToCameraMode final : public CameraModeBase {
public:
    static constexpr CameraModeAttribute Mode{CameraModes::AnimateTo};

    void Update() override;
    void UpdateCamera() override;

    /// The look-at point.
    Vector3 DestinationPosition{0};
    float DestinationTilt = 0;
    /// Relative to the settings' reference.
    float DestinationRotation = 0;
    float DestinationZoom = 0;
    float DestinationFov = 0;
};

/// Holds the pose it was started with.
class IdleCameraMode final : public CameraModeBase {
public:
    static constexpr CameraModeAttribute Mode{CameraModes::Idle};

    void Start(const CameraData& cameraData) override;
    void Update() override;

private:
    CameraData m_held;
};

}  // namespace Brask
