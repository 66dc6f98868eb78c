/*
 * Implements three navigation states around alliances. The listener watches the local player's
 * entity from entry to leaving and acts when membership changes. The hub state tells a provider
 * when it opens and closes, through callbacks held in a global mark, and the landing state passes
 * the player straight on to another page.
 */
#include "navigation/alliance/alliance_states.h"

#include "components/messages/profiles.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "core/global.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "navigation/tutorial/guidance_behaviours.h"

namespace Brask {
namespace {

/// The player's alliance as its summary gives it; none without a summary.
bool IsInAlliance(const Ref<PlayerSummaryData>& summary) {
    return summary && summary->Contents && !summary->Contents->AllianceId.IsNullOrEmpty();
}

// Its delegates are empty until `SetHubMark` fills them, so they are tested before each call.
AlliancesHubMark& HubMark() {
    return Global<AlliancesHubMark, AllianceHubNavState>::Get();
}

}  // namespace

void AllianceChangedListenerNavState::Describe(Fields<AllianceChangedListenerNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void AllianceChangedListenerNavState::OnEnter() {
    m_navigationService = Services().GetProvider<INavigationService>();
    const auto player = Services().GetProvider<ILocalPlayerService>();
    // Kept so that `OnLeave` stops watching the same entity, even if the local player's id has
    // changed by then.
    m_watchedPlayerId = player->LocalPlayerId();
    if (!m_watchedPlayerId.IsEmpty()) {
        Services().EntityManager()->WatchEntity(m_watchedPlayerId, WeakRef<IEntityListener>(this));
    }
    const auto entity = player->LocalPlayerEntity();
    // The starting point for later comparisons: a player who is already a member on entry does not
    // count as joining. A missing entity or summary counts as no alliance.
    m_wasInAlliance = IsInAlliance(entity ? entity->Current<PlayerSummaryData>() : nullptr);
}

void AllianceChangedListenerNavState::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    const auto summary = entity->CurrentAndModified<PlayerSummaryData>();
    // Without a summary the last known membership stands; reading it as none would send a member
    // to the search.
    if (!summary) return;
    const bool inAlliance = IsInAlliance(summary);
    if (inAlliance == m_wasInAlliance) return;
    // Stored before acting, so a further notification during the request would be compared with
    // the new membership.
    m_wasInAlliance = inAlliance;
    if (!inAlliance) {
        m_navigationService->HandleNavigationRequest(String(SearchTransition));
    } else {
        StatelyTutorial::CheckStateForTutorial(Services(), "global");
    }
}

void AllianceChangedListenerNavState::OnLeave() {
    if (!m_watchedPlayerId.IsEmpty()) {
        Services().EntityManager()->UnwatchEntity(m_watchedPlayerId, WeakRef<IEntityListener>(this));
    }
    // Cleared so that leaving again without entering does not unwatch twice.
    m_watchedPlayerId = {};
}

void AllianceHubNavState::Describe(Fields<AllianceHubNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void AllianceHubNavState::SetHubMark(AlliancesHubMark mark) {
    HubMark() = std::move(mark);
}

void AllianceHubNavState::OnEnter() {
    const auto& mark = HubMark();
    // The provider is looked up once and kept, so `OnLeave` tells the same one that was told on
    // entry.
    m_gameModeDataProvider = mark.Find ? mark.Find(Services()) : nullptr;
    if (m_gameModeDataProvider && mark.Set) mark.Set(*m_gameModeDataProvider, true);
}

void AllianceHubNavState::OnLeave() {
    // Emptying the member first releases the state's hold on the provider and makes a second leave
    // do nothing.
    const auto provider = std::exchange(m_gameModeDataProvider, nullptr);
    if (provider && HubMark().Set) HubMark().Set(*provider, false);
}

void AllianceLandingPageNavState::Describe(Fields<AllianceLandingPageNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void AllianceLandingPageNavState::OnEnter() {
    const bool inAlliance = Services().GetProvider<ILocalPlayerService>()->IsInAlliance();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(
        String(inAlliance ? "open_alliance_info_state" : "open_alliance_landing_page"));
}

}  // namespace Brask
