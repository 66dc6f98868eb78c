/*
 * Carries out the player's fleet and building commands on the local first-session world. A command
 * captures its arguments and passes them through Queue to the service's Dispatch; when the work
 * runs, it looks up the player, galaxy, fleet or building afresh by id, checks the request and
 * only then changes the world. Where the client must hear of the change from here, the messages
 * are gathered in a pair of matching lists, buffers and types, and delivered as one stream on the
 * player's subscription. A refused command throws out of the queued work.
 */
#include "first_session/ftue_helpers.h"

#include "components/definitions.h"
#include "components/messages.h"
#include "core/format.h"
#include "core/numbers.h"
#include "first_session/ftue_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/commander_fb_builder.h"
#include "world_rules/wire/fleet_fb_builder.h"

namespace Brask {

namespace {

constexpr size_t MESSAGE_CAPACITY = 512;

// The returned reference does not keep the player alive: the local Ref ends with this call, so the
// result is good only while the service holds the same player. Use it within one piece of queued
// work and do not store it.
FTUEPlayerContent& RequirePlayer(FTUEService& ftue) {
    const auto player = ftue.FtuePlayer();
    if (!player) throw InvalidOperationError("The first session has no local player yet");
    return *player;
}

// The same lifetime rule holds as for RequirePlayer: the service, not the caller, keeps the galaxy
// alive.
FTUEGalaxyContent& RequireGalaxy(FTUEService& ftue) {
    const auto galaxy = ftue.Galaxy();
    if (!galaxy) throw InvalidOperationError("The first session has no local galaxy yet");
    return *galaxy;
}

Ref<FTUERally> RequireRally(FTUEService& ftue, const String& rallyId) {
    auto rally = RequireGalaxy(ftue).GetRally(rallyId);
    if (!rally) throw KeyNotFoundError(Format("The local galaxy has no rally \"{0}\"", rallyId).Str());
    return rally;
}

// The player's own id serves as the subscription id. Because the lists become a single stream, a
// command appends everything that belongs together before it calls this once.
void DeliverTo(FTUEService& ftue, MessageBuffers& bytes, MessageTypeList& types) {
    ftue.ComposeAndSend(FBWriter::ToBytes(bytes, types), RequirePlayer(ftue).Id);
}

// Holds the service and the context weakly, so waiting work keeps neither of them alive. If either
// is gone, the command is dropped without an error and nothing in it runs, callbacks included.
void QueueOn(const WeakRef<FTUEService>& service, const WeakRef<IServiceContext>& context,
             std::function<void(FTUEService&, IServiceContext&)> work) {
    const auto ftue = service.Lock();
    if (!ftue) return;
    ftue->Dispatch([service, context, work = std::move(work)] {
        // Locked again, because the service may have gone since the work was queued. The two
        // strong references then last until the work returns, so it can use both as plain
        // references.
        const auto ftue = service.Lock();
        const auto services = context.Lock();
        if (ftue && services) work(*ftue, *services);
    });
}

}  // namespace

// Both references are weak, so a helper that outlives the first session does not keep it running;
// its commands then do nothing.
FTUEFleetHelpers::FTUEFleetHelpers(IServiceContext& services, FTUEService& ftueService)
    : m_ftueService(&ftueService), m_services(&services) {}

void FTUEFleetHelpers::Queue(std::function<void(FTUEService&, IServiceContext&)> work) {
    QueueOn(m_ftueService, m_services, std::move(work));
}

Ref<FTUEFleet> FTUEFleetHelpers::RequireFleet(FTUEService& ftue, const String& fleetId) const {
    auto fleet = RequireGalaxy(ftue).GetFleet(fleetId);
    if (!fleet) throw KeyNotFoundError(Format("The local galaxy has no fleet \"{0}\"", fleetId).Str());
    return fleet;
}

// Makes a fleet and ties it to its commander, the galaxy and the player. It neither launches the
// fleet nor sends any message: that is left to the caller, which must have resolved everything it
// needs beforehand, since a failure after this call would leave a registered fleet behind.
Ref<FTUEFleet> FTUEFleetHelpers::NewFleet(FTUEService& ftue, IServiceContext& services, const FTUECommander& commander,
                                          const Map<String, int64_t>& units, bool autoReturn) {
    auto& player = RequirePlayer(ftue);
    auto fleet = Make<FTUEFleet>();
    fleet->CreateNew(ftue, TemplatesOf(services), player, commander, units, autoReturn);
    // Must follow CreateNew, which comes before the first use of the fleet's id. The cast is sound
    // as long as the commander itself is not a const object; the callers here pass one that the
    // player's lookup returned.
    const_cast<FTUECommander&>(commander).SetFleetId(fleet->Id);
    RequireGalaxy(ftue).AddFleet(fleet);
    player.AddFleet(fleet);
    return fleet;
}

void FTUEFleetHelpers::CreateFleet(const EntityId& destNode, const EntityId& commanderId,
                                   const Map<String, int64_t>& units, bool autoReturn) {
    // The self capture keeps this helper alive until the work has run, because the body calls its
    // member functions through this.
    Queue([this, self = Ref(this), destNode, commanderId, units, autoReturn](FTUEService& ftue,
                                                                             IServiceContext& services) {
        const auto commander = RequirePlayer(ftue).GetCommanderWithId(commanderId.Id());
        const auto destination = RequireGalaxy(ftue).GetSpaceNode(destNode.Id());
        // An unknown commander or node ends the command quietly, where SendFleet throws. Both are
        // tested before NewFleet, so no fleet is registered that has nowhere to go.
        if (!commander || !destination) return;
        const auto fleet = NewFleet(ftue, services, *commander, units, autoReturn);
        destination->LaunchFleet(fleet);
        auto order = Make<FTUEFleetMoveOrder>();
        order->CreateNew(destination, false);
        fleet->MoveOrders.push_back(order);
        MessageBuffers bytes;
        MessageTypeList types;
        // Built after the launch and the move order, so the messages describe the fleet as it sets
        // out. The commander follows in the same stream, as NewFleet has just given it the fleet's
        // id.
        SendFleetDetailsMessages(*fleet, bytes, types);
        SendCommanderUpdateMessage(*commander, bytes, types);
        Deliver(ftue, bytes, types);
        ftue.SetCheckRequirements();
    });
}

// Fleet and node are both resolved before the fleet moves, so an unknown id throws and leaves the
// fleet on its present course.
void FTUEFleetHelpers::SendFleet(const EntityId& destNode, const EntityId& fleetId) {
    Queue([this, self = Ref(this), destNode, fleetId](FTUEService& ftue, IServiceContext&) {
        const auto fleet = RequireFleet(ftue, fleetId.Id());
        const auto node = RequireGalaxy(ftue).GetSpaceNode(destNode.Id());
        if (!node) throw KeyNotFoundError(Format("The local galaxy has no node \"{0}\"", destNode.Id()).Str());
        fleet->SendFleet(node);
        ftue.SetCheckRequirements();
    });
}

// The callback may be empty. It runs only after the recall has gone through: an unknown fleet
// throws before it, and a stopped service drops the work altogether.
void FTUEFleetHelpers::RecallFleet(const EntityId& fleetId, Action callback) {
    Queue([this, self = Ref(this), fleetId, callback](FTUEService& ftue, IServiceContext&) {
        RequireFleet(ftue, fleetId.Id())->RecallFleet();
        ftue.SetCheckRequirements();
        if (callback) callback();
    });
}

// Turns the configured rush time into milliseconds. The seconds are made a whole number before the
// multiplication, so the result is a multiple of 1000: a setting of 30 gives 30000. Without
// settings the fleet is rushed by 0.
void FTUEFleetHelpers::Rush(IServiceContext& services, FTUEFleet& fleet) {
    const auto settings = services.GetProvider<ISharedConstantsService>()->FleetTravelSettings();
    const float seconds = settings ? settings->FtueRushSeconds : 0.0f;
    fleet.RushFleet(static_cast<int64_t>(ToLong(seconds)) * 1000);
}

void FTUEFleetHelpers::RushFleet(const EntityId& fleetId) {
    Queue([this, self = Ref(this), fleetId](FTUEService& ftue, IServiceContext& services) {
        Rush(services, *RequireFleet(ftue, fleetId.Id()));
    });
}

void FTUEFleetHelpers::RushFleetByConsumable(const String& fleetId, const Ref<UseConsumableRequestData>& request) {
    // The request is captured as a reference to the caller's object, so its consumable and
    // quantity are read when the work runs, not when the command is given.
    Queue([this, self = Ref(this), fleetId, request](FTUEService& ftue, IServiceContext& services) {
        const auto fleet = RequireFleet(ftue, fleetId);
        auto& player = RequirePlayer(ftue);
        // Tested before the rush, so a player without an inventory cannot get the rush and then
        // fail to pay for it.
        if (!player.Inventory) throw InvalidOperationError("The local player has no inventory");
        Rush(services, *fleet);
        player.Inventory->RemoveItemForPlayer(request->Consumable, request->Quantity, ftue);
    });
}

// Sends an existing fleet to the rally's gathering node and enters it in the rally. Both ids are
// resolved first, so an unknown rally does not set the fleet moving.
void FTUEFleetHelpers::JoinRally(const String& fleetId, const String& rallyId, RallyJoinCallback) {
    Queue([this, self = Ref(this), fleetId, rallyId](FTUEService& ftue, IServiceContext&) {
        const auto fleet = RequireFleet(ftue, fleetId);
        const auto rally = RequireRally(ftue, rallyId);
        fleet->SendFleet(rally->GatheringNode);
        rally->AddFleet(fleet);
    });
}

// Does the work of CreateFleet and JoinRally in one step, so that the fleet is made and joined
// within the same piece of work. Rally and commander are both found before NewFleet registers
// anything; a missing one throws and leaves the world as it was.
void FTUEFleetHelpers::JoinRallyWithNewFleet(const Ref<FleetCreateParamsData>& fleetCreateParams, const String& rallyId,
                                             RallyJoinCallback) {
    Queue([this, self = Ref(this), fleetCreateParams, rallyId](FTUEService& ftue, IServiceContext& services) {
        auto& player = RequirePlayer(ftue);
        const auto rally = RequireRally(ftue, rallyId);
        const auto commander = player.GetCommanderWithId(fleetCreateParams->CommanderId.EntityId().Id());
        if (!commander) throw KeyNotFoundError("The local player has no commander to lead the rally's fleet");
        const auto fleet =
            NewFleet(ftue, services, *commander, fleetCreateParams->Units, fleetCreateParams->AutoReturn);
        // The new fleet starts from the player's home node. Without a home node the launch is left
        // out, and the fleet is still announced and sent to the rally.
        if (player.HomeSpaceNode) player.HomeSpaceNode->LaunchFleet(fleet);
        MessageBuffers bytes;
        MessageTypeList types;
        SendFleetDetailsMessages(*fleet, bytes, types);
        SendCommanderUpdateMessage(*commander, bytes, types);
        // Delivered before SendFleet, so the client has the fleet's details and its commander's
        // new state before the fleet is ordered to the gathering node.
        Deliver(ftue, bytes, types);
        fleet->SendFleet(rally->GatheringNode);
        rally->AddFleet(fleet);
    });
}

void FTUEFleetHelpers::Deliver(FTUEService& ftue, MessageBuffers& bytes, MessageTypeList& types) {
    DeliverTo(ftue, bytes, types);
}

// Appends the three messages that together describe a fleet: summary, cargo and unit stacks, in
// that order. Nothing goes out until the caller delivers the lists.
void FTUEFleetHelpers::SendFleetDetailsMessages(const FTUEFleet& fleet, MessageBuffers& bytes, MessageTypeList& types) {
    SendFleetSummaryMessage(fleet, bytes, types);
    SendFleetCargoMessage(fleet, bytes, types);
    SendFleetUnitStackMessage(fleet, bytes, types);
}

void FTUEFleetHelpers::SendFleetSummaryMessage(const FTUEFleet& fleet, MessageBuffers& bytes, MessageTypeList& types) {
    AppendMessage(bytes, types, MessageTypes::FleetSummary, MESSAGE_CAPACITY,
                  [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleet(fbb, fleet); });
}

void FTUEFleetHelpers::SendFleetCargoMessage(const FTUEFleet& fleet, MessageBuffers& bytes, MessageTypeList& types) {
    AppendMessage(bytes, types, MessageTypes::Cargo, MESSAGE_CAPACITY,
                  [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetCargo(fbb, fleet); });
}

void FTUEFleetHelpers::SendFleetUnitStackMessage(const FTUEFleet& fleet, MessageBuffers& bytes,
                                                 MessageTypeList& types) {
    AppendMessage(bytes, types, MessageTypes::FleetUnitStacks, MESSAGE_CAPACITY,
                  [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetUnit(fbb, fleet); });
}

void FTUEFleetHelpers::SendCommanderUpdateMessage(const FTUECommander& commander, MessageBuffers& bytes,
                                                  MessageTypeList& types) {
    AppendMessage(bytes, types, MessageTypes::CommanderSummary, MESSAGE_CAPACITY,
                  [&](auto& fbb) { return CommanderFBBuilder::BuildCommander(fbb, commander); });
}

// Answers directly instead of queueing. It returns null when the service is gone, when there is no
// galaxy yet or when the node is unknown, so callers must test the result.
Ref<FTUESpaceNodeContent> FTUEFleetHelpers::GetSpaceNodeWithId(const String& nodeId) const {
    const auto ftue = m_ftueService.Lock();
    const auto galaxy = ftue ? ftue->Galaxy() : nullptr;
    return galaxy ? galaxy->GetSpaceNode(nodeId) : nullptr;
}

FTUEBuildingHelpers::FTUEBuildingHelpers(IServiceContext& services, FTUEService& ftueService)
    : m_ftueService(&ftueService), m_services(&services) {}

// The building commands pass through the same QueueOn as the fleet commands, so they are dropped
// in the same way once the service or the context is gone.
void FTUEBuildingHelpers::Queue(std::function<void(FTUEService&, IServiceContext&)> work) {
    QueueOn(m_ftueService, m_services, std::move(work));
}

namespace {

// The text in what opens the error message and names the refused command: for a building b7 it
// reads "Cannot train unit. Building b7 does not exist."
Ref<FTUEBuilding> RequireBuilding(FTUEPlayerContent& player, const String& buildingId, const char* what) {
    auto building = player.GetBuilding(buildingId);
    if (!building) throw KeyNotFoundError(Format("{0} Building {1} does not exist.", what, buildingId).Str());
    return building;
}

void AppendBuilding(const FTUEBuilding& building, MessageBuffers& bytes, MessageTypeList& types) {
    AppendMessage(bytes, types, MessageTypes::BuildingUpdate, MESSAGE_CAPACITY,
                  [&](auto& fbb) { return BuildingFBBuilder::BuildBuilding(fbb, building); });
}

void AppendTraining(const FTUEBuilding& building, MessageBuffers& bytes, MessageTypeList& types) {
    AppendMessage(bytes, types, MessageTypes::BuildingUnitTrainingState, MESSAGE_CAPACITY,
                  [&](auto& fbb) { return BuildingFBBuilder::BuildBuildingUnitTraining(fbb, building); });
}

}  // namespace

// Every check comes before the resources are taken, so a refused request costs nothing and leaves
// no building behind. The player can have only one building under way at a time. The work captures
// no self, because it calls only free functions and never touches this helper.
void FTUEBuildingHelpers::CreateBuilding(const String& building, int32_t slotId) {
    Queue([building, slotId](FTUEService& ftue, IServiceContext& services) {
        auto& player = RequirePlayer(ftue);
        if (player.BuildingIsUpgrading())
            throw InvalidOperationError("Cannot create building. Another building is upgrading.");
        if (!player.IsSlotFree(slotId)) throw InvalidOperationError("Cannot create building. Slot not free.");
        const auto definition = RequireDefinition<BuildingDefinitionData>(services, building);
        // The definition only names its level table, so the levels take a second lookup. The first
        // entry holds the price of a new building, which is why an empty table must be refused
        // before front is called.
        const auto levels = RequireDefinition<BuildingLevelTableData>(services, definition->LevelTable);
        if (levels->Levels.empty())
            throw KeyNotFoundError(Format("The building \"{0}\" has no levels", building).Str());
        // At a rate of 0 the cost would buy a building that never progresses.
        const auto rate = player.GetProgressPointRate(ProgressType::BuildingConstruction);
        if (!rate || rate->Rate <= 0)
            throw InvalidOperationError("Cannot create building. Buildings build at no rate.");
        const auto& cost = levels->Levels.front()->Cost;
        if (!player.Inventory || !player.Inventory->HasResources(cost, 1))
            throw InvalidOperationError("Cannot create building. Not enough resources.");
        MessageBuffers bytes;
        MessageTypeList types;
        // Takes the same lists as the building messages below, so the payment and the new building
        // reach the client in one stream.
        player.Inventory->RemoveResources(cost, 1, bytes, types);
        const auto created = FTUEBuilding::CreateNew(services, ftue, building, player.Id, 0, slotId);
        player.Buildings.push_back(created);
        created->StartUpgrade(services, ftue);
        // Appended after StartUpgrade, so the client receives the building with its construction
        // already started. A building that trains units also needs its training state sent.
        AppendBuilding(*created, bytes, types);
        if (created->UnitTrainer) AppendTraining(*created, bytes, types);
        DeliverTo(ftue, bytes, types);
        ftue.SetCheckRequirements();
    });
}

void FTUEBuildingHelpers::RushUpgradeBuilding(const String& buildingId) {
    Queue([buildingId](FTUEService& ftue, IServiceContext& services) {
        auto& player = RequirePlayer(ftue);
        const auto building = RequireBuilding(player, buildingId, "Cannot rush upgrade of building.");
        // PointProgress is there only while an upgrade runs, and without it there is nothing to
        // finish.
        if (!building->PointProgress) {
            throw InvalidOperationError(
                Format("Cannot rush upgrade of building. Building {0} is not upgrading.", buildingId).Str());
        }
        MessageBuffers bytes;
        MessageTypeList types;
        building->FinishUpgrade(services, ftue, bytes, types);
        DeliverTo(ftue, bytes, types);
        ftue.SetCheckRequirements();
    });
}

// Checks the building, its trainer, the count, the training rate and the resources, in that order,
// before it takes anything. A trainer handles one batch at a time, so a second order is refused
// rather than queued.
void FTUEBuildingHelpers::TrainUnit(const String& buildingId, const String& unit, int32_t count, bool) {
    Queue([buildingId, unit, count](FTUEService& ftue, IServiceContext& services) {
        auto& player = RequirePlayer(ftue);
        const auto building = RequireBuilding(player, buildingId, "Cannot train unit.");
        if (!building->UnitTrainer)
            throw InvalidOperationError(
                Format("Cannot train unit. Building {0} cannot train units.", buildingId).Str());
        if (building->UnitTrainer->UnitBeingTrained) {
            throw InvalidOperationError(
                Format("Cannot train unit. Building {0} is already training something.", buildingId).Str());
        }
        // A count below one would pass the resource check and pay the player; a rate of 0 never finishes.
        if (count <= 0) throw ArgumentError(Format("Cannot train unit. {0} is no number of units.", count).Str());
        const auto rate = player.GetProgressPointRate(ProgressType::UnitTraining);
        if (!rate || rate->Rate <= 0) throw InvalidOperationError("Cannot train unit. Units train at no rate.");
        const auto shipData = RequireUnit(services, unit);
        if (!player.Inventory || !player.Inventory->HasResources(shipData->BaseValue, count))
            throw InvalidOperationError("Cannot train unit. Not enough resources.");

        MessageBuffers bytes;
        MessageTypeList types;
        player.Inventory->RemoveResources(shipData->BaseValue, count, bytes, types);
        const int64_t points = WrappingMultiply(shipData->BaseConstructionPoints, int64_t(count));
        // Points are multiplied by 1000 before the division, so that the duration keeps its
        // milliseconds. Ten units of 30 points make 300 points; at a rate of 4 points a second
        // that is 300000 / 4 = 75000 ms. The rate was checked above to be over 0, so the division
        // is defined.
        const int64_t duration = WrappingMultiply(points, int64_t(1000)) / rate->Rate;
        // Read once, so that the start and the end of the training are exactly one duration apart.
        const int64_t now = ftue.CurrentTime();
        building->UnitTrainer->StartTraining(unit, count, now, WrappingAdd(now, duration), points);
        AppendTraining(*building, bytes, types);
        DeliverTo(ftue, bytes, types);
    });
}

// Unlike RushFleetByConsumable, this takes the item before it applies the rush, so if the removal
// throws, the training keeps its old end time. It gathers no message lists of its own; the
// inventory is handed the service instead.
void FTUEBuildingHelpers::RushShipConstructionByConsumable(const String& buildingId,
                                                           const Ref<UseConsumableRequestData>& request) {
    Queue([buildingId, request](FTUEService& ftue, IServiceContext&) {
        auto& player = RequirePlayer(ftue);
        // The item is taken only once the rush is sure to apply.
        const auto building = RequireBuilding(player, buildingId, "Cannot rush ship construction.");
        if (!building->UnitTrainer) {
            throw InvalidOperationError(
                Format("Cannot rush ship construction. Building {0} cannot train units.", buildingId).Str());
        }
        if (!player.Inventory) throw InvalidOperationError("The local player has no inventory");
        player.Inventory->RemoveItemForPlayer(request->Consumable, request->Quantity, ftue);
        building->UnitTrainer->RushTraining();
    });
}

}  // namespace Brask
