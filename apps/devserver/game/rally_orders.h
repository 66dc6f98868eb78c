#pragma once

#include <functional>
#include <optional>

#include "components/enums.h"
#include "components/messages/rallies.h"
#include "components/messages/unit_stacks.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/live_world.h"

namespace Brask {
class FTUEFleet;
class FTUERally;
}  // namespace Brask

namespace Brask::DevServer {

/// A player's rally orders, carried out by the world's own rally rules: a rally gathers at the node where its
/// leader's fleet is stationed, other players send their fleets to join it, and its leader launches it at its
/// destination or cancels it. A rally shows on the views of everybody who takes part and of its gathering sector.
///
/// An order that the rules refuse answers with the refusal's outcome and changes nothing; one about an entity that
/// does not exist or is another player's throws `RefusedOrder`.
class RallyOrders {
public:
    RallyOrders(LiveWorld& world, std::string playerId);

    Ref<RallyCreateResultData> Create(const std::string& fleetId, const std::string& destinationNodeId, RallyType type);
    Ref<RallyJoinResultData> Join(const std::string& rallyId, const std::string& fleetId);
    /// Builds a fleet at home from the player's ships and sends it to join the rally where it gathers.
    Ref<RallyJoinResultData> JoinWithNewFleet(const std::string& rallyId, const FleetCreateParamsData& params);
    Ref<RallyLaunchResultData> Launch(const std::string& rallyId);
    Ref<RallyCancelResultData> Cancel(const std::string& rallyId);
    /// The ships of the fleets asked about that the player may see: those of the rallies that the player takes part
    /// in, and the player's own.
    Ref<UnitStackListData> FleetDetails(const GetFleetUnitStacksParamData& params) const;

    /// Moves launched rallies on: one arrives once all its fleets are at its destination, which frees them, and is
    /// done once none of them fights there any more.
    static void StepAll(LiveWorld& world);
    /// Tells everybody concerned what the rally looks like now.
    static void Publish(LiveWorld& world, const FTUERally& rally);
    /// What the player's own view holds of rallies when it is subscribed: those the player leads or takes part in,
    /// and those of the player's alliance.
    static Bytes Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination);

private:
    /// The records that show the rally and its fleets, one call of `add` each.
    static void Describe(const FTUERally& rally, const std::function<void(FinishedBuffer, MessageTypes)>& add);
    Ref<FTUEFleet> OwnFleet(const std::string& fleetId) const;
    Ref<FTUERally> Rally(const std::string& rallyId) const;
    bool TakesPart(const FTUERally& rally) const;
    /// Why the player may not join the rally now, if they may not.
    std::optional<RallyOperationOutcome> RefusesJoining(const FTUERally& rally) const;

    LiveWorld& m_world;
    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
