/*
 * Turns showing and hiding a set of panels into requests filed with the panel manager under one
 * group id, and reports when the whole set has arrived or left. Show and Hide flip the active
 * flag, renew the event subscriptions and then file or withdraw the requests. The manager's
 * per-panel events only prompt a fresh look at all placements, so the order in which panels finish
 * does not matter. The manager is held weakly, and once it is gone requests are skipped.
 */
#include "ui/presentation/panels/panel_group.h"

#include "core/containers.h"

namespace Brask {
namespace {

std::vector<PanelPlacement> WithoutLayers(const std::vector<String>& panelIds) {
    std::vector<PanelPlacement> placements;
    for (const String& id : panelIds) placements.push_back({id});
    return placements;
}

}  // namespace

PanelGroup::PanelGroup(int groupId, const Ref<IStatefulPanelManager>& panelManager,
                       std::vector<PanelPlacement> placements)
    : m_groupId(groupId), m_panelManager(panelManager), m_panelPlacements(std::move(placements)) {}

PanelGroup::PanelGroup(int groupId, const Ref<IStatefulPanelManager>& panelManager, const std::vector<String>& panelIds)
    : PanelGroup(groupId, panelManager, WithoutLayers(panelIds)) {}

void PanelGroup::AddPanels(const std::vector<PanelPlacement>& placements) {
    if (m_isActive) return;
    for (const auto& placement : placements) {
        if (!Contains(m_panelPlacements, placement)) m_panelPlacements.push_back(placement);
    }
}

void PanelGroup::AddPanels(const std::vector<String>& panelIds) {
    AddPanels(WithoutLayers(panelIds));
}

void PanelGroup::RemovePanels(const std::vector<PanelPlacement>& placements) {
    if (m_isActive) return;
    // The copy keeps the loop sound when a caller passes PanelPlacements(), which refers to the
    // very list being edited.
    for (const auto& placement : std::vector(placements)) RemoveFirst(m_panelPlacements, placement);
}

void PanelGroup::RemovePanels(const std::vector<String>& panelIds) {
    if (m_isActive) return;
    // Matches by id alone, so a placement goes whatever its layer, unlike the overload above,
    // which needs an equal placement.
    std::erase_if(m_panelPlacements, [&](const PanelPlacement& each) { return Contains(panelIds, each.PanelId); });
}

void PanelGroup::AddSuspendedPanels(const std::vector<String>& panelIds) {
    if (m_isActive) return;
    for (const String& id : panelIds) {
        if (!Contains(m_suspensionPanelIds, id)) m_suspensionPanelIds.push_back(id);
    }
}

void PanelGroup::RemoveSuspendedPanels(const std::vector<String>& panelIds) {
    if (m_isActive) return;
    std::erase_if(m_suspensionPanelIds, [&](const String& id) { return Contains(panelIds, id); });
}

void PanelGroup::Show() {
    if (m_isActive) return;
    m_isActive = true;
    // Showing again during an outro gives up the wait for it, so that the earlier Hide no longer
    // raises AnimateOutComplete.
    m_isWaitingForAnimateOut = false;
    m_panelEvents.Clear();
    ActivatePanels();
}

void PanelGroup::Hide(bool immediate) {
    if (!m_isActive) return;
    m_isActive = false;
    m_isWaitingForAnimateOut = !immediate;
    m_panelEvents.Clear();
    DeactivatePanels(immediate);
}

bool PanelGroup::AreAllPanelsHidden() const {
    // With the manager gone, or with no placements, nothing counts as displayed and the answer is
    // true.
    const auto manager = m_panelManager.Lock();
    // A panel that another requester keeps shown, as the HUD keeps the chat that a screen expands, is gone from this
    // group once it lets go of it: waiting for it to hide would hold the next screen back for nothing.
    return std::ranges::none_of(m_panelPlacements, [&](const PanelPlacement& each) {
        return manager && manager->IsPanelDisplayedOrPreparingForDisplay(each.PanelId) &&
               (m_isActive || !manager->IsPanelRequestActive(each.PanelId));
    });
}

bool PanelGroup::AreAllPanelsShown() const {
    const auto manager = m_panelManager.Lock();
    return std::ranges::all_of(m_panelPlacements, [&](const PanelPlacement& each) {
        return manager && manager->IsPanelDisplayedAndNotAnimating(each.PanelId);
    });
}

void PanelGroup::ActivatePanels() {
    const auto manager = m_panelManager.Lock();
    if (!manager) return;
    // Subscribed before the requests are filed, so that no intro they set off can end unheard.
    m_panelEvents.Add(manager->PanelAnimatedIn, Bind(this, &PanelGroup::OnPanelAnimatedIn));
    for (const auto& placement : m_panelPlacements) manager->RequestPanelActivation(m_groupId, placement);
    for (const String& id : m_suspensionPanelIds) manager->RequestPanelSuspension(m_groupId, id, false);
}

void PanelGroup::DeactivatePanels(bool immediate) {
    const auto manager = m_panelManager.Lock();
    if (!manager) return;
    // An immediate hide, or a group without placements, does not subscribe and so raises no
    // AnimateOutComplete.
    if (m_isWaitingForAnimateOut && !m_panelPlacements.empty()) {
        m_panelEvents.Add(manager->PanelDeactivationComplete, Bind(this, &PanelGroup::OnPanelAnimatedOut));
    }
    // An immediate withdrawal can raise manager events inside this loop, and as the group is
    // already inactive, a listener may edit its lists. Hence the copies.
    for (const auto& placement : std::vector(m_panelPlacements)) {
        manager->UnregisterPanelRequest(m_groupId, placement.PanelId, immediate);
    }
    for (const String& id : std::vector(m_suspensionPanelIds))
        manager->UnregisterPanelRequest(m_groupId, id, immediate);
}

void PanelGroup::OnPanelAnimatedIn(const String&) {
    // In a group of three panels the first two reports fail this check and the third passes.
    // Clearing the subscription then keeps the event to one raise for each Show.
    if (!m_isActive || !AreAllPanelsShown()) return;
    m_panelEvents.Clear();
    AnimateInComplete.Raise();
}

void PanelGroup::OnPanelAnimatedOut(const String&) {
    // While nobody listens the wait stays open, so that a listener added later can still be told
    // when a further panel leaves.
    if (!m_isWaitingForAnimateOut || !AnimateOutComplete.HasListeners() || !AreAllPanelsHidden()) return;
    CallAnimateOutComplete();
}

void PanelGroup::CallAnimateOutComplete() {
    // Settled before the event is raised, because a listener may show this group again at once,
    // and clearing afterwards would wipe out its new subscriptions.
    m_panelEvents.Clear();
    m_isWaitingForAnimateOut = false;
    AnimateOutComplete.Raise();
}

}  // namespace Brask
