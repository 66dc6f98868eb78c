/*
 * Passes what happens in the world and in the cinematics on to the screen's data provider, if one
 * is set. It listens to the cinematic service from `PostConstruct` until `Deactivate`, and to one
 * space node at a time through the entity manager. The node's id and the watching flag are kept
 * apart, so a watch can end while its id stays known.
 */
#include "cinematics/activity_view/activity_view_service.h"

#include "cinematics/cinematic_service.h"
#include "cinematics/combat/combat_round_event.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "screens/activity/activity_view_data_provider.h"

namespace Brask {

ActivityViewService::ActivityViewService(IServiceContext& services)
    : m_services(&services),
      m_watchedEntityId(EntityId::Empty),
      m_cinematicService(services.GetProvider<ICinematicService>()) {}

void ActivityViewService::PostConstruct() {
    m_cinematicService->CinematicStarted.Add(Bind(this, &ActivityViewService::OnCinematicChanged));
    m_cinematicService->CinematicEnded.Add(Bind(this, &ActivityViewService::OnCinematicChanged));
}

// Start and end share this handler, which asks the service instead of trusting the event. If one
// cinematic ends while the service still reports playing, the flag stays true.
void ActivityViewService::OnCinematicChanged(const Ref<CinematicPlayer>& /*player*/) {
    if (m_activityViewDataProvider) m_activityViewDataProvider->SetIsInCinematics(IsInCinematics());
}

bool ActivityViewService::IsInCinematics() const {
    return m_cinematicService->IsCinematicPlaying();
}

void ActivityViewService::SetNarrationActive(bool value) {
    // Only a change is passed on to the provider.
    if (m_isInNarration == value) return;
    m_isInNarration = value;
    if (m_activityViewDataProvider) m_activityViewDataProvider->SetNarrationActive(value);
}

void ActivityViewService::UpdateFromCombatRoundEvent(const Ref<CombatRoundEvent>& roundEvent) {
    if (m_activityViewDataProvider && roundEvent) {
        m_activityViewDataProvider->UpdateCombatState(roundEvent->ResultingState);
    }
}

void ActivityViewService::WatchSpaceNode(const EntityId& nodeId) {
    // Must come before the id is overwritten, since `Unwatch` uses the stored one. Going from node
    // A to node B unwatches A and then watches B.
    if (m_isWatching) Unwatch();
    m_watchedEntityId = nodeId;
    if (const auto services = m_services.Lock()) {
        services->EntityManager()->WatchEntity(nodeId, WeakRef<IEntityListener>(this));
        m_isWatching = true;
    }
}

void ActivityViewService::StopWatchingSpaceNode(const EntityId& nodeId) {
    // A late stop for node A after the switch to B is ignored, so it cannot end B's watch.
    if (nodeId != m_watchedEntityId) return;
    Unwatch();
    m_watchedEntityId = EntityId::Empty;
}

void ActivityViewService::Unwatch() {
    if (!m_isWatching) return;
    // Cleared even when the services are already gone, so the flag does not claim a watch that can
    // no longer be ended.
    m_isWatching = false;
    if (const auto services = m_services.Lock()) {
        services->EntityManager()->UnwatchEntity(m_watchedEntityId, WeakRef<IEntityListener>(this));
    }
}

void ActivityViewService::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    if (m_activityViewDataProvider) m_activityViewDataProvider->WatchedEntityModified(entity);
}

void ActivityViewService::WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) {}

void ActivityViewService::Deactivate() {
    // The id stays, so that a later stop names the same node.
    Unwatch();
    // `Bind` is built anew here and must name the same object and method as in `PostConstruct` to
    // match the handler added there.
    m_cinematicService->CinematicStarted.Remove(Bind(this, &ActivityViewService::OnCinematicChanged));
    m_cinematicService->CinematicEnded.Remove(Bind(this, &ActivityViewService::OnCinematicChanged));
}

void ActivityViewService::OnDispose() {
    // After `Deactivate` the flag is false and nothing is left to unwatch.
    if (m_isWatching) StopWatchingSpaceNode(m_watchedEntityId);
}

}  // namespace Brask
