#pragma once

#include <optional>

#include "contracts/world/camera_data.h"
#include "contracts/world/camera_modes.h"
#include "contracts/world/camera_position_types.h"
#include "core/delegate.h"
#include "engine/math/geometry.h"
#include "engine/math/rect.h"

namespace Brask {

namespace Engine {
class Camera;
class SceneObject;
}  // namespace Engine

/// The controller of the world camera of the base and sector scenes: everything that steers the camera does it here.
/// Main thread only.
class ITouchCamera : public virtual Object {
public:
    /// Read afresh every frame by the camera and its modes; may be swapped at run time.
    virtual const Ref<TouchCameraSettings>& Settings() const = 0;
    virtual void SetSettings(Ref<TouchCameraSettings> settings) = 0;
    virtual Ref<Engine::Camera> Camera() const = 0;

    virtual bool IsInOverviewMode() const = 0;
    virtual void SetIsInOverviewMode(bool overview) = 0;
    /// Whether the user-controlled mode found a recorded pose of this scene when the rig was made.
    virtual bool IsCameraRestoredFromData() const = 0;
    /// While an animated move runs, or the rig's own animation drives the camera.
    virtual bool IsAnimating() const = 0;
    virtual Ref<ICameraMode> CurrentCameraMode() const = 0;
    virtual CameraModes NextCameraMode() const = 0;

    /// The new mode starts from where the current one is heading.
    virtual void SwitchToMode(CameraModes mode) = 0;
    virtual void SetUserControlled() = 0;
    virtual void SetFocusMode() = 0;
    /// Hands the object to the focus mode without switching to it.
    virtual void SetFocusedObject(const Ref<Engine::SceneObject>& focusTarget) = 0;
    /// The free part of the screen, in fractions from the top left; ignored outside the focus mode.
    virtual void SetFocusData(const Engine::Rect& screenRect, const Vector3& focusVector, bool focusWorldSpace) = 0;
    virtual void FollowTarget(const Ref<Engine::SceneObject>& lookAtTarget, float zoom) = 0;
    /// Glides the look-at point to (x, z) keeping the player's zoom, tilt and yaw, then gives the camera back.
    virtual void PanTo(float x, float z, Action doneCallback = nullptr) = 0;
    /// An animated move; the pose's yaw is relative to the settings' reference. A negative time takes the settings'.
    virtual void AnimateTo(const CameraPositionData& cameraData, CameraModes nextMode, float time = -1,
                           Action callback = nullptr) = 0;
    /// Towards the object's position with the present zoom, tilt, yaw and field of view.
    virtual void AnimateTo(const Ref<Engine::SceneObject>& target, CameraModes nextMode, float time = -1) = 0;
    /// A move that arrives at the next camera update.
    virtual void CutTo(const CameraPositionData& cameraData, CameraModes nextMode, Action callback = nullptr) = 0;
    /// The orbit pose of the user-controlled mode; none for any other mode.
    virtual std::optional<CameraPositionData> GetCameraPositionData(CameraModes mode) const = 0;
    /// The active mode's present pose as an orbit: its zoom, rotation and tilt, the settings' field of view, and the
    /// point it looks at as the position. None while no mode is active.
    virtual std::optional<CameraPositionData> CurrentPose() const = 0;
    virtual String GetSceneName() const = 0;
    /// How far the camera must stand for the whole of its bounds to fit the view.
    virtual float GetDistanceCombinedBounds() = 0;
};

/// The world camera rig of the scene that shows the world. Everything reaches it as `Active()`.
class IGameCamera : public virtual Object {
public:
    /// The rig enabled last, or null once that one is disabled.
    static Ref<IGameCamera> Active();
    static bool IsActive() { return Active() != nullptr; }

    virtual Ref<Engine::Camera> Camera() const = 0;
    virtual Ref<ITouchCamera> GetTouchCamera() const = 0;

    /// The ground point under the screen's centre.
    static Vector3 CenterScreenToPlanePos();
    /// The ground point under a screen pixel, seen through the active camera; zero without one.
    static Vector3 ScreenToPlanePos(const Vector2& screenPos);
    /// Also behind the camera when the pixel lies above the horizon; the ray's origin when it runs level.
    static Vector3 ScreenToPlanePos(const Engine::Camera& camera, const Vector2& screenPos);
    static Engine::Ray ScreenPosToRay(const Engine::Camera& camera, const Vector2& screenPos);
    /// A zero ray without an active camera.
    static Engine::Ray ScreenPosToRay(const Vector2& screenPos);
};

/// The cover shown while no world camera draws. The navigation container installs what shows and hides it.
namespace CameraBlackout {
void Show();
void Hide();
void SetHandler(Delegate<void(bool)> setShown);
}  // namespace CameraBlackout

}  // namespace Brask
