/*
 * Adjusts fleet summaries so that fleets shown individually are not counted again.
 * `FleetDepartureProcessor` logs friendly departures on the origin node, and
 * `FleetDepartureDisplayedSummaryProcessor` later subtracts the logged ones from that node's
 * departures summary. The two share only the `SpaceNodeFleetDepartureLogData` on the node entity.
 * Fleet groups are handled separately: their displayed summary is rebuilt from the full one
 * whenever the group's data or the set of visible fleets changes.
 */
#include "processors/fleets/fleet_summary_processors.h"

#include <ranges>

#include "components/definitions/faction.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/units.h"
#include "components/instances/fleet_strength.h"
#include "components/messages/fleets.h"
#include "components/messages/players.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/player_data.h"
#include "contracts/services/i_local_player_service.h"
#include "core/numbers.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"
#include "processors/fleets/fleet_utility.h"
#include "processors/sectors/space_node_queries.h"
#include "services/game/world/visible_fleets_service.h"

namespace Brask {

namespace {

// Takes one logged fleet out of the last summary with the same direction bucket. With a
// `FleetCount` of 3 the summary stays with 2; with 1 it is erased. A departure whose bucket
// matches no summary changes nothing.
void SubtractDeparture(std::vector<Ref<FleetDepartureSummaryData>>& summaries,
                       const SpaceNodeFleetDepartureData& departure) {
    for (int i = CountOf(summaries) - 1; i >= 0; --i) {
        FleetDepartureSummaryData& summary = *summaries[i];
        if (summary.DirectionBucket != departure.DirectionBucket) continue;
        // The subtraction runs on a copy, and only the resulting `DamageStrengths` are taken over,
        // so other fields of the total strength keep their values.
        const auto remaining = Make<FleetStrength>(*summary.TotalStrength);
        remaining->Subtract(*departure.Strength);
        summary.TotalStrength->DamageStrengths = remaining->DamageStrengths;
        if (summary.FleetCount > 1) {
            --summary.FleetCount;
        } else {
            summaries.erase(summaries.begin() + i);
        }
        // Stopping here limits the change to one summary and avoids using `summary` after the
        // erase has invalidated it.
        return;
    }
}

// Applies the log to one side's departures and then drops the entries that are dealt with. For a
// time range of 100 to 200, a departure at 150 is subtracted and dropped, one at 50 is dropped
// without being subtracted, and one at 250 stays for a later summary. Both ends of the range are
// inclusive.
void ConsumeLog(SpaceNodeFleetDepartureLogData& log, const String& faction,
                FleetDeparturesDisplayedSummaryData& displayed) {
    // The log holds friendly fleets, so the local player's faction selects the list. A faction
    // other than Dominion uses the Commonwealth list.
    auto& summaries = faction == Faction::Dominion ? displayed.DominionDepartures : displayed.CommonwealthDepartures;
    const auto isDue = [&](const auto& departure) { return departure.TravelStartTime <= displayed.TimeRangeEnd; };
    for (const auto& departure : log.Departures | std::views::reverse) {
        if (isDue(departure) && departure.TravelStartTime >= displayed.TimeRangeStart)
            SubtractDeparture(summaries, departure);
    }
    // Erased only after the loop, because removing entries during it would invalidate the
    // iteration.
    std::erase_if(log.Departures, isDue);
}

}  // namespace

FleetDepartureProcessor::FleetDepartureProcessor(IServiceContext& services)
    : DataProcessor(services), m_definitionService(services.GetProvider<IDefinitionDatabaseService>()) {}

bool FleetDepartureProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FleetTravelData>() && entity->ContainsData<PlayerOwnershipData>();
}

void FleetDepartureProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const auto summary = entity->Current<FleetSummaryData>();
    const auto travel = entity->Current<FleetTravelData>();
    // The path check guards the `front()` call below, which is undefined on an empty list.
    if (!entity->Current<PlayerOwnershipData>()->IsFriendly() || !summary || !FleetUtility::HasPath(travel)) return;
    const auto& start = travel->PositionKeys.front();
    // The departure belongs to the node of the first position key, so the log is written there and
    // not on the fleet.
    const auto origin = Services()->EntityManager()->GetEntity(start->Position->Node);
    const auto node = origin ? FindSpaceNodeData(*Services(), origin) : nullptr;
    if (!node) return;
    // The node's own settings supply the number of direction segments. `SubtractDeparture`
    // compares bucket numbers for equality, so a different segment count would make them mismatch.
    const auto grouping = m_definitionService->DefinitionDatabase()->FindData<FleetGroupingSettingsData>(
        node->OutgoingFleetGroupingSettings());
    if (!grouping) return;
    const Vector2 direction = FleetUtility::GetTravelDirection(travel->PositionKeys);
    // The strength is copied into a new object, so the entry does not share the fleet's own. A
    // fleet without strength gets an empty one, because `SubtractDeparture` dereferences it
    // unchecked.
    origin->AddOrModify<SpaceNodeFleetDepartureLogData>()->Departures.push_back({
        .Strength = summary->Strength ? Make<FleetStrength>(*summary->Strength) : Make<FleetStrength>(),
        .TravelStartTime = start->Time,
        .DirectionBucket = FleetUtility::GetDirectionBucket(direction, grouping->DirectionSegments),
    });
}

bool FleetDepartureDisplayedSummaryProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FleetDeparturesData>();
}

void FleetDepartureDisplayedSummaryProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const auto displayed = Make<FleetDeparturesDisplayedSummaryData>(*entity->Current<FleetDeparturesData>());
    const auto player = Services()->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
    const auto log = entity->Current<SpaceNodeFleetDepartureLogData>();
    // While the local player's summary is unknown the log is left untouched, and the departures
    // are displayed without subtraction.
    if (summary && summary->Contents && log) ConsumeLog(*log, summary->Contents->Faction, *displayed);
    if (displayed->DominionDepartures.empty() && displayed->CommonwealthDepartures.empty()) {
        // Removes what an earlier summary may have left, so a node with nothing to show keeps no
        // outdated data.
        entity->RemoveData<FleetDeparturesDisplayedSummaryData>();
    } else {
        entity->AddOrOverride(displayed);
    }
    entity->RemoveData<FleetDeparturesData>();  // So the node comes back with the next summary.
}

void FleetGroupDisplayedSummaryProcessor::OnInitialize() {
    m_visibleFleetsService = Services()->GetProvider<IVisibleFleetsService>();
    // One handler serves both events, since a fleet appearing or disappearing calls for the same
    // recalculation.
    const auto onChanged = Bind(this, &FleetGroupDisplayedSummaryProcessor::OnVisibleFleetsChanged);
    m_subscriptions.Add(m_visibleFleetsService->VisibleFleetAdded, onChanged);
    m_subscriptions.Add(m_visibleFleetsService->VisibleFleetRemoved, onChanged);
}

void FleetGroupDisplayedSummaryProcessor::OnCleanUp() {
    m_subscriptions.Clear();
}

bool FleetGroupDisplayedSummaryProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FleetGroupSummaryData>();
}

void FleetGroupDisplayedSummaryProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void FleetGroupDisplayedSummaryProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto summary = entity->Current<FleetGroupSummaryData>();
    if (!summary) return;
    // Starts again from the full summary instead of adjusting the last displayed one, so repeated
    // events do not subtract the same fleet twice.
    const auto displayed = Make<FleetGroupDisplayedSummaryData>(*summary);
    SubtractVisibleFleets(entity->UniqueId(), *displayed);
    // With main players A and B both owning visible fleets of this group, the list ends up empty
    // and the displayed summary is removed.
    if (displayed->FleetCount < 1 || displayed->MainPlayers.empty()) {
        entity->RemoveData<FleetGroupDisplayedSummaryData>();
    } else {
        // Replaces the data only when it differs, as this runs for all groups on each visibility
        // change.
        entity->AddOrOverrideIfNotEqual(displayed);
    }
}

void FleetGroupDisplayedSummaryProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    entity->RemoveData<FleetGroupDisplayedSummaryData>();
}

// The changed fleet is ignored and all groups are recalculated, so the handler need not know which
// group it belonged to.
void FleetGroupDisplayedSummaryProcessor::OnVisibleFleetsChanged(const RuntimeEntityRef&) {
    for (const auto& group : Entities()) OnDataModified(group);
}

// Subtracts strength per fleet but players per owner. If A has two visible fleets in the group and
// B has one, three strengths are subtracted, while `UniquePlayers` falls by 2, say from 5 to 3.
void FleetGroupDisplayedSummaryProcessor::SubtractVisibleFleets(const EntityId& groupId,
                                                                FleetGroupDisplayedSummaryData& summary) const {
    Set<RuntimeEntityRef> removedPlayers;
    for (const auto& reference : m_visibleFleetsService->VisibleFleets()) {
        const auto fleet = Services()->EntityManager()->GetEntity(reference);
        const auto travel = fleet ? fleet->Current<FleetTravelData>() : nullptr;
        // Skips references that no longer resolve, fleets without travel data and fleets of other
        // groups.
        if (!travel || travel->TravelGroup.EntityId() != groupId) continue;
        const auto fleetSummary = fleet->Current<FleetSummaryData>();
        if (!fleetSummary) continue;
        if (fleetSummary->Strength) summary.Strength->Subtract(*fleetSummary->Strength);
        // A set, so an owner with several visible fleets is counted once.
        removedPlayers.Add(fleetSummary->Owner);
    }
    summary.UniquePlayers = WrappingSubtract(summary.UniquePlayers, removedPlayers.Count());
    for (const auto& player : removedPlayers) RemoveFirst(summary.MainPlayers, player);
}

}  // namespace Brask
