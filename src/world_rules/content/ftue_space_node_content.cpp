/*
 * Keeps the state of one space node and tells clients when it changes. Fleet events are passed to
 * the entry of the fleet's faction, while battles and mining are handled on the node itself.
 * Update advances the entries first, then mining, and finally clears a combat that has ended.
 * Messages are queued on the world host and built when their action runs, so they show the node as
 * it is then. SetupUnsavedReferences supplies the world and sector links on which sending depends.
 */
#include "world_rules/content/ftue_space_node_content.h"

#include <utility>

#include "components/definitions/faction.h"
#include "components/definitions/space_nodes.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "services/game/world/space_node_data_service.h"
#include "world_rules/content/ftue_combat.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_mining_activity.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/wire/fb_builder_helpers.h"
#include "world_rules/wire/fleet_fb_builder.h"
#include "world_rules/wire/space_node_fb_builder.h"

namespace Brask {

namespace {

/// Builds a node's table when the action runs, from the node as it is then, and delivers it alone on the node or on
/// its sector. A table whose builder yields nothing is not sent.
template <class Build>
void QueueNodeAction(FTUESpaceNodeContent& node, MessageTypes type, size_t capacity, bool toSector, Build build) {
    // A node that is not linked to a world drops the message without an error.
    const auto service = node.FtueService();
    if (!service) return;
    // The action outlives this call, so it copies its arguments, `build` included, and refers to
    // node and world weakly. A builder passed in must not capture locals of its caller by
    // reference.
    service->Dispatch([self = WeakRef<FTUESpaceNodeContent>(&node), weakService = WeakRef<IFTUEWorldHost>(service),
                       type, capacity, toSector, build] {
        const auto current = self.Lock();
        const auto ftueService = weakService.Lock();
        if (!current || !ftueService) return;
        String destination = current->Id;
        // Messages for the sector go out under the sector's id, so a node without one has nowhere
        // to send them and gives up before building anything.
        if (toSector) {
            const auto sector = current->Sector();
            if (!sector) return;
            destination = sector->Id;
        }
        flatbuffers::FlatBufferBuilder fbb(capacity);
        const auto root = build(fbb, *current, *ftueService);
        // Has to be tested before Finish, which needs a real root table. This is how a builder
        // cancels its message at the last moment.
        if (root.IsNull()) return;
        fbb.Finish(root);
        ftueService->ComposeAndSendOfNode(FBWriter::ToBytes(fbb.Release(), type), destination, *current);
    });
}

}  // namespace

// The links to the world and the sector are left out, as is the flag for a queued departures
// message. SetupUnsavedReferences puts the two links back.
void FTUESpaceNodeContent::Describe(Fields<FTUESpaceNodeContent>& fields) {
    fields.Add("Id", &FTUESpaceNodeContent::Id)
        .Add("Template", &FTUESpaceNodeContent::Template)
        .Add("IsPlanet", &FTUESpaceNodeContent::IsPlanet)
        .Add("Faction", &FTUESpaceNodeContent::Faction)
        .Add("PosX", &FTUESpaceNodeContent::PosX)
        .Add("PosY", &FTUESpaceNodeContent::PosY)
        .Add("Combat", &FTUESpaceNodeContent::Combat)
        .Add("MiningActivity", &FTUESpaceNodeContent::MiningActivity)
        .Add("FleetsByFaction", &FTUESpaceNodeContent::FleetsByFaction)
        .Add("HyperspaceRadius", &FTUESpaceNodeContent::HyperspaceRadius)
        .Add("ConflictScoreRate", &FTUESpaceNodeContent::ConflictScoreRate)
        .Add("Governor", &FTUESpaceNodeContent::Governor);
}

// Throws when the sector is null or the template is unknown. The sector is only read for its
// faction here and is not stored as the node's link; SetupUnsavedReferences does that.
void FTUESpaceNodeContent::CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const String& id,
                                     const String& nodeTemplate, float x, float y,
                                     const Ref<FTUESectorContent>& sector) {
    if (!sector) throw ArgumentError("A space node needs its sector");
    m_ftueService = &ftueService;
    Id = id;
    Template = nodeTemplate;
    PosX = x;
    PosY = y;
    Faction = sector->Faction;
    ConflictScoreRate = 0;

    const auto& templates = services.EntityManager()->EntityTemplateProvider();
    // A missing template provider is no error in itself: the definition is then null, and the
    // check on `nodeData` below decides whether creation fails.
    const auto definition = templates ? templates->FindData<SpaceNodeDefinitionData>(nodeTemplate) : nullptr;
    const auto nodeData = services.GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(definition);
    if (!nodeData) throw KeyNotFoundError(fmt::format("The space node \"{}\" is not defined", nodeTemplate));
    IsPlanet = nodeData->IsPlanet();

    Combat = nullptr;
    MiningActivity = nullptr;
    const auto& resources = nodeData->MiningResources();
    // The activity exists only for a named item with a positive amount; an amount of 0 leaves it
    // null. The mining methods read null as a node that cannot be mined.
    if (resources && !resources->Item.IsNullOrEmpty() && resources->Amount > 0) {
        MiningActivity = Make<FTUEMiningActivity>();
        MiningActivity->CreateNew(resources->Item, resources->Amount, this);
    }
    HyperspaceRadius = nodeData->HyperspaceRadius();

    FleetsByFaction.clear();
    // All three entries are made up front, so a lookup finds a side even before it has fleets
    // here. The names are written in full because the member `Faction` would otherwise hide them.
    for (const char* faction : {Brask::Faction::None, Brask::Faction::Commonwealth, Brask::Faction::Dominion}) {
        auto entry = Make<FTUEFactionFleets>();
        entry->CreateNew(this, faction);
        FleetsByFaction.push_back(entry);
    }
}

void FTUESpaceNodeContent::SetupUnsavedReferences(IFTUEWorldHost& ftueService, const Ref<FTUESectorContent>& sector) {
    m_ftueService = &ftueService;
    m_sector = sector;
    for (const auto& entry : FleetsByFaction) entry->SetupUnsavedReferences(ftueService, this);
    if (MiningActivity) {
        // The activity is linked through the galaxy, so while the world has none it stays
        // unlinked.
        if (const auto galaxy = ftueService.Galaxy()) MiningActivity->SetupUnsavedReferences(*galaxy, this);
    }
    if (Combat) Combat->SetupUnsavedReferences(this);
}

void FTUESpaceNodeContent::Update(IServiceContext& services, MessageBuffers& messageBytes,
                                  MessageTypeList& messageTypes) {
    // Holds a strong reference for the whole tick, so the node survives even if something called
    // below drops the last other one.
    const Ref<FTUESpaceNodeContent> self(this);
    // The count is read once and entries are reached by index, so one appended during the tick
    // does no harm and waits for the next. Removing one would make the index run past the end.
    const size_t entries = FleetsByFaction.size();
    for (size_t i = 0; i < entries; ++i) FleetsByFaction[i]->Update(services, messageBytes, messageTypes);
    const auto service = FtueService();
    // The entries have been updated by now even without a world; mining and combat need its clock
    // and are skipped.
    if (!service) return;
    const int64_t now = service->CurrentTime();
    if (MiningActivity) MiningActivity->Update(now);
    // The local reference keeps the combat alive through the condition, whatever CheckForEnd sets
    // off.
    if (const auto combat = Combat; combat && combat->CheckForEnd(now)) {
        // Cleared before the entries hear of the end, so whatever they do in response finds a node
        // without a combat.
        Combat = nullptr;
        for (size_t i = 0; i < entries; ++i) FleetsByFaction[i]->OnCombatEnd();
        // Withdraws the round summary that StartBattle queued for the node.
        RemoveMessageFromSpaceNode(MessageTypes::CombatRoundSummary);
        SendFullUpdate();
        service->SetCheckRequirements();
    }
}

// Fleet events.

void FTUESpaceNodeContent::LaunchFleet(const Ref<FTUEFleet>& fleet) {
    // A fleet whose faction has no entry here is ignored silently. The other forwarding methods
    // below treat it the same way.
    if (const auto entry = GetFactionFleets(fleet->Faction)) entry->LaunchFleet(fleet);
}

void FTUESpaceNodeContent::RemoveLaunchedFleet(const Ref<FTUEFleet>& fleet) {
    if (const auto entry = GetFactionFleets(fleet->Faction)) entry->RemoveLaunchedFleet(fleet);
}

void FTUESpaceNodeContent::FleetDeparted(const Ref<FTUEFleet>& fleet, bool toOtherNode) {
    if (const auto entry = GetFactionFleets(fleet->Faction)) entry->FleetDeparted(fleet, toOtherNode);
}

Ref<FTUEFleetGroup> FTUESpaceNodeContent::FleetEnroute(const Ref<FTUEFleet>& fleet) {
    const auto entry = GetFactionFleets(fleet->Faction);
    // Callers must expect null, which is the answer when the fleet's faction has no entry.
    return entry ? entry->FleetEnroute(fleet) : nullptr;
}

void FTUESpaceNodeContent::UpdateFleetGroup(const Ref<FTUEFleet>& fleet) {
    if (const auto entry = GetFactionFleets(fleet->Faction)) entry->UpdateFleetGroup(fleet);
}

void FTUESpaceNodeContent::FleetReturning(const Ref<FTUEFleet>& fleet) {
    if (const auto entry = GetFactionFleets(fleet->Faction)) entry->FleetReturning(fleet);
}

void FTUESpaceNodeContent::LandFleet(const Ref<FTUEFleet>& fleet) {
    // Done before the entry is looked up, so the fleet leaves the mining activity even when no
    // entry can land it. The full update goes out only after a landing.
    StopMining(fleet);
    const auto entry = GetFactionFleets(fleet->Faction);
    if (!entry) return;
    entry->LandFleet(fleet);
    SendFullUpdate();
}

// Queries.

Ref<FTUEFactionFleets> FTUESpaceNodeContent::GetFactionFleets(const String& faction) const {
    // An entry is returned even when it holds no fleets; null means only that the faction has none
    // at this node.
    for (const auto& entry : FleetsByFaction) {
        if (entry->Faction == faction) return entry;
    }
    return nullptr;
}

bool FTUESpaceNodeContent::HasStationedFleets() const {
    for (const auto& entry : FleetsByFaction) {
        if (!entry->StationedFleets.empty()) return true;
    }
    return false;
}

bool FTUESpaceNodeContent::HasFleet(const String& faction) const {
    for (const auto& entry : FleetsByFaction) {
        if (entry->Faction == faction && !entry->StationedFleets.empty()) return true;
    }
    return false;
}

// Looks at stationed fleets alone. It is also false when the opposing faction has no entry here.
bool FTUESpaceNodeContent::HasOpposingFaction(const String& faction) const {
    const auto entry = GetFactionFleets(Brask::Faction::GetOpposingFaction(faction));
    return entry && !entry->StationedFleets.empty();
}

bool FTUESpaceNodeContent::HasPriorityTargetFleet() const {
    if (!HasStationedFleets()) return false;
    const auto entry = GetFactionFleets(Brask::Faction::None);
    // The `SpawnDetails` of the None entry mark the priority target, but they count only while
    // some fleet, of whichever faction, is stationed at the node.
    return entry && entry->SpawnDetails;
}

// Spawning.

Ref<FTUEFleet> FTUESpaceNodeContent::CreateNPCFleet(const String& faction, const IEntityTemplateProvider& templates,
                                                    const Map<String, int64_t>& units) {
    for (const auto& entry : FleetsByFaction) {
        // A side gets a new fleet only while it has none stationed, so a repeated call returns
        // null for as long as the first fleet stands here.
        if (entry->StationedFleets.empty() && entry->Faction == faction) {
            return entry->CreateNPCFleet(templates, units, nullptr);
        }
    }
    return nullptr;
}

void FTUESpaceNodeContent::CreatePriorityTargetFleet(const IEntityTemplateProvider& templates, int64_t ships) {
    // Any stationed fleet, whatever its faction, prevents the spawn.
    if (HasStationedFleets()) return;
    const auto entries = FleetsByFaction;
    for (const auto& entry : entries) {
        if (entry->Faction == Brask::Faction::None) entry->CreatePriorityTargetFleet(templates, ships);
    }
}

void FTUESpaceNodeContent::DefeatPriorityTargets() {
    if (!HasStationedFleets()) return;
    // Works on a copy of the list, so the loop stays valid should defeating fleets alter the
    // node's own.
    const auto entries = FleetsByFaction;
    for (const auto& entry : entries) {
        if (entry->Faction == Brask::Faction::None) entry->DefeatAllFleets();
    }
}

// Combat.

void FTUESpaceNodeContent::StartBattle(const std::vector<Ref<FTUEFleet>>& newFleets) {
    const auto service = FtueService();
    const auto dominion = GetFactionFleets(Brask::Faction::Dominion);
    const auto commonwealth = GetFactionFleets(Brask::Faction::Commonwealth);
    if (!service || !dominion || !commonwealth) return;
    // Asked before anything changes: when the world decides on no battle, the node keeps its state
    // and no message is sent.
    const auto outcome = service->DecideBattle(*this, newFleets);
    if (!outcome) return;
    Combat = Make<FTUECombat>();
    // Only the stationed fleets of Dominion and Commonwealth take part; those of the None entry
    // stay out.
    Combat->CreateNew(dominion->StationedFleets, commonwealth->StationedFleets, this);
    Combat->StartBattle(outcome->Winner, service->CurrentTime(), outcome->RoundLength, outcome->WinnerHullLoss);
    SendCombatRoundMessage();
    SendFullUpdate();
}

void FTUESpaceNodeContent::StopBattle() {
    // Only raises a flag. The combat stays in place until a later Update finds that CheckForEnd
    // agrees, and the clean-up and messages happen there.
    if (Combat) Combat->ShouldEnd = true;
}

void FTUESpaceNodeContent::DefeatAllOpposingFactionFleets(const String& winner) {
    // An empty winner stands for the player's own faction. If there is no player to take it from,
    // no fleet is defeated.
    String winning = winner;
    if (winning.IsNullOrEmpty()) {
        const auto service = FtueService();
        const auto player = service ? service->FtuePlayer() : nullptr;
        if (!player) return;
        winning = player->Faction;
    }
    const String opposing = Brask::Faction::GetOpposingFaction(winning);
    const auto entries = FleetsByFaction;
    for (const auto& entry : entries) {
        if (entry->Faction == opposing) entry->DefeatAllFleets();
    }
}

bool FTUESpaceNodeContent::MiningActive() const {
    if (!MiningActivity) return false;
    const auto service = FtueService();
    // With an activity present the answer is yes, unless the world counts mining only while fleets
    // mine; then at least one fleet must be in it. A node without a world also answers yes.
    return !service || !service->MiningMeansFleetsMining() || !MiningActivity->Fleets.empty();
}

// Mining.

void FTUESpaceNodeContent::StartMining(const Ref<FTUEFleet>& fleet) {
    if (!MiningActivity) return;
    // Read before the fleet is added, to see whether this changes the answer. Where only mining
    // fleets count, the first fleet turns it from false to true and the sector is told; a second
    // leaves it true and only the node's mining message goes out.
    const bool wasMining = MiningActive();
    MiningActivity->AddFleet(fleet);
    SendMiningMessage();
    if (MiningActive() != wasMining) SendSpaceNodeSummaryToSector();
}

void FTUESpaceNodeContent::StopMining(const Ref<FTUEFleet>& fleet) {
    if (!MiningActivity) return;
    // Must be read before the removal. With two fleets mining, the first to stop leaves the answer
    // true, so no summary is sent.
    const bool wasMining = MiningActive();
    MiningActivity->RemoveFleet(fleet);
    SendMiningMessage();
    // Where the summary says "mining" only while fleets mine, the last one to stop changes it.
    if (MiningActive() != wasMining) SendSpaceNodeSummaryToSector();
}

// Messages.

void FTUESpaceNodeContent::SendSpaceNodeSummaryToSector() {
    QueueNodeAction(*this, MessageTypes::SpaceNodeSummary, 512, true, [](auto& fbb, const auto& node, auto&) {
        return SpaceNodeFBBuilder::BuildSpaceNodeSummary(fbb, node);
    });
}

void FTUESpaceNodeContent::SendFleetDetailsToSpaceNode() {
    QueueNodeAction(*this, MessageTypes::FleetActivityDetail, 512, false, [](auto& fbb, const auto& node, auto&) {
        return SpaceNodeFBBuilder::BuildFleetActivity(fbb, node);
    });
}

void FTUESpaceNodeContent::SendSpaceNodeFleetSummaryToSector() {
    QueueNodeAction(*this, MessageTypes::StationedFleetsAggregate, 512, true, [](auto& fbb, const auto& node, auto&) {
        return FleetFBBuilder::BuildStationedFleetsAggregates(fbb, node);
    });
}

void FTUESpaceNodeContent::SendFullUpdate() {
    // Queues three separate messages, two for the sector and one for the node. Each is built when
    // its own action runs, so changes made after this call but before then still show.
    SendSpaceNodeSummaryToSector();
    SendFleetDetailsToSpaceNode();
    SendSpaceNodeFleetSummaryToSector();
}

void FTUESpaceNodeContent::SendRecentlyDepartedMessage() {
    // One message tells of the departures of every side since the last one: a side that departs before it is built
    // joins it, and what it told is not told again by the next. With no world or sector to tell, none waits.
    if (!FtueService() || !Sector()) return;
    // Sets the flag and reads its old value in one step. If two sides depart before the action
    // runs, the first call queues it and the second returns here; the one message then covers
    // both.
    if (std::exchange(m_departuresMessageQueued, true)) return;
    QueueNodeAction(*this, MessageTypes::FleetDepartures, 1024, true, [](auto& fbb, auto& node, auto& service) {
        // Lowered as soon as the action runs, so the next departure queues a new message. If it
        // stayed raised, later departures would never be announced.
        node.m_departuresMessageQueued = false;
        const auto table = SpaceNodeFBBuilder::BuildFleetDepartures(fbb, node, 0, service.CurrentTime());
        // Must follow the building of the table, which tells of the very departures forgotten
        // here.
        for (const auto& entry : node.FleetsByFaction) entry->ForgetLastDepartures();
        return table;
    });
}

void FTUESpaceNodeContent::SendMiningMessage() {
    QueueNodeAction(*this, MessageTypes::MiningActivityDetail, 512, false,
                    [](auto& fbb, const auto& node, auto& ftueService) {
                        using Root = decltype(SpaceNodeFBBuilder::BuildMiningActivity(fbb, node, 0));
                        // Both returns of the lambda need the same type, so the empty case returns
                        // a default root, which QueueNodeAction takes as nothing to send.
                        if (!node.MiningActivity) return Root();
                        return SpaceNodeFBBuilder::BuildMiningActivity(fbb, node, ftueService.CurrentTime());
                    });
}

void FTUESpaceNodeContent::SendCombatRoundMessage() {
    QueueNodeAction(*this, MessageTypes::CombatRoundSummary, 1024, false, [](auto& fbb, const auto& node, auto&) {
        using Root = decltype(SpaceNodeFBBuilder::BuildCombatRoundSummary(fbb, node));
        // A round that ended before the action ran has nothing left to show.
        if (!node.Combat) return Root();
        return SpaceNodeFBBuilder::BuildCombatRoundSummary(fbb, node);
    });
}

void FTUESpaceNodeContent::RemoveMessageFromSpaceNode(MessageTypes messageType) {
    QueueNodeAction(*this, MessageTypes::RemoveUpdateMessage, 512, false,
                    [messageType](auto& fbb, const auto& node, auto&) {
                        // Two types are in play: the message itself goes out as
                        // RemoveUpdateMessage, while `messageType` names the one to be withdrawn.
                        // It is captured by value because the action runs after this method has
                        // returned.
                        return FBBuilderHelpers::BuildRemoveMessage(fbb, node.Id, messageType);
                    });
}

}  // namespace Brask
