#pragma once

#include "components/messages/fleets.h"
#include "core/error.h"
#include "devserver/game/live_world.h"

namespace Brask {
class FTUEFleet;
class FTUESpaceNodeContent;
}  // namespace Brask

namespace Brask::DevServer {

/// An order that the server will not carry out: bad input, or another player's entity. It changes nothing.
BRASK_ERROR(RefusedOrder, Error);
/// An order about an entity that belongs to another player.
BRASK_ERROR(ForeignEntityOrder, RefusedOrder);

/// The player's fleet orders, carried out by the world's own fleet rules. Each checks everything before it changes
/// anything, and throws `RefusedOrder` when it cannot be carried out.
class FleetOrders {
public:
    FleetOrders(LiveWorld& world, std::string playerId);

    /// A new fleet of the player's units under a free commander of the player, sent from home to the node.
    Ref<FleetOperationsResultData> Launch(const std::string& destinationNodeId, const FleetCreateParamsData& params);
    Ref<FleetOperationsResultData> Send(const std::string& fleetId, const std::string& destinationNodeId);
    Ref<FleetOperationsResultData> Redirect(const std::string& fleetId, const std::string& destinationNodeId);
    void Recall(const std::string& fleetId);
    /// The dev server rushes for free: the fleet arrives within a second.
    void Rush(const std::string& fleetId);
    /// Ends the fleet as a lost battle would: it leaves the galaxy with its ships, and its commander is free again.
    /// No order reaches it; tests use it where the galaxy does not fight.
    void Destroy(const std::string& fleetId);

    /// Whether the node lies in a sector that the faction's fleets may not enter: the other faction's capital sector,
    /// whose definition names the faction as restricted.
    static bool IsClosedTo(const FTUESpaceNodeContent& node, const String& faction);

private:
    Ref<FTUEFleet> OwnFleet(const std::string& fleetId) const;
    Ref<FTUESpaceNodeContent> Node(const std::string& nodeId) const;
    /// The node as a destination of the player's fleets: refused in a sector closed to the player's faction.
    Ref<FTUESpaceNodeContent> Destination(const std::string& nodeId) const;
    Ref<FleetOperationsResultData> Success(const FTUEFleet& fleet) const;

    LiveWorld& m_world;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
