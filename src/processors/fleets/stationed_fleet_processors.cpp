/*
 * Works out, per space node, which friendly fleets are stationed there and how many conflict
 * points the local player's own fleets have there. The first processor maps fleets to nodes and
 * rebuilds a node's list from that map when a fleet arrives, leaves or changes side, or when the
 * node itself appears. The second reads the finished list and adds up the battle figures of the
 * fleets in it. Its sums are therefore as current as the list at the moment it runs.
 */
#include "processors/fleets/stationed_fleet_processors.h"

#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/runtime/player_data.h"
#include "components/runtime/sector_data.h"
#include "core/numbers.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"

namespace Brask {

namespace {

bool IsStationedFleet(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FleetSummaryData>() && entity->ContainsData<PlayerOwnershipData>() &&
           entity->ContainsData<FleetStationedData>();
}

}  // namespace

bool SpaceNodeFleetsProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<SpaceNodeSummaryData>() || IsStationedFleet(entity);
}

void SpaceNodeFleetsProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    // Fleets that came before their node are already in the map, since they are recorded even when
    // `Recount` finds no node to write to.
    if (entity->ContainsData<SpaceNodeSummaryData>()) Recount(entity->UniqueId());
    OnDataModified(entity);
}

void SpaceNodeFleetsProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    if (!IsStationedFleet(entity)) return;
    const auto ownership = entity->Current<PlayerOwnershipData>();
    // A fleet that stops being friendly is handled like one that left: its record goes and its old
    // node is recounted.
    if (!ownership->IsFriendly()) return OnEntityRemoved(entity);
    const Station station{entity->Current<FleetStationedData>()->Node.EntityId(), ownership->BelongsToLocalPlayer};
    // Most modifications leave node and ownership alone and end here, without a recount. The
    // default station stands for a fleet not yet recorded.
    if (m_lastKnownFleetLocation.GetOrDefault(entity, Station{{}, false}) == station) return;
    // For a move from node A to node B, this recounts A while the fleet is in no node; the fleet
    // is then recorded at B and B is recounted.
    OnEntityRemoved(entity);
    m_lastKnownFleetLocation.Add(entity, station);
    Recount(station.NodeId);
}

void SpaceNodeFleetsProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    const Station* station = m_lastKnownFleetLocation.Find(entity);
    if (!station) return;
    // Copied because `station` points into the map, whose entry is removed before the id is used.
    const EntityId nodeId = station->NodeId;
    m_lastKnownFleetLocation.Remove(entity);
    Recount(nodeId);
}

void SpaceNodeFleetsProcessor::Recount(const EntityId& nodeId) {
    const auto node = Services()->EntityManager()->GetEntity(nodeId);
    if (!node) return;
    const auto list = node->AddOrModify<SpaceNodeFleetsListData>();
    list->StationedLocalPlayerFleets.Clear();
    list->StationedLocalPlayerAllianceFleetsCount = 0;
    for (const auto& [fleet, station] : m_lastKnownFleetLocation) {
        if (station.NodeId != nodeId) continue;
        if (station.IsOwn) {
            list->StationedLocalPlayerFleets.Add(fleet);
        } else {
            ++list->StationedLocalPlayerAllianceFleetsCount;
        }
    }
}

bool StationedFleetsProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return IsStationedFleet(entity) && entity->Current<PlayerOwnershipData>()->BelongsToLocalPlayer;
}

void StationedFleetsProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void StationedFleetsProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    if (const auto station = entity->Current<FleetStationedData>()) m_fleetMap.Set(entity, station->Node);
    UpdateBattleSummary(m_fleetMap.GetOrDefault(entity));
}

void StationedFleetsProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    // Must come before the map entry goes: a fleet without station data finds the node to refresh
    // through that entry.
    OnDataModified(entity);
    m_fleetMap.Remove(entity);
}

void StationedFleetsProcessor::OnCleanUp() {
    m_fleetMap.Clear();
}

void StationedFleetsProcessor::UpdateBattleSummary(const RuntimeEntityRef& nodeRef) {
    const auto node = Services()->EntityManager()->GetEntity(nodeRef);
    if (!node) return;
    double perRound = 0, total = 0;
    if (const auto list = node->Current<SpaceNodeFleetsListData>()) {
        for (const auto& fleet : list->StationedLocalPlayerFleets) {
            const auto battle = fleet->Current<FleetBattleSummaryData>();
            if (!battle) continue;
            perRound += battle->ConflictPointsForRound;
            total += battle->ConflictPointsForBattle;
        }
    }
    const auto summary = node->AddOrModify<FleetsBattleSummaryData>();
    // Rounding waits until the sum is complete, so fractions of single fleets still count. Two
    // fleets with 1.25 each make 2.5, which rounds to the even 2; 3.5 would become 4.
    summary->ConflictPointsPerRound = ToLong(RoundHalfEven(perRound));
    summary->ConflictPointsTotal = ToLong(RoundHalfEven(total));
}

}  // namespace Brask
