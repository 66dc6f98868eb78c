/*
 * Finds the layers and providers in a scene hierarchy and registers them with the UI services. The
 * bootflow root is handled in one call, while the game's layers, providers and panel provider have
 * separate steps. A scrim, popup or anchor provider or a manifest that is not found is skipped.
 */
#include "ui/presentation/ui_root_setup.h"

#include "contracts/ui/i_ui_layer_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "engine/scene/scene_object.h"
#include "ui/presentation/anchors/brask_cross_layer_anchor_provider.h"
#include "ui/presentation/layers/scrim_base.h"
#include "ui/presentation/layers/ui_layer.h"
#include "ui/presentation/panels/panel_providers.h"
#include "ui/presentation/popups/popup_providers.h"

namespace Brask {

void UIRootSetup::RegisterBootflowRoot(Engine::SceneObject& root) {
    const auto layers = m_services.GetProvider<IUILayerService>();
    if (const auto scrims = root.GetComponentInChildren<ScrimProviderBase>()) layers->SetScrimProvider(scrims);
    for (const auto& layer : root.GetComponentsInChildren<UILayer>()) layers->RegisterLayer(layer);
    // The manifests are looked for on the root itself, unlike the scrims and layers, which may sit
    // below it. Each gets the services before it is registered, so it is ready when first asked.
    if (const auto panels = root.GetComponent<PanelManifest>()) {
        panels->Services = &m_services;
        m_services.GetProvider<IUIPanelService>()->RegisterPanelProvider(panels);
    }
    if (const auto popups = root.GetComponent<PopupManifest>()) {
        popups->Services = &m_services;
        m_services.GetProvider<IUIPopupService>()->RegisterPopupProvider(popups);
    }
}

Ref<Engine::SceneObject> UIRootSetup::RegisterGameLayers(Engine::SceneObject& root) {
    const auto layers = m_services.GetProvider<IUILayerService>();
    if (const auto scrims = root.GetComponentInChildren<ScrimProviderBase>()) layers->SetScrimProvider(scrims);
    // Stays null when the root has no layers, so the caller must expect that.
    Ref<Engine::SceneObject> firstLayer;
    for (const auto& layer : root.GetComponentsInChildren<UILayer>()) {
        if (!firstLayer) firstLayer = layer->GetSceneObject();
        layers->RegisterLayer(layer);
    }
    return firstLayer;
}

void UIRootSetup::RegisterGameProviders(Engine::SceneObject& root) {
    if (const auto popups = root.GetComponentInChildren<BraskPopupProvider>()) popups->RegisterWithServices(m_services);
    if (const auto anchors = root.GetComponentInChildren<BraskCrossLayerAnchorProvider>()) {
        // The context is set first, so the provider already has it when the anchor manager learns
        // of it.
        anchors->SetServiceContext(m_services);
        m_services.GetProvider<ICrossLayerAnchorManager>()->RegisterDynamicAnchorProvider(anchors);
    }
}

// Needs the object of a layer, such as the one `RegisterGameLayers` returns, so the layers are
// registered before this.
void UIRootSetup::RegisterGamePanelProvider(const Ref<Engine::SceneObject>& firstLayer) {
    m_services.GetProvider<IUIPanelService>()->RegisterPanelProvider(Make<BraskPanelProvider>(m_services, firstLayer));
}

}  // namespace Brask
