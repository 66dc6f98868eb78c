#pragma once

#include "core/delegate.h"

namespace Brask {

class IApplicationManager;
class INavigationService;
class IUILayerService;
class IUIPanelService;
class IUIPopupService;

/// Turns the device's back key into a back event: for the UI layers first, then for the navigation states, and else
/// into the question whether to quit. A press while a popup or panel moves is dropped.
class IInputService : public virtual Object {
public:
    /// The states that a back press is offered to once no layer takes it.
    virtual void SetNavigationService(const Ref<INavigationService>& navigationService) = 0;
    virtual void Dispose() = 0;
};

class InputService final : public IInputService, public virtual IDisposable {
public:
    InputService(IApplicationManager& applicationManager, Ref<IUILayerService> layerService,
                 Ref<IUIPanelService> panelManager, Ref<IUIPopupService> popupService);

    void SetNavigationService(const Ref<INavigationService>& navigationService) override;
    void Dispose() override;

private:
    void LateUpdate();
    void HandleBackButton();
    bool TAFClickAndroidBackButton();

    Ref<IUILayerService> m_layerService;
    Ref<IUIPanelService> m_panelManager;
    Ref<IUIPopupService> m_popupService;
    WeakRef<INavigationService> m_navigationService;
    Action m_unsubscribeLateUpdate;
    /// A back press that the test automation asked for.
    bool m_TAFBackButtonPressed = false;
};

}  // namespace Brask
