#pragma once

#include "core/containers.h"
#include "network/view/i_view_service.h"

namespace Brask {

class IServiceContext;

/// How to open and close one view, with its parameters bound, so that it can be opened again after a reconnect.
struct SubscriptionActions {
    // Both take the subscription id.
    Delegate<void(const String&)> Subscribe = nullptr;
    Delegate<void(const String&)> Unsubscribe = nullptr;
    /// Hears of a socket that is down during those two calls, and of the server's errors on the view.
    IViewService::OperationFailedEvent::Listener OnSubscriptionOperationFailed = nullptr;
    /// Runs once in the view's life, at its confirmation or first message.
    Action OnSubscriptionEstablished = nullptr;
};

/// One view.
class SubscriptionEntry final : public Object {
public:
    /// Numbers the views of a run.
    static int NextSerial();

    String SubscriptionId;
    /// The kind of view.
    String Descriptor;
    /// False from each subscribing until the first message.
    bool IsReady = false;
    bool InitialSubscriptionCallbackCalled = false;
    /// Tells its counts apart in each entity's `SubscriptionCountData` from those of views before and after it.
    const int Serial = NextSerial();
    /// About how many entities it delivers, for sizing the store ahead of a large frame: an entity counts from the
    /// view's first count on it until its last is released or the view deletes it.
    size_t EntityCount = 0;
    SubscriptionActions Actions;
};

/// The view service's record of its views, by subscription id.
class SubscriptionDetails {
public:
    /// A view's failure action listens to `operationFailed` for the length of its own calls. It must outlive this.
    SubscriptionDetails(IServiceContext& services, IViewService::OperationFailedEvent& operationFailed);

    bool IsSubscribed(std::string_view id) const { return m_subscriptionDetails.Contains(id); }
    bool IsSubscriptionReady(std::string_view id) const;
    bool AllSubscriptionsReady() const;
    /// Null for an unknown id.
    Ref<SubscriptionEntry> GetEntry(std::string_view id) const { return m_subscriptionDetails.GetOrDefault(id); }
    std::vector<String> SubscriptionIds() const { return m_subscriptionDetails.Keys(); }

    /// False, with nothing changed, for an id that is recorded.
    bool Subscribe(const String& descriptor, const String& id, SubscriptionActions actions);
    /// Subscribes every record again.
    void Reconnect();
    /// Releases the view's counts, as each entity keeps them. The data itself stays until the sweep.
    void Unsubscribe(const String& id);
    void UnsubscribeAll(bool removeSubscriptions);
    // These two neither unsubscribe nor touch any count. The first gives the ids that it removed.
    std::vector<String> RemoveSubscriptionsOfType(std::string_view descriptor);
    void ClearAll() { m_subscriptionDetails.Clear(); }

    void OnMessageReceived(std::string_view id);
    /// The view is established, but not ready.
    void OnConfirmationMessageReceived(std::string_view id);

private:
    void Subscribe(SubscriptionEntry& entry);
    void Unsubscribe(SubscriptionEntry& entry);
    void CallWithFailedCallback(const SubscriptionEntry& entry, const Delegate<void(const String&)>& operation);
    void ReleaseCounts(SubscriptionEntry& entry);

    WeakRef<IServiceContext> m_services;
    IViewService::OperationFailedEvent& m_operationFailed;
    Map<String, Ref<SubscriptionEntry>> m_subscriptionDetails;
};

}  // namespace Brask
