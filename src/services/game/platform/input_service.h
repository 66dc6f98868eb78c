#pragma once

#include "core/object.h"

namespace Brask {

class IApplicationManager;
class INavigationService;
class IUILayerService;
class IUIPanelService;
class IUIPopupService;

/// The device's back button. A press goes to the UI layers, then to the navigation states, and when neither takes it
/// the player is asked whether to quit. A press while a popup or panel is moving in or out is dropped.
class IInputService : public virtual Object {
public:
    virtual void SetNavigationService(Ref<INavigationService> navigationService) = 0;
    virtual void Dispose() = 0;
};

class InputService final : public IInputService {
public:
    InputService(Ref<IApplicationManager> applicationManager, Ref<IUILayerService> layerService,
                 Ref<IUIPanelService> panelManager, Ref<IUIPopupService> popupService);

    void SetNavigationService(Ref<INavigationService> navigationService) override {
        m_navigationService = std::move(navigationService);
    }
    void Dispose() override;

    /// The test automation's back press, handled in the next late frame; `onProcessed` then runs whether or not
    /// anything took it.
    void SimulateBackButtonPress(std::function<void()> onProcessed);

private:
    void OnLateUpdate();

    WeakRef<IApplicationManager> m_applicationManager;
    Ref<IUILayerService> m_layerService;
    Ref<IUIPanelService> m_panelManager;
    Ref<IUIPopupService> m_popupService;
    Ref<INavigationService> m_navigationService;
    bool m_TAFBackButtonPressed = false;
    std::function<void()> m_onTAFBackButtonProcessed;
};

}  // namespace Brask
