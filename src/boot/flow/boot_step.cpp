/*
 * Holds the shared helpers of the boot steps. Those that open something also put its counterpart
 * into `m_whileEntered`, so that clearing this list in `OnLeave` withdraws the loading screen
 * request, hides the panel, ends the subscription or cancels the operation. The undo lambdas
 * capture the service or object they act on, so they look nothing up when they run.
 */
#include "boot/flow/boot_step.h"

#include "boot/content/content_errors.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "network/errors/error_info.h"
#include "server_api/endpoints/operation.h"
#include "services/game/platform/system_status_service.h"
#include "states/state_event.h"

namespace Brask {

void BootStep::SetActivity(String text) {
    Get<ISystemStatusService>()->SetActivityState(std::move(text));
}

void BootStep::RaiseError(std::string_view textId) {
    RaiseBootError(Services(), textId);
}

// True means that the event was an error and has been reported here, without a box. Any other
// event is left alone and gives false, so an override can return this result from `OnEvent`.
bool BootStep::ReportQuietly(const Ref<StateEvent>& stateEvent) {
    const auto error = stateEvent.As<ErrorEvent>();
    if (error) Parent()->Report(error->ErrorInfo);
    return error != nullptr;
}

void BootStep::ShowLoadingScreen(TransitionId id) {
    const auto transitions = Get<ITransitionCoordinatorService>();
    transitions->RegisterLoadingScreenRequest(id);
    m_whileEntered.Add([transitions, id] { transitions->UnregisterLoadingScreenRequest(id); });
}

void BootStep::ShowPanel(const String& panelId, const String& providerClass) {
    std::vector<String> providers;
    // No class name gives an empty list, not a list that holds one empty name.
    if (!providerClass.IsNullOrEmpty()) providers.push_back(providerClass);
    const auto group = Get<IUIPanelService>()->CreatePanelGroup(Services(), {panelId}, providers);
    group->Show();
    m_whileEntered.Add([group] { group->Hide(); });
    WaitOnPlayer();
}

void BootStep::WaitOnPlayer() {
    const auto status = Get<ISystemStatusService>();
    status->SetWaitsOnPlayer(true);
    m_whileEntered.Add([status] { status->SetWaitsOnPlayer(false); });
}

void BootStep::ListenTo(const String& uiAction, Action listener) {
    m_whileEntered.Add(Get<IUIActionRegistry>()->Subscribe(uiAction, std::move(listener)));
}

void BootStep::CancelOnLeave(const Ref<OperationBase>& operation) {
    m_whileEntered.Add([operation] { operation->Cancel(); });
}

}  // namespace Brask
