/*
 * Works out which sector each fleet is in and whose it is, and keeps the counts that follow.
 * FleetsProcessor drives it: arrival adds the phase and ownership data, each update recomputes the
 * phase from the clock, and a change of sector moves the fleet between per-sector aggregators.
 * Modifications refresh the counts and the alliance membership. After arrival, data is marked
 * modified only when a value differs, so that one modification does not set off another without
 * end.
 */
#include "processors/fleets/fleet_interpreters.h"

#include "components/messages/fleets.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/player_data.h"
#include "components/runtime/sector_data.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "processors/alliance/alliance_utility.h"
#include "processors/fleets/fleet_utility.h"
#include "services/game/platform/debug_service.h"

namespace Brask {

namespace {

// A snapshot of the fields of FleetTravelPhaseData that are recomputed, so that old and new
// compare as a whole. A field added here joins the comparison by itself.
struct TravelPhase {
    bool operator==(const TravelPhase&) const = default;

    EntityId SectorId;
    bool IsBetweenSectors = false;
    bool IsInHyperspace = false;
    bool IsTravelling = false;
};

// A path takes precedence over a station. Between sectors the SectorId stays empty; a stationed
// fleet has its sector and all flags false; a fleet with neither kind of data gets the defaults.
TravelPhase PhaseAt(const Ref<RuntimeEntity>& fleet, int64_t now) {
    TravelPhase phase;
    if (const auto travel = fleet->Current<FleetTravelData>(); FleetUtility::HasPath(travel)) {
        const auto& key = FleetUtility::GetCurrentPositionKey(travel->PositionKeys, now);
        phase.IsTravelling = true;
        phase.IsInHyperspace = key->Hyperspace;
        phase.IsBetweenSectors = !FleetUtility::IsTravellingInASector(travel, now);
        if (!phase.IsBetweenSectors) phase.SectorId = key->Position->Sector.EntityId();
    } else if (const auto station = fleet->Current<FleetStationedData>()) {
        phase.SectorId = station->Sector.EntityId();
    }
    return phase;
}

EntityId OwnerOf(const Ref<RuntimeEntity>& fleet) {
    const auto summary = fleet->Current<FleetSummaryData>();
    return summary ? summary->Owner.EntityId() : EntityId::Empty;
}

// Reads the phase stored by the last update and not the clock, so callers agree on the sector
// until the next update changes it.
EntityId SectorOf(const Ref<RuntimeEntity>& fleet) {
    const auto phase = fleet->Current<FleetTravelPhaseData>();
    return phase ? phase->SectorId : EntityId::Empty;
}

}  // namespace

// `sectorId` is moved away first, so the later initialisers read m_sectorId, and the members must
// be declared in this order. The sector entity may still be absent; the watch is by id and
// supplies it later.
SectorPlayerFleetsAggregator::SectorPlayerFleetsAggregator(EntityId sectorId, IServiceContext& services)
    : m_sectorId(std::move(sectorId)),
      m_entityManager(services.EntityManager()),
      m_localplayerService(services.GetProvider<ILocalPlayerService>()),
      m_sectorEntity(m_entityManager->GetEntity(m_sectorId)) {
    m_entityManager->WatchEntity(m_sectorId, this);
}

void SectorPlayerFleetsAggregator::UpdateFleet(const Ref<RuntimeEntity>& fleet) {
    // A fleet whose stored phase names another sector is taken out instead of added.
    if (SectorOf(fleet) != m_sectorId) return RemoveFleet(fleet);
    // Only the local player's fleets are kept. This runs again for each modification of a fleet,
    // so the duplicate test keeps the count right.
    if (m_localplayerService->IsLocalPlayer(OwnerOf(fleet)) && !Contains(m_fleets, fleet)) m_fleets.push_back(fleet);
    Refresh();
}

void SectorPlayerFleetsAggregator::RemoveFleet(const Ref<RuntimeEntity>& fleet) {
    RemoveFirst(m_fleets, fleet);
    Refresh();
}

void SectorPlayerFleetsAggregator::Refresh() {
    // The fleets stay listed while the sector has no entity, and the counts are written once it
    // appears.
    if (!m_sectorEntity) return;
    const auto counts = m_sectorEntity->CurrentOrAdd<SectorPlayerFleetsAggregateData>();
    const int inCombat = FleetUtility::FleetCountInCombat(m_fleets);
    // The sector is itself watched, so marking it leads back here through WatchedEntityModified.
    // With two fleets, one of them in combat, the first pass writes 2 and 1; the second finds them
    // equal and stops.
    if (counts->FleetCount == CountOf(m_fleets) && counts->FleetCountInCombat == inCombat) return;
    counts->FleetCount = CountOf(m_fleets);
    counts->FleetCountInCombat = inCombat;
    m_sectorEntity->MarkModified(counts);
}

void SectorPlayerFleetsAggregator::CleanUp() {
    m_entityManager->UnwatchEntity(m_sectorId, this);
}

void SectorPlayerFleetsAggregator::WatchedEntityDestroyed(const Ref<RuntimeEntity>&) {
    m_sectorEntity = nullptr;
}

void SectorPlayerFleetsAggregator::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    m_sectorEntity = entity;
    Refresh();
}

SectorPlayerFleetsInterpreter::SectorPlayerFleetsInterpreter(IServiceContext& services) : m_services(&services) {}

void SectorPlayerFleetsInterpreter::UpdateSectorWithFleet(const Ref<RuntimeEntity>& fleet, const EntityId& oldSector,
                                                          const EntityId& currentSector) {
    // An empty old sector has no aggregator, so nothing is removed. Likewise an empty current
    // sector ends the work after the removal.
    if (const auto previous = m_sectorFleetsAggregators.GetOrDefault(oldSector)) previous->RemoveFleet(fleet);
    if (currentSector.IsEmpty()) return;
    auto& aggregator = m_sectorFleetsAggregators.GetOrAdd(currentSector);
    if (!aggregator) aggregator = Make<SectorPlayerFleetsAggregator>(currentSector, *m_services.Lock());
    aggregator->UpdateFleet(fleet);
}

// The fleet has not moved, so no old sector is given. The call serves to recount, for instance
// when the fleet enters combat.
void SectorPlayerFleetsInterpreter::OnDataModified(const Ref<RuntimeEntity>& fleet) {
    UpdateSectorWithFleet(fleet, EntityId::Empty, SectorOf(fleet));
}

void SectorPlayerFleetsInterpreter::OnEntityRemoved(const Ref<RuntimeEntity>& fleet) {
    UpdateSectorWithFleet(fleet, SectorOf(fleet), EntityId::Empty);
}

// Each aggregator must be told to stop watching its sector before it is dropped. The map is
// emptied first, so the loop runs over a detached copy.
void SectorPlayerFleetsInterpreter::CleanUp() {
    // The next visit makes new ones, which find the sector entities of that time.
    for (const auto& [sectorId, aggregator] : std::exchange(m_sectorFleetsAggregators, {})) aggregator->CleanUp();
}

FleetTravelPhaseInterpreter::FleetTravelPhaseInterpreter(IServiceContext& services)
    : m_timeProvider(services.GetProvider<ITimeProvider>()), m_sectorPlayerFleetsInterpreter(services) {}

void FleetTravelPhaseInterpreter::OnUpdate(const Ref<RuntimeEntity>& fleet) {
    const auto data = fleet->Current<FleetTravelPhaseData>();
    if (!data) return;
    const TravelPhase before{data->SectorId, data->IsTravellingBetweenSectors, data->IsInHyperSpace,
                             data->IsTravelling};
    const TravelPhase now = PhaseAt(fleet, m_timeProvider->NowMillis());
    if (now == before) return;
    data->SectorId = now.SectorId;
    data->IsTravellingBetweenSectors = now.IsBetweenSectors;
    data->IsInHyperSpace = now.IsInHyperspace;
    data->IsTravelling = now.IsTravelling;
    // Changes only when the hyperspace flag flips: leaving hyperspace stores true and entering it
    // stores false. A change of sector alone leaves it as it was.
    if (now.IsInHyperspace != before.IsInHyperspace) data->IsLastPositionInHyperSpace = before.IsInHyperspace;
    // Must follow the writes above, because UpdateFleet reads the sector back from the stored
    // phase and would remove the fleet if it still found the old one.
    if (now.SectorId != before.SectorId) Sectors().UpdateSectorWithFleet(fleet, before.SectorId, now.SectorId);
    fleet->MarkModified(data);
}

FleetOwnershipInterpreter::FleetOwnershipInterpreter(IServiceContext& services)
    : m_localPlayerService(services.GetProvider<ILocalPlayerService>()), m_entityManager(services.EntityManager()) {}

// Whether the fleet is the local player's own is decided once, on arrival; Refresh updates only
// the alliance membership. An own fleet is listed before Refresh so that the recount includes it.
void FleetOwnershipInterpreter::OnInitialize(const Ref<RuntimeEntity>& fleet) {
    const bool isOwn = m_localPlayerService->IsLocalPlayer(OwnerOf(fleet));
    fleet->AddOrModify<PlayerOwnershipData>()->BelongsToLocalPlayer = isOwn;
    if (isOwn) m_playerFleets.push_back(fleet);
    Refresh(fleet);
}

void FleetOwnershipInterpreter::Refresh(const Ref<RuntimeEntity>& fleet) {
    const auto ownership = fleet->Current<PlayerOwnershipData>();
    if (!ownership) return;
    const auto alliance = m_entityManager->GetEntity(m_localPlayerService->PlayerAllianceId());
    // Stress tests may ask that every fleet count as the alliance's, to load the sector as a big alliance would.
    const bool isMember = DebugService::ForceFleetsToBelongLocalPlayerAlliance() ||
                          AllianceUtility::IsPlayerIdMemberOfAlliance(OwnerOf(fleet), alliance);
    // The exchange stores the new value and returns the old, so the fleet is marked only when
    // membership flips. Without an alliance entity the membership test is false.
    if (std::exchange(ownership->BelongsToLocalPlayerAlliance, isMember) != isMember) fleet->MarkModified(ownership);
    // Runs even when membership is unchanged, since the modification may have been about combat.
    if (ownership->BelongsToLocalPlayer) RecountFleetsInCombat();
}

void FleetOwnershipInterpreter::OnEntityRemoved(const Ref<RuntimeEntity>& fleet) {
    // The removal succeeds only for the player's own fleets, so the loss of another's causes no
    // recount.
    if (RemoveFirst(m_playerFleets, fleet)) RecountFleetsInCombat();
}

void FleetOwnershipInterpreter::RecountFleetsInCombat() {
    const auto player = m_localPlayerService->LocalPlayerEntity();
    if (!player) return;
    const auto commanders = player->CurrentOrAdd<LocalPlayerCommandersData>();
    const int count = FleetUtility::FleetCountInCombat(m_playerFleets);
    if (std::exchange(commanders->FleetCountInCombat, count) != count) player->MarkModified(commanders);
}

FleetsProcessor::FleetsProcessor(IServiceContext& services)
    : DataProcessor(services), m_fleetTravelPhaseInterpreter(services), m_fleetOwnershipInterpreter(services) {}

bool FleetsProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FleetSummaryData>();
}

void FleetsProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    // Must be present before the first update, which passes over fleets without it.
    entity->AddOrModify<FleetTravelPhaseData>();
    m_fleetOwnershipInterpreter.OnInitialize(entity);
}

void FleetsProcessor::OnUpdate(const Ref<RuntimeEntity>& entity) {
    m_fleetTravelPhaseInterpreter.OnUpdate(entity);
}

void FleetsProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    m_fleetTravelPhaseInterpreter.Sectors().OnDataModified(entity);
    m_fleetOwnershipInterpreter.Refresh(entity);
}

void FleetsProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    m_fleetTravelPhaseInterpreter.Sectors().OnEntityRemoved(entity);
    m_fleetOwnershipInterpreter.OnEntityRemoved(entity);
}

void FleetsProcessor::OnCleanUp() {
    // The sector aggregators hold watches on entities, and these have to be released.
    m_fleetTravelPhaseInterpreter.Sectors().CleanUp();
}

}  // namespace Brask
