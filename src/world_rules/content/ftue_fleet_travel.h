#pragma once

#include "core/fields.h"
#include "core/vectors.h"
#include "world_rules/content/ftue_json.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

class IServiceContext;
class FTUEFleet;
class FTUEFleetGroup;
class FTUEPositionKey;
class FTUEFleetStrength;
class FTUESectorContent;
class FTUESpaceNodeContent;

/// A point in a sector's plane, or in the galaxy's plane when it has no sector.
class FTUESectorPosition final : public Object {
public:
    static void Describe(Fields<FTUESectorPosition>& fields);

    void CreateNew(const Ref<FTUESpaceNodeContent>& node);
    void CreateNew(const Ref<FTUESectorContent>& sector, Vector2 position);
    void SetSector(const Ref<FTUESectorContent>& sector);
    Vector2 GetPosition() const { return {X, Y}; }
    /// The sector's place in the galaxy, or the point itself without a sector.
    Vector2 GetSectorPosition() const;
    void SetupUnsavedReferences(const FTUEGalaxyContent& galaxy);

    Ref<FTUESpaceNodeContent> Node() const { return m_node.Lock(); }
    Ref<FTUESectorContent> Sector() const { return m_sector.Lock(); }

    float X = 0;
    float Y = 0;
    String NodeId;
    String SectorId;

private:
    WeakRef<FTUESpaceNodeContent> m_node;
    WeakRef<FTUESectorContent> m_sector;
};

/// How a fleet gets from one node to another: leave the source in regular space, enter hyperspace at the edge of its
/// radius, leave hyperspace at the edge of the destination's, reach the destination. Computed once, at departure.
class FTUEFleetTravel final : public Object {
public:
    /// The phase that begins at a key's time.
    BRASK_NESTED_ENUM(TravelPhase, Uninitialized, FlyingInRegularSpace, InHyperspace, Complete);

    static void Describe(Fields<FTUEFleetTravel>& fields);

    void CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const Ref<FTUESpaceNodeContent>& source,
                   const Ref<FTUESpaceNodeContent>& destination, float fleetSpeed);
    /// A short approach to a node from just off it.
    void CreateAtDestination(IFTUEWorldHost& ftueService, const Ref<FTUESpaceNodeContent>& destination,
                             float fleetSpeed);
    void SetupTravelKeys(IServiceContext& services, int64_t startTime, float fleetSpeed);
    void SetupTravelKeysAtDestination(int64_t startTime, float fleetSpeed);
    void SetupHyperspaceTravel(int64_t start, int64_t hyperspaceTime, Vector2 exitDirection, Vector2 sourcePos,
                               Vector2 destPos);
    /// Milliseconds to cover `distance` at `BaseSpeed`.
    int64_t CalculateTravelTime(float distance) const;
    void SetupTravelInfo(const FTUEFleetGroup& group);
    /// Stretches every leg after `startingIndex` by one factor so that the last key falls on `newArrivalTime`.
    void UpdateArrivalTime(int64_t newArrivalTime, int32_t startingIndex);
    void Move(IServiceContext& services, IFTUEWorldHost& ftueService);
    /// The rest of the travel, from the later of `startTime` and the key in effect, takes `multiplier` times as long.
    void Rush(int64_t startTime, float multiplier);
    int64_t GetArrivalTime() const;
    Ref<FTUEPositionKey> GetPositionKey(int32_t index) const;
    Ref<FTUEPositionKey> GetCurrentPositionKey(int64_t currentTime) const;
    static Ref<FTUEPositionKey> InterpolatePositionKey(const FTUEPositionKey& prev, const FTUEPositionKey& next,
                                                       int64_t atTime);
    std::vector<Ref<FTUEPositionKey>> GetAllPastKeys(int64_t time) const;
    static bool ShouldMoveToNextPosition(const FTUEPositionKey* current, const FTUEPositionKey* next,
                                         int64_t currentTime);
    static float Ratio(int64_t now, int64_t start, int64_t end);
    Vector2 GetDirection() const;
    void SetupUnsavedReferences(const FTUEGalaxyContent& galaxy);

    Ref<FTUESpaceNodeContent> Source() const { return m_source.Lock(); }
    Ref<FTUESpaceNodeContent> Destination() const { return m_destination.Lock(); }

    /// Null for a travel that was aligned to no group.
    String TravelGroupId;
    String SourceId;
    float SourceX = 0;
    float SourceY = 0;
    String DestinationId;
    std::vector<Ref<FTUEPositionKey>> PositionKeys;
    int32_t CurrentKeyPositionIndex = 0;
    float BaseSpeed = 0;
    bool Rushed = false;

private:
    WeakRef<FTUESpaceNodeContent> m_source;
    WeakRef<FTUESpaceNodeContent> m_destination;
};

/// A timed point of a travel; its phase begins at its time.
class FTUEPositionKey final : public Object {
public:
    using TravelPhase = FTUEFleetTravel::TravelPhase;

    static void Describe(Fields<FTUEPositionKey>& fields);

    static Ref<FTUEPositionKey> CreateNew(int64_t time, Ref<FTUESectorPosition> position, TravelPhase phase,
                                          bool rushed);
    void SetupUnsavedReferences(const FTUEGalaxyContent& galaxy);

    Ref<FTUESectorPosition> Position;
    int64_t Time = 0;
    bool Rush = false;
    TravelPhase Phase = TravelPhase::Uninitialized;
};

/// The fleets of one faction that travel to one node together and arrive at one time.
class FTUEFleetGroup final : public Object {
public:
    static void Describe(Fields<FTUEFleetGroup>& fields);

    /// From a travelling fleet, which is not yet a member.
    void CreateNew(const FTUEFleet& fleet);
    void AddFleet(const Ref<FTUEFleet>& fleet);
    void RemoveFleet(const Ref<FTUEFleet>& fleet);
    void UpdateFleet(const FTUEFleet& fleet);
    /// When the group comes within the destination's hyperspace radius.
    int64_t GetTimeToEnterVisibleRange() const;
    int32_t GetNumPlayers() const { return static_cast<int32_t>(PlayerIds.size()); }
    void SetupUnsavedReferences(const FTUEGalaxyContent& galaxy);

    String Id;
    Ref<FTUESectorPosition> Destination;
    String Faction;
    int64_t ArrivalTime = 0;
    float DirX = 0;
    float DirY = 0;
    float Speed = 0;
    std::vector<Ref<FTUEFleet>> Fleets;
    std::vector<String> FleetIds;
    Ref<FTUEFleetStrength> FleetStrength;
    String UnitToShow;
    Set<String> PlayerIds;
};

}  // namespace Brask
