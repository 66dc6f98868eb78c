/*
 * Shows or hides one warning panel according to whether data is allowed, driven by the
 * controller's change event.
 */
#include "network/connectivity/network_status_overlay.h"

#include "contracts/ui/i_ui_panel_service.h"
#include "foundation/service_context.h"
#include "network/connectivity/network_controller.h"

namespace Brask {

NetworkStatusOverlay::NetworkStatusOverlay(IServiceContext& context)
    : m_panelService(context.GetProvider<IUIPanelService>()) {
    const auto network = NetworkController::Instance();
    network->OnNetworkInfoChanged += Bind(this, &NetworkStatusOverlay::HandleNetworkInfoChanged);
    // The event tells only of later changes, so the present state is applied here.
    HandleNetworkInfoChanged(network->CurrentNetworkInfo());
}

void NetworkStatusOverlay::HandleNetworkInfoChanged(NetworkInfo info) {
    m_networkActive = info.DataAllowed();
    UpdateState();
}

void NetworkStatusOverlay::UpdateState() {
    // Asks the panel service each time instead of remembering, since a reset may have removed the
    // panel. One still being prepared counts as shown and is not activated twice.
    const bool isShown = m_panelService->IsPanelDisplayedOrPreparingForDisplay(PANEL_ID);
    if (m_networkActive && isShown) m_panelService->DeactivatePanel(PANEL_ID);
    if (!m_networkActive && !isShown) m_panelService->ActivatePanel({PANEL_ID});
}

}  // namespace Brask
