/*
 * Carries a rally from gathering through launch to arrival or disbanding, and reports it to the
 * client as alliance messages queued on the world host. Fleets and nodes are held both as
 * references and as ids; the ids are the described fields, and the references are looked up again
 * from them in the galaxy. The phase gates the queries: one about gathering answers only before
 * launch, those about the journey only after it. The host must be set first, by creation or by the
 * rebuild, since no message goes out without it.
 */
#include "world_rules/content/ftue_rally.h"

#include "core/crypto.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/alliance_fb_builder.h"
#include "world_rules/wire/fb_builder_helpers.h"

namespace Brask {

void FTUERally::Describe(Fields<FTUERally>& fields) {
    fields.Add("Id", &FTUERally::Id)
        .Add("OwnerId", &FTUERally::OwnerId)
        .Add("AllianceId", &FTUERally::AllianceId)
        .Add("Type", &FTUERally::Type)
        .Add("Faction", &FTUERally::Faction)
        .Add("FleetIds", &FTUERally::FleetIds)
        .Add("GatheringNodeId", &FTUERally::GatheringNodeId)
        .Add("TargetNodeId", &FTUERally::TargetNodeId)
        .Add("DepartureTime", &FTUERally::DepartureTime)
        .Add("ActualDepartureTime", &FTUERally::ActualDepartureTime)
        .Add("DestinationArrivalTime", &FTUERally::DestinationArrivalTime)
        .Add("CurrentPhase", &FTUERally::CurrentPhase);
}

// The owner is the galaxy's rally owner, while alliance and faction come from the local player and
// stay empty without one. The checks precede the first write, so a throw leaves the rally as it
// was.
void FTUERally::CreateNew(IFTUEWorldHost& ftueService, const Ref<FTUESpaceNodeContent>& gatherNode,
                          const Ref<FTUESpaceNodeContent>& targetNode) {
    const auto galaxy = ftueService.Galaxy();
    const auto player = ftueService.FtuePlayer();
    if (!galaxy || !galaxy->RallyOwner) throw InvalidOperationError("A rally needs the galaxy's rally owner");
    if (!gatherNode || !targetNode) throw ArgumentError("A rally needs its gathering and its target node");
    m_ftueService = &ftueService;
    Id = NewGuid();
    OwnerId = galaxy->RallyOwner->Id;
    AllianceId = player ? player->Alliance : String();
    Type = RallyType::Alliance;
    Faction = player ? player->Faction : String();
    Fleets.clear();
    FleetIds.clear();
    GatheringNode = gatherNode;
    GatheringNodeId = gatherNode->Id;
    TargetNode = targetNode;
    TargetNodeId = targetNode->Id;
    CurrentPhase = RallyPhase::Gathering;
    // Zero means no fixed time: GetDepartureTime then answers from the clock.
    DepartureTime = 0;
    ActualDepartureTime = 0;
}

void FTUERally::SetupUnsavedReferences(IFTUEWorldHost& ftueService) {
    m_ftueService = &ftueService;
    Fleets.clear();
    const auto galaxy = ftueService.Galaxy();
    if (!galaxy) return;
    // An id the galaxy doesn't know adds no fleet but stays in FleetIds. Three ids with one
    // unknown give two fleets, so the two lists must not be matched by index.
    for (const auto& id : FleetIds) {
        if (auto fleet = galaxy->GetFleet(id)) Fleets.push_back(fleet);
    }
    GatheringNode = galaxy->GetSpaceNode(GatheringNodeId);
    TargetNode = galaxy->GetSpaceNode(TargetNodeId);
}

// The fleet must not be null or already listed, and Id must be set, because the fleet copies it.
void FTUERally::AddFleet(const Ref<FTUEFleet>& fleet) {
    fleet->RallyId = Id;
    Fleets.push_back(fleet);
    FleetIds.push_back(fleet->Id);
    SendSummaryMessage();
}

void FTUERally::LaunchRally() {
    const auto service = m_ftueService.Lock();
    // The loop runs over a copy, so a move order that changes Fleets cannot invalidate it.
    const auto fleets = Fleets;
    for (const auto& fleet : fleets) {
        // A fleet in combat gets no order here, yet remains in the rally.
        if (fleet->Activity != FleetActivity::Combat) fleet->StopActivityAndMove(TargetNode, false);
    }
    ActualDepartureTime = service ? service->CurrentTime() : 0;
    CurrentPhase = RallyPhase::Launched;
    SendSummaryMessage();
}

// True only when the time moves later. With 5000 stored and arrivals at 4000 and 7000, it stores
// 7000 and returns true; the same arrivals then return false.
bool FTUERally::UpdateDestinationArrivalTime() {
    if (CurrentPhase != RallyPhase::Launched) return false;
    int64_t latest = 0;
    for (const auto& fleet : Fleets) {
        // With several orders queued, the current trip may end short of the target, so its arrival
        // time doesn't count.
        if (!fleet || !fleet->TravelInfo || fleet->MoveOrders.size() != 1) continue;
        if (fleet->MoveOrders.front()->Destination() != TargetNode) continue;
        latest = std::max(latest, fleet->TravelInfo->GetArrivalTime());
    }
    // A fleet that got there leaves the latest time as it was.
    if (latest <= DestinationArrivalTime) return false;
    DestinationArrivalTime = latest;
    return true;
}

bool FTUERally::IsOnTheWay(const FTUEFleet& fleet) const {
    if (CurrentPhase != RallyPhase::Gathering) return false;
    if (!GatheringNode) return static_cast<bool>(fleet.TravelInfo);
    if (fleet.StationedLocation() != GatheringNode || fleet.TravelInfo) return true;
    // A fleet made at the gathering node is ordered to where it stands, and no leg of that order takes it elsewhere:
    // it has gathered, though the order is still to be carried out.
    return !std::ranges::all_of(fleet.MoveOrders, [&](const Ref<FTUEFleetMoveOrder>& order) {
        // An empty order list also passes, so a fleet standing at the node without orders has
        // gathered.
        return order && order->Destination() == GatheringNode;
    });
}

bool FTUERally::FleetsHaveArrived() const {
    if (CurrentPhase != RallyPhase::Launched) return false;
    const auto service = m_ftueService.Lock();
    const auto galaxy = service ? service->Galaxy() : nullptr;
    return std::ranges::all_of(Fleets, [&](const Ref<FTUEFleet>& fleet) {
        // A fleet gone from the galaxy counts as arrived, or it would hold up the rest forever.
        // With no fleets at all, a launched rally has arrived.
        if (!fleet || (galaxy && !galaxy->GetFleet(fleet->Id))) return true;
        return fleet->MoveOrders.empty() && !fleet->TravelInfo && fleet->Activity != FleetActivity::Moving;
    });
}

void FTUERally::Arrive() {
    CurrentPhase = RallyPhase::Arrived;
    for (const auto& fleet : Fleets) {
        if (!fleet) continue;
        // Fleets are released before the summary, so the messages built from them show them
        // outside the rally.
        fleet->IsRallyFleet = false;
        fleet->RallyId = String("");
    }
    SendSummaryMessage();
}

void FTUERally::Disband() {
    // Keeps this object alive: RemoveRally may drop the last other reference, and Id and the host
    // are still needed below.
    const Ref<FTUERally> self(this);
    const auto service = m_ftueService.Lock();
    if (!service) return;
    for (const auto& fleet : Fleets) {
        if (fleet) fleet->RallyId = String("");
    }
    // Removal comes before the alliance summary, which is built from the galaxy.
    if (const auto galaxy = service->Galaxy()) galaxy->RemoveRally(self);
    service->AddAllianceMessage(
        BuildMessage(512, [&](auto& fbb) { return FBBuilderHelpers::BuildDeleteMessage(fbb, Id); }),
        MessageTypes::DeleteMessage);
    SendAllianceSummary();
}

void FTUERally::SendSummaryMessage() {
    const auto service = m_ftueService.Lock();
    if (!service) return;
    service->AddAllianceMessage(BuildMessage(512, [&](auto& fbb) { return AllianceFBBuilder::BuildRally(fbb, *this); }),
                                MessageTypes::RallySummary);
    // Whoever sees the rally sees what each of its fleets brings: an ally's fleet that the client holds only by its
    // summary would count its strength and none of its ships.
    for (const auto& fleet : Fleets) {
        if (!fleet) continue;
        fleet->SendSummaryMessage();
        fleet->SendUnitsMessage();
    }
    SendAllianceSummary();
}

void FTUERally::SendAllianceSummary() {
    const auto service = m_ftueService.Lock();
    const auto galaxy = service ? service->Galaxy() : nullptr;
    const auto player = service ? service->FtuePlayer() : nullptr;
    if (!galaxy || !player) return;
    service->AddAllianceMessage(
        BuildMessage(512, [&](auto& fbb) { return AllianceFBBuilder::BuildSubscriptions(fbb, *galaxy, *player); }),
        MessageTypes::AllianceSubscription);
}

int64_t FTUERally::GetDepartureTime() const {
    if (DepartureTime > 0) return DepartureTime;
    const auto service = m_ftueService.Lock();
    // Until a time is set, the answer moves forward with the clock on every call.
    return (service ? service->CurrentTime() : 0) + DEPARTURE_DELAY_MS;
}

}  // namespace Brask
