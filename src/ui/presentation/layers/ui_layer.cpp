/*
 * Shares one scrim of each type among all who ask for it, and offers layer events to the layer's
 * children. Requests are counted in a tracker per type: the first one fetches and shows a scrim,
 * and the last one to go hides it. The scrim returns to its provider only when its outro has ended
 * with no requester left. Requests made before a provider is set are still counted, and
 * SetScrimProvider serves them.
 */
#include "ui/presentation/layers/ui_layer.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/service_context.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/presentation/layers/layer_content.h"
#include "ui/presentation/layers/scrim_base.h"

namespace Brask {

void UILayer::RegisterForScrim(int requestedScrimType, float requestedAnimationTime) {
    if (requestedScrimType == 0) return;
    ScrimUsageTracker& tracker = m_scrimTrackers.GetOrAdd(requestedScrimType);
    // Counted before the scrim is looked for, so a request that gets none now is still known to
    // SetScrimProvider.
    ++tracker.ActiveRequesterCount;
    const auto scrim = tracker.Scrim.Lock();
    if (!scrim) return AssignScrimToTracker(tracker, requestedScrimType);

    const auto state = scrim->CurrentAnimationState();
    // A scrim on its way out is turned back, while one that is shown or coming in needs nothing.
    if (state == UIAnimationStateBasic::Hidden || state == UIAnimationStateBasic::AnimatingOut) {
        scrim->ShowOver(requestedAnimationTime);
    }
}

void UILayer::UnregisterForScrim(int requestedScrimType, float requestedAnimationTime) {
    ScrimUsageTracker* tracker = m_scrimTrackers.Find(requestedScrimType);
    if (!tracker) return;
    // With two requesters the first to leave takes the count from 2 to 1 and the scrim stays; the
    // second takes it to 0 and hides it. A surplus call cannot push the count below 0, which would
    // swallow a later request.
    tracker->ActiveRequesterCount = std::max(tracker->ActiveRequesterCount - 1, 0);
    const auto scrim = tracker->Scrim.Lock();
    if (tracker->ActiveRequesterCount == 0 && scrim && m_scrimProvider) scrim->HideOver(requestedAnimationTime);
}

void UILayer::SetScrimProvider(const Ref<ScrimProviderBase>& provider) {
    m_scrimProvider = provider;
    for (const int type : m_scrimTrackers.Keys()) {
        ScrimUsageTracker& tracker = m_scrimTrackers.At(type);
        // A type that already has its scrim keeps it, so setting a provider again does not fetch a
        // second one.
        if (tracker.ActiveRequesterCount > 0 && !tracker.Scrim) AssignScrimToTracker(tracker, type);
    }
}

bool UILayer::HandleLayerEvent(int eventId, const Values& parameters, bool* covered) {
    const auto children = GetSceneObject()->Children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        // Content that was never shown, such as a panel parked here, may well be interactable.
        const auto content = *child && (*child)->ActiveSelf() ? (*child)->GetComponent<LayerContent>() : nullptr;
        if (!content) continue;
        if (content->CanHandleLayerEvent() && content->HandleLayerEvent(eventId, parameters)) return true;
        // Asked even of content that cannot handle events, so a covering screen still blocks those
        // beneath it during its outro. The flag is only ever set to true; the caller must start it
        // at false.
        if (content->CoversContentBelow()) {
            if (covered) *covered = true;
            return false;
        }
    }
    return false;
}

void UILayer::AssignScrimToTracker(ScrimUsageTracker& tracker, int requestedScrimType) {
    const auto scrim = m_scrimProvider ? m_scrimProvider->FetchScrim(requestedScrimType) : nullptr;
    if (!scrim) return;
    tracker.Scrim = scrim;
    scrim->AnimateOutComplete += Bind(this, &UILayer::OnScrimAnimateOutComplete);
    scrim->GetSceneObject()->SetParent(GetSceneObject(), Engine::Keep::Local);
    // The first sibling is drawn first, which puts the scrim behind the layer's content.
    scrim->GetSceneObject()->SetAsFirstSibling();
    scrim->GetTransform()->SetLocalScale(Vector3(1));
    scrim->ShowOver(ScrimBase::DefaultDuration);
}

void UILayer::OnScrimAnimateOutComplete(const Ref<ScrimBase>& scrim) {
    // Relies on GetIntId still being the type that was requested, which is the tracker's key.
    ScrimUsageTracker& tracker = m_scrimTrackers.At(scrim->GetIntId());
    if (tracker.ActiveRequesterCount > 0) return scrim->Show();
    tracker.Scrim = nullptr;
    // Unsubscribed before the release, as ReleaseScrim may hide the scrim itself and raise the
    // same event again.
    scrim->AnimateOutComplete -= Bind(this, &UILayer::OnScrimAnimateOutComplete);
    if (m_scrimProvider) m_scrimProvider->ReleaseScrim(scrim);
}

Ref<IServiceContext> BraskUILayer::Services() const {
    if (m_services) return m_services.Lock();
    // The search starts at the parent, since this layer is itself a source and a search from its
    // own object could lead back here.
    const auto parent = GetSceneObject()->Parent();
    return parent ? BraskBinderUtils::FetchServices(parent) : BraskBinderUtils::Services();
}

void BraskUILayer::SetServices(IServiceContext& services) {
    // Held weakly, so the caller has to keep the registry alive. It is stored before the event so
    // that listeners calling Services() get the new one.
    m_services = &services;
    ServiceContextSet.Raise(this);
}

}  // namespace Brask
