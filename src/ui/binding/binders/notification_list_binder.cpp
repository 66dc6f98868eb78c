/*
 * Shows models from a consumable collection for a limited time and tells the collection when each
 * is done. A refresh first drops what the collection no longer counts as consumed, then fills the
 * free places; each frame looks for entries whose time is up. An animated hide ends in
 * `OnAnimationStateChanged`, which finishes the entry and fills its place. `m_activeNotifications`
 * holds older entries before newer ones and includes those still animating out, so a leaving entry
 * keeps its place until it is hidden.
 */
#include "ui/binding/binders/notification_list_binder.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

namespace Brask {

using namespace RelativeListBinderUtils;

void NotificationListBinder::Describe(Fields<NotificationListBinder>& fields) {
    using Self = NotificationListBinder;
    fields.Base<SmartBinderBase>()
        .Add("Template", &Self::Template)
        .Add("TemplateMap", &Self::TemplateMap)
        .Add("PooledItemContainer", &Self::PooledItemContainer)
        .Add("NotificationContainer", &Self::NotificationContainer)
        .Add("MaxSimultaneousNotifications", &Self::MaxSimultaneousNotifications)
        .Add("MinSimultaneousNotifications", &Self::MinSimultaneousNotifications)
        .Add("NotificationMinDuration", &Self::NotificationMinDuration)
        .Add("NotificationMaxDuration", &Self::NotificationMaxDuration)
        .Add("PlaceNewestNotificationsAtBeginning", &Self::PlaceNewestNotificationsAtBeginning);
}

// Finishes the newest first and before the base unbinds, so the collection can still be told. Each
// entry is copied, because finishing erases the list element that a plain reference would point
// to.
void NotificationListBinder::Unbind() {
    while (!m_activeNotifications.empty()) FinishNotification(Notification(m_activeNotifications.back()));
    SmartBinderBase::Unbind();
}

void NotificationListBinder::RefreshNotifications() {
    // Removal comes first, so the places it frees can be filled in the same pass.
    CheckForRemovedNotifications();
    ShowNewNotifications();
}

void NotificationListBinder::CheckForRemovedNotifications() {
    // Walks a copy, since hiding erases from the list itself.
    for (const Notification& info : std::vector(m_activeNotifications.rbegin(), m_activeNotifications.rend())) {
        // Skips `FinishNotification`, as the collection has already let go of this model.
        if (!DataContext()->IsModelBeingConsumed(info->ModelName)) HideNotificationInstantly(info);
    }
}

void NotificationListBinder::OnWake() {
    SmartBinderBase::OnWake();
    PooledItemContainer = PreparePoolContainer(*this, PooledItemContainer);
    m_itemPooler = CreatePooler(PooledItemContainer, Template, TemplateMap, MaxSimultaneousNotifications, 1);
}

void NotificationListBinder::OnDestroy() {
    SmartBinderBase::OnDestroy();
    if (m_itemPooler) m_itemPooler->Dispose();
}

void NotificationListBinder::CheckForNotificationTimeouts() {
    if (m_activeNotifications.empty()) return;
    const auto timedOut = FindTimedOutNotifications();
    for (const Notification& info : timedOut) HideNotification(info);
    // Entries that hide without an animation have left the list by now, so their places can be
    // filled at once.
    if (!timedOut.empty()) ShowNewNotifications();
}

void NotificationListBinder::CreateNotification(const Ref<ModelBase>& model, bool isResurrected) {
    const auto info = Make<ActiveNotificationInfo>();
    info->PoolKey = GetItemKey(model);
    info->NotificationItem = m_itemPooler->TryFetch(info->PoolKey);
    if (!info->NotificationItem) return;
    info->ModelName = model->Name();
    info->ExpiryTimestamp = Engine::Time::Now() + NotificationMaxDuration;
    // A resurrected entry goes to the front because it is older than those on show. The latest is
    // brought back first, so several of them still end up oldest first.
    m_activeNotifications.insert(isResurrected ? m_activeNotifications.begin() : m_activeNotifications.end(), info);

    PlaceItem(*info->NotificationItem, NotificationContainer, KeyOfItem(DataKey, UIDataKeySegment{model->Name()}));
    const auto& object = info->NotificationItem->GetSceneObject();
    object->GetTransform()->SetLocalPosition(Vector3(0));
    // Index 0 goes to a new entry when the newest belong at the beginning, and to a resurrected
    // one when they do not; the other two cases pass -1.
    object->SetSiblingIndex(isResurrected != PlaceNewestNotificationsAtBeginning ? 0 : -1);
    info->HidableUiElement = object->GetComponent<HidableUIElement>();
    if (info->HidableUiElement) info->HidableUiElement->Show(isResurrected);
}

void NotificationListBinder::ShowNewNotifications() {
    const auto collection = DataContext();
    if (!collection) return;
    while (CountOf(m_activeNotifications) < MaxSimultaneousNotifications) {
        const auto model = collection->BeginConsumingNextModel();
        if (!model) break;
        CreateNotification(model, false);
    }
    // With a minimum no greater than the maximum, this runs only once the queue has nothing more
    // to give, so old entries never take the place of waiting ones.
    while (CountOf(m_activeNotifications) < MinSimultaneousNotifications) {
        const auto model = collection->ResurrectLatestModelFromGraveyard();
        if (!model) break;
        CreateNotification(model, true);
    }
}

std::vector<NotificationListBinder::Notification> NotificationListBinder::FindTimedOutNotifications() const {
    const float now = Engine::Time::Now();
    const int queued = DataContext()->QueuedModelCount();
    const int count = CountOf(m_activeNotifications);
    int leaving = 0;
    for (const Notification& info : m_activeNotifications) leaving += info->IsAnimatingOut;

    std::vector<Notification> timedOut;
    // Entries already leaving do not count towards the minimum. With two shown, none queued and a
    // minimum of 1, the first may go; then 2 + 0 - 1 is no longer above 1 and the second stays,
    // even if expired.
    for (int i = 0; i < count && count + queued - leaving > MinSimultaneousNotifications; ++i) {
        const Notification& info = m_activeNotifications[PlaceNewestNotificationsAtBeginning ? count - 1 - i : i];
        // Compares the places that are free or about to be with the queue. With a maximum of 3,
        // three shown and one leaving, one queued model already has its place, but two mean that
        // another entry should go.
        const bool areOthersWaiting = leaving + MaxSimultaneousNotifications - count < queued;
        // The expiry is the show time plus the maximum, so this is the show time plus the minimum.
        // Shown at 100 with a minimum of 2 and a maximum of 5, an entry expires at 105 but may
        // make way from 102.
        const bool wasShownEnough = now >= info->ExpiryTimestamp + NotificationMinDuration - NotificationMaxDuration;
        if (!info->IsAnimatingOut && (info->IsExpired(now) || (areOthersWaiting && wasShownEnough))) {
            timedOut.push_back(info);
            ++leaving;
        }
    }
    return timedOut;
}

void NotificationListBinder::HideNotification(const Notification& info) {
    // Keeps a second call from adding the handler again for an entry that is already leaving.
    if (info->IsAnimatingOut || !Contains(m_activeNotifications, info)) return;
    const auto element = info->HidableUiElement;
    // No change to `Hidden` would follow in these cases, so the entry is finished here.
    if (!element || element->CurrentAnimationState() == UIAnimationStateBasic::Hidden) return FinishNotification(info);
    // The flag and the handler are set before `Hide`, so a change reported during that call is not
    // missed.
    info->IsAnimatingOut = true;
    element->AnimationStateChanged.Add(Brask::Bind(this, &NotificationListBinder::OnAnimationStateChanged));
    element->Hide();
}

void NotificationListBinder::HideNotificationInstantly(const Notification& info) {
    // Leaving the list first makes a repeated call return here, so an item is not released twice.
    if (!RemoveFirst(m_activeNotifications, info)) return;
    if (const auto& element = info->HidableUiElement) {
        // The element returns to the pool with its item and must not carry this handler into its
        // next use.
        element->AnimationStateChanged.Remove(Brask::Bind(this, &NotificationListBinder::OnAnimationStateChanged));
        element->Hide(true);
    }
    if (!info->NotificationItem) return;
    info->NotificationItem->GetBindingContainerImplementation()->SetIsBindingEnabled(false);
    // Uses the key saved at the fetch, so the item goes back to the same pool even if the model's
    // template type has changed since.
    m_itemPooler->Release(info->PoolKey, info->NotificationItem);
}

void NotificationListBinder::FinishNotification(const Notification& info) {
    HideNotificationInstantly(info);
    if (const auto collection = DataContext()) collection->FinishConsumingModel(info->ModelName);
}

void NotificationListBinder::OnAnimationStateChanged(const Ref<HidableUIElement>& element,
                                                     UIAnimationStateBasic /*previous*/, UIAnimationStateBasic state) {
    const auto found = std::ranges::find_if(
        m_activeNotifications, [&](const Notification& info) { return info->HidableUiElement == element; });
    if (state != UIAnimationStateBasic::Hidden || found == m_activeNotifications.end()) return;
    // A copy, because finishing erases the element that `found` points to and still needs the
    // entry's name afterwards.
    FinishNotification(Notification(*found));
    ShowNewNotifications();
}

}  // namespace Brask
