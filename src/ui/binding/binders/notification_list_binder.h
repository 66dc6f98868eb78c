#pragma once

#include "foundation/binding/models/consumable_model_collection.h"
#include "ui/binding/binders/list_binder_utils.h"
#include "ui/binding/binders/smart_binder.h"
#include "ui/presentation/layers/hidable_ui_element.h"

namespace Brask {

/// Shows a queue of notifications, a few at a time and each for a bounded time. When too few are left it brings the
/// latest finished ones back.
class NotificationListBinder final : public BraskBinderBase<IConsumableModelCollection> {
public:
    static void Describe(Fields<NotificationListBinder>& fields);

    void Unbind() override;

    Ref<RelativeBindingContainer> Template;
    std::vector<TemplateMapEntry<RelativeBindingContainer>> TemplateMap;
    Ref<Engine::SceneObject> PooledItemContainer;
    Ref<Engine::SceneObject> NotificationContainer;
    int MaxSimultaneousNotifications = 1;
    /// Queued ones count too.
    int MinSimultaneousNotifications = 0;
    /// The seconds that one stays while others wait, and while none does.
    float NotificationMinDuration = 5;
    float NotificationMaxDuration = 5;
    bool PlaceNewestNotificationsAtBeginning = false;

protected:
    void Refresh() override { RefreshNotifications(); }
    void OnWake() override;
    void OnDestroy() override;

private:
    struct ActiveNotificationInfo final : Object {
        bool IsExpired(float time) const { return time >= ExpiryTimestamp; }

        Ref<RelativeBindingContainer> NotificationItem;
        Ref<HidableUIElement> HidableUiElement;
        String PoolKey;
        float ExpiryTimestamp = 0;
        String ModelName;
        bool IsAnimatingOut = false;
    };
    using Notification = Ref<ActiveNotificationInfo>;

    /// On every change of the collection: lets go of what it no longer shows, then shows what waits.
    void RefreshNotifications();
    void CheckForRemovedNotifications();
    void CheckForNotificationTimeouts();
    void OnFrame() override { CheckForNotificationTimeouts(); }
    void CreateNotification(const Ref<ModelBase>& model, bool isResurrected);
    void ShowNewNotifications();
    std::vector<Notification> FindTimedOutNotifications() const;
    void HideNotification(const Notification& info);
    void HideNotificationInstantly(const Notification& info);
    void FinishNotification(const Notification& info);
    void OnAnimationStateChanged(const Ref<HidableUIElement>& element, UIAnimationStateBasic previous,
                                 UIAnimationStateBasic state);

    Ref<UiItemPooler<RelativeBindingContainer>> m_itemPooler;
    std::vector<Notification> m_activeNotifications;
};

}  // namespace Brask
