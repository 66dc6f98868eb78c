/*
 * Turns changes of the local player's entity into events about where the base and the remote
 * deployment are. Both listeners work alike: the constructor starts the watch and stores the
 * present location as a baseline, and each modification is compared with that baseline, stored if
 * it differs, and then raised with old and new values. Cleanup has to run before a listener goes
 * away, because the entity manager is given a plain pointer to it.
 */
#include "screens/shared/world/player_location_listeners.h"

#include "components/messages/player_base.h"
#include "components/messages/stationed_fleets.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"

namespace Brask {
namespace {

/// A player without base data has no base location.
EntityId HomeOf(const Ref<RuntimeEntity>& player) {
    const auto base = player ? player->Current<PlayerBaseUpdateData>() : nullptr;
    return base ? base->HomePOI.EntityId() : EntityId();
}

// Gives (sector, node). Two empty ids stand for no deployment, so a withdrawal compares as a move
// from a real node to an empty one.
std::pair<EntityId, EntityId> DeploymentOf(const Ref<RuntimeEntity>& player) {
    const auto update = player ? player->Current<RemoteDeploymentUpdateData>() : nullptr;
    const auto deployment = update ? update->RemoteDeployment : nullptr;
    if (!deployment) return {};
    return {deployment->Sector.EntityId(), deployment->SpaceNode.EntityId()};
}

/// Watches the local player if there is one, and gives its entity.
Ref<RuntimeEntity> WatchLocalPlayer(IServiceContext& services, IEntityListener* listener, EntityId& watched,
                                    bool& watching) {
    const auto player = services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    // Leaving here keeps `watching` false, which makes the later unwatch a no-op, and the null
    // result gives the caller an empty baseline.
    if (!player || player->UniqueId().IsEmpty()) return nullptr;
    watching = true;
    watched = player->UniqueId();
    services.EntityManager()->WatchEntity(watched, listener);
    return player;
}

void UnwatchPlayer(const WeakRef<IServiceContext>& services, IEntityListener* listener, const EntityId& watched,
                   bool& watching) {
    // The flag is cleared as it is read, so a second Cleanup does nothing.
    if (!std::exchange(watching, false)) return;
    if (const auto context = services.Lock()) context->EntityManager()->UnwatchEntity(watched, listener);
}

}  // namespace

PlayerBaseRelocationListener::PlayerBaseRelocationListener(IServiceContext& services) : m_services(&services) {
    m_lastPlayerBaseLocation = HomeOf(WatchLocalPlayer(services, this, m_watchedPlayer, m_bWatchingPlayer));
}

void PlayerBaseRelocationListener::Cleanup() {
    OnPlayerBaseRelocated.Clear();
    UnwatchPlayer(m_services, this, m_watchedPlayer, m_bWatchingPlayer);
}

void PlayerBaseRelocationListener::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    const auto location = HomeOf(entity);
    if (location == m_lastPlayerBaseLocation) return;
    // The baseline is replaced before the event is raised, so a modification caused by a
    // subscriber is compared with the new location.
    const auto previous = std::exchange(m_lastPlayerBaseLocation, location);
    OnPlayerBaseRelocated.Raise(previous, location);
}

// Forgets the location without raising the event.
void PlayerBaseRelocationListener::WatchedEntityDestroyed(const Ref<RuntimeEntity>&) {
    m_lastPlayerBaseLocation = EntityId();
}

RemoteDeploymentListener::RemoteDeploymentListener(IServiceContext& services) : m_services(&services) {
    std::tie(m_lastRemoteDeploymentSector, m_lastRemoteDeploymentLocation) =
        DeploymentOf(WatchLocalPlayer(services, this, m_watchedPlayer, m_bWatchingPlayer));
}

void RemoteDeploymentListener::Cleanup() {
    OnRemoteDeploymentMoved.Clear();
    UnwatchPlayer(m_services, this, m_watchedPlayer, m_bWatchingPlayer);
}

void RemoteDeploymentListener::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    const auto [sector, node] = DeploymentOf(entity);
    // The node alone decides. Withdrawing from node 7 in sector 3 raises (3, 7, empty, empty).
    if (node == m_lastRemoteDeploymentLocation) return;
    const auto oldSector = std::exchange(m_lastRemoteDeploymentSector, sector);
    const auto oldNode = std::exchange(m_lastRemoteDeploymentLocation, node);
    OnRemoteDeploymentMoved.Raise(oldSector, oldNode, sector, node);
}

void RemoteDeploymentListener::WatchedEntityDestroyed(const Ref<RuntimeEntity>&) {
    m_lastRemoteDeploymentLocation = EntityId();
    m_lastRemoteDeploymentSector = EntityId();
}

}  // namespace Brask
