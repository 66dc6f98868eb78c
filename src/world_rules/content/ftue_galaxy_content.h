#pragma once

#include "core/fields.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

class IServiceContext;
class FTUEFleet;
class FTUERally;
class FTUESectorContent;
class FTUESpaceNodeContent;

/// The local galaxy of the first session: the sectors of "galaxy_ftue" with their nodes, every fleet that exists in
/// the session, the rallies and the scripted player who owns them. Saved whole into the first-session account.
class FTUEGalaxyContent final : public Object {
public:
    static void Describe(Fields<FTUEGalaxyContent>& fields);

    /// The sectors of the galaxy definition, less those of the faction opposing `faction`.
    void CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const String& faction);
    /// Rebuilds the references that are not saved; also called right after `CreateNew`.
    void SetupUnsavedReferences(IServiceContext& services, IFTUEWorldHost& ftueService);
    /// Once a frame: each sector's nodes move, land, bring in, mine and end combats.
    void Update(IServiceContext& services, IFTUEWorldHost& ftueService, MessageBuffers& messageBytes,
                MessageTypeList& messageTypes);

    Ref<FTUESectorContent> GetSector(const String& sectorId) const;
    Ref<FTUESectorContent> GetSectorByTemplate(const String& sectorTemplate) const;
    Ref<FTUESpaceNodeContent> GetSpaceNode(const String& spaceNodeId) const;
    /// The first node of any sector with that template.
    Ref<FTUESpaceNodeContent> GetSpaceNodeByTemplate(const String& spaceNodeTemplate) const;
    Ref<FTUEFleet> GetFleet(const String& fleetId) const;
    void AddFleet(const Ref<FTUEFleet>& fleet);
    void RemoveFleet(const Ref<FTUEFleet>& fleet);
    Ref<FTUERally> GetRally(const String& rallyId) const;
    void AddRally(const Ref<FTUERally>& rally);
    void RemoveRally(const Ref<FTUERally>& rally);

    static constexpr const char* GALAXY_TEMPLATE = "galaxy_ftue";
    static constexpr const char* SECTOR_ID_PREFIX = "ftue_sector_";
    /// The subscription of the galaxy snapshot.
    static constexpr const char* GALAXY_SUBSCRIPTION = "galaxy";

    std::vector<Ref<FTUESectorContent>> Sectors;
    std::vector<Ref<FTUEFleet>> Fleets;
    std::vector<Ref<FTUERally>> RallyList;
    /// The scripted other player who owns the rallies; none until the script creates it.
    Ref<FTUEPlayerContent> RallyOwner;
    /// The universe time at which the running faction leadership event ends; 0 while none runs, as in the first
    /// session. Not saved: whoever runs the events sets it.
    int64_t FactionLeadershipEventEndTime = 0;
    /// The faction leaders that the last faction leadership event made, by player id, and the contribution of each;
    /// empty while a faction has none, as in the first session.
    String DominionLeader;
    int32_t DominionLeaderContribution = 0;
    String CommonwealthLeader;
    int32_t CommonwealthLeaderContribution = 0;
};

}  // namespace Brask
