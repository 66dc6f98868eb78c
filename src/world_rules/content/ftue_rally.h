#pragma once

#include "components/enums.h"
#include "core/fields.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

class FTUEFleet;
class FTUESpaceNodeContent;

/// A rally: fleets that gather at one node under a leader and then attack another together. The first session's is the
/// scripted rally of the player's alliance, opened by the rally owner; on the dev server players open alliance and
/// faction rallies.
class FTUERally final : public Object {
public:
    static void Describe(Fields<FTUERally>& fields);

    /// Needs the galaxy's rally owner.
    void CreateNew(IFTUEWorldHost& ftueService, const Ref<FTUESpaceNodeContent>& gatherNode,
                   const Ref<FTUESpaceNodeContent>& targetNode);
    void SetupUnsavedReferences(IFTUEWorldHost& ftueService);
    void AddFleet(const Ref<FTUEFleet>& fleet);
    void LaunchRally();
    /// Whether it has left and each of its fleets got where it was sent, or is gone.
    bool FleetsHaveArrived() const;
    /// Marks it arrived and lets its fleets go, so that they may join another rally.
    void Arrive();
    void Disband();
    void SendSummaryMessage();
    void SendAllianceSummary();
    /// When the gathering ends and the rally leaves by itself: `DepartureTime` once it is scheduled, else always an
    /// hour from now.
    int64_t GetDepartureTime() const;
    /// Once it has left: the latest time at which one of its fleets reaches the destination, from the travel of those
    /// on their last leg there. Tells whether that time changed.
    bool UpdateDestinationArrivalTime();
    /// Whether the fleet, one of its own, is still on its way to the gathering node while it gathers: a fleet that has
    /// not yet set out counts as on its way too, unless it stands there already and is only ordered to stay. Once it
    /// has left, every fleet counts as arrived.
    bool IsOnTheWay(const FTUEFleet& fleet) const;
    /// Whether its scheduled departure has come while it still gathers.
    bool IsDue(int64_t now) const {
        return CurrentPhase == RallyPhase::Gathering && DepartureTime > 0 && now >= DepartureTime;
    }

    static constexpr int64_t DEPARTURE_DELAY_MS = 3600 * 1000;
    /// How many fleets a rally takes.
    static constexpr int32_t MAX_SLOTS = 5;

    String Id;
    String OwnerId;
    String AllianceId;
    /// Alliance rallies are open to the members of `AllianceId`, faction rallies to every player of `Faction`.
    RallyType Type = RallyType::Alliance;
    /// The faction of its leader when it was opened.
    String Faction;
    std::vector<Ref<FTUEFleet>> Fleets;
    std::vector<String> FleetIds;
    Ref<FTUESpaceNodeContent> GatheringNode;
    String GatheringNodeId;
    Ref<FTUESpaceNodeContent> TargetNode;
    String TargetNodeId;
    /// The scheduled departure; 0 while none is set.
    int64_t DepartureTime = 0;
    int64_t ActualDepartureTime = 0;
    /// When the rally reaches its destination; 0 until its fleets are on their way there.
    int64_t DestinationArrivalTime = 0;
    RallyPhase CurrentPhase = RallyPhase::Gathering;

private:
    WeakRef<IFTUEWorldHost> m_ftueService;
};

}  // namespace Brask
