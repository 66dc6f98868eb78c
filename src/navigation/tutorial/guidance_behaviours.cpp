/*
 * Decides, when a player arrives at a navigation state, whether to lead them on to another state
 * or to offer tutorials there. Both behaviours ask MayGuide first and then test conditions:
 * StatelyFilteredTransition asks the requirement components on a destination, while
 * StatelyTutorial runs its list of enum values through MeetsRequirement. Conditions are read from
 * entity data at the moment of the check, so a change in that data counts from the next entry or
 * the next call of CheckStateForTutorial. Where an entity or its data is missing, the helper
 * conditions answer false.
 */
#include "navigation/tutorial/guidance_behaviours.h"

#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/space_nodes.h"
#include "components/messages.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "core/global.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"
#include "services/game/commander_utils.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/player/player_history_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "states/stately/stately_manager.h"

namespace Brask {
namespace {

/// Null without the entity or template, too.
template <class T, class Holder>
Ref<T> DataOf(const Ref<Holder>& holder) {
    // `template` is required because the type of `holder` depends on Holder; without it the `<`
    // would parse as less-than. A null holder gives null, so callers can chain lookups and test
    // just the last result.
    return holder ? holder->template Current<T>() : nullptr;
}

// The gate both behaviours share. A check stopped here records nothing, so the same transition or
// tutorial can still come up at a later check.
bool MayGuide(IServiceContext& services) {
    return !services.GetProvider<INavigationFlowService>()->IsInFlow() &&
           !services.GetProvider<IAuthService>()->IsCurrentUserInFTUE();
}

// Looks at the sector that the active sector service names, which need not be the player's home
// sector.
bool IsSectorInConflict(IServiceContext& services) {
    const auto sector = services.EntityManager()->GetEntity(services.GetProvider<IActiveSectorService>()->SectorId());
    const auto summary = DataOf<SectorSummaryData>(sector);
    return summary && summary->ConflictSummary && summary->ConflictSummary->Active;
}

// Goes from each deployed commander to its fleet and compares the node where that fleet is
// stationed with `node`. A commander whose fleet has no stationed data simply doesn't match.
bool HasFleetAt(IServiceContext& services, const RuntimeEntity& node) {
    const auto commanders =
        DataOf<LocalPlayerCommandersData>(services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity());
    return commanders && std::ranges::any_of(commanders->DeployedCommanders, [&](const auto& commander) {
               const auto stationed =
                   DataOf<FleetStationedData>(CommanderUtils::GetCommandersFleet(*commander, services));
               return stationed && stationed->Node.EntityId() == node.UniqueId();
           });
}

bool HasAlliesAt(IServiceContext& services, const Ref<RuntimeEntity>& node) {
    const auto fleets = DataOf<StationedFleetsAggregateData>(node);
    // Also covers a null node, since DataOf then returns null; this is what allows `*node` to be
    // dereferenced below.
    if (!fleets) return false;
    const auto own = fleets->StationedFleetsFactionAggregates.GetOrDefault(
        services.GetProvider<ILocalPlayerService>()->PlayerFaction());
    // PlayerCount includes the local player when their fleet is stationed here, so that one is
    // discounted. With a count of 1, the answer is false if the fleet there is the player's own
    // and true if it is someone else's.
    return own && own->PlayerCount > (HasFleetAt(services, *node) ? 1 : 0);
}

// Null when the player's alliance entity or its subscription data is absent, which both callers
// take as a plain no.
Ref<AllianceSummaryData> OwnAlliance(IServiceContext& services) {
    const auto alliance =
        services.EntityManager()->GetEntity(services.GetProvider<ILocalPlayerService>()->PlayerAllianceId());
    const auto subscription = DataOf<AllianceSubscriptionData>(alliance);
    return subscription ? subscription->Summary : nullptr;
}

bool HasPendingOffers(IServiceContext& services) {
    const auto alliance = OwnAlliance(services);
    return alliance && std::ranges::any_of(alliance->GovernorshipOffers, [](const auto& offer) {
               return offer->Status == GovernorshipOfferStatus::Pending;
           });
}

// The first sector governorship whose entity is found settles the answer; other types and
// unresolved entities are passed over. With a non-sector entry followed by a sector holding two
// node summaries, the loop skips the first and returns true at the second.
bool CanAssignLeaders(IServiceContext& services) {
    const auto alliance = OwnAlliance(services);
    if (!alliance) return false;
    for (const auto& governorship : alliance->Governorships) {
        const auto sector = services.EntityManager()->GetEntity(governorship->GovernedEntityId);
        if (governorship->GovernorshipType != GovernorshipTypeEnum::Sector || !sector) continue;
        const auto summary = sector->Current<SectorGovernanceSummaryData>();
        return summary && !summary->SpaceNodeGovernanceSummaries.empty();
    }
    return false;
}

// Follows the base's node to its sector, the sector's template to its definition, and that to the
// sector type in the definition database. A break at any step returns false, so a sector of
// unknown type does not pass as non-capital.
bool LivesInNonCapitalSector(IServiceContext& services) {
    const auto home = DataOf<SpaceNodeSummaryData>(services.GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity());
    const auto sector = home ? services.EntityManager()->GetEntity(home->Sector) : nullptr;
    const auto definition = sector ? DataOf<SectorDefinitionData>(sector->Template()) : nullptr;
    if (!definition || definition->SectorType.IsNull()) return false;
    const auto type = DataOf<SectorTypeDefinitionData>(
        services.GetProvider<IDefinitionDatabase>()->TryGetDefinition(definition->SectorType));
    return type && type->SectorType != SectorTypeDefinitionData::SectorTypeEnum::Capital;
}

// Returns the stored delegate by reference, so SetNonCargoShipCheck assigns to the same object
// that SelectedNonCargoShip reads.
Delegate<bool(IServiceContext& services)>& NonCargoShipCheck() {
    return Global<Delegate<bool(IServiceContext & services)>, StatelyTutorial>::Get();
}

/// The ship chosen on the open training screen is of a class other than cargo.
bool SelectedNonCargoShip(IServiceContext& services) {
    const auto& check = NonCargoShipCheck();
    return check && check(services);
}

bool MeetsRequirement(IServiceContext& services, TutorialRequirementType requirement) {
    // A lambda, so the selection is looked up just for the two requirements that concern a node.
    const auto selected = [&] { return services.GetProvider<IEntitySelectionService>()->SelectedEntity(); };
    switch (requirement) {
        case TutorialRequirementType::NodeHasAllies: return HasAlliesAt(services, selected());
        case TutorialRequirementType::SectorInConflict: return IsSectorInConflict(services);
        case TutorialRequirementType::PlayerInAlliance:
            return services.GetProvider<ILocalPlayerService>()->IsInAlliance();
        case TutorialRequirementType::HasPendingOffers: return HasPendingOffers(services);
        case TutorialRequirementType::CanAssignLeaders: return CanAssignLeaders(services);
        case TutorialRequirementType::LivesInNonCapitalSector: return LivesInNonCapitalSector(services);
        case TutorialRequirementType::SelectedNonCargoShip: return SelectedNonCargoShip(services);
        case TutorialRequirementType::NodeHasCombat: {
            const auto node = DataOf<SpaceNodeSummaryData>(selected());
            return node && node->BattleActive;
        }
    }
    // Reached for a value that no case handles; such a requirement counts as met and doesn't hold
    // a tutorial back.
    return true;
}

}  // namespace

void PlayerHistoryRequirement::Describe(Fields<PlayerHistoryRequirement>& fields) {
    fields.Base<Engine::Component>().Add("EventCountToTriggerScreen",
                                         &PlayerHistoryRequirement::EventCountToTriggerScreen);
}

// The test is for equality, not a minimum. With 0, the screen qualifies before the first recorded
// event and stops qualifying once the count is 1; with 2, it qualifies only while exactly two
// events are recorded.
bool PlayerHistoryRequirement::CanTransition(const String& eventName, IServiceContext& services) const {
    return services.GetProvider<IPlayerHistoryService>()->GetPlayerHistoryEventCount(
               PlayerHistoryEvent::Tutorial, eventName) == EventCountToTriggerScreen;
}

bool SectorIsInConflictRequirement::CanTransition(const String&, IServiceContext& services) const {
    return IsSectorInConflict(services);
}

void StatelyFilteredTransition::FilteredTransition::Describe(Fields<FilteredTransition>& fields) {
    fields.Add("TransitionName", &FilteredTransition::TransitionName).Add("EventName", &FilteredTransition::EventName);
}

void StatelyFilteredTransition::Describe(Fields<StatelyFilteredTransition>& fields) {
    fields.Base<BraskStatelyBehaviour>().Add("Transitions", &StatelyFilteredTransition::Transitions);
}

// The kill switch stops filtered transitions alone; StatelyTutorial does not consult it.
void StatelyFilteredTransition::OnStateEnter() {
    if (BraskClientConfig::Instance().IsFeatureEnabled(BraskClientConfig::FeatureFTUEKillSwitch, false) ||
        !MayGuide(Services()))
        return;
    // The order of Transitions is their priority, and at most one is taken per entry into the
    // state.
    for (const FilteredTransition& entry : Transitions) {
        const auto destination = GetState()->Manager()->Navigator().GetTransitionDestination({entry.TransitionName});
        const auto isMet = [&](const auto& requirement) {
            return requirement->CanTransition(entry.EventName, Services());
        };
        // The null test must come first, as the requirements are components on the destination's
        // scene object. A destination without requirement components passes, because all_of is
        // true for an empty range.
        if (!destination ||
            !std::ranges::all_of(destination->GetSceneObject()->GetComponents<ITransitionRequirement>(), isMet))
            continue;
        // Recorded for the chosen entry alone, and under the name its requirements were tested
        // with. This moves the count on which PlayerHistoryRequirement depends, so a destination
        // that wants a count of 0 is not chosen again on the next visit.
        Services().GetProvider<IPlayerHistoryService>()->RecordPlayerHistoryEvent(PlayerHistoryEvent::Tutorial,
                                                                                  entry.EventName);
        return QueueTransition({entry.TransitionName});
    }
}

void StatelyTutorial::TutorialData::Describe(Fields<TutorialData>& fields) {
    fields.Add("TutorialFile", &TutorialData::TutorialFile).Add("Requirements", &TutorialData::Requirements);
}

void StatelyTutorial::Describe(Fields<StatelyTutorial>& fields) {
    fields.Base<BraskStatelyBehaviour>().Add("Tutorials", &StatelyTutorial::Tutorials);
}

void StatelyTutorial::SetNonCargoShipCheck(Delegate<bool(IServiceContext& services)> check) {
    NonCargoShipCheck() = std::move(check);
}

// Does nothing when the graph has no current state or that state carries no StatelyTutorial, so
// callers need not know which states have tutorials.
void StatelyTutorial::CheckStateForTutorial(IServiceContext& services, std::string_view navspace) {
    const auto state = services.GetProvider<INavigationService>()->GetCurrentState(navspace);
    if (const auto tutorial = state ? state->GetBehaviour<StatelyTutorial>() : nullptr) tutorial->CheckTutorials();
}

StatelyTutorialService::StatelyTutorialService(IServiceContext& services) : m_services(&services) {}

void StatelyTutorialService::CheckStateForTutorial(std::string_view navspace) {
    // Locked for the length of the call; once the context is gone, the check is silently skipped.
    if (const auto services = m_services.Lock()) StatelyTutorial::CheckStateForTutorial(*services, navspace);
}

// Entry and outside rechecks both come through here, so MayGuide holds for both. Unlike the
// filtered transitions, the loop goes on after a match and can offer several tutorials in one
// pass.
void StatelyTutorial::CheckTutorials() {
    if (!MayGuide(Services())) return;
    for (const TutorialData& data : Tutorials) TryShowTutorial(data);
}

// An empty requirement list is always met. Repeated checks may offer the same file again, which
// relies on the tutorial service to skip what was seen. MayGuide is not asked here, so a direct
// caller has to ask it first.
void StatelyTutorial::TryShowTutorial(const TutorialData& data) {
    if (std::ranges::all_of(data.Requirements, [&](auto each) { return MeetsRequirement(Services(), each); })) {
        Services().GetProvider<ITutorialService>()->PlayTutorialIfUnseen(data.TutorialFile);
    }
}

}  // namespace Brask
