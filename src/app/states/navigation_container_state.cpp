/*
 * Starts navigation with an "advance" request, then turns user-facing server errors into requests
 * for the forced-update and maintenance screens. The camera found on entry is kept in a global
 * weak reference, so the static blackout calls can reach it without an instance of the state.
 */
#include "app/states/navigation_container_state.h"

#include "boot/flow/server_notice_states.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/world/i_game_camera.h"
#include "core/global.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "states/state_event.h"

namespace Brask {

using BlackoutCamera = Global<WeakRef<Engine::SceneObject>, NavigationContainerState>;

void NavigationContainerState::SetBlackout(bool isActive) {
    // Does nothing before the camera has been found or after it is gone, since the weak reference
    // then locks to null.
    if (const auto camera = BlackoutCamera::Get().Lock()) camera->SetActive(isActive);
}

void NavigationContainerState::OnEnter() {
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("advance");
    BlackoutCamera::Get() = Engine::SceneObject::Find("BlackoutCamera");
    // The world and galaxy cameras show and hide it as they come and go.
    CameraBlackout::SetHandler(&NavigationContainerState::SetBlackout);
}

bool NavigationContainerState::OnEvent(const Ref<StateEvent>& stateEvent) {
    const UserFacingServerError error = IsUserFacingServerError(stateEvent);
    if (!error) return false;
    const auto navigation = Services().GetProvider<INavigationService>();
    const auto current = navigation->GetCurrentState(BraskNavigationConstants::BASE_NAVSPACE_ID);
    // A forced update outranks maintenance: once its state is current, further server errors are
    // consumed here and change nothing.
    if (current && current->GetBehaviour<ForcedUpdateState>()) return true;
    if (error.GotoForceUpdate) navigation->HandleNavigationRequest("forced_update");
    if (error.GoToMaintenance && !(current && current->GetBehaviour<MaintenanceModeState>())) {
        navigation->HandleNavigationRequest("maintenance_mode");
    }
    return true;
}

}  // namespace Brask
