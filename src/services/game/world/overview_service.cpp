#include "services/game/world/overview_service.h"

#include "foundation/input/input_manager.h"
#include "foundation/input/pointer_data.h"
#include "services/game/transitions/i_transition_coordinator_service.h"
#include "ui/binding/i_ui_action_registry.h"

namespace Brask {
namespace {

constexpr const char* ToggleAction = "ToggleOverview";

}  // namespace

void OverviewService::SetOverviewType(OverviewTypes type) {
    if (type == m_currentOverviewType) return;
    // TODO(GameCamera): return when none is active. For Overview, remember the touch camera's settings and give it new
    // ones (TILT_VALUE, TILT_RANGE, ROTATION_RANGE, both distances GetOverviewDistance(), its present Fov); for None,
    // give the remembered ones back. Set IsInOverviewMode to match.
    m_currentOverviewType = type;
    OverviewTypeChanged.Raise(type);
}

float OverviewService::GetOverviewDistance() const {
    // TODO(GameCamera): the smaller of this and the touch camera's GetDistanceCombinedBounds().
    return MAX_SKYBOX_HEIGHT;
}

void OverviewService::OnUpdate() {
    const auto input = InputManager::Instance();
    if (!input || input->NumTouches == 0 || input->Pointers[0]->Used) return;
    if (input->NumTouches == 1) HandleTap(*input->Pointers[0]);
    // TODO(GameCamera): with two touches, HandlePinch with both pointers and the zoom of the camera mode's destination.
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
    if (!pointer.IsReleasedTap() || !OverviewActive() || !CanToggleOverview()) return;
    // TODO(GameCamera): cut to ScreenToPlanePos(pointer.Position()), user-controlled, keeping zoom, rotation, tilt and
    // Fov.
    ToggleOverview();
}

void OverviewService::ToggleOverview() {
    if (!CanToggleOverview()) return;
    const auto actions = m_services->GetProvider<IUIActionRegistry>();
    actions->TriggerAction(ToggleAction);
    actions->SetActionContext(ToggleAction, ActionContextValue::Invalid);
}

bool OverviewService::CanToggleOverview() const {
    if (m_services->GetProvider<ITransitionCoordinatorService>()->IsLoadingScreenActive()) return false;
    return m_services->GetProvider<IUIActionRegistry>()->GetActionContext(ToggleAction)->Context() ==
           ActionContextValue::Valid;
}

}  // namespace Brask
