/*
 * Collects back presses from the Escape key and from the test automation, and handles them once
 * per late update. The automation's callback only sets a flag; the late update reads it, offers
 * the press to its possible takers in turn, and then answers the automation.
 */
#include "services/game/platform/input_service.h"

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_ui_layer_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/ui_layer_types.h"
#include "engine/platform/input.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/frame/i_application_manager.h"

namespace Brask {

InputService::InputService(IApplicationManager& applicationManager, Ref<IUILayerService> layerService,
                           Ref<IUIPanelService> panelManager, Ref<IUIPopupService> popupService)
    : m_layerService(std::move(layerService)),
      m_panelManager(std::move(panelManager)),
      m_popupService(std::move(popupService)) {
    m_unsubscribeLateUpdate = applicationManager.OnLateUpdate.Subscribe(Bind(this, &InputService::LateUpdate));
    TAFBrask::OnClickAndroidBackButton.Add(Bind(this, &InputService::TAFClickAndroidBackButton));
}

void InputService::SetNavigationService(const Ref<INavigationService>& navigationService) {
    m_navigationService = navigationService;
}

void InputService::Dispose() {
    // The member is cleared before the call, so a second `Dispose` does nothing.
    if (const auto unsubscribe = std::exchange(m_unsubscribeLateUpdate, nullptr)) unsubscribe();
}

bool InputService::TAFClickAndroidBackButton() {
    m_TAFBackButtonPressed = true;
    return true;
}

void InputService::LateUpdate() {
    // Read once, so a request and a key press in the same frame are handled as one press. The
    // automation gets its answer even when the press was dropped.
    const bool requested = m_TAFBackButtonPressed;
    if (requested || Engine::Input::WasPressed(Engine::Key::Escape)) HandleBackButton();
    if (requested) {
        m_TAFBackButtonPressed = false;
        TAFBrask::RespondAndroidBackButtonClicked();
    }
}

void InputService::HandleBackButton() {
    if (m_popupService->AreAnyPopupsInTransition() || m_panelManager->AreAnyPanelsInTransition()) return;
    if (m_layerService->DispatchLayerEvent(static_cast<int>(UILayerEventId::BackButtonPressed))) return;
    // Empty if no navigation service was set or it is gone; the press then goes straight to the
    // quit question.
    const auto navigation = m_navigationService.Lock();
    if (navigation && navigation->DispatchStateEvent(static_cast<int>(NavigationStateEventId::BackButtonPressed)))
        return;
    m_popupService->ActivateQuitConfirmationPopup("Back Button Press went unhandled");
}

}  // namespace Brask
