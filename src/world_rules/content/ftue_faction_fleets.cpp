/*
 * Tracks one faction's fleets at one space node by stage of travel, and turns the passing of time
 * into landings, arrivals, battles and messages. Each stage has a list of fleets and a parallel
 * list of ids; the ids are what is described for saving, and SetupUnsavedReferences must turn them
 * back into fleets and bind the host before time-driven work can run. Update is the driver: it
 * lands returning fleets, moves the travelling ones, stations an inbound group that is due, then
 * announces a group in range and reports departures. Strength, Units and PlayerIds are derived
 * from the stationed fleets alone, so code that changes that list follows with CalculatePower.
 */
#include "world_rules/content/ftue_faction_fleets.h"

#include <algorithm>

#include "components/definitions/faction.h"
#include "components/definitions/factions.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/space_nodes.h"
#include "foundation/entity/entity_template.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/fb_builder_helpers.h"
#include "world_rules/wire/fleet_fb_builder.h"

namespace Brask {

namespace {

// Both lists change together, so that entry i of one names entry i of the other. Nothing here
// looks for duplicates; a caller that may add a fleet twice has to check first, as LaunchFleet
// does.
void AddTo(FTUEFleetList& fleets, std::vector<String>& ids, const Ref<FTUEFleet>& fleet) {
    fleets.push_back(fleet);
    ids.push_back(fleet->Id);
}

// Takes away one entry per list, the first match. ForgetFleet calls this for lists that may not
// hold the fleet at all.
void RemoveFrom(FTUEFleetList& fleets, std::vector<String>& ids, const Ref<FTUEFleet>& fleet) {
    RemoveFirst(fleets, fleet);
    RemoveFirst(ids, fleet->Id);
}

/// The fleets that the ids name; an id that names no fleet of the galaxy any more leaves both lists, which keeps them
/// parallel.
FTUEFleetList SetupFleetFromIds(const FTUEGalaxyContent& galaxy, std::vector<String>& fleetIds) {
    // With ids a, b, c and a galaxy that no longer knows b, the result is the fleets of a and c in
    // that order, and the ids shrink to a, c.
    FTUEFleetList fleets;
    std::vector<String> found;
    for (const auto& id : fleetIds) {
        if (auto fleet = galaxy.GetFleet(id)) {
            fleets.push_back(fleet);
            found.push_back(id);
        }
    }
    fleetIds = std::move(found);
    return fleets;
}

// Turns a missing definition into an exception that names it, so callers may dereference the
// result without a null check.
template <class T>
Ref<T> RequireDefinition(const IEntityTemplateProvider& templates, const String& name) {
    auto data = templates.FindData<T>(name);
    if (!data) throw KeyNotFoundError(fmt::format("The priority target's definition \"{}\" is missing", name));
    return data;
}

}  // namespace

// The fleet lists are left out on purpose of this set: only their ids are described, and
// SetupUnsavedReferences rebuilds the lists from them. A new fleet list needs an id list here and
// a line there, or its content is lost on restore.
void FTUEFactionFleets::Describe(Fields<FTUEFactionFleets>& fields) {
    fields.Add("Faction", &FTUEFactionFleets::Faction)
        .Add("StationedFleetIds", &FTUEFactionFleets::StationedFleetIds)
        .Add("LaunchedFleetIds", &FTUEFactionFleets::LaunchedFleetIds)
        .Add("EnrouteFleetIds", &FTUEFactionFleets::EnrouteFleetIds)
        .Add("ReturningFleetIds", &FTUEFactionFleets::ReturningFleetIds)
        .Add("RecentlyDepartedFleetIds", &FTUEFactionFleets::RecentlyDepartedFleetIds)
        .Add("InboundFleetGroup", &FTUEFactionFleets::InboundFleetGroup)
        .Add("InboundGroupWithinRange", &FTUEFactionFleets::InboundGroupWithinRange)
        .Add("Strength", &FTUEFactionFleets::Strength)
        .Add("SpawnDetails", &FTUEFactionFleets::SpawnDetails)
        .Add("PlayerIds", &FTUEFactionFleets::PlayerIds)
        .Add("Units", &FTUEFactionFleets::Units)
        .Add("TitleHolders", &FTUEFactionFleets::TitleHolders);
}

// Resets the entry for a faction and links it to its node, but does not bind the host. Until
// SetupUnsavedReferences does, the methods that lock m_ftueService skip their host work, and
// CreateNPCFleet returns null.
void FTUEFactionFleets::CreateNew(const Ref<FTUESpaceNodeContent>& spaceNode, const String& faction) {
    m_spaceNode = spaceNode;
    Faction = faction;
    for (auto* list : {&StationedFleets, &LaunchedFleets, &EnrouteFleets, &ReturningFleets, &RecentlyDepartedFleets}) {
        list->clear();
    }
    for (auto* ids :
         {&StationedFleetIds, &LaunchedFleetIds, &EnrouteFleetIds, &ReturningFleetIds, &RecentlyDepartedFleetIds}) {
        ids->clear();
    }
    InboundFleetGroup = nullptr;
    InboundGroupWithinRange = false;
    Strength = FTUEFleetStrength::CreateNew();
    SpawnDetails = nullptr;
    PlayerIds.Clear();
    Units = FTUEUnitGroup::CreateNew();
    TitleHolders.Clear();
}

// Needs the galaxy to hold its fleets already, since ids that it cannot resolve are dropped for
// good.
void FTUEFactionFleets::SetupUnsavedReferences(IFTUEWorldHost& ftueService, const Ref<FTUESpaceNodeContent>& node) {
    m_ftueService = &ftueService;
    m_spaceNode = node;
    const auto galaxy = ftueService.Galaxy();
    // Without a galaxy the ids stay as they are; resolving them against nothing would empty every
    // list.
    if (!galaxy) return;
    StationedFleets = SetupFleetFromIds(*galaxy, StationedFleetIds);
    LaunchedFleets = SetupFleetFromIds(*galaxy, LaunchedFleetIds);
    EnrouteFleets = SetupFleetFromIds(*galaxy, EnrouteFleetIds);
    ReturningFleets = SetupFleetFromIds(*galaxy, ReturningFleetIds);
    RecentlyDepartedFleets = SetupFleetFromIds(*galaxy, RecentlyDepartedFleetIds);
    if (InboundFleetGroup) InboundFleetGroup->SetupUnsavedReferences(*galaxy);
}

// A change in who is stationed makes the host check its requirements again. The power is not
// refreshed here, so that a caller adding several fleets, such as CheckArrivingGroups, can do it
// once at the end.
void FTUEFactionFleets::AddStationedFleet(const Ref<FTUEFleet>& fleet) {
    AddTo(StationedFleets, StationedFleetIds, fleet);
    if (const auto service = m_ftueService.Lock()) service->SetCheckRequirements();
}

void FTUEFactionFleets::RemoveStationedFleet(const Ref<FTUEFleet>& fleet) {
    RemoveFrom(StationedFleets, StationedFleetIds, fleet);
    if (const auto service = m_ftueService.Lock()) service->SetCheckRequirements();
}

void FTUEFactionFleets::AddLaunchedFleet(const Ref<FTUEFleet>& fleet) {
    AddTo(LaunchedFleets, LaunchedFleetIds, fleet);
}

void FTUEFactionFleets::RemoveLaunchedFleet(const Ref<FTUEFleet>& fleet) {
    RemoveFrom(LaunchedFleets, LaunchedFleetIds, fleet);
}

void FTUEFactionFleets::AddEnrouteFleet(const Ref<FTUEFleet>& fleet) {
    AddTo(EnrouteFleets, EnrouteFleetIds, fleet);
}

void FTUEFactionFleets::RemoveEnrouteFleet(const Ref<FTUEFleet>& fleet) {
    RemoveFrom(EnrouteFleets, EnrouteFleetIds, fleet);
}

void FTUEFactionFleets::AddReturningFleet(const Ref<FTUEFleet>& fleet) {
    AddTo(ReturningFleets, ReturningFleetIds, fleet);
}

void FTUEFactionFleets::RemoveReturningFleet(const Ref<FTUEFleet>& fleet) {
    RemoveFrom(ReturningFleets, ReturningFleetIds, fleet);
}

void FTUEFactionFleets::AddRecentlyDepartedFleet(const Ref<FTUEFleet>& fleet) {
    AddTo(RecentlyDepartedFleets, RecentlyDepartedFleetIds, fleet);
}

void FTUEFactionFleets::RemoveRecentlyDepartedFleet(const Ref<FTUEFleet>& fleet) {
    RemoveFrom(RecentlyDepartedFleets, RecentlyDepartedFleetIds, fleet);
}

// Clears the fleet from every stage and from the inbound group, whichever of them hold it.
void FTUEFactionFleets::ForgetFleet(const Ref<FTUEFleet>& fleet) {
    // Asked before the removals, because afterwards the list can no longer tell. It spares a fleet
    // that was not stationed the requirement check and the recalculation.
    const bool wasStationed = Contains(StationedFleets, fleet);
    if (wasStationed) RemoveStationedFleet(fleet);
    RemoveLaunchedFleet(fleet);
    RemoveEnrouteFleet(fleet);
    RemoveReturningFleet(fleet);
    RemoveRecentlyDepartedFleet(fleet);
    if (wasStationed) CalculatePower();
    if (!InboundFleetGroup || !Contains(InboundFleetGroup->Fleets, fleet)) return;
    InboundFleetGroup->RemoveFleet(fleet);
    if (!InboundFleetGroup->Fleets.empty()) return;
    // The group is gone with its last fleet; the client drops it only when it was told of it.
    if (InboundGroupWithinRange) SendDeleteFleetGroup(InboundFleetGroup->Id);
    InboundFleetGroup = nullptr;
    InboundGroupWithinRange = false;
}

// Only lists the fleet as launched; taking it off the stationed list is the work of FleetDeparted.
void FTUEFactionFleets::LaunchFleet(const Ref<FTUEFleet>& fleet) {
    // A fleet sent on while under way is listed here by that order, and handed here again as it arrives where it was
    // going; listed twice, it would stay listed after setting out, since that takes one entry away.
    if (Contains(EnrouteFleets, fleet) || Contains(ReturningFleets, fleet) || Contains(LaunchedFleets, fleet)) return;
    AddLaunchedFleet(fleet);
}

// A departure to another node is also noted for the next Update, which reports it and empties that
// list. The power is calculated after the removal, or the departed fleet would still count.
void FTUEFactionFleets::FleetDeparted(const Ref<FTUEFleet>& fleet, bool toOtherNode) {
    if (toOtherNode) AddRecentlyDepartedFleet(fleet);
    RemoveStationedFleet(fleet);
    CalculatePower();
}

// Moves the fleet from launched to en route and into the faction's inbound group. The caller gets
// that shared group, not a copy.
Ref<FTUEFleetGroup> FTUEFactionFleets::FleetEnroute(const Ref<FTUEFleet>& fleet) {
    AddEnrouteFleet(fleet);
    RemoveLaunchedFleet(fleet);
    AddFleetToGroup(fleet);
    return InboundFleetGroup;
}

// A faction has at most one inbound group per node, so a later fleet joins the group that is
// already on its way.
void FTUEFactionFleets::AddFleetToGroup(const Ref<FTUEFleet>& fleet) {
    if (!InboundFleetGroup) {
        InboundFleetGroup = Make<FTUEFleetGroup>();
        InboundFleetGroup->CreateNew(*fleet);
    }
    InboundFleetGroup->AddFleet(fleet);
    // The group has changed, so it must pass the range check again before CheckArrivingGroups may
    // land it.
    InboundGroupWithinRange = false;
}

// With no group to update, the fleet founds one, so the caller need not know whether a group
// exists.
void FTUEFactionFleets::UpdateFleetGroup(const Ref<FTUEFleet>& fleet) {
    if (InboundFleetGroup) {
        InboundFleetGroup->UpdateFleet(*fleet);
    } else {
        AddFleetToGroup(fleet);
    }
}

// Returning fleets do not join the inbound group: CheckReturningFleets lands each by its own
// arrival time.
void FTUEFactionFleets::FleetReturning(const Ref<FTUEFleet>& fleet) {
    AddReturningFleet(fleet);
    RemoveLaunchedFleet(fleet);
}

void FTUEFactionFleets::LandFleet(const Ref<FTUEFleet>& fleet) {
    RemoveStationedFleet(fleet);
    CalculatePower();
}

// Rebuilds the totals from nothing instead of adjusting them, so repeated calls do not add up.
// Each stationed fleet must have a Strength, which is dereferenced unchecked. PlayerIds is filled
// with fleet ids.
void FTUEFactionFleets::CalculatePower() {
    PlayerIds.Clear();
    if (!Strength) Strength = FTUEFleetStrength::CreateNew();
    if (!Units) Units = FTUEUnitGroup::CreateNew();
    Strength->Clear();
    Units->Clear();
    for (const auto& fleet : StationedFleets) {
        PlayerIds.Add(fleet->Id);
        Strength->Add(*fleet->Strength);
        Units->AddUnits(fleet->Units);
    }
}

// The order matters. Fleets that are home leave the returning list before the movement step would
// move them again, and arrivals are tested before the range check, so a group is announced at
// least one Update before it lands.
void FTUEFactionFleets::Update(IServiceContext& services, MessageBuffers& messageBytes, MessageTypeList& messageTypes) {
    // Holds a reference for the length of the call, so the entry outlives anything in it that lets
    // go of the last other one.
    const Ref<FTUEFactionFleets> self(this);
    CheckReturningFleets();
    UpdateFleetMovement(services, messageBytes, messageTypes);
    CheckArrivingGroups();
    CheckGroupsOutOfRange();
    if (!RecentlyDepartedFleets.empty()) {
        // Keeps the departures available after the list itself is emptied below.
        m_lastDepartures = RecentlyDepartedFleets;
        const auto node = SpaceNode();
        if (node) {
            node->SendFullUpdate();
            node->SendRecentlyDepartedMessage();
        }
        // Emptied even when the node is gone, and only after the node has sent its messages;
        // fleets and ids are cleared together to stay parallel.
        RecentlyDepartedFleets.clear();
        RecentlyDepartedFleetIds.clear();
    }
}

void FTUEFactionFleets::CheckReturningFleets() {
    const auto service = m_ftueService.Lock();
    if (!service) return;
    const int64_t now = service->CurrentTime();
    // The landing fleets are gathered first, because removing them inside the loop would change
    // the list being walked.
    FTUEFleetList landing;
    for (const auto& fleet : ReturningFleets) {
        // An arrival time equal to now counts as arrived. A fleet without travel info is passed
        // over and stays listed.
        if (fleet->TravelInfo && fleet->TravelInfo->GetArrivalTime() <= now) landing.push_back(fleet);
    }
    for (const auto& fleet : landing) {
        // A fleet that is home already is no longer a departure, so the last step of this same
        // Update does not report it.
        RemoveRecentlyDepartedFleet(fleet);
        RemoveReturningFleet(fleet);
        fleet->LandInBase();
    }
    if (!landing.empty()) service->SetCheckRequirements();
}

// En route and returning fleets move on every call, launched ones only when they ask to. The
// fleets are copied into one list first, so the loop stays valid even if a move shifts a fleet
// between lists.
void FTUEFactionFleets::UpdateFleetMovement(IServiceContext& services, MessageBuffers& messageBytes,
                                            MessageTypeList& messageTypes) {
    FTUEFleetList moving = EnrouteFleets;
    moving.insert(moving.end(), ReturningFleets.begin(), ReturningFleets.end());
    for (const auto& fleet : LaunchedFleets) {
        if (fleet->ShouldMove()) moving.push_back(fleet);
    }
    for (const auto& fleet : moving) fleet->Move(services, messageBytes, messageTypes);
}

void FTUEFactionFleets::CheckArrivingGroups() {
    const auto service = m_ftueService.Lock();
    // The range flag is a condition of landing. If a group enters range at 1000 and arrives at
    // 1500, an Update at 1200 announces it and one at 1500 lands it; if the first Update comes at
    // 1600, that one only announces it and the next lands it.
    if (!service || !InboundFleetGroup || !InboundGroupWithinRange) return;
    if (service->CurrentTime() < InboundFleetGroup->ArrivalTime) return;
    // This reference keeps the group alive until its fleets are handled.
    const auto group = InboundFleetGroup;
    const auto node = SpaceNode();
    SendDeleteFleetGroup(group->Id);
    const FTUEFleetList arrived = group->Fleets;
    for (const auto& fleet : arrived) {
        fleet->ArriveAtNode(node);
        RemoveEnrouteFleet(fleet);
        RemoveRecentlyDepartedFleet(fleet);
        AddStationedFleet(fleet);
    }
    CalculatePower();
    // The group is cleared before the activities start, so whatever they set off finds the fleets
    // stationed and no group inbound.
    InboundFleetGroup = nullptr;
    InboundGroupWithinRange = false;
    UpdateFleetActivities(arrived);
}

// Marks the group as in range once its time has come. The summary goes out on each call from then
// on, not just the first, until the group lands or is dropped.
void FTUEFactionFleets::CheckGroupsOutOfRange() {
    const auto service = m_ftueService.Lock();
    if (!service || !InboundFleetGroup) return;
    if (service->CurrentTime() < InboundFleetGroup->GetTimeToEnterVisibleRange()) return;
    InboundGroupWithinRange = true;
    SendFleetGroupSummary();
}

// Decides what newly arrived fleets do: first beat a priority target, then fight an opposing
// faction, and otherwise mine or finish.
void FTUEFactionFleets::UpdateFleetActivities(const FTUEFleetList& fleets) {
    const auto node = SpaceNode();
    if (!node) return;
    // A priority target's own arrival neither defeats it nor, since the faction opposing "None" is "None" again,
    // starts a battle with itself.
    const bool isNone = Faction == Brask::Faction::None;
    if (!isNone && node->HasPriorityTargetFleet()) {
        const auto service = m_ftueService.Lock();
        const auto guardEntry = node->GetFactionFleets(Brask::Faction::None);
        // The guards are copied and the fit units recorded before hull is lost and the target
        // defeated, because the host's report at the end needs the state from before the fight.
        const FTUEFleetList guards = guardEntry ? guardEntry->StationedFleets : FTUEFleetList();
        FTUEFleetUnits unitsBefore;
        AddFitUnits(fleets, unitsBefore);
        AddFitUnits(guards, unitsBefore);
        if (service) {
            // The loss is worked out once for the arriving fleets together, then the same figure
            // is applied to each.
            const double loss = service->PriorityTargetHullLoss(*node, fleets);
            for (const auto& fleet : fleets) fleet->LoseHull(loss);
        }
        node->DefeatPriorityTargets();
        if (service) service->PriorityTargetDefeated(*node, fleets, guards, unitsBefore);
    }
    if (!isNone && node->HasOpposingFaction(Faction)) {
        node->StartBattle(fleets);
        // A battle takes over the fleets, so they get neither a mining nor a completion call, and
        // no full update is sent from here.
        return;
    }
    for (const auto& fleet : fleets) {
        if (node->MiningActivity) {
            fleet->OnResourcesAvailable();
        } else {
            fleet->OnActivitiesComplete();
        }
    }
    node->SendFullUpdate();
}

void FTUEFactionFleets::OnCombatEnd() {
    // The winners come out of the round with the hull that it cost them, which the node shows from now on.
    CalculatePower();
    // A copy, so that a fleet leaving the stationed list during its own callback does not disturb
    // the loop.
    const FTUEFleetList fleets = StationedFleets;
    for (const auto& fleet : fleets) fleet->OnCombatEnd();
}

// Returns null when the host or node is missing, so callers must check the result.
Ref<FTUEFleet> FTUEFactionFleets::CreateNPCFleet(const IEntityTemplateProvider& templates,
                                                 const Map<String, int64_t>& units,
                                                 const Ref<FTUEPveFleetSpawnDetails>& spawnDetails) {
    const auto service = m_ftueService.Lock();
    const auto node = SpaceNode();
    if (!service || !node) return nullptr;
    auto fleet = Make<FTUEFleet>();
    fleet->CreateNewNPCFleet(*service, templates, Faction, units, node, spawnDetails);
    // A fleet already in combat after its creation is left alone; stopping its activity would pull
    // it out of the fight.
    if (fleet->Activity != FleetActivity::Combat) fleet->StopActivityAndMove(node, false);
    // The galaxy is where SetupFleetFromIds looks up ids, so a fleet missing from it would drop
    // out of these lists on the next restore.
    if (const auto galaxy = service->Galaxy()) galaxy->AddFleet(fleet);
    CalculatePower();
    node->SendFullUpdate();
    return fleet;
}

// Picks the target's ship through a chain of definitions: the sector's first difficulty and its
// sentiment, the first neutral faction of that sentiment, and that faction's first ship. A missing
// node, sector or sector definition gives null, while a gap further down the chain throws.
Ref<FTUEFleet> FTUEFactionFleets::CreatePriorityTargetFleet(const IEntityTemplateProvider& templates, int64_t ships) {
    const auto node = SpaceNode();
    const auto sector = node ? node->Sector() : nullptr;
    if (!sector || !sector->SectorDef) return nullptr;
    const auto& sectorDef = *sector->SectorDef;
    if (sectorDef.SectorDifficulties.empty() || !sectorDef.SectorDifficulties.front()) {
        throw KeyNotFoundError(fmt::format("The sector \"{}\" names no difficulty", sector->Template));
    }
    const auto difficulty =
        RequireDefinition<SectorDifficultyData>(templates, sectorDef.SectorDifficulties.front()->Difficulty);
    const auto sentiment = RequireDefinition<SectorSentimentDefinitionData>(templates, sectorDef.SectorSentiment);
    if (!sentiment->Neutral || sentiment->Neutral->PveWeights.empty() || !sentiment->Neutral->PveWeights.front()) {
        throw KeyNotFoundError(fmt::format("The sentiment \"{}\" has no neutral faction", sectorDef.SectorSentiment));
    }
    // This faction selects the ship and the spawn details; the fleet itself is created under the
    // entry's own Faction.
    const String npcFaction = sentiment->Neutral->PveWeights.front()->Faction;
    SpawnDetails = Make<FTUEPveFleetSpawnDetails>();
    SpawnDetails->CreateNew(*difficulty, npcFaction);
    const auto factionDef = RequireDefinition<NPCFactionDefinitionData>(templates, npcFaction);
    if (factionDef->AvailableShips.empty()) {
        throw KeyNotFoundError(fmt::format("The faction \"{}\" has no ships", npcFaction));
    }
    Map<String, int64_t> units;
    // At least one ship is made: a count of 0 or -3 becomes 1, and 4 stays 4.
    units.Add(factionDef->AvailableShips.front(), std::max<int64_t>(ships, 1));
    return CreateNPCFleet(templates, units, SpawnDetails);
}

void FTUEFactionFleets::DefeatAllFleets() {
    // A copy, since disbanding may take fleets off the stationed list while the loop runs.
    const FTUEFleetList fleets = StationedFleets;
    for (const auto& fleet : fleets) {
        // A destroyed fleet's units are lost: none of them goes back to its owner.
        for (const auto& stack : fleet->Units) {
            stack->ActiveCount = 0;
            stack->CurrentHealth = 0;
        }
        fleet->Disband();
    }
    SpawnDetails = nullptr;
}

void FTUEFactionFleets::SendFleetGroupSummary() {
    const auto service = m_ftueService.Lock();
    if (!service) return;
    // Weak references let the dispatched work give up quietly if the entry or host is gone by
    // then. The message is built inside it, so it shows the group as it is at that moment, with
    // the player's summary added when there is a player.
    service->Dispatch([self = WeakRef<FTUEFactionFleets>(this), weakService = WeakRef<IFTUEWorldHost>(service)] {
        const auto entry = self.Lock();
        const auto ftueService = weakService.Lock();
        if (!entry || !ftueService) return;
        const auto node = entry->SpaceNode();
        const auto sector = node ? node->Sector() : nullptr;
        if (!sector) return;
        MessageBuffers messageBytes;
        MessageTypeList messageTypes;
        entry->BuildFleetGroupSummary(messageBytes, messageTypes);
        if (const auto player = ftueService->FtuePlayer()) player->BuildPlayerSummary(messageBytes, messageTypes);
        ftueService->ComposeAndSendOfNode(FBWriter::ToBytes(messageBytes, messageTypes), sector->Id, *node);
    });
}

// Appends nothing when there is no inbound group, which can happen if the group lands before the
// dispatched summary is built.
void FTUEFactionFleets::BuildFleetGroupSummary(MessageBuffers& messageBytes, MessageTypeList& messageTypes) const {
    if (!InboundFleetGroup) return;
    AppendMessage(messageBytes, messageTypes, MessageTypes::FleetGroupSummary, 512,
                  [&](auto& fbb) { return FleetFBBuilder::BuildFleetGroup(fbb, *InboundFleetGroup); });
}

// The id is captured by value because callers drop the group right after this call, and the
// dispatched work must not depend on it.
void FTUEFactionFleets::SendDeleteFleetGroup(const String& groupId) {
    const auto service = m_ftueService.Lock();
    if (!service) return;
    service->Dispatch(
        [groupId, self = WeakRef<FTUEFactionFleets>(this), weakService = WeakRef<IFTUEWorldHost>(service)] {
            const auto entry = self.Lock();
            const auto ftueService = weakService.Lock();
            const auto node = entry ? entry->SpaceNode() : nullptr;
            const auto sector = node ? node->Sector() : nullptr;
            if (!ftueService || !sector) return;
            MessageBuffers messageBytes;
            MessageTypeList messageTypes;
            FBBuilderHelpers::CreateDeleteMessage(groupId, messageBytes, messageTypes);
            ftueService->ComposeAndSendOfNode(FBWriter::ToBytes(messageBytes, messageTypes), sector->Id, *node);
        });
}

}  // namespace Brask
