/*
 * Carries each panel from fetch to release, with one entry per id that moves through Loading,
 * Initializing and Displaying. ActivatePanel adds the entry and asks the provider, OnPanelProvided
 * places and prepares the panel, and OnPanelReadyForDisplay shows it. Deactivation ends in
 * ReleasePanel, which hands the panel back to the provider and drops the entry. Many of these
 * calls can run inside one another, since a provider, a preparation or an animation may finish at
 * once, so state is set and events are subscribed before each such call.
 */
#include "ui/presentation/panels/panel_manager.h"

#include "contracts/ui/i_ui_layer_service.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "foundation/automation/taf_brask.h"
#include "ui/presentation/panels/full_screen_panel_component_manager.h"
#include "ui/presentation/panels/panel_base.h"

namespace Brask {

using enum PanelLifecycleState;
using enum UIAnimationStateBasic;

PanelManager::PanelManager(Ref<IUILayerService> layerManager, Ref<IPanelProvider> panelProvider)
    : m_panelProvider(std::move(panelProvider)), m_layerManager(std::move(layerManager)) {}

void PanelManager::ActivatePanel(const PanelPlacement& placement, bool skipAnimation, PanelInitializer initializer) {
    if (!m_panelProvider) return;
    auto entry = m_managedPanels.GetOrDefault(placement.PanelId);
    if (!entry) {
        entry = m_managedPanels.Add(placement.PanelId, Make<ManagedPanelEntry>());
        entry->Placement = placement;
        entry->Initializer = std::move(initializer);
        // The entry is complete by now, because a provider with the panel at hand calls back
        // before returning. The extra Ref keeps the provider alive should that callback register
        // another one.
        Ref(m_panelProvider)->FetchPanel(placement.PanelId, Bind(this, &PanelManager::OnPanelProvided));
    } else if (entry->LifecycleState != Loading) {
        // Reached only once the panel exists. While it is still loading, a second activation
        // changes nothing, and the first placement and initializer stand.
        SetPanelLayer(entry->Panel, placement.LayerId);
        initializer(entry->Panel);
        const auto state = entry->Panel->CurrentAnimationState();
        // A panel on its way out is turned round without a new fetch, while one that is shown or
        // coming in is left to carry on.
        if (state == Hidden || state == AnimatingOut) ShowPanel(entry->Panel, skipAnimation);
    }
}

void PanelManager::DeactivatePanel(const String& panelId, bool skipAnimation) {
    // The local Ref keeps the entry alive while Deactivate removes it from the map.
    if (const auto entry = m_managedPanels.GetOrDefault(panelId)) Deactivate(*entry, skipAnimation);
}

bool PanelManager::IsPanelDisplayed(std::string_view panelId) const {
    return DisplayedPanel(panelId) != nullptr;
}

bool PanelManager::IsPanelDisplayedOrPreparingForDisplay(std::string_view panelId) const {
    // An entry exists from the first request until release, so a panel that is loading or playing
    // its outro counts too.
    return m_managedPanels.Contains(panelId);
}

bool PanelManager::IsPanelDisplayedAndNotAnimatingOut(std::string_view panelId) const {
    const auto panel = DisplayedPanel(panelId);
    return panel && panel->CurrentAnimationState() != AnimatingOut;
}

bool PanelManager::IsPanelDisplayedAndNotAnimating(std::string_view panelId) const {
    const auto panel = DisplayedPanel(panelId);
    return panel && panel->CurrentAnimationState() == Shown;
}

bool PanelManager::IsPanelRequestedAndNotAnimatingOut(std::string_view panelId) const {
    const auto panel = DisplayedPanel(panelId);
    // Before it is displayed a panel has no animation to judge by, so having an entry is enough.
    return panel ? panel->CurrentAnimationState() != AnimatingOut : m_managedPanels.Contains(panelId);
}

bool PanelManager::AreAnyPanelsInTransition() const {
    return std::any_of(m_managedPanels.begin(), m_managedPanels.end(), [](const auto& managed) {
        // The lifecycle test must come first, as a loading entry has no panel to ask.
        return managed.second->LifecycleState != Displaying || managed.second->Panel->IsInTransition();
    });
}

void PanelManager::RegisterPanelProvider(const Ref<IPanelProvider>& provider) {
    if (m_panelProvider) m_panelProvider->CleanUp();
    m_panelProvider = provider;
}

void PanelManager::Reset(bool skipAnimation) {
    // The qualified call avoids a derived override, which may refuse to deactivate some panels.
    for (const String& panelId : m_managedPanels.Keys()) PanelManager::DeactivatePanel(panelId, skipAnimation);
    // Panels still in their outro lose their entry here, but stay subscribed to OnPanelHidden,
    // which returns them to the provider at the end.
    m_managedPanels.Clear();
    if (skipAnimation && m_panelProvider) m_panelProvider->Reset();
}

void PanelManager::SoftReset() {
    for (const auto& entry : m_managedPanels.Values()) {
        // Panels go back without an outro and without PanelDeactivationComplete. One still loading
        // has nothing to return, and is refused on arrival because its entry is gone.
        if (entry->LifecycleState != Loading) ReleasePanel(entry->Panel);
    }
    m_managedPanels.Clear();
}

void PanelManager::LateUpdate() {
    std::vector<Ref<ManagedPanelEntry>> overdue;
    for (const auto& [panelId, entry] : m_managedPanels) {
        // With an outro begun at 10.0 and a timeout of 2.0 seconds, the panel is overdue once the
        // time passes 12.0.
        if (entry->LifecycleState == Displaying && entry->Panel->CurrentAnimationState() == AnimatingOut &&
            entry->HideBeginTimestamp < Engine::Time::Now() - entry->Panel->HideTimeoutSeconds()) {
            // Collected first, because HidePanel removes entries from the map that this loop
            // walks.
            overdue.push_back(entry);
        }
    }
    for (const auto& entry : overdue) {
        // Ending one outro raises events whose listeners may already have released another panel
        // on the list, so each is checked again.
        if (EntryOf(entry->Panel) == entry) HidePanel(*entry, true);
    }
}

void PanelManager::SetPanelLayer(const Ref<PanelBase>& panel, const String& layerId) {
    if (layerId.IsNullOrEmpty()) {
        m_layerManager->SetContentToDefaultLayer(panel);
    } else {
        m_layerManager->SetContentLayer(panel, layerId);
    }
}

void PanelManager::SetCountedAsFullScreen(ManagedPanelEntry& entry, bool isCounted) {
    // Only a real change gets through, which keeps the activated and deactivated calls paired
    // although both HidePanel and ReleasePanel clear the count.
    if (std::exchange(entry.IsCountedAsFullScreen, isCounted) == isCounted) return;
    if (isCounted) {
        FullScreenPanelComponentManager::FullScreenActivated();
    } else {
        FullScreenPanelComponentManager::FullScreenDeactivated();
    }
}

Ref<PanelManager::ManagedPanelEntry> PanelManager::EntryOf(const Ref<PanelBase>& panel) const {
    for (const auto& [panelId, entry] : m_managedPanels) {
        if (entry->Panel == panel) return entry;
    }
    return nullptr;
}

Ref<PanelBase> PanelManager::DisplayedPanel(std::string_view panelId) const {
    const auto entry = m_managedPanels.GetOrDefault(panelId);
    return entry && entry->LifecycleState == Displaying ? entry->Panel : nullptr;
}

bool PanelManager::OnPanelProvided(const String& panelId, const Ref<PanelBase>& panel) {
    const auto entry = m_managedPanels.GetOrDefault(panelId);
    // False tells the provider that the panel was not taken, as when it was deactivated while it
    // loaded.
    if (!entry || entry->LifecycleState != Loading) return false;
    if (!panel) {
        m_managedPanels.Remove(panelId);
        // A failed fetch is reported like a departure, or a group waiting for this panel to leave
        // would wait on.
        PanelDeactivationComplete.Raise(entry->Placement.PanelId);
        return false;
    }
    OnPanelActivated.Raise(panel);
    entry->Panel = panel;
    entry->LifecycleState = Initializing;
    SetPanelLayer(panel, entry->Placement.LayerId);
    entry->Initializer(panel);
    // Subscribed before the preparation, which may report ready before it returns.
    panel->ReadyForDisplay += Bind(this, &PanelManager::OnPanelReadyForDisplay);
    panel->PrepareForDisplay();
    // The initializer or the preparation may have led to a deactivation. The panel has then been
    // released, and must not be switched on again.
    if (EntryOf(panel)) panel->GetSceneObject()->SetActive(true);
    return true;
}

void PanelManager::OnPanelReadyForDisplay(const Ref<PanelBase>& panel) {
    panel->ReadyForDisplay -= Bind(this, &PanelManager::OnPanelReadyForDisplay);
    if (const auto entry = EntryOf(panel)) {
        // Set before showing, because without an animator the intro ends inside ShowPanel, and
        // listeners to PanelAnimatedIn must already find the panel displayed.
        entry->LifecycleState = Displaying;
        ShowPanel(panel, false);
    }
}

void PanelManager::OnPanelAnimateInComplete(const Ref<PanelBase>& panel) {
    // A full-screen panel counts from the end of its intro, and HidePanel stops the count before
    // the outro begins.
    if (const auto entry = EntryOf(panel)) SetCountedAsFullScreen(*entry, panel->FullScreen);
    panel->AnimateInComplete -= Bind(this, &PanelManager::OnPanelAnimateInComplete);
    PanelAnimatedIn.Raise(panel->GetStringId());
}

void PanelManager::OnPanelHidden(const Ref<PanelBase>& panel) {
    if (panel) panel->GetSceneObject()->SetActive(false);
    // Released before the event goes out, so that a listener asking whether the panel is still
    // displayed or preparing finds no entry.
    ReleasePanel(panel);
    TAFBrask::RespondPanelUnloaded(panel->GetStringId());
    PanelDeactivationComplete.Raise(panel->GetStringId());
}

void PanelManager::Deactivate(ManagedPanelEntry& entry, bool skipAnimation) {
    switch (entry.LifecycleState) {
        case Displaying:
            // LateUpdate measures the outro's overrun from this moment.
            entry.HideBeginTimestamp = Engine::Time::Now();
            HidePanel(entry, skipAnimation);
            break;
        case Initializing: {
            // Copied, since the release drops the entry that holds the id.
            const String panelId = entry.Placement.PanelId;
            if (entry.Panel) {
                entry.Panel->Hide(true);  // A second activation may have shown it early.
                entry.Panel->GetSceneObject()->SetActive(false);
            }
            ReleasePanel(entry.Panel);
            // The panel is gone as surely as after an outro, and a group waiting for its panels to leave must hear so.
            PanelDeactivationComplete.Raise(panelId);
            break;
        }
        case Loading:
            if (m_panelProvider) m_panelProvider->CancelPanelFetch(entry.Placement.PanelId);
            m_managedPanels.Remove(entry.Placement.PanelId);
            PanelDeactivationComplete.Raise(entry.Placement.PanelId);
            break;
    }
}

void PanelManager::ShowPanel(const Ref<PanelBase>& panel, bool skipAnimation) {
    // A panel called back in mid-outro must no longer be released when an outro ends.
    panel->AnimateOutComplete -= Bind(this, &PanelManager::OnPanelHidden);
    // Removed before it is added, so that showing a panel twice does not report its intro twice.
    panel->AnimateInComplete -= Bind(this, &PanelManager::OnPanelAnimateInComplete);
    panel->AnimateInComplete += Bind(this, &PanelManager::OnPanelAnimateInComplete);
    panel->Show(skipAnimation);
    TAFBrask::RespondPanelLoaded(panel->GetStringId());
}

void PanelManager::HidePanel(ManagedPanelEntry& entry, bool skipAnimation) {
    const auto panel = entry.Panel;
    SetCountedAsFullScreen(entry, false);
    StopListening(*panel);  // Or else forcing an outro to its end would release the panel a second time.
    if (panel) panel->Hide(skipAnimation);
    // A panel that is already hidden when Hide returns will raise no further event, so its
    // departure is handled directly.
    if (panel && !skipAnimation && panel->CurrentAnimationState() != Hidden) {
        panel->AnimateOutComplete += Bind(this, &PanelManager::OnPanelHidden);
    } else {
        OnPanelHidden(panel);
    }
}

void PanelManager::StopListening(PanelBase& panel) {
    panel.ReadyForDisplay -= Bind(this, &PanelManager::OnPanelReadyForDisplay);
    panel.AnimateInComplete -= Bind(this, &PanelManager::OnPanelAnimateInComplete);
    panel.AnimateOutComplete -= Bind(this, &PanelManager::OnPanelHidden);
}

void PanelManager::ReleasePanel(const Ref<PanelBase>& panel) {
    // A provider may keep the panel and hand it out again, so it must not carry old subscriptions
    // into its next use.
    StopListening(*panel);
    if (m_panelProvider) m_panelProvider->ReleasePanel(panel);
    if (const auto entry = EntryOf(panel)) {
        SetCountedAsFullScreen(*entry, false);
        m_managedPanels.Remove(entry->Placement.PanelId);
    }
}

}  // namespace Brask
