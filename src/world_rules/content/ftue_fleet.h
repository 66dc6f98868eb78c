#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "core/fields.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

class IServiceContext;
class FTUECargo;
class FTUECommander;
class FTUEFleetMining;
class FTUEFleetStrength;
class FTUEFleetTravel;
class FTUEMiningResult;
class FTUESpaceNodeContent;
class FTUEUnitStack;
class IEntityTemplateProvider;

/// A move order of a fleet.
class FTUEFleetMoveOrder final : public Object {
public:
    static void Describe(Fields<FTUEFleetMoveOrder>& fields);

    void CreateNew(const Ref<FTUESpaceNodeContent>& destination, bool landInBase);
    void SetupUnsavedReferences(const FTUEGalaxyContent& galaxy);

    Ref<FTUESpaceNodeContent> Destination() const { return m_destination.Lock(); }

    String DestinationId;
    /// The order brings the fleet home to land.
    bool LandInBase = false;

private:
    WeakRef<FTUESpaceNodeContent> m_destination;
};

/// The loot and level of a computer fleet.
class FTUEPveFleetSpawnDetails final : public Object {
public:
    static void Describe(Fields<FTUEPveFleetSpawnDetails>& fields);

    void CreateNew(const SectorDifficultyData& difficulty, const String& faction);

    String NPCFaction;
    String LootTable;
    int32_t Level = 0;
};

/// A fleet of the local world: a player's, the rally owner's or a computer fleet. The galaxy owns it; it is either
/// stationed at a node or travelling.
class FTUEFleet final : public Object {
public:
    static void Describe(Fields<FTUEFleet>& fields);

    /// A fleet of `player` at its home node, led by `commander`, whose flagship joins it.
    void CreateNew(IFTUEWorldHost& ftueService, const IEntityTemplateProvider& templates,
                   const FTUEPlayerContent& player, const FTUECommander& commander, const Map<String, int64_t>& units,
                   bool autoReturn);
    void CreateNewNPCFleet(IFTUEWorldHost& ftueService, const IEntityTemplateProvider& templates, const String& faction,
                           const Map<String, int64_t>& units, const Ref<FTUESpaceNodeContent>& spaceNode,
                           const Ref<FTUEPveFleetSpawnDetails>& spawnDetails);
    void AddUnit(const IEntityTemplateProvider& templates, const String& unit, int64_t count);
    void CalculateFleetStrength();
    void SetupUnsavedReferences(IFTUEWorldHost& ftueService);

    // Orders.
    void SendFleet(const Ref<FTUESpaceNodeContent>& spaceNode);
    void StopActivityAndMove(const Ref<FTUESpaceNodeContent>& destination, bool recall);
    void AddMoveOrder(const Ref<FTUESpaceNodeContent>& destination, bool recall);
    void RecallFleet();
    /// A fleet in battle takes its recall once the battle is over; the owner sees it queued meanwhile.
    void QueueRecall();
    void CheckAutoReturn(bool forceReturn);

    // Movement, from the galaxy's frame.
    bool ShouldMove() const;
    void Move(IServiceContext& services, MessageBuffers& messageBytes, MessageTypeList& messageTypes);
    void StartMoving(IServiceContext& services);
    void ArriveAtNode(const Ref<FTUESpaceNodeContent>& destination);
    void LandInBase();
    /// Leaves the galaxy, and every list and group that holds it.
    void Disband();

    // Activities.
    void OnResourcesAvailable();
    /// Idle where it is; a fleet sent with a return trip heads home, unless it waits at a rally's gathering node:
    /// its return trip is for after the rally's strike.
    void OnActivitiesComplete();
    /// Whether the fleet belongs to a rally that has not left its gathering node yet.
    bool WaitsForRally() const;
    void OnCombatStart();
    void OnCombatEnd();
    /// Takes `share` (0 to 1) of what is left of each stack's hull, as a won fight costs it, and reports the stacks.
    void LoseHull(double share);

    // Mining and cargo.
    bool CanMine() const;
    /// Resources per second of all units.
    double GetMiningRate() const;
    void UpdateMining(const FTUEMiningResult& result);
    void StopMining(bool nodeDepleted);

    // Rush.
    void RushFleet(int64_t rushTime);
    void RushFleet(float timeMultiplier);
    bool RushFleet(const RushConsumableData& rushData);

    // Reports to the client.
    void SendLocationMessage();
    void SendOnArrivalMessages();
    void SendActivitySummaryMessage();
    void SendSummaryMessage();
    /// The fleet's unit stacks, as after a battle that cost them hull.
    void SendUnitsMessage();
    void SendStationedMessage();
    void SendTravelMessage();
    void SendMiningActivityDetailMessage();
    void SendCargoMessage();
    void RemoveFleetMessage(MessageTypes messageType);

    Ref<FTUESpaceNodeContent> StationedLocation() const { return m_stationedLocation.Lock(); }
    void SetStationedLocation(const Ref<FTUESpaceNodeContent>& node);
    Ref<IFTUEWorldHost> FtueService() const { return m_ftueService.Lock(); }

    String Id;
    String OwnerId;
    String CommanderId;
    String UnitToShow;
    String Faction;
    float FleetSpeed = 0;
    bool AutoReturn = false;
    Ref<FTUEFleetStrength> Strength;
    std::vector<Ref<FTUEUnitStack>> Units;
    FleetActivity Activity = FleetActivity::Idle;
    FleetOrder QueuedOrder = FleetOrder::None;
    int64_t ActivityMessageId = 0;
    Ref<FTUEFleetTravel> TravelInfo;
    String StationedLocationId;
    Ref<FTUEFleetMining> Mining;
    Ref<FTUECargo> Cargo;
    bool IsRallyFleet = false;
    /// The rally that the fleet belongs to; empty for none.
    String RallyId;
    bool IsPlayerFleet = false;
    std::vector<Ref<FTUEFleetMoveOrder>> MoveOrders;
    bool IsRecalled = false;
    Ref<FTUEPveFleetSpawnDetails> SpawnDetails;

private:
    /// To the player queue, and for a player's or rally fleet also to the alliance queue.
    template <class Build>
    void SendMessage(MessageTypes type, Build&& build);

    WeakRef<IFTUEWorldHost> m_ftueService;
    WeakRef<FTUESpaceNodeContent> m_stationedLocation;
    /// A disbanded fleet takes no further part in the world.
    bool m_disbanded = false;
};

}  // namespace Brask
