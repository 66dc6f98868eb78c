/*
 * Ties a view's enabled periods to watching one entity. Enabling before the first start is
 * ignored; `OnStart` sets the flag and then binds by calling `OnEnable` itself, and later enables
 * bind again.
 */
#include "world/entities/entity_listener_behaviour.h"

#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/entity_manager.h"

namespace Brask {

void EntityListenerBehaviour::Describe(Fields<EntityListenerBehaviour>& fields) {
    fields.Base<Component>();
}

void EntityListenerBehaviour::OnStart() {
    m_bStarted = true;
    OnEnable();
}

void EntityListenerBehaviour::OnEnable() {
    if (!m_bStarted) return;
    const auto entityComponent = GetComponentInParent<EntityComponent>();
    if (!entityComponent || !entityComponent->Entity) return;
    const auto& entity = entityComponent->Entity;
    EntityId = entity->UniqueId();
    if (!m_services) {
        if (const auto services = entityComponent->Services()) m_services = services.Get();
    }
    const auto services = m_services.Lock();
    if (!services) return;
    // Watching begins before the subclass is told, so the manager already knows this listener when
    // `OnEnabled` runs.
    services->EntityManager()->WatchEntity(EntityId, WeakRef<IEntityListener>(this));
    OnEnabled(entity);
}

void EntityListenerBehaviour::OnDisable() {
    if (!m_bStarted) return;
    // Runs even if no entity was bound, and before the id is cleared, so subclasses can still read
    // it.
    OnDisabled();
    if (EntityId.IsEmpty()) return;
    if (const auto services = m_services.Lock()) {
        services->EntityManager()->UnwatchEntity(EntityId, WeakRef<IEntityListener>(this));
    }
    EntityId = {};
}

}  // namespace Brask
