#pragma once

#include "core/containers.h"
#include "core/object.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class IServiceContext;

/// Tracks the views that are about one entity, whose id is their subscription id, and who holds each: a map's
/// selection and the node's own view may hold one at once. From a view's first message until its last holder leaves,
/// the entity carries a `SubscriptionViewData`.
class EntitySubscriptions {
public:
    explicit EntitySubscriptions(IServiceContext& services);

    void Subscribe(const EntityId& entityId) { ++m_subscriptions.GetOrAdd(entityId).RefCount; }
    /// True once no holder is left, or none was tracked: only then may the view itself go.
    bool Unsubscribe(const EntityId& entityId);
    /// Drops the view whoever holds it, as when every subscription is made again.
    void Forget(const EntityId& entityId) { Release(entityId); }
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
