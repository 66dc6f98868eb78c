/*
 * Compares the local player's alliance and applications with the values last seen, and raises an
 * event for a difference. Initialize takes the first snapshot, each modification of the player's
 * entity runs both comparisons, and CleanUp ends the watch.
 */
#include "processors/alliance/player_alliance_change_listener.h"

#include "components/messages/players.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"

namespace Brask {

void PlayerAllianceChangeListener::Initialize(IServiceContext& services) {
    m_services = &services;
    m_localPlayerService = services.GetProvider<ILocalPlayerService>();
    const auto player = m_localPlayerService->LocalPlayerEntity();
    AllianceId = player->Current<PlayerSummaryData>()->Contents->AllianceId;
    AllianceApplications = m_localPlayerService->AllianceApplicationRefs();
    services.EntityManager()->WatchEntity(player->UniqueId(), this);
}

void PlayerAllianceChangeListener::CleanUp() {
    // The context is held weakly and may already be gone, and then there is nothing left to
    // unwatch.
    if (const auto services = m_services.Lock()) services->EntityManager()->UnwatchAllEntities(this);
}

void PlayerAllianceChangeListener::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    const auto summary = entity->Current<PlayerSummaryData>();
    if (summary && summary->Contents && summary->Contents->AllianceId != AllianceId) {
        // Stored before the event, so that a handler reading AllianceId sees the new value, and a
        // nested modification does not report it again.
        AllianceId = summary->Contents->AllianceId;
        AllianceChangedEvent.Raise(AllianceId);
    }
    CheckApplications();
}

void PlayerAllianceChangeListener::CheckApplications() {
    const auto previous = std::exchange(AllianceApplications, m_localPlayerService->AllianceApplicationRefs());
    // The comparison depends on order. Going from {A, B} to {B, C} raises {C, A}, while a mere
    // change of order raises an empty list, which handlers must accept.
    if (previous == AllianceApplications) return;
    std::vector<RuntimeEntityRef> changes;
    for (const auto& alliance : AllianceApplications) {
        if (!Contains(previous, alliance)) changes.push_back(alliance);
    }
    for (const auto& alliance : previous) {
        if (!Contains(AllianceApplications, alliance)) changes.push_back(alliance);
    }
    AllianceApplicationsChangedEvent.Raise(changes);
}

}  // namespace Brask
