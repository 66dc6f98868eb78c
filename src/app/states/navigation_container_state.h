#pragma once

#include "app/application_state.h"

namespace Brask {

/// What a server error asks the client to show instead of a popup.
struct UserFacingServerError {
    explicit operator bool() const { return GoToMaintenance || GotoForceUpdate; }

    bool GoToMaintenance = false;
    bool GotoForceUpdate = false;
};

/// Active from the end of the boot flow. It sets the navigation graphs going, and turns the server's errors for
/// maintenance and for a required update into navigation requests.
class NavigationContainerState final : public HierarchicalState<ApplicationState> {
public:
    static UserFacingServerError IsUserFacingServerError(const Ref<StateEvent>& stateEvent);
    // The blackout camera covers the screen while no game camera is on.
    static void EnableBlackout() { SetBlackout(true); }
    static void DisableBlackout() { SetBlackout(false); }

    using HierarchicalState::HierarchicalState;

private:
    static void SetBlackout(bool isActive);

    void OnEnter() override;
    bool OnEvent(const Ref<StateEvent>& stateEvent) override;
};

}  // namespace Brask
