#pragma once

#include "ui/presentation/panels/panel_manager.h"

namespace Brask {

class IApplicationManager;

/// Switches of the UI as a whole.
struct UISettings {
    /// Whether navigation states fetch their panels while they load.
    static constexpr bool PrefetchEnabled = false;
};

/// Collects the requests of a frame, and applies the last one for each panel. See `IStatefulPanelManager`.
class StatefulPanelManager : public PanelManager, public virtual IStatefulPanelManager {
public:
    using IStatefulPanelManager::RequestPanelActivation;
    using PanelManager::PanelManager;

    void RequestPanelActivation(int callerId, const PanelPlacement& placement) override;
    void RequestPanelSuspension(int callerId, const String& panelId, bool deactivateImmediately) override;
    void UnregisterPanelRequest(int callerId, const String& panelId, bool immediate) override;

    void ActivatePanel(const PanelPlacement& placement, bool skipAnimation = false,
                       PanelInitializer initializer = nullptr) override;
    void DeactivatePanel(const String& panelId, bool skipAnimation = false) override;
    void Reset(bool skipAnimation) override;
    void SoftReset() override;
    void LateUpdate() override;

    bool IsPanelRequestActive(const String& panelId) const override { return DesiredPlacement(panelId).has_value(); }

private:
    struct PanelRequest {
        int RequesterId;
        PanelPlacement Placement;
        bool IsDesiredActive;
    };

    /// Adds the request, or replaces its requester's in place. True when it is the deciding one.
    bool FileRequest(const PanelRequest& request);

    /// Where the deciding request wants the panel, if it wants it at all.
    std::optional<PanelPlacement> DesiredPlacement(const String& panelId) const;

    Map<String, std::vector<PanelRequest>> m_panelRequests;
    Set<String> m_panelsToRefresh;
};

/// The game's panel manager: it runs in the late frame, and knows that a game panel has a layer of its own.
class PanelService final : public StatefulPanelManager, public IUIPanelService, public Disposable {
public:
    PanelService(Ref<IUILayerService> layerManager, IApplicationManager& application);

    Ref<IPanelProvider> GetPanelProvider() const override { return m_panelProvider; }
    Ref<IPanelGroup> CreatePanelGroup(IServiceContext& services, const std::vector<String>& panelIds,
                                      const std::vector<String>& providerClasses) override;

private:
    void SetPanelLayer(const Ref<PanelBase>& panel, const String& layerId) override;
    void OnDispose() override;

    Subscriptions m_subscriptions;
};

}  // namespace Brask
