#pragma once

#include "contracts/ui/i_ui_panel_service.h"

namespace Brask {

/// The panels that a screen shows together, and those that it puts away meanwhile. The group files requests with the
/// panel manager under its id. It can only be edited while it is not active.
class PanelGroup : public virtual IPanelGroup {
public:
    PanelGroup(int groupId, const Ref<IStatefulPanelManager>& panelManager, std::vector<PanelPlacement> placements);
    PanelGroup(int groupId, const Ref<IStatefulPanelManager>& panelManager, const std::vector<String>& panelIds);

    const std::vector<PanelPlacement>& PanelPlacements() const { return m_panelPlacements; }
    void AddPanels(const std::vector<PanelPlacement>& placements);
    void AddPanels(const std::vector<String>& panelIds) override;
    void RemovePanels(const std::vector<PanelPlacement>& placements);
    void RemovePanels(const std::vector<String>& panelIds) override;
    void AddSuspendedPanels(const std::vector<String>& panelIds);
    void RemoveSuspendedPanels(const std::vector<String>& panelIds);

    bool IsActive() const override { return m_isActive; }
    void Show() override;
    void Hide(bool immediate = false) override;

    bool AreAllPanelsHidden() const;
    bool AreAllPanelsShown() const;

protected:
    virtual void ActivatePanels();
    virtual void OnPanelAnimatedIn(const String& panelId);
    virtual void OnPanelAnimatedOut(const String& panelId);
    void CallAnimateOutComplete();

private:
    void DeactivatePanels(bool immediate);

    int m_groupId;
    WeakRef<IStatefulPanelManager> m_panelManager;
    std::vector<PanelPlacement> m_panelPlacements;
    std::vector<String> m_suspensionPanelIds;
    Subscriptions m_panelEvents;
    bool m_isActive = false;
    bool m_isWaitingForAnimateOut = false;
};

}  // namespace Brask
