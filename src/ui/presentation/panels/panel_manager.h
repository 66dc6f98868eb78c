/*
 * Declares the manager that fetches panels by id, places them on layers, and shows, hides and
 * releases them. Activation and deactivation drive one entry per panel id, and the queries read
 * that same map. Panels answer through events bound to the private handlers, while LateUpdate has
 * to be called regularly to end outros that run too long. Derived classes can change how a layer
 * is chosen.
 */
#pragma once

#include "contracts/ui/i_ui_panel_service.h"
#include "core/containers.h"

namespace Brask {

class IUILayerService;

// Loading has no panel yet, Initializing lasts from its arrival until it reports ready, and
// Displaying covers intro, rest and outro alike.
enum class PanelLifecycleState { Loading, Initializing, Displaying };

/// Takes each panel from its provider, through its preparation and onto its layer, and back. See `IPanelManager`.
class PanelManager : public virtual IPanelManager {
public:
    /// A panel has arrived, and is about to be initialized.
    using OnPanelActivatedDelegate = Event<const Ref<PanelBase>&>;
    OnPanelActivatedDelegate OnPanelActivated;

    explicit PanelManager(Ref<IUILayerService> layerManager, Ref<IPanelProvider> panelProvider = nullptr);

    void ActivatePanel(const PanelPlacement& placement, bool skipAnimation = false,
                       PanelInitializer initializer = nullptr) override;
    void DeactivatePanel(const String& panelId, bool skipAnimation = false) override;
    bool IsPanelDisplayed(std::string_view panelId) const override;
    bool IsPanelDisplayedOrPreparingForDisplay(std::string_view panelId) const override;
    bool IsPanelDisplayedAndNotAnimatingOut(std::string_view panelId) const override;
    bool IsPanelDisplayedAndNotAnimating(std::string_view panelId) const override;
    bool IsPanelRequestedAndNotAnimatingOut(std::string_view panelId) const override;
    bool AreAnyPanelsInTransition() const override;
    void RegisterPanelProvider(const Ref<IPanelProvider>& provider) override;
    // Skipping the animation also resets the provider, whereas otherwise outros may still be
    // playing when this returns.
    void Reset(bool skipAnimation) override;
    void SoftReset() override;

    /// Ends the outros that have overrun their time.
    virtual void LateUpdate();

protected:
    /// An empty id stands for the default layer.
    virtual void SetPanelLayer(const Ref<PanelBase>& panel, const String& layerId);

    // May be null, in which case activation does nothing until a provider is registered.
    Ref<IPanelProvider> m_panelProvider;

private:
    struct ManagedPanelEntry final : Object {
        PanelLifecycleState LifecycleState = PanelLifecycleState::Loading;
        PanelPlacement Placement;
        PanelInitializer Initializer;
        // Null as long as the state is Loading.
        Ref<PanelBase> Panel;
        // Meaningful only while the outro plays, and written anew at each deactivation of a
        // displaying panel.
        float HideBeginTimestamp = 0;
        bool IsCountedAsFullScreen = false;
    };

    static void SetCountedAsFullScreen(ManagedPanelEntry& entry, bool isCounted);

    /// Null unless this very instance is managed.
    Ref<ManagedPanelEntry> EntryOf(const Ref<PanelBase>& panel) const;
    Ref<PanelBase> DisplayedPanel(std::string_view panelId) const;

    // True if the panel was taken. On false it remains the provider's to dispose of.
    bool OnPanelProvided(const String& panelId, const Ref<PanelBase>& panel);
    void OnPanelReadyForDisplay(const Ref<PanelBase>& panel);
    void OnPanelAnimateInComplete(const Ref<PanelBase>& panel);
    void OnPanelHidden(const Ref<PanelBase>& panel);

    void Deactivate(ManagedPanelEntry& entry, bool skipAnimation);
    void ShowPanel(const Ref<PanelBase>& panel, bool skipAnimation);
    void HidePanel(ManagedPanelEntry& entry, bool skipAnimation);
    void StopListening(PanelBase& panel);
    // Also accepts a panel whose entry is already gone, as happens after a reset during its outro.
    void ReleasePanel(const Ref<PanelBase>& panel);

    // The presence of an id, whatever the entry's state, is what makes a panel count as displayed
    // or preparing.
    Map<String, Ref<ManagedPanelEntry>> m_managedPanels;
    Ref<IUILayerService> m_layerManager;
};

}  // namespace Brask
