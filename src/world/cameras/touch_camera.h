#pragma once

#include <array>

#include "contracts/world/i_game_camera.h"
#include "core/containers.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Animator;
class BoxCollider;
class RectTransform;
}  // namespace Engine
class CameraBounds;
class DynamicCameraSettings;
class IServiceContext;
class ITransitionCoordinatorService;
class UserCameraMode;
class FollowTargetMode;
class FocusCameraMode;
class AnimateToCameraMode;
class IdleCameraMode;

/// The controller of the world camera rig: it owns one of each camera mode, runs the current one after all frame
/// updates, plays the rig's first-visit animation, and keeps the player's pose of each scene across visits.
class TouchCamera final : public Engine::Component, public ITouchCamera {
public:
    static constexpr const char* FIRST_TIME_IN_SCENE_TRIGGER = "enter_first_time";

    static void Describe(Fields<TouchCamera>& fields);

    const Ref<TouchCameraSettings>& Settings() const override { return m_settings; }
    void SetSettings(Ref<TouchCameraSettings> settings) override { m_settings = std::move(settings); }
    Ref<Engine::Camera> Camera() const override { return m_camera; }
    /// The rig's engine camera; content sets it as "Camera".
    void SetCamera(Ref<Engine::Camera> camera) { m_camera = std::move(camera); }

    bool IsInOverviewMode() const override { return m_isInOverviewMode; }
    void SetIsInOverviewMode(bool overview) override { m_isInOverviewMode = overview; }
    bool IsCameraRestoredFromData() const override { return m_isCameraRestoredFromData; }
    bool IsAnimating() const override;
    Ref<ICameraMode> CurrentCameraMode() const override { return m_currentMode; }
    CameraModes NextCameraMode() const override { return m_nextMode; }

    void SwitchToMode(CameraModes mode) override;
    void SetUserControlled() override { SwitchToMode(CameraModes::UserControlled); }
    void SetFocusMode() override;
    void SetFocusedObject(const Ref<Engine::SceneObject>& focusTarget) override;
    void SetFocusData(const Engine::Rect& screenRect, const Vector3& focusVector, bool focusWorldSpace) override;
    void FollowTarget(const Ref<Engine::SceneObject>& lookAtTarget, float zoom) override;
    void PanTo(float x, float z, Action doneCallback = nullptr) override;
    void AnimateTo(const CameraPositionData& cameraData, CameraModes nextMode, float time = -1,
                   Action callback = nullptr) override;
    void AnimateTo(const Ref<Engine::SceneObject>& target, CameraModes nextMode, float time = -1) override;
    void CutTo(const CameraPositionData& cameraData, CameraModes nextMode, Action callback = nullptr) override;
    std::optional<CameraPositionData> GetCameraPositionData(CameraModes mode) const override;
    std::optional<CameraPositionData> CurrentPose() const override;
    String GetSceneName() const override;
    float GetDistanceCombinedBounds() override;

    /// Hands the camera to the rig's animation, and back; animation events call these.
    void StartAnimator();
    void StopAnimator();

    /// The mode object of each kind, for the states that tune one.
    Ref<ICameraMode> GetMode(CameraModes mode) const;
    const Ref<UserCameraMode>& UserMode() const { return m_userMode; }
    const Ref<FocusCameraMode>& FocusMode() const { return m_focusMode; }
    const Ref<FollowTargetMode>& FollowMode() const { return m_followMode; }

    Ref<Engine::SceneObject> BoundsRoot;
    Ref<DynamicCameraSettings> DynamicSettings;
    Ref<TouchCameraProperties> Current;

private:
    void OnWake() override;
    void OnDisable() override;
    void OnLateFrame() override;

    Ref<IServiceContext> Services() const;
    bool RestoreCameraData();
    void SetAnimatorStatus(bool status);
    void SetupDynamicSettings();
    void UpdateDynamicSettings();
    /// A pose at the target's position with the present zoom, tilt, yaw and field of view.
    CameraPositionData BuildCameraPositionData(const Ref<Engine::SceneObject>& target) const;
    void PanToDone();
    void AnimateToDone();
    void CameraDoneEvent();
    /// A move still under way when the camera is sent elsewhere ends here: whoever waits for it hears at once.
    void CompleteInterruptedMove();
    void EnterMode(CameraModes mode);
    /// The first mode that the animate-to mode starts from and hands over to.
    void StartAnimateTo(const CameraPositionData& cameraData, CameraModes nextMode, float time);

    Ref<TouchCameraSettings> m_settings;
    Ref<Engine::Camera> m_camera;
    bool m_isInOverviewMode = false;
    bool m_isCameraRestoredFromData = false;
    Ref<CameraBounds> m_bounds;
    std::optional<std::vector<Ref<Engine::BoxCollider>>> m_boxColliders;
    Ref<Engine::Animator> m_animator;
    Ref<ITransitionCoordinatorService> m_transitionCoordinator;
    bool m_isAnimating = false;
    Ref<ICameraMode> m_currentMode;
    CameraModes m_nextMode = CameraModes::UserControlled;
    Action m_panCallback;
    Action m_animateToCallback;
    Map<CameraModes, Ref<ICameraMode>> m_modes;
    Ref<UserCameraMode> m_userMode;
    Ref<FollowTargetMode> m_followMode;
    Ref<FocusCameraMode> m_focusMode;
    Ref<AnimateToCameraMode> m_animateToMode;
    Ref<IdleCameraMode> m_idleMode;
};

/// Placed on the free part of a panel: while it is on, the world camera frames its focus object in that part.
class FocusCameraInformer final : public Engine::Component {
public:
    static constexpr const char* UI_CAMERA_NAME = "UICamera";

    static void Describe(Fields<FocusCameraInformer>& fields);

    Vector3 FocusDirection{1, 1, 1};
    bool FocusWorldSpace = false;

    /// In screen fractions from the top left, as last sent.
    const Engine::Rect& ScreenRect() const { return m_screenRect; }

private:
    void OnEnable() override;
    void OnFrame() override { UpdateCameraRect(); }
    void Init();
    void UpdateCameraRect();
    void UpdateScreenRect();

    Ref<Engine::Camera> m_uiCamera;
    /// Its canvas is drawn over the screen, so that its corners are in screen pixels already.
    bool m_isOverlay = false;
    Ref<Engine::RectTransform> m_rect;
    Engine::Rect m_screenRect;
    std::array<Vector3, 4> m_corners{};
};

}  // namespace Brask
