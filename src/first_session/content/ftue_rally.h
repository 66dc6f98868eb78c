#pragma once

#include "components/enums.h"
#include "core/fields.h"
#include "first_session/content/i_ftue_world_host.h"

namespace Brask {

class FTUEFleet;
class FTUESpaceNodeContent;

/// The scripted rally of the player's alliance: opened by the rally owner at a gathering node against a target.
class FTUERally final : public Object {
public:
    static void Describe(Fields<FTUERally>& fields);

    /// Needs the galaxy's rally owner.
    void CreateNew(IFTUEWorldHost& ftueService, const Ref<FTUESpaceNodeContent>& gatherNode,
                   const Ref<FTUESpaceNodeContent>& targetNode);
    void SetupUnsavedReferences(IFTUEWorldHost& ftueService);
    void AddFleet(const Ref<FTUEFleet>& fleet);
    void LaunchRally();
    void Disband();
    void SendSummaryMessage();
    void SendAllianceSummary();
    /// Always an hour from now.
    int64_t GetDepartureTime() const;

    static constexpr int64_t DEPARTURE_DELAY_MS = 3600 * 1000;

    String Id;
    String OwnerId;
    String AllianceId;
    std::vector<Ref<FTUEFleet>> Fleets;
    std::vector<String> FleetIds;
    Ref<FTUESpaceNodeContent> GatheringNode;
    String GatheringNodeId;
    Ref<FTUESpaceNodeContent> TargetNode;
    String TargetNodeId;
    int64_t ActualDepartureTime = 0;
    RallyPhase CurrentPhase = RallyPhase::Gathering;

private:
    WeakRef<IFTUEWorldHost> m_ftueService;
};

}  // namespace Brask
