/*
 * Carries a fleet through its life: built at a node, flown from order to order, set to mine or
 * fight, and at last disbanded. SendFleet and RecallFleet put orders into MoveOrders; Move then
 * starts the front order's leg or advances the one under way, and ArriveAtNode drops the finished
 * order and leaves the fleet idle for the next. Activity is the state that decides which orders,
 * moves and recalls are accepted, so methods set it before they call one another. A fleet under
 * way has TravelInfo and no stationed node. State changes are reported through messages queued on
 * the world host.
 */
#include "world_rules/content/ftue_fleet.h"

#include <algorithm>

#include "components/definitions/items.h"
#include "components/definitions/space_nodes.h"
#include "core/crypto.h"
#include "core/numbers.h"
#include "foundation/entity/entity_template.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_mining_activity.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/fb_builder_helpers.h"
#include "world_rules/wire/fleet_fb_builder.h"

namespace Brask {

namespace {

constexpr size_t FLEET_MESSAGE_CAPACITY = 512;

}  // namespace

// The weak pointer to the node is not listed here; SetupUnsavedReferences finds it again from
// DestinationId.
void FTUEFleetMoveOrder::Describe(Fields<FTUEFleetMoveOrder>& fields) {
    fields.Add("DestinationId", &FTUEFleetMoveOrder::DestinationId).Add("LandInBase", &FTUEFleetMoveOrder::LandInBase);
}

// The destination must not be null, since its Id is read at once. Pointer and id are set together
// so that the order still names its node after a reload.
void FTUEFleetMoveOrder::CreateNew(const Ref<FTUESpaceNodeContent>& destination, bool landInBase) {
    m_destination = destination;
    DestinationId = destination->Id;
    LandInBase = landInBase;
}

void FTUEFleetMoveOrder::SetupUnsavedReferences(const FTUEGalaxyContent& galaxy) {
    m_destination = galaxy.GetSpaceNode(DestinationId);
}

void FTUEPveFleetSpawnDetails::Describe(Fields<FTUEPveFleetSpawnDetails>& fields) {
    fields.Add("NPCFaction", &FTUEPveFleetSpawnDetails::NPCFaction)
        .Add("LootTable", &FTUEPveFleetSpawnDetails::LootTable)
        .Add("Level", &FTUEPveFleetSpawnDetails::Level);
}

void FTUEPveFleetSpawnDetails::CreateNew(const SectorDifficultyData& difficulty, const String& faction) {
    NPCFaction = faction;
    LootTable = difficulty.PveFleetLootTable;
    Level = difficulty.Level;
}

// The host, the stationed node's pointer and the disbanded flag are not listed.
// SetupUnsavedReferences restores the first two, the node by way of StationedLocationId.
void FTUEFleet::Describe(Fields<FTUEFleet>& fields) {
    fields.Add("Id", &FTUEFleet::Id)
        .Add("OwnerId", &FTUEFleet::OwnerId)
        .Add("CommanderId", &FTUEFleet::CommanderId)
        .Add("UnitToShow", &FTUEFleet::UnitToShow)
        .Add("Faction", &FTUEFleet::Faction)
        .Add("FleetSpeed", &FTUEFleet::FleetSpeed)
        .Add("AutoReturn", &FTUEFleet::AutoReturn)
        .Add("Strength", &FTUEFleet::Strength)
        .Add("Units", &FTUEFleet::Units)
        .Add("Activity", &FTUEFleet::Activity)
        .Add("QueuedOrder", &FTUEFleet::QueuedOrder)
        .Add("ActivityMessageId", &FTUEFleet::ActivityMessageId)
        .Add("TravelInfo", &FTUEFleet::TravelInfo)
        .Add("StationedLocationId", &FTUEFleet::StationedLocationId)
        .Add("Mining", &FTUEFleet::Mining)
        .Add("Cargo", &FTUEFleet::Cargo)
        .Add("IsRallyFleet", &FTUEFleet::IsRallyFleet)
        .Add("RallyId", &FTUEFleet::RallyId)
        .Add("IsPlayerFleet", &FTUEFleet::IsPlayerFleet)
        .Add("MoveOrders", &FTUEFleet::MoveOrders)
        .Add("IsRecalled", &FTUEFleet::IsRecalled)
        .Add("SpawnDetails", &FTUEFleet::SpawnDetails);
}

// Fills in the fleet's own side only: it enters the fleet in no list of the node or the galaxy.
// The commander must have a flagship, because its speed becomes the fleet's speed.
void FTUEFleet::CreateNew(IFTUEWorldHost& ftueService, const IEntityTemplateProvider& templates,
                          const FTUEPlayerContent& player, const FTUECommander& commander,
                          const Map<String, int64_t>& units, bool autoReturn) {
    m_ftueService = &ftueService;
    Id = NewGuid();
    OwnerId = player.Id;
    CommanderId = commander.Id;
    Faction = player.Faction;

    Units.clear();
    bool hasFlagship = false;
    for (const auto& [unit, count] : units) {
        AddUnit(templates, unit, count);
        // A flagship is recognised by its template name. Units of 5 fighters alone thus become two
        // stacks, the fighters and one flagship of the commander, while a list that already names
        // a flagship gets no second one.
        if (unit.Contains("flagship")) hasFlagship = true;
    }
    if (!hasFlagship) AddUnit(templates, commander.Flagship->UnitTemplate, 1);

    Strength = FTUEFleetStrength::CreateNew();
    // Must follow the last AddUnit, which appends a stack without touching Strength or UnitToShow.
    CalculateFleetStrength();
    Activity = FleetActivity::Idle;
    QueuedOrder = FleetOrder::None;
    ActivityMessageId = 0;
    AutoReturn = autoReturn;
    SetStationedLocation(player.HomeSpaceNode);
    Mining = nullptr;
    Cargo = Make<FTUECargo>();
    Cargo->CreateNew(*this);
    MoveOrders.clear();
    FleetSpeed = commander.Flagship->Speed;
    IsRallyFleet = false;
    IsPlayerFleet = true;
}

void FTUEFleet::CreateNewNPCFleet(IFTUEWorldHost& ftueService, const IEntityTemplateProvider& templates,
                                  const String& faction, const Map<String, int64_t>& units,
                                  const Ref<FTUESpaceNodeContent>& spaceNode,
                                  const Ref<FTUEPveFleetSpawnDetails>& spawnDetails) {
    m_ftueService = &ftueService;
    Id = NewGuid();
    CommanderId = NewGuid();
    // A fresh owner id matches no player, so the comparisons with the local player's id in
    // StartMoving and LandInBase treat this fleet as foreign.
    OwnerId = NewGuid();
    Faction = faction;
    Units.clear();
    for (const auto& [unit, count] : units) AddUnit(templates, unit, count);
    Strength = FTUEFleetStrength::CreateNew();
    CalculateFleetStrength();
    Activity = FleetActivity::Idle;
    QueuedOrder = FleetOrder::None;
    ActivityMessageId = 0;
    SetStationedLocation(spaceNode);
    SpawnDetails = spawnDetails;
    Cargo = Make<FTUECargo>();
    Cargo->CreateNew(*this);
    MoveOrders.clear();
    // Computer fleets fly at the speed of the local player's first flagship.
    FleetSpeed = 0;
    // With no local player, no commander or no flagship, the speed stays 0.
    if (const auto player = ftueService.FtuePlayer(); player && !player->Commanders.empty()) {
        const auto& commander = player->Commanders.front();
        if (commander->Flagship) FleetSpeed = commander->Flagship->Speed;
    }
    IsRallyFleet = false;
    IsPlayerFleet = false;
    AutoReturn = false;
}

// Each call appends a new stack, even for a unit type the fleet already has. A count of 0 returns
// before the lookup, so it adds nothing and does not throw for an undefined unit; any other count
// does. The caller recalculates the strength afterwards.
void FTUEFleet::AddUnit(const IEntityTemplateProvider& templates, const String& unit, int64_t count) {
    if (count == 0) return;
    const auto definition = templates.FindData<UnitDefinitionData>(unit);
    if (!definition || !definition->Unit) throw KeyNotFoundError(fmt::format("The unit \"{}\" is not defined", unit));
    Units.push_back(FTUEUnitStack::CreateNew(*definition->Unit, unit, ToInt(count)));
}

// Starts from a cleared Strength, which is handed to the calculation of each stack, so it can be
// called again after the units change. Without a host, the stack's own calculation stands in for
// the host's.
void FTUEFleet::CalculateFleetStrength() {
    if (!Strength) Strength = FTUEFleetStrength::CreateNew();
    Strength->Clear();
    const auto host = m_ftueService.Lock();
    double strongest = 0;
    UnitToShow = "";
    for (const auto& stack : Units) {
        const double strength =
            host ? host->UnitStrength(*stack, Strength.Get()) : stack->CalculateUnitStrength(Strength.Get());
        // The comparison is strict, so the first of equally strong stacks is shown: strengths 40,
        // 90 and 90 show the second stack. UnitToShow stays empty if no stack has a strength above
        // 0.
        if (strength > strongest) {
            strongest = strength;
            UnitToShow = stack->Type;
        }
    }
}

// Needed after loading, before the fleet is moved or ordered. If the host has no galaxy yet, only
// the host is set and the nodes of the travel, the orders and the station stay unresolved.
void FTUEFleet::SetupUnsavedReferences(IFTUEWorldHost& ftueService) {
    m_ftueService = &ftueService;
    const auto galaxy = ftueService.Galaxy();
    if (!galaxy) return;
    if (TravelInfo) TravelInfo->SetupUnsavedReferences(*galaxy);
    for (const auto& order : MoveOrders) order->SetupUnsavedReferences(*galaxy);
    m_stationedLocation = StationedLocationId.IsNull() ? nullptr : galaxy->GetSpaceNode(StationedLocationId);
}

// Keeps the pointer and the saved id in step; null clears both. The node's own fleet lists are not
// changed here.
void FTUEFleet::SetStationedLocation(const Ref<FTUESpaceNodeContent>& node) {
    m_stationedLocation = node;
    StationedLocationId = node ? node->Id : String();
}

// Orders.

void FTUEFleet::SendFleet(const Ref<FTUESpaceNodeContent>& spaceNode) {
    // An order to a fleet in battle is dropped, not kept for later; a recall can wait through
    // QueueRecall.
    if (Activity == FleetActivity::Combat) return;
    StopActivityAndMove(spaceNode, false);
}

void FTUEFleet::StopActivityAndMove(const Ref<FTUESpaceNodeContent>& destination, bool recall) {
    // A disbanded fleet may still be listed by a rally; it takes no orders.
    if (IsRecalled || m_disbanded || !destination) return;
    // Has to come before the switch: with AutoReturn still set, StopMining below would recall the
    // fleet itself before the new order is added.
    AutoReturn = false;
    switch (Activity) {
        case FleetActivity::Idle:
            // A recall replaces the orders an idle fleet has not started yet, so that home comes
            // first. A plain order queues behind them.
            if (recall) MoveOrders.clear();
            AddMoveOrder(destination, recall);
            break;
        // The current leg is finished first. A fleet flying to A and then sent to B holds the
        // orders A and B; arriving at A drops the first, and B is next.
        case FleetActivity::Moving: AddMoveOrder(destination, recall); break;
        case FleetActivity::Mining:
            MoveOrders.clear();
            // Books the mined load and makes the fleet idle, without which ShouldMove would hold
            // the new order back.
            StopMining(false);
            AddMoveOrder(destination, recall);
            break;
        case FleetActivity::Combat: break;
    }
    destination->LaunchFleet(this);
}

void FTUEFleet::AddMoveOrder(const Ref<FTUESpaceNodeContent>& destination, bool recall) {
    auto order = Make<FTUEFleetMoveOrder>();
    order->CreateNew(destination, recall);
    MoveOrders.push_back(order);
}

// Works for an idle or mining fleet; one that is moving or in battle ignores it. Home is the local
// player's home node, and without one nothing happens.
void FTUEFleet::RecallFleet() {
    if (Activity != FleetActivity::Idle && Activity != FleetActivity::Mining) return;
    const auto service = FtueService();
    const auto player = service ? service->FtuePlayer() : nullptr;
    if (!player || !player->HomeSpaceNode) return;
    StopActivityAndMove(player->HomeSpaceNode, true);
    // Set after the order is given, because StopActivityAndMove turns away a recalled fleet. From
    // here on it refuses further orders.
    IsRecalled = true;
}

void FTUEFleet::CheckAutoReturn(bool forceReturn) {
    if (AutoReturn || forceReturn) RecallFleet();
}

// Movement.

bool FTUEFleet::ShouldMove() const {
    return !MoveOrders.empty() && (Activity == FleetActivity::Idle || Activity == FleetActivity::Moving);
}

// Advances at most one step per call: the call that finds no TravelInfo sets up the leg, and later
// calls fly it. A fleet whose orders have run out falls back to idle, and requirements are
// rechecked only if that changed its activity.
void FTUEFleet::Move(IServiceContext& services, MessageBuffers& /*messageBytes*/, MessageTypeList& /*messageTypes*/) {
    const auto service = FtueService();
    if (!service || m_disbanded) return;
    if (MoveOrders.empty()) {
        if (Activity != FleetActivity::Idle) {
            Activity = FleetActivity::Idle;
            service->SetCheckRequirements();
        }
        return;
    }
    if (Activity == FleetActivity::Idle) Activity = FleetActivity::Moving;
    if (TravelInfo) {
        TravelInfo->Move(services, *service);
    } else {
        StartMoving(services);
    }
}

void FTUEFleet::StartMoving(IServiceContext& services) {
    const auto service = FtueService();
    if (!service || MoveOrders.empty()) return;
    const auto order = MoveOrders.front();
    const auto destination = order->Destination();
    if (!destination) return;
    // A fleet stationed nowhere counts as starting from its destination. The local reference also
    // keeps the source at hand after the station is cleared below.
    const auto source = StationedLocation() ? StationedLocation() : destination;
    const auto player = service->FtuePlayer();

    TravelInfo = Make<FTUEFleetTravel>();
    // A fleet that is not the local player's and already stands at its goal is created there; the
    // player's own fleet gets an ordinary trip even then.
    if ((!player || OwnerId != player->Id) && source == destination) {
        TravelInfo->CreateAtDestination(*service, destination, FleetSpeed);
    } else {
        TravelInfo->CreateNew(services, *service, source, destination, FleetSpeed);
    }
    SetStationedLocation(nullptr);
    source->FleetDeparted(this, source != destination);

    // A fleet coming home to land is listed as returning and joins no inbound group. Any other is
    // listed as en route, and takes its travel setup from the group if there is one.
    if (order->LandInBase) {
        destination->FleetReturning(this);
    } else if (const auto group = destination->FleetEnroute(this)) {
        TravelInfo->SetupTravelInfo(*group);
    }
    // Sent last, because SendLocationMessage chooses between travel and station by whether
    // TravelInfo is set.
    SendLocationMessage();
    SendActivitySummaryMessage();
    service->SetCheckRequirements();
}

// Ends the leg: the front order is done, and clearing TravelInfo lets the next Move start a new
// leg from this node. If another order waits, its node lists the fleet as launched now, ahead of
// that Move.
void FTUEFleet::ArriveAtNode(const Ref<FTUESpaceNodeContent>& destination) {
    if (!MoveOrders.empty()) MoveOrders.erase(MoveOrders.begin());
    SetStationedLocation(destination);
    TravelInfo = nullptr;
    Activity = FleetActivity::Idle;
    if (!MoveOrders.empty()) {
        if (const auto next = MoveOrders.front()->Destination()) next->LaunchFleet(this);
    }
    SendActivitySummaryMessage();
    SendLocationMessage();
}

// The player's content takes in the fleet before Disband removes it from the node and the galaxy.
void FTUEFleet::LandInBase() {
    const auto service = FtueService();
    const auto player = service ? service->FtuePlayer() : nullptr;
    // Only the player's own fleets come home to a base; any other fleet that lands simply leaves the galaxy.
    if (player && OwnerId == player->Id) player->FleetLandedInBase(this);
    Disband();
}

void FTUEFleet::Disband() {
    if (m_disbanded) return;
    // Set before anything is called, so a call that leads back here returns at once.
    m_disbanded = true;
    // Holds the fleet alive to the end of the method, since the galaxy that owns it lets go of it
    // below.
    const Ref<FTUEFleet> self(this);
    const auto service = FtueService();
    if (const auto node = StationedLocation()) node->LandFleet(self);
    if (const auto galaxy = service ? service->Galaxy() : nullptr) {
        // A fleet under way is also listed by the node it travels to, and by its inbound group: it must not arrive
        // there after it was deleted.
        for (const auto& sector : galaxy->Sectors) {
            for (const auto& node : sector->SpaceNodes) {
                for (const auto& entry : node->FleetsByFaction) entry->ForgetFleet(self);
                if (node->MiningActivity) node->MiningActivity->RemoveFleet(self);
            }
        }
        galaxy->RemoveFleet(self);
    }
    if (service) {
        // Goes to the player queue alone, unlike the reports sent through SendMessage.
        service->AddPlayerMessage(
            BuildMessage(FLEET_MESSAGE_CAPACITY,
                         [&](auto& fbb) { return FBBuilderHelpers::BuildDeleteMessage(fbb, Id); }),
            MessageTypes::DeleteMessage);
    }
}

// Activities.

void FTUEFleet::OnResourcesAvailable() {
    const auto service = FtueService();
    const auto node = StationedLocation();
    // A fleet with orders beyond this node, as one recalled on its way here, only passes through.
    if (service && node && node->MiningActivity && CanMine() && MoveOrders.empty()) {
        Activity = FleetActivity::Mining;
        // Must exist before the reports, as the mining detail message is skipped while Mining is
        // null.
        Mining = Make<FTUEFleetMining>();
        Mining->CreateNew(service->CurrentTime(), *this, *node);
        // The owner hears that the fleet mines now, not only what it mines.
        SendActivitySummaryMessage();
        SendMiningActivityDetailMessage();
        node->StartMining(this);
    } else {
        OnActivitiesComplete();
    }
}

void FTUEFleet::OnActivitiesComplete() {
    // Has to come before the recall, which a fleet still marked as in combat would ignore.
    Activity = FleetActivity::Idle;
    SendActivitySummaryMessage();
    if (AutoReturn && !WaitsForRally()) RecallFleet();
}

// An empty id, a missing galaxy or a rally that is no longer found all count as not waiting, so
// the fleet is free to go home.
bool FTUEFleet::WaitsForRally() const {
    if (RallyId.IsNullOrEmpty()) return false;
    const auto service = FtueService();
    const auto galaxy = service ? service->Galaxy() : nullptr;
    const auto rally = galaxy ? galaxy->GetRally(RallyId) : nullptr;
    return rally && rally->CurrentPhase == RallyPhase::Gathering;
}

// Orders stay in MoveOrders during the battle; ShouldMove holds them back until the fleet is idle
// again.
void FTUEFleet::OnCombatStart() {
    Activity = FleetActivity::Combat;
    SendActivitySummaryMessage();
}

void FTUEFleet::LoseHull(double share) {
    // Written this way round so that NaN is turned away along with 0 and negative shares. Above 1
    // the share is capped: a stack with 200 health falls to 150 at 0.25, and to 0 at 1.5.
    if (!(share > 0)) return;
    share = std::min(share, 1.0);
    for (const auto& stack : Units) stack->CurrentHealth -= stack->CurrentHealth * share;
    SendUnitsMessage();
}

void FTUEFleet::OnCombatEnd() {
    Activity = FleetActivity::Idle;
    if (OwnerId.IsNull()) return;
    SendSummaryMessage();
    // A queued recall goes ahead of the usual end of an activity, so it applies without AutoReturn
    // and even while a rally gathers. It is cleared first so that the report no longer shows it as
    // pending.
    if (QueuedOrder == FleetOrder::Recalled) {
        QueuedOrder = FleetOrder::None;
        SendActivitySummaryMessage();
        RecallFleet();
        return;
    }
    OnActivitiesComplete();
}

void FTUEFleet::QueueRecall() {
    // Outside battle this does nothing, and a repeated request sends no second report.
    if (Activity != FleetActivity::Combat || QueuedOrder == FleetOrder::Recalled) return;
    QueuedOrder = FleetOrder::Recalled;
    SendActivitySummaryMessage();
}

// Mining and cargo.

bool FTUEFleet::CanMine() const {
    // A full hold cannot mine: with a capacity of 100, 99 passes and 100 does not.
    return Cargo && Cargo->GetCurrentAmount() < Cargo->Capacity;
}

double FTUEFleet::GetMiningRate() const {
    double rate = 0;
    for (const auto& stack : Units) rate += stack->GetMiningRate();
    return rate;
}

void FTUEFleet::UpdateMining(const FTUEMiningResult& result) {
    if (!Mining) return;
    // The last yield is added before the stop, so it is part of the load. A full hold alone passes
    // false, and such a fleet goes home only if AutoReturn is set.
    Mining->Accumulate(result);
    if (result.Exhausted || Mining->IsFull()) StopMining(result.Exhausted);
}

void FTUEFleet::StopMining(bool nodeDepleted) {
    if (!Mining) {
        Activity = FleetActivity::Idle;
        return;
    }
    RemoveFleetMessage(MessageTypes::MiningActivityDetail);
    // Only what was gained since mining began is added, as the amount includes the starting cargo.
    // Halves round to the even number: from 20, an amount of 22.5 adds 2 and 23.5 adds 4.
    const double mined = RoundHalfEven(Mining->UpdatedAmount - static_cast<double>(Mining->StartingCargo));
    Cargo->AddCargo(Mining->ResourceType, ToLong(mined));
    // Copied because the report to the host below needs it after Mining is released.
    const String resource = Mining->ResourceType;
    // Mining and Activity are reset before the recall below, so that it finds an idle fleet and
    // does not stop the mining a second time.
    Mining = nullptr;
    Activity = FleetActivity::Idle;
    if (const auto node = StationedLocation()) node->StopMining(this);
    // Only a player's fleet has a base to bring its load to; a computer fleet stays idle where it mined.
    // A rally's fleet waits for the rally at its gathering node.
    if ((AutoReturn || nodeDepleted) && IsPlayerFleet && !WaitsForRally()) RecallFleet();
    SendCargoMessage();
    if (const auto service = FtueService()) {
        // A haul that rounds to 0 is not reported as mined.
        if (IsPlayerFleet && mined >= 1) service->FleetMined(*this, resource, ToLong(mined));
        service->SetCheckRequirements();
    }
}

// Rush.

void FTUEFleet::RushFleet(int64_t rushTime) {
    const auto service = FtueService();
    if (!service || !TravelInfo || TravelInfo->PositionKeys.empty()) return;
    const int64_t now = service->CurrentTime();
    const int64_t arrival = TravelInfo->GetArrivalTime();
    // A rush longer than the time left is ignored, not shortened to fit.
    if (now + rushTime > arrival) return;
    // For a trip whose first position key still lies ahead, the span starts at that key, not now.
    const int64_t start = std::max(now, TravelInfo->PositionKeys.front()->Time);
    // Nothing is left to compress once the fleet is due now.
    if (arrival <= start) return;
    // Turns the time into a share of the remaining trip. With now 1000, a first key at 900,
    // arrival at 1600 and a rush of 300, the span is 600 and the multiplier 0.5.
    RushFleet(static_cast<float>(rushTime) / static_cast<float>(arrival - start));
}

void FTUEFleet::RushFleet(float timeMultiplier) {
    const auto service = FtueService();
    if (!service || !TravelInfo) return;
    TravelInfo->Rush(service->CurrentTime(), timeMultiplier);
    // The inbound group has to follow the changed travel times; a landing fleet is in no such
    // group.
    if (!MoveOrders.empty() && !MoveOrders.front()->LandInBase) {
        if (const auto destination = TravelInfo->Destination()) destination->UpdateFleetGroup(this);
    }
    SendLocationMessage();
}

// Reports whether the travel is marked as rushed afterwards; false at once for a fleet that is not
// travelling or has no position keys.
bool FTUEFleet::RushFleet(const RushConsumableData& rushData) {
    if (!TravelInfo || TravelInfo->PositionKeys.empty()) return false;
    RushFleet(rushData.TimeMultiplier);
    return TravelInfo->Rushed;
}

// Reports.

template <class Build>
void FTUEFleet::SendMessage(MessageTypes type, Build&& build) {
    const auto service = FtueService();
    if (!service) return;
    service->AddPlayerMessage(BuildMessage(FLEET_MESSAGE_CAPACITY, build), type);
    // The message is built anew for the second queue, so a builder must give the same result when
    // run twice and must not change the fleet.
    if (IsRallyFleet || IsPlayerFleet) service->AddAllianceMessage(BuildMessage(FLEET_MESSAGE_CAPACITY, build), type);
}

// A fleet is shown either as travelling or as stationed, so the message of the other kind is
// withdrawn before the current one is sent.
void FTUEFleet::SendLocationMessage() {
    if (TravelInfo) {
        RemoveFleetMessage(MessageTypes::FleetStationed);
        SendTravelMessage();
    } else {
        RemoveFleetMessage(MessageTypes::FleetTravel);
        SendStationedMessage();
    }
    SendSummaryMessage();
}

void FTUEFleet::SendOnArrivalMessages() {
    SendActivitySummaryMessage();
    SendLocationMessage();
}

void FTUEFleet::SendActivitySummaryMessage() {
    SendMessage(MessageTypes::FleetActivitySummary,
                [this](auto& fbb) { return FleetFBBuilder::BuildActiveFleetActivity(fbb, *this); });
}

void FTUEFleet::SendSummaryMessage() {
    SendMessage(MessageTypes::FleetSummary, [this](auto& fbb) { return FleetFBBuilder::BuildActiveFleet(fbb, *this); });
}

void FTUEFleet::SendUnitsMessage() {
    SendMessage(MessageTypes::FleetUnitStacks,
                [this](auto& fbb) { return FleetFBBuilder::BuildActiveFleetUnit(fbb, *this); });
}

void FTUEFleet::SendStationedMessage() {
    if (!StationedLocation()) return;
    SendMessage(MessageTypes::FleetStationed,
                [this](auto& fbb) { return FleetFBBuilder::BuildActiveFleetStationed(fbb, *this); });
}

void FTUEFleet::SendTravelMessage() {
    if (!TravelInfo) return;
    SendMessage(MessageTypes::FleetTravel,
                [this](auto& fbb) { return FleetFBBuilder::BuildActiveFleetTravel(fbb, *this); });
}

void FTUEFleet::SendMiningActivityDetailMessage() {
    if (!Mining) return;
    SendMessage(MessageTypes::MiningActivityDetail,
                [this](auto& fbb) { return FleetFBBuilder::BuildActiveFleetMining(fbb, *this); });
}

void FTUEFleet::SendCargoMessage() {
    SendMessage(MessageTypes::Cargo, [this](auto& fbb) { return FleetFBBuilder::BuildActiveFleetCargo(fbb, *this); });
}

// Withdraws an earlier message, named by the fleet's id and the message type. It goes through
// SendMessage and so reaches the same queues as the message it withdraws.
void FTUEFleet::RemoveFleetMessage(MessageTypes messageType) {
    SendMessage(MessageTypes::RemoveUpdateMessage,
                [&](auto& fbb) { return FBBuilderHelpers::BuildRemoveMessage(fbb, Id, messageType); });
}

}  // namespace Brask
