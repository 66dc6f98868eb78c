#pragma once

#include "core/delegate.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

class IServiceContext;

/// Reports when the local player's base moves to another planet. It watches the local player entity that exists when
/// it is made; without one it never reports.
class PlayerBaseRelocationListener final : public IEntityListener {
public:
    explicit PlayerBaseRelocationListener(IServiceContext& services);

    /// (old location, new location)
    Event<const EntityId&, const EntityId&> OnPlayerBaseRelocated;

    /// Drops the subscribers and stops watching; the owner calls it from its own disposal.
    void Cleanup();
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;

private:
    WeakRef<IServiceContext> m_services;
    /// The player that is watched, so that it is the one unwatched even if the local player has changed since.
    EntityId m_watchedPlayer;
    bool m_bWatchingPlayer = false;
    EntityId m_lastPlayerBaseLocation;
};

/// Reports when the local player's remote deployment moves to another node or is withdrawn.
class RemoteDeploymentListener final : public IEntityListener {
public:
    explicit RemoteDeploymentListener(IServiceContext& services);

    /// (old sector, old node, new sector, new node)
    Event<const EntityId&, const EntityId&, const EntityId&, const EntityId&> OnRemoteDeploymentMoved;

    void Cleanup();
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;

private:
    WeakRef<IServiceContext> m_services;
    EntityId m_watchedPlayer;
    bool m_bWatchingPlayer = false;
    EntityId m_lastRemoteDeploymentLocation;
    EntityId m_lastRemoteDeploymentSector;
};

}  // namespace Brask
