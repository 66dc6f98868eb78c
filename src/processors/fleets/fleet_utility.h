#pragma once

#include "components/forward.h"
#include "core/vectors.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class IServiceContext;

/// The one place where a fleet's position and travel times are worked out. Times are universe milliseconds, and keys
/// are in ascending time. Whatever needs a key throws `OutOfRangeError` for a path without one.
namespace FleetUtility {

using PositionKeys = std::vector<Ref<PositionKeyData>>;

/// The last key that lies strictly before `time`, or else the first.
const Ref<PositionKeyData>& GetCurrentPositionKey(const PositionKeys& keys, int64_t time);
/// The first key that lies strictly after `time`, or else the last.
const Ref<PositionKeyData>& GetNextPositionKey(const PositionKeys& keys, int64_t time);
const Ref<PositionKeyData>& GetPrevPositionKey(const PositionKeys& keys, int64_t time);
const Ref<PositionKeyData>& GetDestinationPositionKey(const PositionKeys& keys);
const Ref<PositionKeyData>& GetDestinationPositionKey(const Ref<FleetTravelData>& travel);
int64_t GetArrivalTime(const Ref<FleetTravelData>& travel);
int64_t GetTimeLeft(const Ref<FleetTravelData>& travel, int64_t fromTime);

// These are false for no travel data and for no keys.
bool HasPath(const Ref<FleetTravelData>& travel);
bool HasBeenRushed(const Ref<FleetTravelData>& travel);
bool IsInHyperspace(const Ref<FleetTravelData>& travel, int64_t time);
bool IsFromHyperspace(const Ref<FleetTravelData>& travel, int64_t time);
bool IsDueHyperspace(const Ref<FleetTravelData>& travel, int64_t time);
bool IsChangingSector(const Ref<FleetTravelData>& travel, int64_t time);

bool IsTravellingInASector(const Ref<FleetTravelData>& travel, int64_t time);
bool IsEnteringHyperspace(const Ref<FleetTravelData>& travel, int64_t time);

/// The hyperspace keys, and each sector's own position at the time when the fleet leaves or enters it.
PositionKeys GetPositionsInGalaxy(IServiceContext& services, const Ref<FleetTravelData>& travel);
PositionKeys GetPositionsInSector(const Ref<FleetTravelData>& travel, const EntityId& sectorId);
/// The empty id stands for the galaxy.
PositionKeys GetPositionsInView(IServiceContext& services, const Ref<FleetTravelData>& travel, const EntityId& viewId);

Vector2 GetTravelDirection(const PositionKeys& keys);
/// Bucket 0 starts at +x, and the others follow toward +y.
int GetDirectionBucket(const Vector2& direction, int bucketCount);
inline Vector3 ConvertServerVectorToWorldVector(const Vector2& vector) {
    return {vector.x, 0, vector.y};
}

/// An end whose sector is not in the store keeps the caller's value.
void GetFromAndToPositions(IServiceContext& services, const Ref<PositionKeyData>& current,
                           const Ref<PositionKeyData>& next, Vector3& from, Vector3& to);
/// Pass the last pose in: what cannot be worked out keeps it.
void CalculateFleetTransform(IServiceContext& services, const Ref<FleetTravelData>& travel, Vector3& position,
                             Quaternion& rotation, float& distanceToNextKey, bool& isFinalLeg);
void CalculateFleetGroupTransform(IServiceContext& services, const Ref<FleetGroupSummaryData>& group, Vector3& position,
                                  float& distanceToDestination);

// Estimates. Missing data gives the plain speed, or 0 seconds.
float GetInSectorTravelSpeed(const Ref<RuntimeEntity>& sector, float fleetSpeed);
float GetInSectorTravelSpeed(const Ref<SectorDefinitionData>& sector, float fleetSpeed);
int64_t GetSectorTravelTimeInSeconds(IServiceContext& services, const Ref<RuntimeEntity>& currentSector,
                                     const Ref<RuntimeEntity>& destinationSector, float fleetSpeed);
int64_t GetSectorTravelTimeInSeconds(IServiceContext& services, const Ref<SectorDefinitionData>& currentSector,
                                     const String& destinationTemplate, float fleetSpeed);
int64_t GetHyperspaceRadiusTravelTimeInSeconds(IServiceContext& services, const String& spaceNodeTemplate,
                                               const Ref<RuntimeEntity>& sector, float fleetSpeed);
int64_t GetWithinSectorTravelTimeInSeconds(IServiceContext& services, const Vector2& source,
                                           const Ref<RuntimeEntity>& destinationNode, float fleetSpeed);
int64_t GetSpaceNodeTravelTimeInSeconds(IServiceContext& services, const Ref<RuntimeEntity>& sourceNode,
                                        const Ref<RuntimeEntity>& destinationNode, float fleetSpeed);

bool IsInCombat(const Ref<RuntimeEntity>& fleet);
int FleetCountInCombat(const EntityList& fleets);
/// Navigates to wherever the fleet can be seen.
void GotoFleet(IServiceContext& services, const Ref<RuntimeEntity>& fleet);

}  // namespace FleetUtility

}  // namespace Brask
