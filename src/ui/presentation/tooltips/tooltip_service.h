#pragma once

#include "contracts/ui/i_tooltip_service.h"
#include "foundation/service_context.h"
#include "ui/presentation/anchors/cross_layer_anchor.h"
#include "ui/presentation/popups/popup_manager.h"

namespace Brask {

/// The queue of the tooltip layer. Whichever tooltip it shows is given the latest request.
class TooltipLayerContentManager final : public PopupLayerContentManager {
public:
    using PopupLayerContentManager::PopupLayerContentManager;

    void ActivateTooltip(const TooltipInitializeData& data, int tooltipInstanceId);

private:
    void InitializePopup(const Ref<PopupBase>& popup) override;

    TooltipInitializeData m_tooltipInitializeData;
};

/// A popup manager of its own for the tooltips.
class TooltipService final : public PopupManager, public ITooltipService {
public:
    TooltipService(IServiceContext& serviceContext, Ref<IUILayerService> layerManager);

    void ActivateTooltip(const TooltipInitializeData& data) override;
    void DeactivateAllTooltips() override;
    void Reset() override;

private:
    void CloseTooltip(int tooltipInstanceId);
    void OnQuit();

    int m_nextTooltipInstanceId = 0;
    /// For each tooltip, what removes its close listener.
    Map<int, Action> m_tooltipCloseCallbacks;
    WeakRef<IServiceContext> m_serviceContext;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
