#pragma once

#include "contracts/ui/i_ui_panel_service.h"
#include "core/containers.h"
#include "engine/scene/component.h"

namespace Brask {

class BraskPanel;
class BraskPanelCacheManager;
class IServiceContext;

/// Loads each panel from the content scene of the same name, and caches those that it is given back.
class BraskPanelProvider final : public IPanelProvider {
public:
    /// A loaded panel that nobody takes is parked under `defaultPanelParent`.
    BraskPanelProvider(IServiceContext& services, const Ref<Engine::SceneObject>& defaultPanelParent);

    void FetchPanel(const String& panelId, FetchCallback callback) override;
    void CancelPanelFetch(const String& panelId) override;
    void ReleasePanel(const Ref<PanelBase>& panel) override;
    bool IsPanelReady(const String& panelId) const override;
    void Reset() override;
    void CleanUp() override;

private:
    static Routine LoadPanel(Ref<BraskPanelProvider> self, String panelId);
    void Deliver(const String& panelId, const Ref<BraskPanel>& panel);

    WeakRef<IServiceContext> m_services;
    WeakRef<Engine::SceneObject> m_defaultPanelParent;
    Ref<BraskPanelCacheManager> m_panelCacheManager;

    /// Who waits for each running load. A cancelled fetch leaves its callback empty, for a later fetch to fill.
    Map<String, FetchCallback> m_runningLoads;
    Subscriptions m_subscriptions;
};

/// Serves the panels that lie in the boot flow's own scene, each under the name of its object.
class PanelManifest final : public Engine::Component, public IPanelProvider {
public:
    static void Describe(Fields<PanelManifest>& fields);

    void FetchPanel(const String& panelId, FetchCallback callback) override;
    bool IsPanelReady(const String& /*panelId*/) const override { return true; }

    // The panels stay in their scene.
    void CancelPanelFetch(const String& /*panelId*/) override {}
    void ReleasePanel(const Ref<PanelBase>& /*panel*/) override {}
    void Reset() override {}
    void CleanUp() override {}

    std::vector<Ref<BraskPanel>> LoadedPanels;
    WeakRef<IServiceContext> Services;

private:
    void OnWake() override;
};

}  // namespace Brask
