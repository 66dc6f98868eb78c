#pragma once

#include "core/fields.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

class IServiceContext;
class FTUECombat;
class FTUEFactionFleets;
class FTUEFleet;
class FTUEFleetGroup;
class FTUEMiningActivity;
class FTUESectorContent;
class IEntityTemplateProvider;

/// A space node of the local galaxy: a planet, an asteroid or a conflict site, with one entry of fleets per faction,
/// its mining and its combat. Every fleet event goes to the entry of the fleet's faction.
class FTUESpaceNodeContent final : public Object {
public:
    static void Describe(Fields<FTUESpaceNodeContent>& fields);

    void CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const String& id, const String& nodeTemplate,
                   float x, float y, const Ref<FTUESectorContent>& sector);
    void SetupUnsavedReferences(IFTUEWorldHost& ftueService, const Ref<FTUESectorContent>& sector);
    void Update(IServiceContext& services, MessageBuffers& messageBytes, MessageTypeList& messageTypes);

    // Fleet events, each for the entry of the fleet's faction.
    void LaunchFleet(const Ref<FTUEFleet>& fleet);
    void RemoveLaunchedFleet(const Ref<FTUEFleet>& fleet);
    void FleetDeparted(const Ref<FTUEFleet>& fleet, bool toOtherNode);
    /// The entry's inbound group, which now holds the fleet; none when no entry matched.
    Ref<FTUEFleetGroup> FleetEnroute(const Ref<FTUEFleet>& fleet);
    void UpdateFleetGroup(const Ref<FTUEFleet>& fleet);
    void FleetReturning(const Ref<FTUEFleet>& fleet);
    /// The fleet stops mining here and leaves the stationed fleets; the node reports itself.
    void LandFleet(const Ref<FTUEFleet>& fleet);

    Ref<FTUEFactionFleets> GetFactionFleets(const String& faction) const;
    bool HasStationedFleets() const;
    bool HasFleet(const String& faction) const;
    bool HasOpposingFaction(const String& faction) const;
    bool HasPriorityTargetFleet() const;

    /// A computer fleet of `faction` that approaches the node; none while a fleet of that faction is stationed here.
    Ref<FTUEFleet> CreateNPCFleet(const String& faction, const IEntityTemplateProvider& templates,
                                  const Map<String, int64_t>& units);
    /// The node's priority target: `ships` of the sector's neutral faction's first ship, as the first session spawns
    /// one ship; none while anything is stationed here.
    void CreatePriorityTargetFleet(const IEntityTemplateProvider& templates, int64_t ships = 1);
    void DefeatPriorityTargets();

    // Combat.
    void StartBattle(const std::vector<Ref<FTUEFleet>>& newFleets);
    /// The combat ends in the next frame.
    void StopBattle();
    /// Destroys the fleets of the faction opposing `winner`; an empty winner is the local player's faction.
    void DefeatAllOpposingFactionFleets(const String& winner);

    // Mining.
    void StartMining(const Ref<FTUEFleet>& fleet);
    void StopMining(const Ref<FTUEFleet>& fleet);

    // Messages, each built when its action runs.
    void SendSpaceNodeSummaryToSector();
    void SendFleetDetailsToSpaceNode();
    void SendSpaceNodeFleetSummaryToSector();
    void SendFullUpdate();
    void SendRecentlyDepartedMessage();
    void SendMiningMessage();
    void SendCombatRoundMessage();
    void RemoveMessageFromSpaceNode(MessageTypes messageType);

    bool BattleActive() const { return static_cast<bool>(Combat); }
    /// Whether the node shows mining: while it has resources, or, where the host says so, while fleets mine it.
    bool MiningActive() const;
    Ref<FTUESectorContent> Sector() const { return m_sector.Lock(); }
    Ref<IFTUEWorldHost> FtueService() const { return m_ftueService.Lock(); }

    String Id;
    String Template;
    bool IsPlanet = false;
    String Faction;
    float PosX = 0;
    float PosY = 0;
    Ref<FTUECombat> Combat;
    Ref<FTUEMiningActivity> MiningActivity;
    /// "None", "Insurgency" and "Dominion", in that order.
    std::vector<Ref<FTUEFactionFleets>> FleetsByFaction;
    float HyperspaceRadius = 0;
    int32_t ConflictScoreRate = 0;
    /// The player who governs the planet, whom its summary names; empty while nobody does.
    String Governor;
    /// Each side's occupation points while the node's sector is fought over, and the side they move towards with
    /// how strongly (no side while nobody gains); the first session sets none of them.
    std::vector<std::pair<String, int32_t>> OccupationPoints;
    String OccupationTrendFaction;
    float OccupationTrendIntensity = 0;

private:
    WeakRef<IFTUEWorldHost> m_ftueService;
    WeakRef<FTUESectorContent> m_sector;
    /// A departures message waits to be built.
    bool m_departuresMessageQueued = false;
};

}  // namespace Brask
