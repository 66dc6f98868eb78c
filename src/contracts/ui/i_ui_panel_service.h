#pragma once

#include "core/delegate.h"

namespace Brask {

class IServiceContext;
class PanelBase;

/// A panel and the layer to show it on. An empty layer id leaves the choice to the panel manager.
struct PanelPlacement {
    bool operator==(const PanelPlacement&) const = default;

    String PanelId = "";
    String LayerId = "";
};

using PanelInitializer = Delegate<void(const Ref<PanelBase>&)>;

/// Where the panel manager gets its panels from.
class IPanelProvider : public virtual Object {
public:
    /// Is given null when the panel cannot be had, and tells whether it took the panel.
    using FetchCallback = Delegate<bool(const String& panelId, const Ref<PanelBase>& panel)>;

    /// Calls back at once or in a later frame, unless the fetch is cancelled first.
    virtual void FetchPanel(const String& panelId, FetchCallback callback) = 0;
    virtual void CancelPanelFetch(const String& panelId) = 0;
    virtual void ReleasePanel(const Ref<PanelBase>& panel) = 0;
    virtual bool IsPanelReady(const String& panelId) const = 0;

    /// Drops the cached panels.
    virtual void Reset() = 0;

    /// The provider is being replaced.
    virtual void CleanUp() = 0;
};

/// Shows and hides panels by id. A panel is fetched, prepares itself, is displayed, and is given back once hidden.
class IPanelManager : public virtual Object {
public:
    Event<const String&> PanelAnimatedIn;

    /// Also raised for a panel that could not be fetched.
    Event<const String&> PanelDeactivationComplete;

    /// A panel's first display always animates.
    virtual void ActivatePanel(const PanelPlacement& placement, bool skipAnimation = false,
                               PanelInitializer initializer = nullptr) = 0;
    virtual void DeactivatePanel(const String& panelId, bool skipAnimation = false) = 0;

    virtual bool IsPanelDisplayed(std::string_view panelId) const = 0;
    virtual bool IsPanelDisplayedOrPreparingForDisplay(std::string_view panelId) const = 0;
    virtual bool IsPanelDisplayedAndNotAnimatingOut(std::string_view panelId) const = 0;
    virtual bool IsPanelDisplayedAndNotAnimating(std::string_view panelId) const = 0;
    virtual bool IsPanelRequestedAndNotAnimatingOut(std::string_view panelId) const = 0;
    virtual bool AreAnyPanelsInTransition() const = 0;

    virtual void RegisterPanelProvider(const Ref<IPanelProvider>& provider) = 0;

    /// Takes every panel down; with `skipAnimation` the provider's cache goes too.
    virtual void Reset(bool skipAnimation) = 0;

    /// Gives every panel back as it stands, without hiding it and without events.
    virtual void SoftReset() = 0;
};

/// Lets several callers vote on a panel. The vote of the caller who joined last counts, and is applied in the late
/// frame. Once a panel has been voted on, activating or deactivating it directly does nothing.
class IStatefulPanelManager : public virtual IPanelManager {
public:
    virtual void RequestPanelActivation(int callerId, const PanelPlacement& placement) = 0;
    virtual void RequestPanelSuspension(int callerId, const String& panelId, bool deactivateImmediately) = 0;
    virtual void UnregisterPanelRequest(int callerId, const String& panelId, bool immediate) = 0;
    /// Whether the deciding request for the panel wants it shown.
    virtual bool IsPanelRequestActive(const String& panelId) const = 0;

    /// On the panel's own layer.
    void RequestPanelActivation(int callerId, const String& panelId) {
        RequestPanelActivation(callerId, PanelPlacement{panelId});
    }
};

/// The game's panel manager. Screens mostly reach it through a `BraskPanelGroup`.
/// Panels that are shown and hidden together, and the data providers that they bind to while shown; see `PanelGroup`.
class IPanelGroup : public virtual Object {
public:
    Event<> AnimateInComplete;

    /// After an animated hide, once all its panels are gone.
    Event<> AnimateOutComplete;

    virtual void AddPanels(const std::vector<String>& panelIds) = 0;
    virtual void RemovePanels(const std::vector<String>& panelIds) = 0;
    virtual bool IsActive() const = 0;
    virtual void Show() = 0;
    virtual void Hide(bool immediate = false) = 0;
};

class IUIPanelService : public virtual IStatefulPanelManager {
public:
    virtual Ref<IPanelProvider> GetPanelProvider() const = 0;

    /// A group of the game's panels under an id of its own. Its providers, made by class name when it is shown, are
    /// given the services.
    virtual Ref<IPanelGroup> CreatePanelGroup(IServiceContext& services, const std::vector<String>& panelIds,
                                              const std::vector<String>& providerClasses = {}) = 0;
};

}  // namespace Brask
