/*
 * Runs one camera mode at a time for a scene's camera and hands the view from one to the next.
 * OnWake builds the modes and picks the opening pose; each late frame then leaves the rig to its
 * animator or updates the current mode. Pans, cuts and animated moves all go through the
 * animate-to mode, and when it reports Done the remembered next mode takes over and waiting
 * callbacks run. Disabling records the user mode's pose under the scene's name. A second component
 * feeds a panel's rectangle to the focus mode.
 */
#include "world/cameras/touch_camera.h"

#include "contracts/services/i_transition_coordinator_service.h"
#include "core/error.h"
#include "core/numbers.h"
#include "engine/animation/animator.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/physics/collider.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "services/game/platform/event_system_service.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "world/cameras/camera_bounds.h"
#include "world/cameras/camera_service.h"
#include "world/cameras/camera_utils.h"
#include "world/cameras/target_camera_modes.h"
#include "world/cameras/user_camera_mode.h"

namespace Brask {

// Content and animation events refer to these strings, so renaming a member must leave its string
// alone; Camera and Settings already differ from their fields.
void TouchCamera::Describe(Fields<TouchCamera>& fields) {
    fields.Base<Component>()
        .Add("Camera", &TouchCamera::m_camera)
        .Add("BoundsRoot", &TouchCamera::BoundsRoot)
        .Add("Settings", &TouchCamera::m_settings)
        .Add("DynamicSettings", &TouchCamera::DynamicSettings)
        .Add("Current", &TouchCamera::Current)
        .Method("StartAnimator", &TouchCamera::StartAnimator)
        .Method("StopAnimator", &TouchCamera::StopAnimator);
}

Ref<IServiceContext> TouchCamera::Services() const {
    return BraskBinderUtils::FetchServices(GetSceneObject());
}

void TouchCamera::OnWake() {
    const auto services = Services();
    if (services) m_transitionCoordinator = services->TryGetServiceProvider<ITransitionCoordinatorService>();
    m_animator = GetComponent<Engine::Animator>();
    SetAnimatorStatus(false);
    if (m_camera) m_camera->SetEnabled(false);
    if (!m_settings) m_settings = Make<TouchCameraSettings>();

    m_userMode = Make<UserCameraMode>();
    m_userMode->Init(this);
    // Needs both m_settings and an initialised user mode: it reads the restore option from one and
    // writes the pose into the other.
    m_isCameraRestoredFromData = RestoreCameraData();
    if (!m_isCameraRestoredFromData) {
        if (Current) {
            m_userMode->Position = Current->Position;
            m_userMode->Zoom = Current->Zoom;
            // Current holds its rotation without the 90 degree base, so 30 becomes a yaw of 120;
            // recorded poses hold the yaw itself and are restored without this step.
            m_userMode->Rotation = Current->Rotation + 90;
            m_userMode->Tilt = Current->Tilt;
        }
        if (m_animator) {
            // The camera is still off, so the animator stays disabled and only m_isAnimating is
            // set; OnLateFrame switches the animator on once the camera is.
            SetAnimatorStatus(true);
            m_animator->SetTrigger(FIRST_TIME_IN_SCENE_TRIGGER);
        }
    }
    m_userMode->SetFov(m_settings->Fov);
    m_userMode->BoundsRoot = BoundsRoot;

    m_followMode = Make<FollowTargetMode>();
    m_focusMode = Make<FocusCameraMode>();
    m_animateToMode = Make<AnimateToCameraMode>();
    m_idleMode = Make<IdleCameraMode>();
    m_modes.Set(CameraModes::UserControlled, m_userMode);
    m_modes.Set(CameraModes::FollowTarget, m_followMode);
    m_modes.Set(CameraModes::FocusTarget, m_focusMode);
    m_modes.Set(CameraModes::AnimateTo, m_animateToMode);
    m_modes.Set(CameraModes::Idle, m_idleMode);
    for (const auto& mode : m_modes.Values()) {
        if (mode != m_userMode) mode->Init(this);
        mode->Done += Bind(this, &TouchCamera::CameraDoneEvent);
    }
    m_currentMode = m_userMode;
    if (m_camera) m_camera->FieldOfView = m_settings->Fov;
    SetupDynamicSettings();
}

void TouchCamera::SetupDynamicSettings() {
    if (!DynamicSettings) return;
    // A copy, so whatever UpdateSettingsAtPoint writes into m_settings stays out of the defaults.
    if (const auto defaults = DynamicSettings->GetDefaultCameraSettings())
        m_settings = Make<TouchCameraSettings>(*defaults);
}

// True means that a record exists for this scene, even if the settings keep its pose from being
// applied. OnWake then skips both the pose in Current and the first-visit animation.
bool TouchCamera::RestoreCameraData() {
    const auto services = Services();
    const auto cameraService = services ? services->TryGetServiceProvider<ICameraService>() : nullptr;
    CameraPositionData recorded;
    if (!cameraService || !cameraService->GetCameraData(GetSceneName(), recorded)) return false;
    if (m_settings->RestoreLastCameraPosition) {
        m_userMode->Position = recorded.Position;
        m_userMode->Zoom = recorded.Zoom;
        m_userMode->Rotation = recorded.Rotation;
        m_userMode->Tilt = recorded.Tilt;
        m_userMode->SetFov(recorded.Fov);
    }
    return true;
}

void TouchCamera::OnDisable() {
    // m_modes is empty until OnWake has filled it. The user mode's pose is recorded whichever mode
    // is current, so leaving during a focus still keeps the player's view.
    if (!m_modes.Find(CameraModes::UserControlled)) return;
    const auto pose = GetCameraPositionData(CameraModes::UserControlled);
    const auto services = Services();
    const auto cameraService = services ? services->TryGetServiceProvider<ICameraService>() : nullptr;
    if (pose && cameraService) cameraService->RecordCameraData(GetSceneName(), *pose);
}

void TouchCamera::OnLateFrame() {
    if (!IGameCamera::IsActive() || !m_camera) return;
    if (!m_camera->Enabled()) {
        // The camera stays off until the game scene is visible; without a coordinator it comes on
        // at the first late frame that gets here.
        if (m_transitionCoordinator && m_transitionCoordinator->IsGameSceneInvisible()) return;
        m_camera->SetEnabled(true);
    }
    if (m_isAnimating) {
        if (m_animator && !m_animator->Enabled()) m_animator->SetEnabled(true);
        return;
    }
    if (!m_currentMode) return;
    UpdateDynamicSettings();
    // If Update raises Done, CameraDoneEvent replaces m_currentMode. The local reference makes
    // UpdateCamera still run on the mode that was just updated.
    const Ref<ICameraMode> mode = m_currentMode;
    mode->Update();
    mode->UpdateCamera();
}

void TouchCamera::UpdateDynamicSettings() {
    if (DynamicSettings && m_settings) {
        DynamicSettings->UpdateSettingsAtPoint(*m_settings, m_currentMode->CurrentData().LookAt);
    }
}

bool TouchCamera::IsAnimating() const {
    return m_isAnimating || (m_currentMode && m_currentMode == m_animateToMode);
}

Ref<ICameraMode> TouchCamera::GetMode(CameraModes mode) const {
    const auto* found = m_modes.Find(mode);
    if (!found) throw KeyNotFoundError(std::string("No camera mode ") + EnumName(mode).Str());
    return *found;
}

void TouchCamera::EnterMode(CameraModes mode) {
    // GetMode throws before anything changes if the mode is not registered. The new mode is
    // started while the old one is still current, because it begins from the old one's
    // DestinationData.
    const auto next = GetMode(mode);
    if (m_currentMode) next->Start(m_currentMode->DestinationData());
    m_currentMode = next;
}

void TouchCamera::CompleteInterruptedMove() {
    // Only the callbacks run here; the caller enters the next mode. It must come before a new
    // callback is stored, which would otherwise run at once or overwrite the one still waiting.
    if (m_currentMode != m_animateToMode) return;
    PanToDone();
    AnimateToDone();
}

void TouchCamera::PanToDone() {
    // Taken out before it runs, so that a move started inside it keeps its own.
    if (auto pan = std::exchange(m_panCallback, nullptr)) pan();
}

void TouchCamera::AnimateToDone() {
    if (auto done = std::exchange(m_animateToCallback, nullptr)) done();
}

void TouchCamera::SwitchToMode(CameraModes mode) {
    CompleteInterruptedMove();
    EnterMode(mode);
}

void TouchCamera::SetFocusMode() {
    SwitchToMode(CameraModes::FocusTarget);
}

void TouchCamera::SetFocusedObject(const Ref<Engine::SceneObject>& focusTarget) {
    m_focusMode->SetFocusTarget(focusTarget);
}

void TouchCamera::SetFocusData(const Engine::Rect& screenRect, const Vector3& focusVector, bool focusWorldSpace) {
    if (m_currentMode != m_focusMode) return;
    m_focusMode->FocusScreenRect = screenRect;
    m_focusMode->FocusVector = focusVector;
    m_focusMode->FocusWorldSpace = focusWorldSpace;
}

void TouchCamera::FollowTarget(const Ref<Engine::SceneObject>& lookAtTarget, float zoom) {
    CompleteInterruptedMove();
    m_followMode->Start(m_currentMode->DestinationData());
    // Set after Start, so the requested zoom stands whatever Start takes from the pose it is
    // given.
    m_followMode->Zoom = zoom;
    m_followMode->LookAtTarget = lookAtTarget;
    m_currentMode = m_followMode;
}

void TouchCamera::StartAnimateTo(const CameraPositionData& cameraData, CameraModes nextMode, float time) {
    m_animateToMode->DestinationPosition = cameraData.Position;
    m_animateToMode->DestinationRotation = cameraData.Rotation;
    m_animateToMode->DestinationTilt = cameraData.Tilt;
    m_animateToMode->DestinationZoom = cameraData.Zoom;
    m_animateToMode->DestinationFov = cameraData.Fov;
    m_nextMode = nextMode;
    EnterMode(CameraModes::AnimateTo);
    // Only a negative time means the settings' default: -1 gives TransitionTime, while the 0 from
    // CutTo is kept.
    m_animateToMode->SetTransitionTime(time < 0 ? m_settings->TransitionTime : time);
}

void TouchCamera::AnimateTo(const CameraPositionData& cameraData, CameraModes nextMode, float time, Action callback) {
    CompleteInterruptedMove();
    StartAnimateTo(cameraData, nextMode, time);
    m_animateToCallback = std::move(callback);
}

void TouchCamera::AnimateTo(const Ref<Engine::SceneObject>& target, CameraModes nextMode, float time) {
    AnimateTo(BuildCameraPositionData(target), nextMode, time);
}

// The rotation becomes an offset from RotationStart + 90, the centre of the user mode's range:
// with RotationStart 30 and a yaw of 130 it is 10. A null target gives the world origin as the
// position.
CameraPositionData TouchCamera::BuildCameraPositionData(const Ref<Engine::SceneObject>& target) const {
    const CameraData& current = m_currentMode->CurrentData();
    return {.Zoom = current.Zoom(),
            // The heading of the view as it is, in the terms of a move's rotation.
            .Rotation = current.Rotation() - m_settings->RotationStart - 90,
            .Tilt = current.Tilt(),
            .Fov = current.Fov,
            .Position = target ? target->GetTransform()->Position() : Vector3(0)};
}

void TouchCamera::CutTo(const CameraPositionData& cameraData, CameraModes nextMode, Action callback) {
    AnimateTo(cameraData, nextMode, 0, std::move(callback));
}

void TouchCamera::PanTo(float x, float z, Action doneCallback) {
    // A pan still pending ends now, as does any move that this one cuts short.
    PanToDone();
    CompleteInterruptedMove();
    CameraPositionData destination;
    // The rest of the pose comes from the user mode even when another mode is current, so compared
    // with the player's own view only x and z change.
    destination.Position = {x, m_userMode->Position.y, z};
    destination.Zoom = m_userMode->Zoom;
    destination.Rotation = m_userMode->Rotation - m_settings->RotationStart - 90;
    destination.Tilt = m_userMode->Tilt;
    destination.Fov = m_userMode->Fov();
    StartAnimateTo(destination, CameraModes::UserControlled, -1);
    m_panCallback = std::move(doneCallback);
}

void TouchCamera::CameraDoneEvent() {
    // The next mode is entered before the callbacks, so a move started by one of them is not
    // replaced by m_nextMode.
    EnterMode(m_nextMode);
    m_currentMode->SetTransitionTime(0);
    PanToDone();
    AnimateToDone();
}

// Rotation here is the absolute yaw, as RestoreCameraData expects it back; to serve as the
// destination of a move it must first lose RotationStart + 90, as in PanTo.
std::optional<CameraPositionData> TouchCamera::GetCameraPositionData(CameraModes mode) const {
    if (mode != CameraModes::UserControlled || !m_userMode) return std::nullopt;
    return CameraPositionData{.Zoom = m_userMode->Zoom,
                              .Rotation = m_userMode->Rotation,
                              .Tilt = m_userMode->Tilt,
                              .Fov = m_userMode->Fov(),
                              .Position = m_userMode->Position};
}

std::optional<CameraPositionData> TouchCamera::CurrentPose() const {
    const auto mode = CurrentCameraMode();
    if (!mode) return std::nullopt;
    const CameraData& current = mode->CurrentData();
    return CameraPositionData{.Zoom = current.Zoom(),
                              .Rotation = current.Rotation(),
                              .Tilt = current.Tilt(),
                              .Fov = m_settings ? m_settings->Fov : current.Fov,
                              .Position = current.LookAt};
}

String TouchCamera::GetSceneName() const {
    const auto scene = GetSceneObject() ? GetSceneObject()->GetScene() : nullptr;
    return scene ? scene->Name() : String();
}

float TouchCamera::GetDistanceCombinedBounds() {
    const float fov = m_camera ? m_camera->FieldOfView : m_settings->Fov;
    if (!m_bounds && BoundsRoot) m_bounds = BoundsRoot->GetComponent<CameraBounds>();
    if (m_bounds) return CameraUtils::GetDistanceCombinedBounds(*m_bounds, fov);
    // The collider list is cached on first use, even when empty, so BoundsRoot must be set before
    // that. The CameraBounds lookup above is repeated until it succeeds and then takes precedence.
    if (!m_boxColliders) {
        m_boxColliders = BoundsRoot
                             ? BoundsRoot->GetComponentsInChildren<Engine::BoxCollider>(Engine::Include::Inactive)
                             : std::vector<Ref<Engine::BoxCollider>>();
    }
    return CameraUtils::GetDistanceCombinedBounds(*m_boxColliders, fov);
}

void TouchCamera::SetAnimatorStatus(bool status) {
    m_isAnimating = status;
    if (m_animator) m_animator->SetEnabled(status && m_camera && m_camera->Enabled());
}

// Pair this with StopAnimator, which turns the event system back on and lets the modes run again.
void TouchCamera::StartAnimator() {
    const auto services = Services();
    if (services) {
        if (const auto events = services->TryGetServiceProvider<IEventSystemService>()) events->DisableEventSystem();
    }
    SetAnimatorStatus(true);
}

void TouchCamera::StopAnimator() {
    SetAnimatorStatus(false);
    // Puts the elapsed time past the end, 3 for a transition of 2, so the mode does not resume a
    // blend after the animation.
    if (m_currentMode) m_currentMode->SetCurrentTransitionTime(m_currentMode->TransitionTime() + 1);
    const auto services = Services();
    if (services) {
        if (const auto events = services->TryGetServiceProvider<IEventSystemService>()) events->EnableEventSystem();
    }
}

void FocusCameraInformer::Describe(Fields<FocusCameraInformer>& fields) {
    fields.Base<Component>()
        .Add("FocusDirection", &FocusCameraInformer::FocusDirection)
        .Add("FocusWorldSpace", &FocusCameraInformer::FocusWorldSpace);
}

void FocusCameraInformer::OnEnable() {
    UpdateCameraRect();
    // SetFocusData drops the rectangle sent just before this unless focus mode is already on;
    // OnFrame sends it again once the mode has been entered.
    const auto game = IGameCamera::Active();
    if (const auto touch = game ? game->GetTouchCamera() : nullptr) touch->SetFocusMode();
}

void FocusCameraInformer::Init() {
    if (const auto object = Engine::SceneObject::Find(UI_CAMERA_NAME))
        m_uiCamera = object->GetComponent<Engine::Camera>();
    m_rect = GetComponent<Engine::RectTransform>();
    // Without a camera of its own, the UI is drawn by its canvas: over the screen, or through the canvas's camera.
    if (!m_uiCamera && m_rect) {
        const auto canvas = GetComponentInParent<Engine::Canvas>();
        m_uiCamera = canvas ? canvas->EventCamera() : nullptr;
        m_isOverlay = canvas && !m_uiCamera;
    }
}

void FocusCameraInformer::UpdateCameraRect() {
    // Init is tried again each frame until both the rectangle and a way of drawing it are found.
    if ((!m_uiCamera && !m_isOverlay) || !m_rect) Init();
    UpdateScreenRect();
}

void FocusCameraInformer::UpdateScreenRect() {
    if ((!m_uiCamera && !m_isOverlay) || !m_rect) return;
    m_corners = m_rect->WorldCorners();
    const Vector2 bottomLeft = Engine::WorldToScreenPoint(m_corners[0], m_uiCamera);
    const Vector2 topRight = Engine::WorldToScreenPoint(m_corners[2], m_uiCamera);
    const auto width = static_cast<float>(Engine::Screen::Width());
    const auto height = static_cast<float>(Engine::Screen::Height());
    // Screen points count up from the bottom, the result down from the top. On a 1000 by 500
    // screen, corners (100, 50) and (600, 300) give x 0.1, y 0.4, width 0.5 and height 0.5.
    m_screenRect = {bottomLeft.x / width, (height - topRight.y) / height, (topRight.x - bottomLeft.x) / width,
                    (topRight.y - bottomLeft.y) / height};
    // A rectangle without area is kept in m_screenRect but not sent, so the focus mode goes on
    // with the one it has.
    if (Approximately(m_screenRect.Width, 0) || Approximately(m_screenRect.Height, 0)) return;
    const auto game = IGameCamera::Active();
    if (const auto touch = game ? game->GetTouchCamera() : nullptr) {
        touch->SetFocusData(m_screenRect, FocusDirection, FocusWorldSpace);
    }
}

}  // namespace Brask
