#pragma once

#include "states/state.h"

namespace Brask {

/// Active from the end of the boot flow. It sets the navigation graphs going, and turns the server's errors for
/// maintenance and for a required update into navigation requests.
class NavigationContainerState final : public HierarchicalState<State> {
public:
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
