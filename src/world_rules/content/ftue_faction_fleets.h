#pragma once

#include "components/enums.h"
#include "core/fields.h"
#include "world_rules/content/ftue_json.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

class IServiceContext;
class FTUEFleet;
class FTUEFleetGroup;
class FTUEFleetStrength;
class FTUEPveFleetSpawnDetails;
class FTUESpaceNodeContent;
class FTUEUnitGroup;
class IEntityTemplateProvider;

using FTUEFleetList = std::vector<Ref<FTUEFleet>>;

/// The fleets of one faction with respect to one space node: stationed there, launched toward it, en route to it in
/// its inbound group, returning through it to base, and recently departed from it.
class FTUEFactionFleets final : public Object {
public:
    static void Describe(Fields<FTUEFactionFleets>& fields);

    void CreateNew(const Ref<FTUESpaceNodeContent>& spaceNode, const String& faction);
    void SetupUnsavedReferences(IFTUEWorldHost& ftueService, const Ref<FTUESpaceNodeContent>& node);
    void Update(IServiceContext& services, MessageBuffers& messageBytes, MessageTypeList& messageTypes);

    void AddStationedFleet(const Ref<FTUEFleet>& fleet);
    void RemoveStationedFleet(const Ref<FTUEFleet>& fleet);
    void AddLaunchedFleet(const Ref<FTUEFleet>& fleet);
    void RemoveLaunchedFleet(const Ref<FTUEFleet>& fleet);
    void AddEnrouteFleet(const Ref<FTUEFleet>& fleet);
    void RemoveEnrouteFleet(const Ref<FTUEFleet>& fleet);
    void AddReturningFleet(const Ref<FTUEFleet>& fleet);
    void RemoveReturningFleet(const Ref<FTUEFleet>& fleet);
    void AddRecentlyDepartedFleet(const Ref<FTUEFleet>& fleet);
    void RemoveRecentlyDepartedFleet(const Ref<FTUEFleet>& fleet);
    /// Takes the fleet out of every list and out of the inbound group, as it leaves the galaxy.
    void ForgetFleet(const Ref<FTUEFleet>& fleet);

    /// Lists the fleet as launched here, unless it is already launched, en route or returning here.
    void LaunchFleet(const Ref<FTUEFleet>& fleet);
    void FleetDeparted(const Ref<FTUEFleet>& fleet, bool toOtherNode);
    Ref<FTUEFleetGroup> FleetEnroute(const Ref<FTUEFleet>& fleet);
    void AddFleetToGroup(const Ref<FTUEFleet>& fleet);
    void UpdateFleetGroup(const Ref<FTUEFleet>& fleet);
    void FleetReturning(const Ref<FTUEFleet>& fleet);
    void LandFleet(const Ref<FTUEFleet>& fleet);
    /// Sums the stationed fleets into `PlayerIds`, `Strength` and `Units`.
    void CalculatePower();

    void OnCombatEnd();
    /// What fleets that have just arrived do: defeat a priority target, fight, mine or idle.
    void UpdateFleetActivities(const FTUEFleetList& fleets);
    Ref<FTUEFleet> CreateNPCFleet(const IEntityTemplateProvider& templates, const Map<String, int64_t>& units,
                                  const Ref<FTUEPveFleetSpawnDetails>& spawnDetails);
    Ref<FTUEFleet> CreatePriorityTargetFleet(const IEntityTemplateProvider& templates, int64_t ships = 1);
    void DefeatAllFleets();

    void SendFleetGroupSummary();
    void SendDeleteFleetGroup(const String& groupId);
    void BuildFleetGroupSummary(MessageBuffers& messageBytes, MessageTypeList& messageTypes) const;

    /// The fleets that had left the node when its departures message was last asked for, until that message is built;
    /// the message reports them, although the entry forgets its recent departures in the same update.
    const FTUEFleetList& LastDepartures() const { return m_lastDepartures; }
    /// The departures message has told of them, so that a later one does not tell of them again.
    void ForgetLastDepartures() { m_lastDepartures.clear(); }
    Ref<FTUESpaceNodeContent> SpaceNode() const { return m_spaceNode.Lock(); }

    String Faction;
    FTUEFleetList StationedFleets;
    std::vector<String> StationedFleetIds;
    FTUEFleetList LaunchedFleets;
    std::vector<String> LaunchedFleetIds;
    FTUEFleetList EnrouteFleets;
    std::vector<String> EnrouteFleetIds;
    FTUEFleetList ReturningFleets;
    std::vector<String> ReturningFleetIds;
    FTUEFleetList RecentlyDepartedFleets;
    std::vector<String> RecentlyDepartedFleetIds;
    Ref<FTUEFleetGroup> InboundFleetGroup;
    bool InboundGroupWithinRange = false;
    Ref<FTUEFleetStrength> Strength;
    Ref<FTUEPveFleetSpawnDetails> SpawnDetails;
    Set<String> PlayerIds;
    Ref<FTUEUnitGroup> Units;
    Map<GovernorshipTypeEnum, int64_t> TitleHolders;

private:
    void CheckReturningFleets();
    void UpdateFleetMovement(IServiceContext& services, MessageBuffers& messageBytes, MessageTypeList& messageTypes);
    void CheckArrivingGroups();
    void CheckGroupsOutOfRange();

    WeakRef<IFTUEWorldHost> m_ftueService;
    WeakRef<FTUESpaceNodeContent> m_spaceNode;
    FTUEFleetList m_lastDepartures;
};

}  // namespace Brask
