#include "services/game/platform/input_service.h"

#include "app/i_application_manager.h"
#include "app/navigation/i_navigation_service.h"
#include "engine/platform/input.h"
#include "ui/presentation/layers/i_ui_layer_service.h"
#include "ui/presentation/layers/ui_layer_id.h"
#include "ui/presentation/panels/i_ui_panel_service.h"
#include "ui/presentation/popups/i_ui_popup_service.h"

namespace Brask {

InputService::InputService(Ref<IApplicationManager> applicationManager, Ref<IUILayerService> layerService,
                           Ref<IUIPanelService> panelManager, Ref<IUIPopupService> popupService)
    : m_applicationManager(applicationManager),
      m_layerService(std::move(layerService)),
      m_panelManager(std::move(panelManager)),
      m_popupService(std::move(popupService)) {
    applicationManager->OnLateUpdate.Add(Bind(this, &InputService::OnLateUpdate));
}

void InputService::Dispose() {
    if (const auto application = m_applicationManager.Lock()) {
        application->OnLateUpdate.Remove(Bind(this, &InputService::OnLateUpdate));
    }
}

void InputService::SimulateBackButtonPress(std::function<void()> onProcessed) {
    m_TAFBackButtonPressed = true;
    m_onTAFBackButtonProcessed = std::move(onProcessed);
}

void InputService::OnLateUpdate() {
    const bool simulated = std::exchange(m_TAFBackButtonPressed, false);
    if (!simulated && !Engine::Input::WasPressed(Engine::Key::Escape)) return;
    const bool inTransition = m_popupService->AreAnyPopupsInTransition() || m_panelManager->AreAnyPanelsInTransition();
    if (!inTransition && !m_layerService->DispatchLayerEvent(static_cast<int>(UILayerEventId::BackButtonPressed)) &&
        (!m_navigationService ||
         !m_navigationService->DispatchStateEvent(static_cast<int>(NavigationStateEventId::BackButtonPressed)))) {
        m_popupService->ActivateQuitConfirmationPopup("Back Button Press went unhandled");
    }
    if (simulated) {
        if (auto processed = std::exchange(m_onTAFBackButtonProcessed, nullptr)) processed();
    }
}

}  // namespace Brask
