#pragma once

#include "core/delegate.h"
#include "core/enum.h"
#include "core/fields.h"
#include "core/vectors.h"
#include "engine/scene/engine_object.h"
#include "foundation/math/tween_utils.h"

namespace Brask {

class CameraData;
class ITouchCamera;

BRASK_ENUM(CameraModes, UserControlled, FollowTarget, FocusTarget, AnimateTo, Idle);

/// One way of moving the world camera. The touch camera calls `Update` once a frame on its active mode, which reads
/// the touch camera's settings afresh each time.
class ICameraMode : public virtual Object {
public:
    /// Raised when a mode with an end, such as an animated move, has reached it.
    Event<> Done;

    virtual const CameraData& CurrentData() const = 0;
    virtual const CameraData& DestinationData() const = 0;
    virtual float Fov() const = 0;
    virtual void SetFov(float fov) = 0;
    virtual float CurrentTransitionTime() const = 0;
    virtual void SetCurrentTransitionTime(float seconds) = 0;
    virtual float TransitionTime() const = 0;
    virtual void SetTransitionTime(float seconds) = 0;
    virtual void Init(const Ref<ITouchCamera>& touchCamera) = 0;
    virtual void Update() = 0;
    virtual void UpdateCamera() = 0;
    virtual void Start(const CameraData& cameraData) = 0;
};

/// How the touch camera and its modes behave in one scene. Every mode reads it afresh each frame, so a change takes
/// effect at once. Angles are in degrees, distances in world units.
class TouchCameraSettings final : public Engine::Asset {
public:
    TouchCameraSettings() = default;
    /// A copy of another's values.
    explicit TouchCameraSettings(const TouchCameraSettings& settings);
    static void Describe(Fields<TouchCameraSettings>& fields);

    /// The orbit distance from the look-at point at zoom 1.
    float MinimumDistanceFromTarget = 50;
    /// The orbit distance at zoom 0.
    float MaximumDistanceFromTarget = 300;
    /// Zoom change per screen width of change in the fingers' spread.
    float ZoomModifier = 2;
    /// Yaw degrees per degree of change in the fingers' angle.
    float RotationModifier = 2;
    /// Gain of a two-finger vertical drag on the tilt.
    float TiltModifier = 2;
    /// The user's yaw band is centred on this plus 90.
    float RotationStart = 90;
    /// Half the width of the user's yaw band.
    float RotationRange = 45;
    /// Pixels of averaged vertical finger movement before a two-finger drag counts as tilt.
    float MinMovementForTilt = 5;
    /// The centre of the tilt band at zoom 1.
    float TiltStart = 45;
    /// The centre of the tilt band at zoom 0.
    float TiltStartMaxZoom = 45;
    /// Seconds of pan and gesture inertia after release.
    float VelocityTime = 0.5f;
    /// Half the width of the tilt band.
    float TiltRange = 30;
    /// Seconds of the blend when a mode starts.
    float TransitionTime = 0.333f;
    TweenUtils::TweenTypes TransitionTween = TweenUtils::TweenTypes::EaseInOut;
    float Fov = 50;
    /// Take the recorded pose when the scene opens.
    bool RestoreLastCameraPosition = true;
    /// Hold the user's yaw at `RotationStart` + 90.
    bool LockRotation = true;
};

/// A pose of the touch camera as a scene sets it.
class TouchCameraProperties final : public Object {
public:
    static void Describe(Fields<TouchCameraProperties>& fields);

    float Zoom = 1;
    float Rotation = 0;
    float Tilt = 45;
    Vector3 Position{0};
};

}  // namespace Brask
