#pragma once

#include <functional>
#include <optional>

#include "components/enums.h"
#include "components/messages/rallies.h"
#include "components/messages/unit_stacks.h"
#include "core/fields.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/live_world.h"
#include "devserver/game/mailboxes.h"

namespace Brask {
class FTUEFleet;
class FTUEItemStack;
class FTUERally;
class FTUESpaceNodeContent;
}  // namespace Brask

namespace Brask::DevServer {

/// A fleet that was still on its way to a rally's gathering node when the rally left without it. Once it gets there,
/// its owner hears by mail that it came too late; a fleet sent elsewhere in the meantime is forgotten.
class LateRallyFleet final : public Object {
public:
    static void Describe(Fields<LateRallyFleet>& fields);

    String OwnerId;
    /// The rally's leader and places, as the mail names them.
    String LeaderId;
    String GatheringNodeId;
    String DestinationNodeId;
};

/// A player's rally orders, carried out by the world's own rally rules: a rally gathers at the node where its
/// leader's fleet is stationed, other players send their fleets to join it, and it leaves for its destination when
/// its leader launches it or at its scheduled departure, without the fleets that have not reached the gathering node
/// yet; its leader may cancel it. An alliance rally is open to the
/// members of its alliance and shows on the views of everybody who takes part and of its gathering sector. A faction
/// rally costs its leader one faction rally item, is open to every player of the leader's faction, and shows on the
/// views of that faction's players.
///
/// An order that the rules refuse answers with the refusal's outcome and changes nothing; one about an entity that
/// does not exist or is another player's throws `RefusedOrder`.
class RallyOrders {
public:
    /// The mail type of the news that a rally that the player brought a fleet to was disbanded by its leader.
    static constexpr const char* RallyDisbandedMailType = "rallyDisbandedMail";
    /// The mail type of the news that the player's fleet reached a rally's gathering node after the rally had left.
    static constexpr const char* RallyLateArrivalMailType = "rallyLateArrivalMail";

    RallyOrders(LiveWorld& world, std::string playerId);

    Ref<RallyCreateResultData> Create(const std::string& fleetId, const std::string& destinationNodeId, RallyType type);
    /// A rally that gathers at home, opened with a new fleet made up there.
    Ref<RallyCreateResultData> CreateWithNewFleet(const std::string& destinationNodeId, RallyType type,
                                                  const FleetCreateParamsData& params);
    Ref<RallyJoinResultData> Join(const std::string& rallyId, const std::string& fleetId);
    /// Joins with a new fleet, launched from home to the gathering node.
    Ref<RallyJoinResultData> JoinWithNewFleet(const std::string& rallyId, const FleetCreateParamsData& params);
    Ref<RallyLaunchResultData> Launch(const std::string& rallyId);
    Ref<RallyCancelResultData> Cancel(const std::string& rallyId);
    /// The leader's cancel, after which everybody else who brought a fleet gets the mail that the rally was disbanded.
    static Ref<RallyCancelResultData> CancelAndTell(LiveWorld& world, Mailboxes& mailboxes, const std::string& leaderId,
                                                    const std::string& rallyId);
    /// The ships of the fleets asked about that the player may see: the player's own, and those of each rally that
    /// the player hears of (its leader, those with a fleet in it, and who may join it), whose rows show what its
    /// fleets bring.
    Ref<UnitStackListData> FleetDetails(const GetFleetUnitStacksParamData& params) const;
    /// When a fleet of the speed that leaves the start node now would reach the destination node: the same travel as
    /// a fleet sent there makes, through hyperspace when the two lie in different sectors.
    Ref<ETAToRallyResultData> ArrivalTime(const std::string& startNodeId, const std::string& destinationNodeId,
                                          int64_t speed) const;

    /// Tells of a gathering rally again once one of its fleets reaches its gathering node. Launches the rallies whose
    /// scheduled departure has come; a launched one arrives once all its fleets are at its
    /// destination, which frees them, and is done once none of them fights there any more. The owner of a fleet that
    /// a rally left behind gets the mail of its late arrival once it reaches the gathering node.
    static void StepAll(LiveWorld& world, Mailboxes& mailboxes);
    /// Reads what the world's save holds of these rules, as the world opens: a spoiled record stops the start.
    static void ReadSaved(LiveWorld& world);
    /// Tells everybody concerned what the rally looks like now.
    static void Publish(LiveWorld& world, const FTUERally& rally);
    /// What the player's own view holds of rallies when it is subscribed: those the player leads or takes part in,
    /// and those of the player's alliance.
    static Bytes Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination);
    /// What the player's new subscription to a faction's view starts with: the faction's rallies. Nothing for another
    /// destination, or for the view of a faction that is not the player's.
    static std::optional<Bytes> FactionSnapshot(LiveWorld& world, const std::string& playerId,
                                                const std::string& destination);

private:
    /// Leaves out of the rally, which is about to leave, each fleet that has not reached its gathering node yet, and
    /// keeps it among the late fleets. Their owners, if no longer concerned with the rally, see it go.
    static void LeaveLateFleetsBehind(LiveWorld& world, FTUERally& rally);
    /// Leaves out of the gathering rally each of its fleets that has left the galaxy, called home and landed or
    /// destroyed. Tells whether any went.
    static bool ForgetGoneFleets(LiveWorld& world, FTUERally& rally);
    /// The rally takes only the `kept` of its fleets from now on; those of the `audience` that it told before and
    /// that take part no more see it go.
    static void KeepOnly(LiveWorld& world, FTUERally& rally, const std::vector<Ref<FTUEFleet>>& kept,
                         const std::vector<String>& audience);
    /// Sends the mail of each late fleet that got to its gathering node.
    static void TellOfLateArrivals(LiveWorld& world, Mailboxes& mailboxes);
    /// The records that show the rally and its fleets, one call of `add` each.
    static void Describe(LiveWorld& world, const FTUERally& rally,
                         const std::function<void(FinishedBuffer, MessageTypes)>& add);
    /// What a rally shows of one of its fleets: the fleet, its units and its commander, whose level gives the fleet
    /// capacity that the rally counts. A player's client knows no other player's commanders but these.
    static void DescribeFleet(LiveWorld& world, const FTUEFleet& fleet,
                              const std::function<void(FinishedBuffer, MessageTypes)>& add);
    Ref<FTUEFleet> OwnFleet(const std::string& fleetId) const;
    Ref<RallyCreateResultData> Open(const Ref<FTUEFleet>& fleet, const FTUESpaceNodeContent& gathering,
                                    const FTUESpaceNodeContent& destination, RallyType type,
                                    const Ref<FTUEItemStack>& item);
    Ref<FTUERally> Rally(const std::string& rallyId) const;
    /// Why the player may not bring a fleet to the rally, if there is a reason.
    std::optional<RallyOperationOutcome> RefusalToJoin(const FTUERally& rally) const;
    /// The first of the player's item stacks that opens a faction rally; null when the player holds none.
    Ref<FTUEItemStack> FactionRallyItem() const;

    LiveWorld& m_world;
    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
