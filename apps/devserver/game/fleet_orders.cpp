#include "devserver/game/fleet_orders.h"

#include "components/definitions/galaxy.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {

FleetOrders::FleetOrders(LiveWorld& world, std::string playerId)
    : m_world(world), m_player(world.FindPlayer(playerId)), m_host(world.HostOf(playerId)) {
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

Ref<FTUEFleet> FleetOrders::OwnFleet(const std::string& fleetId) const {
    const auto fleet = m_world.Galaxy()->GetFleet(String(fleetId));
    if (!fleet) throw RefusedOrder(fmt::format("There is no fleet \"{}\"", fleetId));
    if (fleet->OwnerId != m_player->Id) throw ForeignEntityOrder(fmt::format("The fleet \"{}\" is not yours", fleetId));
    return fleet;
}

Ref<FTUESpaceNodeContent> FleetOrders::Node(const std::string& nodeId) const {
    const auto node = m_world.Galaxy()->GetSpaceNode(String(nodeId));
    if (!node) throw RefusedOrder(fmt::format("There is no space node \"{}\"", nodeId));
    return node;
}

bool FleetOrders::IsClosedTo(const FTUESpaceNodeContent& node, const String& faction) {
    const auto sector = node.Sector();
    const auto definition = sector ? sector->SectorDef : nullptr;
    return definition && !definition->RestrictedFaction.IsNullOrEmpty() && definition->RestrictedFaction == faction;
}

Ref<FTUESpaceNodeContent> FleetOrders::Destination(const std::string& nodeId) const {
    auto node = Node(nodeId);
    if (IsClosedTo(*node, m_player->Faction))
        throw RefusedOrder("Fleets of the other faction cannot enter a faction's capital sector.");
    return node;
}

Ref<FleetOperationsResultData> FleetOrders::Success(const FTUEFleet& fleet) const {
    auto result = Make<FleetOperationsResultData>();
    result->Outcome = FleetOperationsResultStatus::Success;
    result->FleetId = RuntimeEntityRef(EntityId(fleet.Id));
    return result;
}

Ref<FleetOperationsResultData> FleetOrders::Launch(const std::string& destinationNodeId,
                                                   const FleetCreateParamsData& params) {
    const auto destination = Destination(destinationNodeId);
    if (!m_player->HomeSpaceNode) throw RefusedOrder("The player has no home to launch from");
    const auto commander = m_player->GetCommanderWithId(params.CommanderId.ToString());
    if (!commander) throw RefusedOrder(fmt::format("You have no commander \"{}\"", params.CommanderId.ToString()));
    if (!commander->FleetId.IsNullOrEmpty()) throw RefusedOrder("The commander already leads a fleet");
    if (commander->Flagship && commander->Flagship->RepairProgress) {
        throw RefusedOrder("The commander's flagship is being repaired");
    }
    for (const auto& [unit, count] : params.Units) {
        if (count <= 0) throw RefusedOrder(fmt::format("A fleet takes a positive number of \"{}\"", unit));
        try {
            RequireUnit(m_world.Services(), unit);
        } catch (const KeyNotFoundError&) {
            throw RefusedOrder(fmt::format("There is no unit \"{}\"", unit));
        }
        const auto stack = m_player->Inventory->GetItemStack(unit);
        if (!stack || stack->Count < count) throw RefusedOrder(fmt::format("You do not have {} \"{}\"", count, unit));
    }

    MessageBuffers bytes;
    MessageTypeList types;
    for (const auto& [unit, count] : params.Units) m_player->Inventory->RemoveItem(unit, count, bytes, types);
    for (size_t i = 0; i < bytes.size(); ++i) m_host->AddPlayerMessage(std::move(bytes[i]), types[i]);

    auto fleet = Make<FTUEFleet>();
    fleet->CreateNew(*m_host, TemplatesOf(m_world.Services()), *m_player, *commander, params.Units, params.AutoReturn);
    m_world.Galaxy()->AddFleet(fleet);
    m_player->AddFleet(fleet);
    // Its ships, which the fleet's size, hull and health are counted from; its strength comes with its summary.
    fleet->SendUnitsMessage();
    commander->SetFleetId(fleet->Id);
    // The commander now leads the fleet: its screens follow the fleet from the commander's summary.
    m_player->SendCommanderSummaryMessage(*commander);
    // A new fleet takes its first order as it is made, so that its return trip holds: a later order, which
    // `SendFleet` gives, would cancel it.
    destination->LaunchFleet(fleet);
    fleet->AddMoveOrder(destination, false);
    return Success(*fleet);
}

namespace {

/// A fleet under way flies on to the node it is bound for; a new order replaces what it was to do after that, and
/// for a fleet that has not left yet, all it was to do, rather than queueing behind it: a fleet keeps its current
/// orders and no more, however often it is sent. The nodes of the orders it drops no longer wait for it. A recalled
/// fleet takes no orders: its way home stays.
void KeepOnlyTheOrderUnderWay(const Ref<FTUEFleet>& fleet) {
    if (fleet->IsRecalled) return;
    const bool isUnderWay = fleet->Activity == FleetActivity::Moving;
    if (!isUnderWay && fleet->Activity != FleetActivity::Idle) return;
    const size_t kept = isUnderWay ? 1 : 0;
    if (fleet->MoveOrders.size() <= kept) return;
    const auto current = kept ? fleet->MoveOrders.front()->Destination() : nullptr;
    for (size_t i = kept; i < fleet->MoveOrders.size(); ++i) {
        if (const auto node = fleet->MoveOrders[i]->Destination(); node && node != current)
            node->RemoveLaunchedFleet(fleet);
    }
    fleet->MoveOrders.resize(kept);
}

}  // namespace

Ref<FleetOperationsResultData> FleetOrders::Send(const std::string& fleetId, const std::string& destinationNodeId) {
    const auto fleet = OwnFleet(fleetId);
    const auto destination = Destination(destinationNodeId);
    if (fleet->Activity == FleetActivity::Combat) throw RefusedOrder("The fleet is in combat");
    KeepOnlyTheOrderUnderWay(fleet);
    fleet->SendFleet(destination);
    return Success(*fleet);
}

Ref<FleetOperationsResultData> FleetOrders::Redirect(const std::string& fleetId, const std::string& destinationNodeId) {
    const auto fleet = OwnFleet(fleetId);
    const auto destination = Destination(destinationNodeId);
    // The client offers a redirect to a fleet stationed at a node as well as to one under way: either leaves for the
    // new destination, a miner once it stops mining.
    if (fleet->Activity == FleetActivity::Combat) throw RefusedOrder("The fleet is in combat");
    KeepOnlyTheOrderUnderWay(fleet);
    fleet->StopActivityAndMove(destination, false);
    return Success(*fleet);
}

void FleetOrders::Recall(const std::string& fleetId) {
    const auto fleet = OwnFleet(fleetId);
    // A fleet in battle retreats once the round is fought.
    if (fleet->Activity == FleetActivity::Combat) {
        fleet->QueueRecall();
        return;
    }
    // A fleet under way flies on to where it was sent and comes straight home from there.
    if (fleet->Activity == FleetActivity::Moving) {
        if (fleet->IsRecalled) return;
        if (!m_player->HomeSpaceNode) throw RefusedOrder("The player has no home to come back to");
        if (fleet->MoveOrders.size() > 1) fleet->MoveOrders.resize(1);
        fleet->AddMoveOrder(m_player->HomeSpaceNode, true);
        fleet->IsRecalled = true;
        return;
    }
    if (fleet->Activity != FleetActivity::Idle && fleet->Activity != FleetActivity::Mining) {
        throw RefusedOrder("Only a fleet that is stationed, mining or under way can be recalled");
    }
    fleet->RecallFleet();
}

void FleetOrders::Rush(const std::string& fleetId) {
    const auto fleet = OwnFleet(fleetId);
    if (fleet->Activity != FleetActivity::Moving || !fleet->TravelInfo)
        throw RefusedOrder("The fleet is not under way");
    fleet->RushFleet(int64_t{1000});
}

void FleetOrders::Destroy(const std::string& fleetId) {
    const auto fleet = OwnFleet(fleetId);
    m_player->RemoveFleet(fleet);
    if (const auto commander = m_player->GetCommanderWithId(fleet->CommanderId)) {
        commander->SetFleetId(String());
        m_player->SendCommanderSummaryMessage(*commander);
    }
    fleet->Disband();
}

}  // namespace Brask::DevServer
