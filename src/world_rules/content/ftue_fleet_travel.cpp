/*
 * Plans a fleet's flight as a list of timed keys and finds where the fleet is by interpolating
 * between two of them. A plan is built from its source and destination nodes, and each key's phase
 * lasts until the next key. Move advances an index along the list; GetCurrentPositionKey reads
 * that index instead of searching by time, so Move has to keep it current. Joining a group shifts
 * key times in place, while a rush builds a new list with one key more. Nodes, sectors and fleets
 * are reached through links that SetupUnsavedReferences rebuilds from the ids.
 */
#include "world_rules/content/ftue_fleet_travel.h"

#include <algorithm>
#include <cmath>

#include "components/definitions/galaxy.h"
#include "core/crypto.h"
#include "core/numbers.h"
#include "processors/fleets/fleet_utility.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {

namespace {

/// A zero vector stays zero, where normalizing would divide by its length.
Vector2 NormalizedOrZero(Vector2 vector) {
    const float length = std::sqrt(vector.x * vector.x + vector.y * vector.y);
    return length > 0 ? Vector2(vector.x / length, vector.y / length) : Vector2(0, 0);
}

Vector2 Lerp(Vector2 from, Vector2 to, float fraction) {
    return {from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction};
}

Vector2 PositionOf(const FTUESpaceNodeContent& node) {
    return {node.PosX, node.PosY};
}

float InSectorSpeed(const FTUESpaceNodeContent& node, float fleetSpeed) {
    const auto sector = node.Sector();
    // A node outside any sector has no definition to adjust the speed by, so the fleet's own speed
    // applies.
    return sector ? FleetUtility::GetInSectorTravelSpeed(sector->SectorDef, fleetSpeed) : fleetSpeed;
}

}  // namespace

void FTUESectorPosition::Describe(Fields<FTUESectorPosition>& fields) {
    fields.Add("X", &FTUESectorPosition::X)
        .Add("Y", &FTUESectorPosition::Y)
        .Add("NodeId", &FTUESectorPosition::NodeId)
        .Add("SectorId", &FTUESectorPosition::SectorId);
}

void FTUESectorPosition::CreateNew(const Ref<FTUESpaceNodeContent>& node) {
    // The weak link and the id are set together: the link serves lookups now, the id lets
    // SetupUnsavedReferences find the node again.
    m_node = node;
    NodeId = node->Id;
    SetSector(node->Sector());
    X = node->PosX;
    Y = node->PosY;
}

void FTUESectorPosition::CreateNew(const Ref<FTUESectorContent>& sector, Vector2 position) {
    m_node = nullptr;
    // The null id marks a free point in space, so SetupUnsavedReferences looks up no node for it.
    NodeId = String();
    SetSector(sector);
    X = position.x;
    Y = position.y;
}

void FTUESectorPosition::SetSector(const Ref<FTUESectorContent>& sector) {
    m_sector = sector;
    SectorId = sector ? sector->Id : String();
}

Vector2 FTUESectorPosition::GetSectorPosition() const {
    const auto sector = Sector();
    // Interpolation between two sectors needs both ends in the galaxy's plane. A point without a
    // sector already lies there, so its own coordinates serve.
    return sector ? Vector2(sector->PosX, sector->PosY) : GetPosition();
}

void FTUESectorPosition::SetupUnsavedReferences(const FTUEGalaxyContent& galaxy) {
    // A null id means there was nothing to link, and the lookup is skipped.
    if (!NodeId.IsNull()) m_node = galaxy.GetSpaceNode(NodeId);
    if (!SectorId.IsNull()) m_sector = galaxy.GetSector(SectorId);
}

void FTUEPositionKey::Describe(Fields<FTUEPositionKey>& fields) {
    fields.Add("Position", &FTUEPositionKey::Position)
        .Add("Time", &FTUEPositionKey::Time)
        .Add("Rush", &FTUEPositionKey::Rush)
        .Add("Phase", &FTUEPositionKey::Phase);
}

Ref<FTUEPositionKey> FTUEPositionKey::CreateNew(int64_t time, Ref<FTUESectorPosition> position, TravelPhase phase,
                                                bool rushed) {
    auto key = Make<FTUEPositionKey>();
    key->Time = time;
    key->Position = std::move(position);
    key->Phase = phase;
    key->Rush = rushed;
    return key;
}

void FTUEPositionKey::SetupUnsavedReferences(const FTUEGalaxyContent& galaxy) {
    if (Position) Position->SetupUnsavedReferences(galaxy);
}

void FTUEFleetTravel::Describe(Fields<FTUEFleetTravel>& fields) {
    fields.Add("TravelGroupId", &FTUEFleetTravel::TravelGroupId)
        .Add("SourceId", &FTUEFleetTravel::SourceId)
        .Add("SourceX", &FTUEFleetTravel::SourceX)
        .Add("SourceY", &FTUEFleetTravel::SourceY)
        .Add("DestinationId", &FTUEFleetTravel::DestinationId)
        .Add("PositionKeys", &FTUEFleetTravel::PositionKeys)
        .Add("CurrentKeyPositionIndex", &FTUEFleetTravel::CurrentKeyPositionIndex)
        .Add("BaseSpeed", &FTUEFleetTravel::BaseSpeed)
        .Add("Rushed", &FTUEFleetTravel::Rushed);
}

void FTUEFleetTravel::CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService,
                                const Ref<FTUESpaceNodeContent>& source, const Ref<FTUESpaceNodeContent>& destination,
                                float fleetSpeed) {
    SourceX = source->PosX;
    SourceY = source->PosY;
    // Both links must be in place before SetupTravelKeys, which takes its nodes from Source() and
    // Destination() and reads them without a null check.
    m_source = source;
    SourceId = source->Id;
    m_destination = destination;
    DestinationId = destination->Id;
    PositionKeys.clear();
    SetupTravelKeys(services, ftueService.CurrentTime(), fleetSpeed);
}

void FTUEFleetTravel::CreateAtDestination(IFTUEWorldHost& ftueService, const Ref<FTUESpaceNodeContent>& destination,
                                          float fleetSpeed) {
    // Source and destination are the same node here. The point the fleet comes from is chosen in
    // SetupTravelKeysAtDestination.
    m_source = destination;
    SourceId = destination->Id;
    m_destination = destination;
    DestinationId = destination->Id;
    PositionKeys.clear();
    SetupTravelKeysAtDestination(ftueService.CurrentTime(), fleetSpeed);
}

void FTUEFleetTravel::SetupTravelKeys(IServiceContext& services, int64_t startTime, float fleetSpeed) {
    const auto source = Source();
    const auto destination = Destination();
    PositionKeys.clear();
    auto start = Make<FTUESectorPosition>();
    start->CreateNew(source);
    // The departure key comes first, and SetupHyperspaceTravel appends three more: entry into
    // hyperspace, exit from it, and arrival.
    PositionKeys.push_back(FTUEPositionKey::CreateNew(startTime, start, TravelPhase::FlyingInRegularSpace, false));

    const auto sourceSector = source->Sector();
    const auto destinationSector = destination->Sector();
    Vector2 exitDirection;
    int64_t hyperspaceTime = 0;
    // Two nodes that both lack a sector also compare equal and are treated as lying in one plane.
    if (sourceSector == destinationSector) {
        const Vector2 delta = PositionOf(*destination) - PositionOf(*source);
        const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        // BaseSpeed has to be set before any call to CalculateTravelTime, which divides by it.
        BaseSpeed = InSectorSpeed(*source, fleetSpeed);
        // The two radii are flown in regular space and timed separately, so they are taken off
        // here. With distance 100, radii 10 and 20 and speed 5, hyperspace takes 14000 ms and the
        // radii 2000 and 4000, which adds up to 20000 ms, the time for the whole distance.
        hyperspaceTime = CalculateTravelTime(distance - destination->HyperspaceRadius - source->HyperspaceRadius);
        exitDirection = NormalizedOrZero(delta);
    } else {
        const Vector2 from = sourceSector ? Vector2(sourceSector->PosX, sourceSector->PosY) : Vector2(0, 0);
        const Vector2 to =
            destinationSector ? Vector2(destinationSector->PosX, destinationSector->PosY) : Vector2(0, 0);
        // Node positions in different sectors share no plane, so the heading comes from the
        // sectors' places in the galaxy. A missing sector counts as the origin.
        exitDirection = NormalizedOrZero(to - from);
        const String destinationTemplate = destinationSector ? destinationSector->Template : String();
        const auto sourceDefinition = sourceSector ? sourceSector->SectorDef : nullptr;
        // The utility answers in seconds, while keys are timed in milliseconds.
        hyperspaceTime = 1000 * FleetUtility::GetSectorTravelTimeInSeconds(services, sourceDefinition,
                                                                           destinationTemplate, fleetSpeed);
        // Here BaseSpeed times only the two legs inside the radii, since the hyperspace time is
        // already known.
        BaseSpeed = fleetSpeed;
    }
    SetupHyperspaceTravel(startTime, hyperspaceTime, exitDirection, PositionOf(*source), PositionOf(*destination));
}

void FTUEFleetTravel::SetupTravelKeysAtDestination(int64_t startTime, float fleetSpeed) {
    const auto node = Destination();
    BaseSpeed = InSectorSpeed(*node, fleetSpeed);
    PositionKeys.clear();
    // The start is moved off the node on both axes. It is stored as the source so that
    // GetDirection yields a real heading, although source and destination are one node.
    SourceX = node->PosX + node->HyperspaceRadius;
    SourceY = node->PosY + node->HyperspaceRadius;
    const int64_t approach = CalculateTravelTime(node->HyperspaceRadius);

    auto from = Make<FTUESectorPosition>();
    from->CreateNew(node->Sector(), Vector2(SourceX, SourceY));
    PositionKeys.push_back(FTUEPositionKey::CreateNew(startTime, from, TravelPhase::FlyingInRegularSpace, false));
    auto at = Make<FTUESectorPosition>();
    at->CreateNew(node);
    // Arrival comes after half the computed time: a radius of 10 at speed 5 gives 2000 ms, so this
    // key falls 1000 ms after the start. There is no hyperspace phase between the two keys.
    PositionKeys.push_back(FTUEPositionKey::CreateNew(startTime + approach / 2, at, TravelPhase::Complete, false));
}

void FTUEFleetTravel::SetupHyperspaceTravel(int64_t start, int64_t hyperspaceTime, Vector2 exitDirection,
                                            Vector2 sourcePos, Vector2 destPos) {
    const auto source = Source();
    const auto destination = Destination();
    const float sourceRadius = source->HyperspaceRadius;
    const float destinationRadius = destination->HyperspaceRadius;

    auto entry = Make<FTUESectorPosition>();
    // The direction has length 1 or 0, so the entry point lies on the edge of the source's radius,
    // or on the node itself when there is no heading.
    entry->CreateNew(source->Sector(), sourcePos + exitDirection * sourceRadius);
    const int64_t t1 = start + CalculateTravelTime(sourceRadius);
    PositionKeys.push_back(FTUEPositionKey::CreateNew(t1, entry, TravelPhase::InHyperspace, false));

    auto exit = Make<FTUESectorPosition>();
    // Subtracting the same direction puts the exit on the near side of the destination, so the
    // fleet flies on the same heading on both sides of hyperspace.
    exit->CreateNew(destination->Sector(), destPos - exitDirection * destinationRadius);
    const int64_t t2 = t1 + hyperspaceTime;
    PositionKeys.push_back(FTUEPositionKey::CreateNew(t2, exit, TravelPhase::FlyingInRegularSpace, false));

    auto arrival = Make<FTUESectorPosition>();
    arrival->CreateNew(destination);
    // Each time builds on the one before, which keeps the keys in order. Starting at 0 with legs
    // of 2000, 14000 and 4000 ms, the keys fall at 2000, 16000 and 20000.
    const int64_t t3 = t2 + CalculateTravelTime(destinationRadius);
    PositionKeys.push_back(FTUEPositionKey::CreateNew(t3, arrival, TravelPhase::Complete, false));
}

int64_t FTUEFleetTravel::CalculateTravelTime(float distance) const {
    // A speed that content left at 0 would make every leg endless; such a leg takes no time instead.
    if (!(BaseSpeed > 0)) return 0;
    return ToLong(1000.0f * distance / BaseSpeed);
}

void FTUEFleetTravel::SetupTravelInfo(const FTUEFleetGroup& group) {
    TravelGroupId = group.Id;
    // Index 0 keeps the departure time fixed and stretches everything after it to the group's
    // arrival.
    UpdateArrivalTime(group.ArrivalTime, 0);
}

void FTUEFleetTravel::UpdateArrivalTime(int64_t newArrivalTime, int32_t startingIndex) {
    const auto first = GetPositionKey(startingIndex);
    if (!first) return;
    const int64_t base = first->Time;
    const int64_t span = GetArrivalTime() - base;
    // A travel that takes no time (a fleet that moves within its node) has nothing to stretch: its keys stay at base.
    const double scale = span != 0 ? static_cast<double>(newArrivalTime - base) / static_cast<double>(span) : 0.0;
    // The previous key has already been given its new time when a leg is measured, so its old time
    // is kept here.
    int64_t previousOld = base;
    for (size_t i = static_cast<size_t>(startingIndex) + 1; i < PositionKeys.size(); ++i) {
        const int64_t old = PositionKeys[i]->Time;
        // Keys at 0, 2000, 16000 and 20000 moved to an arrival of 30000 have a scale of 1.5 and
        // become 0, 3000, 24000 and 30000.
        PositionKeys[i]->Time = PositionKeys[i - 1]->Time + ToLong(scale * static_cast<double>(old - previousOld));
        previousOld = old;
    }
}

void FTUEFleetTravel::Move(IServiceContext& /*services*/, IFTUEWorldHost& ftueService) {
    const auto current = GetPositionKey(CurrentKeyPositionIndex);
    if (!current || current->Phase == TravelPhase::Complete) return;
    const int64_t now = ftueService.CurrentTime();
    // Several keys may have passed since the last call, so this loops until the next key lies in
    // the future or there is none.
    while (ShouldMoveToNextPosition(GetPositionKey(CurrentKeyPositionIndex).Get(),
                                    GetPositionKey(CurrentKeyPositionIndex + 1).Get(), now)) {
        ++CurrentKeyPositionIndex;
    }
}

bool FTUEFleetTravel::ShouldMoveToNextPosition(const FTUEPositionKey* current, const FTUEPositionKey* next,
                                               int64_t currentTime) {
    if (!current || current->Phase == TravelPhase::Complete || !next) return false;
    // A key takes effect at its exact time, not just after it.
    return currentTime >= next->Time;
}

void FTUEFleetTravel::Rush(int64_t startTime, float multiplier) {
    const auto current = GetPositionKey(CurrentKeyPositionIndex);
    // A rush cannot reach back before the key in effect, so legs already flown keep their times.
    const int64_t t0 = current ? std::max(startTime, current->Time) : startTime;
    auto keys = GetAllPastKeys(t0);
    const size_t past = keys.size();
    // No past key means the travel has not begun by t0, and no later key means it is over. Either
    // way there is no leg to split.
    if (past == 0 || past >= PositionKeys.size()) return;

    // A key at the fleet's place at t0 splits the leg under way. Without it, rescaling the whole
    // leg would make the fleet jump. It keeps the phase of the key before it.
    keys.push_back(InterpolatePositionKey(*PositionKeys[past - 1], *PositionKeys[past], t0));
    int64_t previousOld = t0;
    for (size_t i = past; i < PositionKeys.size(); ++i) {
        const auto& old = PositionKeys[i];
        const float leg = static_cast<float>(old->Time - previousOld) * multiplier;
        // Keys at 0, 2000, 16000 and 20000 rushed at 9000 with a multiplier of 0.5 gain a key at
        // 9000; the remaining legs of 7000 and 4000 shrink to 3500 and 2000, so the last two keys
        // fall at 12500 and 14500. These are new keys that share the old positions.
        keys.push_back(FTUEPositionKey::CreateNew(keys.back()->Time + ToLong(leg), old->Position, old->Phase, true));
        previousOld = old->Time;
    }
    PositionKeys = std::move(keys);
    Rushed = true;
}

int64_t FTUEFleetTravel::GetArrivalTime() const {
    return PositionKeys.empty() ? 0 : PositionKeys.back()->Time;
}

Ref<FTUEPositionKey> FTUEFleetTravel::GetPositionKey(int32_t index) const {
    // An index out of range gives null, which lets callers ask for the key after the last one and
    // read the answer as the end of the travel.
    if (index < 0 || static_cast<size_t>(index) >= PositionKeys.size()) return nullptr;
    return PositionKeys[static_cast<size_t>(index)];
}

Ref<FTUEPositionKey> FTUEFleetTravel::GetCurrentPositionKey(int64_t currentTime) const {
    const auto current = GetPositionKey(CurrentKeyPositionIndex);
    const auto next = GetPositionKey(CurrentKeyPositionIndex + 1);
    if (!current) return nullptr;
    // Once the last key is in effect there is nothing to move toward: the fleet is there.
    if (!next) return current;
    // If the index lags behind the clock, the result waits at the next key's position instead of
    // running past it.
    return InterpolatePositionKey(*current, *next, currentTime);
}

Ref<FTUEPositionKey> FTUEFleetTravel::InterpolatePositionKey(const FTUEPositionKey& prev, const FTUEPositionKey& next,
                                                             int64_t atTime) {
    // Two keys at one time leave nothing to divide by, so the fleet is at the first before that
    // moment and at the second from then on.
    float fraction = next.Time == prev.Time ? (atTime >= next.Time ? 1.0f : 0.0f) : Ratio(atTime, prev.Time, next.Time);
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    auto position = Make<FTUESectorPosition>();
    const auto& from = *prev.Position;
    const auto& to = *next.Position;
    // Within one sector the points are blended in that sector's plane. Comparing nullness as well
    // keeps a point without a sector apart from one that has an id.
    if (from.SectorId == to.SectorId && from.SectorId.IsNull() == to.SectorId.IsNull()) {
        position->CreateNew(from.Sector(), Lerp(from.GetPosition(), to.GetPosition(), fraction));
        // If the link to the sector is not resolved, CreateNew has just set the id to null.
        // Copying it back keeps the point tied to its sector.
        if (!from.SectorId.IsNull()) position->SectorId = from.SectorId;
    } else {
        // Between sectors the fleet moves through the galaxy's plane, and the result has no
        // sector. Halfway from a sector at (0, 0) to one at (100, 0) is (50, 0).
        position->CreateNew(nullptr, Lerp(from.GetSectorPosition(), to.GetSectorPosition(), fraction));
    }
    return FTUEPositionKey::CreateNew(atTime, position, prev.Phase, prev.Rush);
}

std::vector<Ref<FTUEPositionKey>> FTUEFleetTravel::GetAllPastKeys(int64_t time) const {
    std::vector<Ref<FTUEPositionKey>> keys;
    for (const auto& key : PositionKeys) {
        // Stopping at the first later key relies on the keys being in time order.
        if (key->Time > time) break;
        keys.push_back(key);
    }
    return keys;
}

float FTUEFleetTravel::Ratio(int64_t now, int64_t start, int64_t end) {
    // The subtraction is done in whole numbers first, because a float cannot hold a large
    // millisecond time exactly. The caller makes sure that start and end differ.
    return static_cast<float>(now - start) / static_cast<float>(end - start);
}

Vector2 FTUEFleetTravel::GetDirection() const {
    const auto destination = Destination();
    if (!destination) return {0, 0};
    // The stored source point is used instead of the source node, so an approach from just off the
    // node still has a direction.
    return NormalizedOrZero(PositionOf(*destination) - Vector2(SourceX, SourceY));
}

void FTUEFleetTravel::SetupUnsavedReferences(const FTUEGalaxyContent& galaxy) {
    m_source = galaxy.GetSpaceNode(SourceId);
    m_destination = galaxy.GetSpaceNode(DestinationId);
    for (const auto& key : PositionKeys) key->SetupUnsavedReferences(galaxy);
}

void FTUEFleetGroup::Describe(Fields<FTUEFleetGroup>& fields) {
    fields.Add("Id", &FTUEFleetGroup::Id)
        .Add("Destination", &FTUEFleetGroup::Destination)
        .Add("Faction", &FTUEFleetGroup::Faction)
        .Add("ArrivalTime", &FTUEFleetGroup::ArrivalTime)
        .Add("DirX", &FTUEFleetGroup::DirX)
        .Add("DirY", &FTUEFleetGroup::DirY)
        .Add("Speed", &FTUEFleetGroup::Speed)
        .Add("FleetIds", &FTUEFleetGroup::FleetIds)
        .Add("FleetStrength", &FTUEFleetGroup::FleetStrength)
        .Add("UnitToShow", &FTUEFleetGroup::UnitToShow)
        .Add("PlayerIds", &FTUEFleetGroup::PlayerIds);
}

void FTUEFleetGroup::CreateNew(const FTUEFleet& fleet) {
    Id = NewGuid();
    Faction = fleet.Faction;
    // The fleet must already have its travel, as arrival, speed and heading are all read from it.
    const auto& travel = *fleet.TravelInfo;
    ArrivalTime = travel.GetArrivalTime();
    Speed = travel.BaseSpeed;
    const Vector2 direction = travel.GetDirection();
    DirX = direction.x;
    DirY = direction.y;
    Destination = Make<FTUESectorPosition>();
    if (const auto node = travel.Destination()) Destination->CreateNew(node);
    // The group starts without members, and even the fleet it was made from has to be passed to
    // AddFleet.
    Fleets.clear();
    FleetIds.clear();
    PlayerIds.Clear();
    FleetStrength = FTUEFleetStrength::CreateNew();
}

void FTUEFleetGroup::AddFleet(const Ref<FTUEFleet>& fleet) {
    Fleets.push_back(fleet);
    FleetIds.push_back(fleet->Id);
    PlayerIds.Add(fleet->OwnerId);
    // The fleet that joined last decides which unit is shown.
    UnitToShow = fleet->UnitToShow;
    FleetStrength->Add(*fleet->Strength);
}

void FTUEFleetGroup::RemoveFleet(const Ref<FTUEFleet>& fleet) {
    // A fleet that is not a member leaves the group untouched. Otherwise its id goes as well, so
    // that both lists name the same fleets.
    if (!RemoveFirst(Fleets, fleet)) return;
    RemoveFirst(FleetIds, fleet->Id);
    // What the group sums is summed again from the fleets that stay.
    PlayerIds.Clear();
    // One player may own several of the fleets, so taking out the leaving fleet's owner alone
    // could drop a player who still has a fleet here.
    FleetStrength->Clear();
    for (const auto& member : Fleets) {
        PlayerIds.Add(member->OwnerId);
        FleetStrength->Add(*member->Strength);
    }
}

void FTUEFleetGroup::UpdateFleet(const FTUEFleet& fleet) {
    if (fleet.TravelInfo) ArrivalTime = fleet.TravelInfo->GetArrivalTime();
}

int64_t FTUEFleetGroup::GetTimeToEnterVisibleRange() const {
    const auto node = Destination ? Destination->Node() : nullptr;
    if (!node || !(Speed > 0)) return ArrivalTime;
    // An arrival at 20000 with a radius of 20 and speed 5 gives 20000 - 4000 = 16000. Without a
    // node or a speed, the arrival time itself is returned above.
    return ArrivalTime - ToLong(node->HyperspaceRadius * 1000.0f / Speed);
}

void FTUEFleetGroup::SetupUnsavedReferences(const FTUEGalaxyContent& galaxy) {
    if (Destination) Destination->SetupUnsavedReferences(galaxy);
    Fleets.clear();
    for (const auto& id : FleetIds) {
        // An id with no fleet in the galaxy stays in FleetIds but gets no entry in Fleets, so
        // positions in the two lists need not match afterwards.
        if (auto fleet = galaxy.GetFleet(id)) {
            Fleets.push_back(fleet);
            PlayerIds.Add(fleet->OwnerId);
        }
    }
}

}  // namespace Brask
