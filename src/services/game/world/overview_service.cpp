/*
 * Watches the touches to enter and leave a view from a fixed distance. One finger goes down the
 * tap path, which can only leave the overview, and two go down the pinch path, which can only open
 * it. Both end in an action, so the camera itself changes later, when `SetOverviewType` is called.
 * That call swaps in settings owned by the service and puts the cached ones back on the way out.
 */
#include "services/game/world/overview_service.h"

#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/world/i_game_camera.h"
#include "foundation/input/input_manager.h"
#include "foundation/input/pointer_data.h"

namespace Brask {
namespace {

constexpr const char* ToggleAction = "ToggleOverview";

Ref<ITouchCamera> ActiveTouchCamera() {
    const auto game = IGameCamera::Active();
    return game ? game->GetTouchCamera() : nullptr;
}

}  // namespace

OverviewService::OverviewService(IServiceContext& services)
    : m_overviewSettings(Make<TouchCameraSettings>()), m_services(&services) {
    // Only the parts that stay the same are set here; the distance and the field of view are
    // filled in on each entry.
    m_overviewSettings->TiltStart = TILT_VALUE;
    m_overviewSettings->TiltStartMaxZoom = TILT_VALUE;
    m_overviewSettings->TiltRange = TILT_RANGE;
    m_overviewSettings->RotationRange = ROTATION_RANGE;
}

void OverviewService::SetOverviewType(OverviewTypes type) {
    const auto touch = ActiveTouchCamera();
    if (!touch || type == m_currentOverviewType) return;
    // Cached only on the way out of `None`, so the overview's own settings can't be mistaken for
    // the ones to give back.
    if (m_currentOverviewType == OverviewTypes::None) m_cachedSettings = touch->Settings();
    m_currentOverviewType = type;
    if (type == OverviewTypes::Overview) {
        // Equal limits pin the camera to one distance. Bounds that need 9000 give 9000 for both,
        // while bounds that need 30000 give the cap of 24000.
        const float distance = GetOverviewDistance();
        m_overviewSettings->MaximumDistanceFromTarget = distance;
        m_overviewSettings->MinimumDistanceFromTarget = distance;
        // Read before the swap below, so the overview keeps the field of view that the camera has
        // now.
        if (touch->Settings()) m_overviewSettings->Fov = touch->Settings()->Fov;
        touch->SetSettings(m_overviewSettings);
        touch->SetIsInOverviewMode(true);
    } else if (type == OverviewTypes::None) {
        if (m_cachedSettings) touch->SetSettings(m_cachedSettings);
        touch->SetIsInOverviewMode(false);
    }
    OverviewTypeChanged.Raise(type);
}

float OverviewService::GetOverviewDistance() const {
    const auto touch = ActiveTouchCamera();
    return touch ? std::min(MAX_SKYBOX_HEIGHT, touch->GetDistanceCombinedBounds()) : MAX_SKYBOX_HEIGHT;
}

void OverviewService::OnUpdate() {
    const auto input = InputManager::Instance();
    // The first pointer decides for the whole frame: once it is marked as used, neither a tap nor
    // a pinch is looked at.
    if (!input || input->NumTouches == 0 || input->Pointers[0]->Used) return;
    if (input->NumTouches == 1) HandleTap(*input->Pointers[0]);
    if (input->NumTouches != 2 || !input->Pointers[1]) return;
    const auto touch = ActiveTouchCamera();
    const auto mode = touch ? touch->CurrentCameraMode() : nullptr;
    if (mode) HandlePinch(*input->Pointers[0], *input->Pointers[1], mode->DestinationData().Zoom());
}

void OverviewService::HandlePinch(const PointerData& first, const PointerData& second, float zoom) {
    const auto eitherIs = [&](PointerState state) { return first.State == state || second.State == state; };
    const float distance = glm::distance(first.Position(), second.Position());
    if (eitherIs(PointerState::Began)) {
        m_previousDistance = distance;
    } else if (eitherIs(PointerState::Released)) {
        m_lastTouchWasMaxZoom = zoom <= MAX_ZOOM_THRESHOLD;
    } else {
        if (zoom >= MAX_ZOOM_THRESHOLD && zoom <= MIN_ZOOM) m_lastTouchWasMaxZoom = false;
        if (m_lastTouchWasMaxZoom && distance < m_previousDistance && !OverviewActive()) ToggleOverview();
    }
}

void OverviewService::HandleTap(const PointerData& pointer) {
    // `ToggleOverview` checks `CanToggleOverview` as well, but without the check here a blocked
    // tap would still cut the camera to another place.
    if (!pointer.IsReleasedTap() || !OverviewActive() || !CanToggleOverview()) return;
    const auto touch = ActiveTouchCamera();
    const auto mode = touch ? touch->CurrentCameraMode() : nullptr;
    if (mode) {
        const CameraData& destination = mode->DestinationData();
        // Only the position comes from the tap; the other values are those the camera was already
        // heading for. Without a camera mode there is no cut, but the overview is still left.
        touch->CutTo({.Zoom = destination.Zoom(),
                      .Rotation = destination.Rotation(),
                      .Tilt = destination.Tilt(),
                      .Fov = destination.Fov,
                      .Position = IGameCamera::ScreenToPlanePos(pointer.Position())},
                     CameraModes::UserControlled);
    }
    ToggleOverview();
}

void OverviewService::ToggleOverview() {
    if (!CanToggleOverview()) return;
    const auto actions = m_services->GetProvider<IUIActionRegistry>();
    actions->TriggerAction(ToggleAction);
    // A pinch held closed comes back here on the next frame, and without this the action would be
    // triggered again each time.
    actions->SetActionContext(ToggleAction, ActionContextValue::Invalid);
}

bool OverviewService::CanToggleOverview() const {
    if (m_services->GetProvider<ITransitionCoordinatorService>()->IsLoadingScreenActive()) return false;
    return m_services->GetProvider<IUIActionRegistry>()->GetActionContext(ToggleAction)->Context() ==
           ActionContextValue::Valid;
}

}  // namespace Brask
