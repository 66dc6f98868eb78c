/*
 * These boot steps stand outside the normal sequence. Two of them reset the transition
 * coordinator, put up a panel and then wait for the action "Retry", which either opens the store
 * or leads to "boot_reset". The reset step waits for the UI teardown to finish before it sends the
 * flow to "enter_load_bootflow_ui".
 */
#include "boot/flow/side_steps.h"

#include "boot/flow/bootflow_state.h"
#include "boot/flow/server_notice_states.h"
#include "boot/flow/ui_steps.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "core/routine.h"
#include "foundation/frame/i_application_manager.h"
#include "network/errors/error_info.h"

namespace Brask {

void ForcedUpdateBootState::OnEnter() {
    Get<ITransitionCoordinatorService>()->Reset(true);
    ShowPanel("ForcedUpdateMenu");
    ListenTo("Retry", Bind(this, &ForcedUpdateBootState::HandleGotoToStore));
}

void ForcedUpdateBootState::HandleGotoToStore() {
    ForcedUpdateState::HandleForcedUpdate(Services());
}

void MaintenanceModeBootState::OnEnter() {
    Get<ITransitionCoordinatorService>()->Reset(true);
    ListenTo("Retry", Bind(this, &MaintenanceModeBootState::HandleRetry));
    ShowPanel("MaintenanceModeMenu");
}

void BootResetState::OnEnter() {
    Get<IApplicationManager>()->StartSteppedTask(RestartImpl(Parent()));
}

Routine BootResetState::RestartImpl(Ref<BootflowState> bootflow) {
    co_await FinalUiSetupState::Destroy(bootflow);
    co_await NextFrame();
    bootflow->DoTransition("enter_load_bootflow_ui");
}

// An error that asks for a forced update returns false here without reaching ReportQuietly.
bool BootResetState::OnEvent(const Ref<StateEvent>& stateEvent) {
    return !IsUserFacingServerError(stateEvent).GotoForceUpdate && ReportQuietly(stateEvent);
}

}  // namespace Brask
