#pragma once

#include "components/forward.h"
#include "core/fields.h"
#include "core/vectors.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

class IServiceContext;
class FTUEConflict;
class FTUEFleetGroup;
class FTUEScheduledInterval;
class FTUESpaceNodeContent;

/// One asteroid field of a local sector, as the sector snapshot shows it.
class FTUEAsteroidField final : public Object {
public:
    static void Describe(Fields<FTUEAsteroidField>& fields);

    /// The centre is the mean of the spawn positions; the one bound reaches the farthest of them.
    void CreateNew(const AsteroidFieldData& definition);

    String Id;
    float PosX = 0;
    float PosY = 0;
    int32_t ResourceAmt = 0;
    /// (centre x, 0, centre y, radius).
    std::vector<Vector4> Bounds;
};

/// A sector of the local galaxy: a node for each point of interest and each asteroid spawn position of its definition,
/// its asteroid fields, and its conflict once one was started.
class FTUESectorContent final : public Object {
public:
    static void Describe(Fields<FTUESectorContent>& fields);

    void CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const String& id,
                   const String& sectorTemplate, float x, float y);
    void SetupUnsavedReferences(IServiceContext& services, IFTUEWorldHost& ftueService);
    void Update(IServiceContext& services, IFTUEWorldHost& ftueService, MessageBuffers& messageBytes,
                MessageTypeList& messageTypes);

    Ref<FTUESpaceNodeContent> GetSpaceNode(const String& spaceNodeId) const;
    Ref<FTUESpaceNodeContent> GetSpaceNodeByTemplate(const String& nodeTemplate) const;
    /// Sends the sector summary on the sector, then the whole galaxy snapshot on "galaxy", as they are when the
    /// action runs.
    void SendUpdate(IFTUEWorldHost& ftueService);

    // The sector's conflict, as the script drives it.
    void StartConflict(IServiceContext& services, IFTUEWorldHost& ftueService);
    void EndConflict(IServiceContext& services, IFTUEWorldHost& ftueService);
    void SetConflictEndTime(IFTUEWorldHost& ftueService, int64_t secondsTillEnd);
    void SetConflictScore(IServiceContext& services, IFTUEWorldHost& ftueService, int64_t score);
    void ClaimPlanet(IServiceContext& services, IFTUEWorldHost& ftueService, const String& planetTemplate,
                     int32_t scoreRate);
    bool IsConflictFinished(IFTUEWorldHost& ftueService) const;

    String Id;
    String Template;
    /// Not saved: looked up again from `Template`.
    Ref<SectorDefinitionData> SectorDef;
    String Faction;
    float PosX = 0;
    float PosY = 0;
    int32_t PlanetCount = 0;
    /// Point-of-interest nodes first, then asteroid nodes.
    std::vector<Ref<FTUESpaceNodeContent>> SpaceNodes;
    std::vector<Ref<FTUEAsteroidField>> AsteroidFields;
    std::vector<Ref<FTUEFleetGroup>> FleetGroups;
    std::vector<Ref<FTUEPlayerContent>> FleetOwners;
    Ref<FTUEConflict> Conflict;
    /// The sector's leadership event while one runs: its definition's name and when it runs. Only the live game has
    /// them; the sector summary carries them.
    String LeadershipEventTemplate;
    Ref<FTUEScheduledInterval> LeadershipEventInterval;
    /// Until when the sector's governor may remove planetary governors; 0 for no such window.
    int64_t GovernorEvictEndsAt = 0;
    /// The player who governs the sector, whom its summary names; empty while nobody does.
    String Governor;
};

}  // namespace Brask
