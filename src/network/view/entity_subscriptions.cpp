/*
 * Counts the holders of each entity's view and mirrors the view's readiness onto the entity; every
 * removal goes through `Release`, so tracker and component go together.
 */
#include "network/view/entity_subscriptions.h"

#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/service_context.h"

namespace Brask {

EntitySubscriptions::EntitySubscriptions(IServiceContext& services) : m_services(&services) {}

bool EntitySubscriptions::Unsubscribe(const EntityId& entityId) {
    auto* tracker = m_subscriptions.Find(entityId);
    // With two holders, the first call leaves 1 and gives false, and the second reaches 0 and
    // releases.
    if (tracker && --tracker->RefCount > 0) return false;
    if (tracker) Release(entityId);
    return true;
}

void EntitySubscriptions::UnsubscribeAll() {
    for (const EntityId& entityId : m_subscriptions.Keys()) Release(entityId);
}

void EntitySubscriptions::OnMessageReceived(const String& subscriptionId) {
    const EntityId entityId = EntityId::FromString(subscriptionId);
    auto* tracker = m_subscriptions.Find(entityId);
    // A message that comes after the last holder left finds no tracker, so it can't bring the
    // component back.
    if (!tracker || tracker->Ready) return;
    // Until the entity is in the store, `Ready` stays false and a later message tries again.
    if (const auto entity = m_services->EntityManager()->GetEntity(entityId)) {
        tracker->Ready = true;
        entity->AddOrModify<SubscriptionViewData>();
    }
}

void EntitySubscriptions::Release(const EntityId& entityId) {
    m_subscriptions.Remove(entityId);
    if (const auto entity = m_services->EntityManager()->GetEntity(entityId))
        entity->RemoveData<SubscriptionViewData>();
}

}  // namespace Brask
