#pragma once

#include "core/containers.h"
#include "core/object.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class IServiceContext;

/// Tracks the views that are about one entity, whose id is their subscription id. From a view's first message until
/// its last holder leaves, the entity carries a `SubscriptionViewData`.
class EntitySubscriptions {
public:
    explicit EntitySubscriptions(IServiceContext& services);

    void Subscribe(const EntityId& entityId) { ++m_subscriptions.GetOrAdd(entityId).RefCount; }
    void Unsubscribe(const EntityId& entityId);
    void UnsubscribeAll();
    bool IsSubscriptionReady(const EntityId& entityId) const { return m_subscriptions.GetOrDefault(entityId).Ready; }
    void OnMessageReceived(const String& subscriptionId);

private:
    struct EntitySubscriptionTracker {
        bool Ready = false;
        int RefCount = 0;
    };

    void Release(const EntityId& entityId);

    WeakRef<IServiceContext> m_services;
    Map<EntityId, EntitySubscriptionTracker> m_subscriptions;
};

}  // namespace Brask
