#pragma once

#include "engine/scene/component.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/service_context.h"

namespace Brask {

/// The base of the world views that show one entity. It binds to the entity component on its object or a parent at
/// its first start (so the creator may attach that component after adding the view), watches the entity while
/// enabled, and hands the entity and its changes to the subclass.
class EntityListenerBehaviour : public Engine::Component, public IEntityListener {
public:
    static void Describe(Fields<EntityListenerBehaviour>& fields);

    bool IsStarted() const { return m_bStarted; }
    const Brask::EntityId& WatchedId() const { return EntityId; }

    Brask::EntityId EntityId;

protected:
    /// Each time the view binds to its entity.
    virtual void OnEnabled(const Ref<RuntimeEntity>& entity) = 0;
    /// Each time the view is disabled after it started.
    virtual void OnDisabled() {}
    /// Subclasses that override this call it last.
    virtual void OnDestroyed() { m_services = nullptr; }

    Ref<IServiceContext> Services() const { return m_services.Lock(); }

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { OnDestroyed(); }

private:
    WeakRef<IServiceContext> m_services;
    bool m_bStarted = false;
};

}  // namespace Brask
