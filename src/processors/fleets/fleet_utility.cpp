/*
 * Works out where fleets are, which way they head and how long trips take. Travel is described by
 * a list of position keys ordered by time, and most path questions reduce to finding the current,
 * previous or next key for a given moment. Keys carry a sector reference; an empty one means that
 * the position is already in galaxy space. The functions keep no state of their own: time,
 * entities and settings come from the arguments or the service context. Trip estimates are in
 * seconds, whereas key times are compared with a clock in milliseconds.
 */
#include "processors/fleets/fleet_utility.h"

#include <numbers>

#include "components/definitions/constants.h"
#include "components/definitions/galaxy.h"
#include "components/instances/sector_position_data.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/runtime/scene_data.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "core/numbers.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {

namespace FleetUtility {
namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

// Finds the last key whose time lies strictly before `time`, or the first key if there is none.
// With keys at 100, 200 and 300, a time of 250 gives index 1, and 50 gives 0. The keys must be in
// ascending time order.
int CurrentIndex(const PositionKeys& keys, int64_t time) {
    int index = 0;
    while (index + 1 < CountOf(keys) && keys[index + 1]->Time < time) ++index;
    return index;
}

const RuntimeEntityRef& SectorOf(const Ref<PositionKeyData>& key) {
    return key->Position->Sector;
}

template <class T>
Ref<T> DataOf(const Ref<RuntimeEntity>& entity) {
    // Accepts a null entity, so lookups that may fail can be passed straight in.
    return entity ? entity->Current<T>() : nullptr;
}

int64_t Now(IServiceContext& services) {
    return services.GetProvider<ITimeProvider>()->NowMillis();
}

// Builds a new key placed at the sector's own position, since the position within the sector means
// nothing on the galaxy map. The fleet's original key is left unchanged.
Ref<PositionKeyData> ToGalaxyKey(IServiceContext& services, const Ref<PositionKeyData>& key) {
    auto result = Make<PositionKeyData>();
    result->Time = key->Time;
    result->Rush = key->Rush;
    result->Position = Make<SectorPositionData>();
    if (const auto position = DataOf<PositionData>(services.EntityManager()->GetEntity(SectorOf(key)))) {
        result->Position->Position = position->Position;
    }
    return result;
}

// Writes `position` only when a value is found. If the sector or its transform is missing, the
// caller's value stands, so callers have to set it beforehand.
void GetGalaxyPosition(IServiceContext& services, const Ref<PositionKeyData>& key, Vector3& position) {
    if (SectorOf(key).IsEmpty()) {
        position = key->Position->ToVector3();
    } else if (const auto transform = DataOf<TransformData>(services.EntityManager()->GetEntity(SectorOf(key)))) {
        position = transform->Position;
    }
}

int64_t SecondsToCover(float distance, float speed) {
    // A speed of zero or less gives 0 instead of a division by zero.
    return speed > 0 ? ToInt(distance / speed) : 0;
}

String GetTravellingFleetLink(IServiceContext& services, const Ref<RuntimeEntity>& fleet,
                              const Ref<FleetTravelData>& travel) {
    // The time is read once, so the checks and the key lookup agree on the same moment.
    const int64_t now = Now(services);
    if (IsInHyperspace(travel, now) && !IsTravellingInASector(travel, now))
        return BraskGotoLinkUtils::GetGotoGalaxyLink();
    // Uses the position of the key last passed, not an interpolated one.
    const auto at = GetCurrentPositionKey(travel->PositionKeys, now)->Position;
    return BraskGotoLinkUtils::GetSectorFleetInspectionLink(at->Sector.ToString(), fleet->UniqueId().ToString(),
                                                            at->Position.x, at->Position.y);
}

}  // namespace

const Ref<PositionKeyData>& GetCurrentPositionKey(const PositionKeys& keys, int64_t time) {
    return At(keys, CurrentIndex(keys, time));
}

// Searches back from the end for the first key later than `time`. With keys at 100, 200 and 300, a
// time of 250 gives the key at 300. Past the end it gives the last key, which is then also the
// current one.
const Ref<PositionKeyData>& GetNextPositionKey(const PositionKeys& keys, int64_t time) {
    int index = CountOf(keys) - 1;
    while (index > 0 && keys[index - 1]->Time > time) --index;
    return At(keys, index);
}

const Ref<PositionKeyData>& GetPrevPositionKey(const PositionKeys& keys, int64_t time) {
    // Clamped at the first key, so on the first leg the previous and current keys are the same.
    return At(keys, std::max(CurrentIndex(keys, time) - 1, 0));
}

const Ref<PositionKeyData>& GetDestinationPositionKey(const PositionKeys& keys) {
    return At(keys, CountOf(keys) - 1);
}

const Ref<PositionKeyData>& GetDestinationPositionKey(const Ref<FleetTravelData>& travel) {
    return GetDestinationPositionKey(travel->PositionKeys);
}

int64_t GetArrivalTime(const Ref<FleetTravelData>& travel) {
    return GetDestinationPositionKey(travel)->Time;
}

int64_t GetTimeLeft(const Ref<FleetTravelData>& travel, int64_t fromTime) {
    // Turns negative after arrival: arriving at 5000 and asked at 7000, it gives -2000.
    return WrappingSubtract(GetArrivalTime(travel), fromTime);
}

bool HasPath(const Ref<FleetTravelData>& travel) {
    return travel && !travel->PositionKeys.empty();
}

bool HasBeenRushed(const Ref<FleetTravelData>& travel) {
    // One rushed key is enough to count the whole journey as rushed.
    return travel && std::ranges::any_of(travel->PositionKeys, [](const auto& key) { return key->Rush; });
}

bool IsInHyperspace(const Ref<FleetTravelData>& travel, int64_t time) {
    return HasPath(travel) && GetCurrentPositionKey(travel->PositionKeys, time)->Hyperspace;
}

// True on the leg right after a hyperspace key. On the first leg the previous key is the current
// one, so the two conditions exclude each other and the result is false.
bool IsFromHyperspace(const Ref<FleetTravelData>& travel, int64_t time) {
    return HasPath(travel) && !IsInHyperspace(travel, time) &&
           GetPrevPositionKey(travel->PositionKeys, time)->Hyperspace;
}

bool IsDueHyperspace(const Ref<FleetTravelData>& travel, int64_t time) {
    return HasPath(travel) && !IsInHyperspace(travel, time) &&
           GetNextPositionKey(travel->PositionKeys, time)->Hyperspace;
}

bool IsChangingSector(const Ref<FleetTravelData>& travel, int64_t time) {
    // Compares with the key before the current one, whereas `IsEnteringHyperspace` compares with
    // the one after it.
    return HasPath(travel) && SectorOf(GetCurrentPositionKey(travel->PositionKeys, time)) !=
                                  SectorOf(GetPrevPositionKey(travel->PositionKeys, time));
}

// Needs the current key to name a sector and the next key to share it. Unlike the checks above it
// does not test for a missing path, so callers must do so first.
bool IsTravellingInASector(const Ref<FleetTravelData>& travel, int64_t time) {
    return !SectorOf(GetCurrentPositionKey(travel->PositionKeys, time)).IsEmpty() &&
           !IsEnteringHyperspace(travel, time);
}

// Judged by a difference in sector between the current and next keys, not by the `Hyperspace`
// flag. At the last key both are the same, so the result is false.
bool IsEnteringHyperspace(const Ref<FleetTravelData>& travel, int64_t time) {
    return SectorOf(GetCurrentPositionKey(travel->PositionKeys, time)) !=
           SectorOf(GetNextPositionKey(travel->PositionKeys, time));
}

// Reduces a path to what matters between sectors. Keys in sectors A, A, B, B yield two points: the
// second key, which leaves A, and the third, which enters B. Movement that stays within one sector
// yields an empty list.
PositionKeys GetPositionsInGalaxy(IServiceContext& services, const Ref<FleetTravelData>& travel) {
    PositionKeys result;
    if (!travel) return result;
    const PositionKeys& keys = travel->PositionKeys;
    for (size_t i = 0; i < keys.size(); ++i) {
        const RuntimeEntityRef& sector = SectorOf(keys[i]);
        const bool enters = i > 0 && SectorOf(keys[i - 1]) != sector;
        const bool leaves = i + 1 < keys.size() && SectorOf(keys[i + 1]) != sector;
        if (sector.IsEmpty()) {
            // Already in galaxy space, so the original key is reused without conversion.
            result.push_back(keys[i]);
        } else if (enters || leaves) {
            result.push_back(ToGalaxyKey(services, keys[i]));
        }
    }
    return result;
}

PositionKeys GetPositionsInSector(const Ref<FleetTravelData>& travel, const EntityId& sectorId) {
    if (!travel) return {};
    PositionKeys result = travel->PositionKeys;
    std::erase_if(result, [&](const auto& key) { return SectorOf(key).EntityId() != sectorId; });
    return result;
}

PositionKeys GetPositionsInView(IServiceContext& services, const Ref<FleetTravelData>& travel, const EntityId& viewId) {
    // An empty view id stands for the galaxy map; otherwise the id names the sector being viewed.
    return viewId == EntityId::Empty ? GetPositionsInGalaxy(services, travel) : GetPositionsInSector(travel, viewId);
}

// Gives the straight line from the first key to the last, ignoring bends in between.
Vector2 GetTravelDirection(const PositionKeys& keys) {
    return Engine::Normalized(GetDestinationPositionKey(keys)->Position->Position - At(keys, 0)->Position->Position);
}

int GetDirectionBucket(const Vector2& direction, int bucketCount) {
    if ((Approximately(direction.x, 0) && Approximately(direction.y, 0)) || bucketCount < 1) return 0;
    double angle = std::atan2(static_cast<double>(direction.y), static_cast<double>(direction.x));
    // `atan2` returns negative angles for the lower half, which would otherwise give negative
    // bucket numbers.
    if (angle < 0) angle += TWO_PI;
    // A tiny negative angle can round to exactly a full turn after the addition, and the quotient
    // would then equal `bucketCount`. The minimum keeps it in the last bucket.
    return std::min(FloorToInt(angle / (TWO_PI / bucketCount)), bucketCount - 1);
}

void GetFromAndToPositions(IServiceContext& services, const Ref<PositionKeyData>& current,
                           const Ref<PositionKeyData>& next, Vector3& from, Vector3& to) {
    if (!current || !next) return;
    // Positions within one sector can be compared directly. Across sectors both ends are converted
    // to galaxy space first, or the two would use different origins.
    if (SectorOf(current) == SectorOf(next)) {
        from = current->Position->ToVector3();
        to = next->Position->ToVector3();
    } else {
        GetGalaxyPosition(services, current, from);
        GetGalaxyPosition(services, next, to);
    }
}

// Interpolates along the current leg. For keys at 1000 and 5000 and a clock at 2000, a quarter is
// done: on a leg 40 long the fleet is 10 along and `distanceToNextKey` is 30. `travel` must have
// at least one key.
void CalculateFleetTransform(IServiceContext& services, const Ref<FleetTravelData>& travel, Vector3& position,
                             Quaternion& rotation, float& distanceToNextKey, bool& isFinalLeg) {
    const int64_t now = Now(services);
    const auto& current = GetCurrentPositionKey(travel->PositionKeys, now);
    const auto& next = GetNextPositionKey(travel->PositionKeys, now);
    isFinalLeg = next == travel->PositionKeys.back();
    // Both lookups give the same key before the path starts and after it ends, so the fleet rests
    // there.
    if (next == current) {
        rotation = Engine::IdentityRotation;
        position = current->Position->ToVector3();
        distanceToNextKey = 0;
        return;
    }
    // Seeded with the incoming position, because `GetGalaxyPosition` may leave its output
    // untouched.
    Vector3 from = position, to = position;
    GetFromAndToPositions(services, current, next, from, to);
    const Vector3 delta = to - from;
    // Subtracted as integers before the conversion, since a float has only about seven significant
    // digits and would blur large timestamps.
    const auto elapsed = static_cast<float>(WrappingSubtract(std::max(now, current->Time), current->Time));
    const auto duration = static_cast<float>(WrappingSubtract(next->Time, current->Time));
    position = duration > 0 ? from + delta * (elapsed / duration) : to;  // A leg that takes no time is over.
    distanceToNextKey = glm::distance(to, position);
    // A leg without length has no direction, so the caller's rotation is kept.
    if (Engine::SquaredLength(delta) > 0) rotation = Engine::LookRotation(Engine::Normalized(delta));
}

// Works back from the destination. At speed 2 with 5000 ms left, the group is 10 units short of
// it, against its direction of travel. Once the arrival time is reached, it sits on the
// destination with distance 0.
void CalculateFleetGroupTransform(IServiceContext& services, const Ref<FleetGroupSummaryData>& group, Vector3& position,
                                  float& distanceToDestination) {
    position = group->Destination->ToVector3();
    distanceToDestination = 0;
    const int64_t now = Now(services);
    if (now >= group->ArrivalTime) return;
    // A zero direction cannot be normalised, so the right axis stands in for it.
    const Vector3 direction = group->Direction == Vector2(0)
                                  ? Engine::Axis::Right
                                  : Engine::Normalized(ConvertServerVectorToWorldVector(group->Direction));
    distanceToDestination = group->Speed * (static_cast<float>(group->ArrivalTime - now) / 1000);
    position -= direction * distanceToDestination;
}

float GetInSectorTravelSpeed(const Ref<RuntimeEntity>& sector, float fleetSpeed) {
    return GetInSectorTravelSpeed(DataOf<SectorDefinitionData>(sector), fleetSpeed);
}

float GetInSectorTravelSpeed(const Ref<SectorDefinitionData>& sector, float fleetSpeed) {
    // The multiplier counts only if the sector has an override and it is enabled; a missing sector
    // leaves the fleet speed as it is.
    const bool isOverridden = sector && sector->TravelOverride && sector->TravelOverride->Enabled;
    return isOverridden ? sector->TravelOverride->TravelSpeedMultiplier * fleetSpeed : fleetSpeed;
}

int64_t GetSectorTravelTimeInSeconds(IServiceContext& services, const Ref<RuntimeEntity>& currentSector,
                                     const Ref<RuntimeEntity>& destinationSector, float fleetSpeed) {
    // Also returns 0 when an end is missing, so callers cannot tell an unknown trip from one of no
    // length.
    if (!currentSector || !destinationSector || currentSector == destinationSector) return 0;
    return GetSectorTravelTimeInSeconds(services, currentSector->Current<SectorDefinitionData>(),
                                        destinationSector->TemplateName(), fleetSpeed);
}

int64_t GetSectorTravelTimeInSeconds(IServiceContext& services, const Ref<SectorDefinitionData>& currentSector,
                                     const String& destinationTemplate, float fleetSpeed) {
    if (!currentSector || fleetSpeed <= 0) return 0;
    for (const auto& distance : currentSector->HyperspaceTimes) {
        if (distance->Sector != destinationTemplate) continue;
        const auto settings = services.GetProvider<ISharedConstantsService>()->FleetTravelSettings();
        // The listed seconds apply at the default travel speed and are scaled to the fleet's. A
        // listed 600 at default speed 10 becomes 300 for a fleet with speed 20.
        return ToLong(static_cast<float>(distance->Seconds) * settings->DefaultTravelSpeed / fleetSpeed);
    }
    return 0;
}

// Time to cross the node's hyperspace radius at the speed that applies in that sector; an unknown
// node counts as 0.
int64_t GetHyperspaceRadiusTravelTimeInSeconds(IServiceContext& services, const String& spaceNodeTemplate,
                                               const Ref<RuntimeEntity>& sector, float fleetSpeed) {
    const auto node = services.GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(spaceNodeTemplate);
    return node ? SecondsToCover(node->HyperspaceRadius(), GetInSectorTravelSpeed(sector, fleetSpeed)) : 0;
}

// `source` must lie in the same sector as the destination node, because the distance is taken
// directly between the two positions.
int64_t GetWithinSectorTravelTimeInSeconds(IServiceContext& services, const Vector2& source,
                                           const Ref<RuntimeEntity>& destinationNode, float fleetSpeed) {
    const auto summary = DataOf<SpaceNodeSummaryData>(destinationNode);
    const auto position = DataOf<PositionData>(destinationNode);
    if (!summary || !position) return 0;
    const auto sector = services.EntityManager()->GetEntity(summary->Sector);
    return SecondsToCover(glm::distance(source, position->Position), GetInSectorTravelSpeed(sector, fleetSpeed));
}

// Nodes in the same sector are measured in a straight line. Otherwise three parts are added:
// crossing the radius at the source, the trip between sectors, and crossing the radius at the
// destination. With 30, 300 and 20 seconds the total is 350.
int64_t GetSpaceNodeTravelTimeInSeconds(IServiceContext& services, const Ref<RuntimeEntity>& sourceNode,
                                        const Ref<RuntimeEntity>& destinationNode, float fleetSpeed) {
    const auto source = DataOf<SpaceNodeSummaryData>(sourceNode);
    const auto destination = DataOf<SpaceNodeSummaryData>(destinationNode);
    if (!source || !destination) return 0;
    if (source->Sector == destination->Sector) {
        const auto start = sourceNode->Current<PositionData>();
        return start ? GetWithinSectorTravelTimeInSeconds(services, start->Position, destinationNode, fleetSpeed) : 0;
    }
    const auto from = services.EntityManager()->GetEntity(source->Sector);
    const auto to = services.EntityManager()->GetEntity(destination->Sector);
    const int64_t inSectors =
        GetHyperspaceRadiusTravelTimeInSeconds(services, sourceNode->TemplateName(), from, fleetSpeed) +
        GetHyperspaceRadiusTravelTimeInSeconds(services, destinationNode->TemplateName(), to, fleetSpeed);
    return WrappingAdd(GetSectorTravelTimeInSeconds(services, from, to, fleetSpeed), inSectors);
}

bool IsInCombat(const Ref<RuntimeEntity>& fleet) {
    const auto activity = fleet->Current<FleetActivitySummaryData>();
    // A fleet without an activity summary counts as not in combat.
    return activity && activity->CurrentActivity == FleetActivity::Combat;
}

int FleetCountInCombat(const EntityList& fleets) {
    return static_cast<int>(std::ranges::count_if(fleets, IsInCombat));
}

void GotoFleet(IServiceContext& services, const Ref<RuntimeEntity>& fleet) {
    String link;
    // A path takes precedence over station data, so a fleet that has both is followed along its
    // route.
    if (const auto travel = fleet->Current<FleetTravelData>(); HasPath(travel)) {
        link = GetTravellingFleetLink(services, fleet, travel);
    } else if (const auto station = fleet->Current<FleetStationedData>()) {
        link = BraskGotoLinkUtils::GetActivityViewLink(station->Sector.ToString(), station->NodePosition.x,
                                                       station->NodePosition.y, station->Node.ToString());
    }
    // A fleet with neither a path nor a station leaves the link unset, and no navigation takes
    // place.
    if (!link.IsNull()) services.GetProvider<INavigationFlowService>()->Goto(link);
}

}  // namespace FleetUtility

}  // namespace Brask
