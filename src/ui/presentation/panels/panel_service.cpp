/*
 * Decides which panels should be up when several callers disagree, and applies the outcome through
 * the base manager. Each panel id has a list of requests, at most one per caller, and the last in
 * the list decides. Changes mostly just mark the id, and LateUpdate compares the wish with the
 * actual state once per pass, while immediate calls act at once. The service ties this to the
 * application's late update and quit events, and picks a layer for panels requested without one.
 */
#include "ui/presentation/panels/panel_service.h"

#include "foundation/automation/taf_brask.h"
#include "foundation/frame/i_application_manager.h"
#include "ui/presentation/panels/brask_panel.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void StatefulPanelManager::RequestPanelActivation(int callerId, const PanelPlacement& placement) {
    // A request that does not decide leaves the panel as it is, so no refresh is needed.
    if (FileRequest({callerId, placement, true})) m_panelsToRefresh.Add(placement.PanelId);
}

void StatefulPanelManager::RequestPanelSuspension(int callerId, const String& panelId, bool deactivateImmediately) {
    // Read before filing, because FileRequest creates the list. A suspension of a panel that had
    // no list is kept on file, but has nothing to put away.
    const bool wasRequestManaged = m_panelRequests.Contains(panelId);
    if (!FileRequest({callerId, {panelId}, false}) || !wasRequestManaged) return;
    if (deactivateImmediately) {
        // Calls the base directly, as this class's own DeactivatePanel ignores panels that are
        // managed by requests.
        PanelManager::DeactivatePanel(panelId, true);
    } else {
        m_panelsToRefresh.Add(panelId);
    }
}

void StatefulPanelManager::UnregisterPanelRequest(int callerId, const String& panelId, bool immediate) {
    auto* requests = m_panelRequests.Find(panelId);
    if (!requests || requests->empty()) return;
    // Say caller 1 wants the panel and caller 2 then suspends it. If 1 withdraws, nothing changes,
    // but if 2 withdraws, the request of 1 decides again and the panel returns.
    const bool wasDeciding = requests->back().RequesterId == callerId;
    std::erase_if(*requests, [&](const PanelRequest& each) { return each.RequesterId == callerId; });
    if (!wasDeciding) return;

    if (!immediate) {
        m_panelsToRefresh.Add(panelId);
    } else if (const auto placement = DesiredPlacement(panelId)) {
        PanelManager::ActivatePanel(*placement);
    } else {
        PanelManager::DeactivatePanel(panelId, true);
    }
}

void StatefulPanelManager::ActivatePanel(const PanelPlacement& placement, bool skipAnimation,
                                         PanelInitializer initializer) {
    // Requests take precedence over direct calls. An id counts as managed from its first request
    // until a reset, even when its list has become empty.
    if (m_panelRequests.Contains(placement.PanelId)) return;
    PanelManager::ActivatePanel(placement, skipAnimation, std::move(initializer));
}

void StatefulPanelManager::DeactivatePanel(const String& panelId, bool skipAnimation) {
    if (!m_panelRequests.Contains(panelId)) PanelManager::DeactivatePanel(panelId, skipAnimation);
}

void StatefulPanelManager::Reset(bool skipAnimation) {
    // Cleared first, so that listeners called during the reset find no old requests, and ids still
    // marked for refresh no longer resolve to a wanted panel.
    m_panelRequests.Clear();
    PanelManager::Reset(skipAnimation);
}

void StatefulPanelManager::SoftReset() {
    m_panelRequests.Clear();
    PanelManager::SoftReset();
}

void StatefulPanelManager::LateUpdate() {
    PanelManager::LateUpdate();
    while (!m_panelsToRefresh.IsEmpty()) {
        // Taken one at a time from the live set, because activating or deactivating may raise
        // events that mark more ids, and these are then handled in the same pass.
        const String panelId = *m_panelsToRefresh.begin();
        m_panelsToRefresh.Remove(panelId);
        const auto placement = DesiredPlacement(panelId);
        // Opposite changes within a frame cancel out. If one screen drops a shown panel and the
        // next requests it before this runs, it is both wanted and present, and stays up without
        // an outro.
        if (placement.has_value() == IsPanelRequestedAndNotAnimatingOut(panelId)) continue;
        placement ? PanelManager::ActivatePanel(*placement) : PanelManager::DeactivatePanel(panelId);
    }
}

bool StatefulPanelManager::FileRequest(const PanelRequest& request) {
    auto& requests = m_panelRequests.GetOrAdd(request.Placement.PanelId);
    // A caller's repeated request replaces its old one in place and does not move up. With callers
    // 1 and 2 on file, a new request from 1 stays first, and the result is false.
    const auto own = std::ranges::find(requests, request.RequesterId, &PanelRequest::RequesterId);
    if (own == requests.end()) {
        requests.push_back(request);
    } else {
        *own = request;
    }
    return requests.back().RequesterId == request.RequesterId;
}

std::optional<PanelPlacement> StatefulPanelManager::DesiredPlacement(const String& panelId) const {
    // No requests and a deciding suspension give the same answer: the panel should not be up.
    const auto* requests = m_panelRequests.Find(panelId);
    if (!requests || requests->empty() || !requests->back().IsDesiredActive) return std::nullopt;
    return requests->back().Placement;
}

PanelService::PanelService(Ref<IUILayerService> layerManager, IApplicationManager& application)
    : StatefulPanelManager(std::move(layerManager)) {
    m_subscriptions.Add(TAFBrask::OnQueryIsPanelRequestActive,
                        [self = WeakRef<PanelService>(this)](const String& panelId) {
                            const auto service = self.Lock();
                            if (!service) return false;
                            TAFBrask::RespondIsPanelRequestActive(service->IsPanelRequestActive(panelId));
                            return true;
                        });
    m_subscriptions.Add(application.OnLateUpdate, Bind(this, &PanelService::LateUpdate));
    m_subscriptions.Add(application.OnQuit, Bind(this, &PanelService::Dispose));
}

void PanelService::SetPanelLayer(const Ref<PanelBase>& panel, const String& layerId) {
    // A layer named in the placement wins over the panel's own. Without one, a BraskPanel goes to
    // the layer it names itself, and any other panel is left where it is.
    if (!layerId.IsNullOrEmpty()) {
        PanelManager::SetPanelLayer(panel, layerId);
    } else if (const auto gamePanel = panel.As<BraskPanel>()) {
        PanelManager::SetPanelLayer(panel, gamePanel->GetLayerId());
    }
}

void PanelService::OnDispose() {
    // Runs without outros, as the subscription that drives LateUpdate is dropped right after and
    // could not end them.
    Reset(true);
    m_subscriptions.Clear();
}

Ref<IPanelGroup> PanelService::CreatePanelGroup(IServiceContext& services, const std::vector<String>& panelIds,
                                                const std::vector<String>& providerClasses) {
    auto group = BraskPanelGroup::Create(services, panelIds);
    if (!providerClasses.empty()) group->AddDataProviders(providerClasses);
    return group;
}

}  // namespace Brask
