/*
 * Shows tooltips as popups on a layer of their own and closes them when the close action is
 * raised. Each request gets an instance id, which ties the popup to the listener that closes it.
 * The content manager keeps the request until the popup is initialized, then hands it over.
 */
#include "ui/presentation/tooltips/tooltip_service.h"

#include "contracts/ui/i_ui_layer_service.h"
#include "contracts/ui/ui_layer_types.h"
#include "foundation/frame/i_application_manager.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/tooltips/brask_tooltip.h"

namespace Brask {
namespace {

constexpr const char* CloseAction = "CloseTooltip";

String TooltipLayerId() {
    return EnumName(UILayerId::TooltipLayer);
}

}  // namespace

void TooltipLayerContentManager::ActivateTooltip(const TooltipInitializeData& data, int tooltipInstanceId) {
    // Stored before the activation, because `InitializePopup` reads it and may run within that
    // call.
    m_tooltipInitializeData = data;
    ActivatePopup({data.TooltipAssetName, nullptr, tooltipInstanceId}, PopupPosition::Active);
}

void TooltipLayerContentManager::InitializePopup(const Ref<PopupBase>& popup) {
    if (const auto tooltip = popup.As<BraskTooltip>()) tooltip->Initialize(m_tooltipInitializeData);
}

TooltipService::TooltipService(IServiceContext& serviceContext, Ref<IUILayerService> layerManager)
    : PopupManager(std::move(layerManager)), m_serviceContext(&serviceContext) {
    if (const auto application = serviceContext.TryGetServiceProvider<IApplicationManager>()) {
        m_subscriptions.Add(application->OnQuit, Bind(this, &TooltipService::OnQuit));
    }
}

void TooltipService::ActivateTooltip(const TooltipInitializeData& data) {
    const String layerId = TooltipLayerId();
    // Without a popup provider or a tooltip layer the request is dropped, and no id is used up.
    if (!m_popupProvider || !m_layerManager->HasLayer(layerId)) return;
    if (!m_layerContentManagers.Contains(layerId)) {
        m_layerContentManagers.Add(layerId, Make<TooltipLayerContentManager>(m_layerManager, m_popupProvider, layerId));
    }
    const int id = m_nextTooltipInstanceId++;
    m_layerContentManagers.At(layerId).CastTo<TooltipLayerContentManager>()->ActivateTooltip(data, id);

    // The registry holds this closure, so it refers to the service weakly and does nothing once
    // the service is gone.
    const Action close = [weak = WeakRef(this), id] {
        if (const auto self = weak.Lock()) self->CloseTooltip(id);
    };
    m_tooltipCloseCallbacks.Add(id, m_serviceContext->GetProvider<IUIActionRegistry>()->Subscribe(CloseAction, close));
}

void TooltipService::DeactivateAllTooltips() {
    DeactivateAllPopups();
    // The stored actions are what unsubscribes the listeners, so they must run before the map is
    // cleared.
    for (const auto& removeListener : m_tooltipCloseCallbacks.Values()) removeListener();
    m_tooltipCloseCallbacks.Clear();
}

void TooltipService::Reset() {
    PopupManager::Reset();
    DeactivateAllTooltips();
}

void TooltipService::CloseTooltip(int tooltipInstanceId) {
    DeactivatePopup(TooltipLayerId(), tooltipInstanceId);
    // The entry is copied out and removed before it runs, so the map no longer holds this id while
    // the listener is being unsubscribed.
    const Action removeListener = m_tooltipCloseCallbacks.GetOrDefault(tooltipInstanceId);
    m_tooltipCloseCallbacks.Remove(tooltipInstanceId);
    removeListener();
}

void TooltipService::OnQuit() {
    DeactivateAllTooltips();
    m_subscriptions.Clear();
}

}  // namespace Brask
