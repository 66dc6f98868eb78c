// Builds the local world's content from arbitrary input and writes every table of it. Building may refuse content
// that lacks what a table must carry, but whatever is written must pass the verifier and the message parser.

#include <fuzzer/FuzzedDataProvider.h>

#include "network/messages/message_parser.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/alliance_fb_builder.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/commander_fb_builder.h"
#include "world_rules/wire/fleet_fb_builder.h"
#include "world_rules/wire/galaxy_fb_builder.h"
#include "world_rules/wire/inventory_fb_builder.h"
#include "world_rules/wire/player_fb_builder.h"
#include "world_rules/wire/sector_fb_builder.h"
#include "world_rules/wire/space_node_fb_builder.h"

using namespace Brask;

namespace {

/// Keeps nothing: the content is built by hand, and the host only has to exist.
class SilentHost final : public IFTUEWorldHost {
public:
    // A constant clock keeps the outcome dependent on the fuzz input alone, so a saved input
    // replays the same way.
    int64_t CurrentTime() const override { return 0; }
    // Content that asks this host for its player or galaxy gets null. The player and galaxy built
    // below are handed to the builders directly, not through the host.
    Ref<FTUEPlayerContent> FtuePlayer() const override { return nullptr; }
    Ref<FTUEGalaxyContent> Galaxy() const override { return nullptr; }
    void AddPlayerMessage(FinishedBuffer, MessageTypes) override {}
    void AddAllianceMessage(FinishedBuffer, MessageTypes) override {}
    void ComposeAndSend(const Bytes&, const String&) override {}
    void Dispatch(Action) override {}
    void SetCheckRequirements() override {}
    std::optional<int32_t> TutorialTargetSlotId() const override { return std::nullopt; }
};

// Draws world content from one shared stream of fuzz bytes. Each call consumes some of it, so
// adding, removing or reordering a draw changes what the later draws yield and what a saved corpus
// input means. Once the bytes run out, draws fall to their lowest value: flags are false, counts
// 0, texts null and integers the type's minimum.
class Content {
public:
    // Holds a reference, so the provider must outlive this object. The entry function also draws
    // from the same provider directly.
    explicit Content(FuzzedDataProvider& input) : m_input(input) {}

    /// Mostly a usable text, sometimes none, empty or odd.
    String Text() {
        // Seven of the ten outcomes give one of just six strings, "t0" to "t5", so ids and names
        // often repeat across objects and duplicates and matching references arise. A draw of 0,
        // which exhausted input also gives, is the null string, distinct from the empty one of
        // case 1.
        switch (m_input.ConsumeIntegralInRange(0, 9)) {
            case 0: return String();
            case 1: return "";
            case 2: return m_input.ConsumeRandomLengthString(64);
            default: return fmt::format("t{}", m_input.ConsumeIntegralInRange(0, 5));
        }
    }
    int64_t Long() { return m_input.ConsumeIntegral<int64_t>(); }
    int32_t Int() { return m_input.ConsumeIntegral<int32_t>(); }
    // Covers the whole finite range, negative values included, but never gives NaN or infinity.
    double Real() { return m_input.ConsumeFloatingPoint<double>(); }
    bool Flag() { return m_input.ConsumeBool(); }
    // The bound is inclusive: the default gives 0 to 3. Exhausted input gives 0, so the loops that
    // count with this stop growing the content.
    size_t Count(size_t most = 3) { return m_input.ConsumeIntegralInRange<size_t>(0, most); }
    template <class E>
    E Enum(int last) {
        // `last` is the highest value to draw, not a count: `Enum<CommanderStatus>(2)` gives 0, 1
        // or 2. Nothing ties it to the enum, so an enumerator above it stays untested until the
        // call is changed.
        return static_cast<E>(m_input.ConsumeIntegralInRange(0, last));
    }

    Ref<FTUEFleetStrength> Strength() {
        // One draw in eight gives no strength at all, so the builders also meet a null here.
        if (m_input.ConsumeIntegralInRange(0, 7) == 0) return nullptr;
        auto strength = FTUEFleetStrength::CreateNew();
        // The keys stay those that CreateNew put there; just their values are replaced.
        for (auto& [type, value] : strength->DamageStrengths) value = Real();
        return strength;
    }
    Ref<FTUEPointProgressState> Progress() {
        // Null half of the time, which is a different case from a state whose two lists are empty.
        if (Flag()) return nullptr;
        auto state = Make<FTUEPointProgressState>();
        // The count is drawn once, when the loop starts, so the draws inside the body don't affect
        // how often it runs.
        for (size_t i = Count(); i > 0; --i) state->Timeline.push_back(FTUEProgressTimeline::CreateNew(Long(), Long()));
        for (size_t i = Count(); i > 0; --i)
            state->ItemCompletion.push_back(FTUEProgressTimeline::CreateNew(Long(), Long()));
        return state;
    }
    // Never null itself, though its type, faction and damage may be.
    Ref<FTUEUnitStack> Stack() {
        auto stack = Make<FTUEUnitStack>();
        stack->Type = Text();
        stack->Faction = Text();
        // The two counts are independent: either may be negative, and the active one may exceed
        // the original. The same goes for the two healths below.
        stack->ActiveCount = Int();
        stack->OriginalCount = Int();
        stack->CurrentHealth = Real();
        stack->MaxHealth = Real();
        stack->Damage = Strength();
        return stack;
    }

    Ref<FTUEBuilding> Building() {
        auto building = Make<FTUEBuilding>();
        building->Id = Text();
        building->Template = Text();
        building->OwnerId = Text();
        building->SlotId = Int();
        building->Level = Int();
        building->IsGeneratingResources = Flag();
        building->PointProgress = Progress();
        // Three shapes come out of this: no trainer set, a trainer that is idle, and a trainer
        // with a unit in training.
        if (Flag()) {
            building->UnitTrainer = Make<FTUEBuildingUnitTrainer>();
            building->UnitTrainer->StartTime = Long();
            building->UnitTrainer->PointProgress = Progress();
            if (Flag()) {
                building->UnitTrainer->UnitBeingTrained = Make<FTUEItemWithCount>();
                building->UnitTrainer->UnitBeingTrained->Item = Text();
                building->UnitTrainer->UnitBeingTrained->Count = Long();
            }
        }
        // Leaves the optional unset, or sets it and adds 0 to 3 entries. An unset list and an
        // empty one are thus both tried.
        if (Flag()) {
            building->UnitRepairStacks.emplace();
            for (size_t i = Count(); i > 0; --i) {
                auto repair = Make<FTUEBuildingRepairStack>();
                repair->StartTime = Long();
                // An entry may have a start time but no stack set, which the writer has to cope
                // with or refuse.
                if (Flag()) {
                    repair->Stack = Make<FTUERepairableItem>();
                    repair->Stack->Template = Text();
                    repair->Stack->Count = Long();
                    repair->Stack->hullToRepair = Long();
                }
                building->UnitRepairStacks->push_back(repair);
            }
        }
        return building;
    }

    Ref<FTUECommander> Commander() {
        auto commander = Make<FTUECommander>();
        commander->Id = Text();
        commander->Template = Text();
        commander->OwnerId = Text();
        commander->Name = Text();
        commander->Race = Text();
        commander->Avatar = Text();
        commander->FleetId = Text();
        commander->Level = Int();
        commander->Xp = Long();
        commander->Status = Enum<CommanderStatus>(2);
        commander->AvailableSkillPoints = Int();
        // Skill trees and their nodes are keyed by Text, so a key may be null, empty, or drawn
        // twice for the same map.
        for (size_t i = Count(); i > 0; --i) {
            auto tree = Make<FTUESkillTree>();
            for (size_t j = Count(); j > 0; --j) tree->Nodes.Set(Text(), Int());
            commander->Skills.Set(Text(), tree);
        }
        // One commander in eight is given no flagship. The others always have one, with repair
        // progress and overrides that may still be missing.
        if (m_input.ConsumeIntegralInRange(0, 7) != 0) {
            commander->Flagship = Make<FTUEFlagship>();
            commander->Flagship->UnitTemplate = Text();
            commander->Flagship->FlagshipTemplate = Text();
            commander->Flagship->RepairProgress = Progress();
            if (Flag()) {
                commander->Flagship->StatsOverride = Make<FTUEStatsOverride>();
                commander->Flagship->StatsOverride->CargoCapacity = Int();
                commander->Flagship->StatsOverride->ResPerSecond = m_input.ConsumeFloatingPoint<float>();
                commander->Flagship->StatsOverride->StatOverrides = Strength();
            }
        }
        return commander;
    }

    // Makes a fleet that travels, is stationed at `node`, or is neither. The galaxy must already
    // hold its sector and node, since a travelling fleet sets up its references from it.
    Ref<FTUEFleet> Fleet(const FTUEGalaxyContent& galaxy, const Ref<FTUESpaceNodeContent>& node) {
        auto fleet = Make<FTUEFleet>();
        fleet->Id = Text();
        fleet->OwnerId = Text();
        fleet->CommanderId = Text();
        fleet->UnitToShow = Text();
        fleet->Strength = Strength();
        // Units come from Stack, so the list may be empty but holds no null entries.
        for (size_t i = Count(); i > 0; --i) fleet->Units.push_back(Stack());
        // Activity and order are drawn apart from the parts below, so a fleet may claim an
        // activity whose details are absent, or carry details that don't fit it.
        fleet->Activity = Enum<FleetActivity>(3);
        fleet->QueuedOrder = Enum<FleetOrder>(3);
        fleet->ActivityMessageId = Long();
        if (Flag()) {
            fleet->Cargo = Make<FTUECargo>();
            fleet->Cargo->Capacity = Long();
        }
        if (Flag()) {
            fleet->Mining = Make<FTUEFleetMining>();
            fleet->Mining->ResourceType = Text();
            fleet->Mining->UpdatedAmount = Real();
            fleet->Mining->TotalCapacity = Long();
        }
        // The first flag chooses travel; only when it is false does a second one choose
        // stationing. About half of the fleets travel, a quarter are stationed and a quarter are
        // neither; this method never sets both.
        if (Flag()) {
            fleet->TravelInfo = Make<FTUEFleetTravel>();
            // Half of the time the destination is the node that exists. Text alone would hardly
            // ever produce its id, so the case of a destination that can be found would stay
            // almost untested.
            fleet->TravelInfo->DestinationId = Flag() ? node->Id : Text();
            fleet->TravelInfo->TravelGroupId = Text();
            for (size_t i = Count(); i > 0; --i) {
                auto position = Make<FTUESectorPosition>();
                position->X = m_input.ConsumeFloatingPoint<float>();
                position->NodeId = Text();
                position->SectorId = Text();
                fleet->TravelInfo->PositionKeys.push_back(
                    FTUEPositionKey::CreateNew(Long(), position, Enum<FTUEPositionKey::TravelPhase>(3), Flag()));
            }
            // Comes after the destination and the position keys are filled in, so that the setup
            // sees the finished travel data.
            fleet->TravelInfo->SetupUnsavedReferences(galaxy);
        } else if (Flag()) {
            fleet->SetStationedLocation(node);
        }
        return fleet;
    }

private:
    FuzzedDataProvider& m_input;
};

/// Writes one table, frames it and parses it as the socket would.
template <class Build>
void Check(MessageTypes type, Build&& build) {
    // Each record gets its own builder, so a build that throws halfway leaves nothing behind for
    // the next one. The size is just a start; the builder grows as needed.
    flatbuffers::FlatBufferBuilder fbb(128);
    // An Error in this block is a permitted refusal, while one in the block below is a failure.
    // Keep the two apart: parsing inside this block would hide the very errors that the fuzzer
    // looks for.
    try {
        const auto root = build(fbb);
        if (root.IsNull()) return;  // Nothing to send, as for a node without faction fleets.
        fbb.Finish(root);
    } catch (const Error&) {
        return;  // The content lacks what the table must carry: nothing is sent.
    }
    // Reached only with a finished table, as both other outcomes have returned by now.
    const FinishedBuffer buffer = fbb.Release();
    MessageTypes last{};
    try {
        MessageParser::ParseMessage(FBWriter::ToBytes(buffer, type), last);
    } catch (const Error& error) {
        fprintf(stderr, "A written %s record does not parse: %s\n", EnumName(type).CStr(), error.what());
        // Aborting makes libFuzzer report a crash and keep the input. A plain return would count
        // the run as passed.
        std::abort();
    }
}

}  // namespace

// Builds the content from the inside out, links it, then writes one record after another from it.
// An empty input needs no special case: it gives null texts, lowest numbers, empty lists and a
// node with all three factions.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    Content make(input);
    const auto host = Make<SilentHost>();

    auto galaxy = Make<FTUEGalaxyContent>();
    auto sector = Make<FTUESectorContent>();
    sector->Id = make.Text();
    sector->Template = make.Text();
    sector->Faction = make.Text();
    sector->PlanetCount = make.Int();
    auto node = Make<FTUESpaceNodeContent>();
    // Fixed rather than drawn, so that fleets can name it as their destination.
    node->Id = "node-1";
    node->Template = make.Text();
    node->Faction = make.Text();
    node->ConflictScoreRate = make.Int();
    // A node keeps one entry per faction, as the world makes them.
    for (const char* faction : {"None", "Insurgency", "Dominion"}) {
        // A true flag skips the faction, so the node ends up with zero to three entries and never
        // two for the same faction.
        if (make.Flag()) continue;
        auto entry = Make<FTUEFactionFleets>();
        entry->Faction = faction;
        entry->Strength = make.Strength();
        entry->Units = FTUEUnitGroup::CreateNew();
        for (size_t j = make.Count(); j > 0; --j) entry->Units->AddUnits({make.Stack()});
        entry->PlayerIds.Add(make.Text());
        node->FleetsByFaction.push_back(entry);
    }
    // The node joins the sector, and the sector the galaxy, before any fleet is made, because
    // Fleet is handed the galaxy to set up travel.
    sector->SpaceNodes.push_back(node);
    galaxy->Sectors.push_back(sector);
    // The sector lists the node either way, but half of the time the node is set up without a
    // sector, so the writers also meet that case.
    node->SetupUnsavedReferences(*host, make.Flag() ? sector : nullptr);

    auto player = Make<FTUEPlayerContent>();
    player->Id = make.Text();
    player->DisplayName = make.Text();
    player->Faction = make.Text();
    player->Alliance = make.Text();
    player->AllianceName = make.Text();
    player->Avatar = make.Text();
    player->HomeSpaceNode = make.Flag() ? node : nullptr;
    player->Inventory = Make<FTUEInventory>();
    player->Inventory->CreateNew(make.Text(), make.Text());
    for (size_t i = make.Count(); i > 0; --i) {
        player->Inventory->Items.push_back(FTUEItemStack::CreateNew(make.Text(), make.Long(), make.Text()));
    }
    player->Operations = Make<FTUEOperations>();
    for (size_t i = make.Count(); i > 0; --i) {
        player->EventHistory.GetOrAdd(make.Enum<PlayerHistoryEvent>(4)).Set(make.Text(), make.Int());
    }
    // One count serves five lists: tasks in progress, waiting tasks, jobs, building slots and
    // progress rates all get the same length. Slot ids are drawn separately from the buildings'
    // own, so a building may name a slot that isn't listed.
    for (size_t i = make.Count(); i > 0; --i) {
        player->InProgressTasks.push_back(FTUETaskContent::CreateNew(make.Text(), make.Text()));
        player->WaitingTasks.push_back(FTUETaskContent::CreateNew(make.Text(), make.Text()));
        auto job = Make<FTUEJob>();
        job->Id = make.Text();
        job->Template = make.Text();
        job->Progress = input.ConsumeFloatingPoint<float>();
        job->StartTime = make.Long();
        job->JobStatus = make.Enum<FTUEJob::Status>(4);
        player->Jobs.push_back(job);
        player->BuildingSlots.push_back(
            FTUEBuildingSlot::CreateNew(make.Int(), make.Enum<BuildingSlotLockState>(2), {}));
        player->ProgressPointRates.push_back(FTUEProgressPointRate::CreateNew(make.Long(), make.Enum<ProgressType>(4)));
    }
    for (size_t i = make.Count(); i > 0; --i) player->Buildings.push_back(make.Building());
    for (size_t i = make.Count(); i > 0; --i) player->Commanders.push_back(make.Commander());
    // Lists every commander as under repair, including those without a flagship or without repair
    // progress.
    player->FlagshipRepairs = player->Commanders;
    for (size_t i = make.Count(); i > 0; --i) player->ActiveFleets.push_back(make.Fleet(*galaxy, node));
    // Filled after the loop, so the galaxy had not yet received these fleets while Fleet was
    // setting up their travel.
    galaxy->Fleets = player->ActiveFleets;
    sector->FleetOwners.push_back(player);

    // The content is complete from here on. A record that is refused ends just its own Check, and
    // the following ones still run.
    Check(MessageTypes::PlayerOnSubscribe,
          [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerOnSubscribe(fbb, *player); });
    Check(MessageTypes::PlayerTasksUpdate,
          [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerTasksUpdate(fbb, *player); });
    Check(MessageTypes::PlayerEventHistory,
          [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerEventHistory(fbb, *player); });
    Check(MessageTypes::BuildingSlotUpdate,
          [&](auto& fbb) { return BuildingFBBuilder::BuildBuildingSlotUpdate(fbb, *player); });
    for (const auto& building : player->Buildings) {
        Check(MessageTypes::BuildingUpdate,
              [&](auto& fbb) { return BuildingFBBuilder::BuildBuilding(fbb, *building); });
        // Buildings without a trainer are passed too, so the writer has to handle or refuse them.
        Check(MessageTypes::BuildingUnitTrainingState,
              [&](auto& fbb) { return BuildingFBBuilder::BuildBuildingUnitTraining(fbb, *building); });
    }
    for (const auto& stack : player->Inventory->Items) {
        Check(MessageTypes::ItemStack, [&](auto& fbb) { return InventoryFBBuilder::BuildItemStack(fbb, *stack); });
    }
    for (const auto& commander : player->Commanders) {
        Check(MessageTypes::CommanderSummary,
              [&](auto& fbb) { return CommanderFBBuilder::BuildCommander(fbb, *commander); });
    }
    // Each fleet goes to all seven writers whatever it holds: one without travel, mining or cargo
    // still reaches the writers of those records, which may return a null table or throw an Error.
    for (const auto& fleet : player->ActiveFleets) {
        Check(MessageTypes::FleetSummary, [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleet(fbb, *fleet); });
        Check(MessageTypes::FleetTravel,
              [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetTravel(fbb, *fleet); });
        Check(MessageTypes::FleetStationed,
              [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetStationed(fbb, *fleet); });
        Check(MessageTypes::FleetActivitySummary,
              [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetActivity(fbb, *fleet); });
        Check(MessageTypes::FleetUnitStacks,
              [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetUnit(fbb, *fleet); });
        Check(MessageTypes::MiningActivityDetail,
              [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetMining(fbb, *fleet); });
        Check(MessageTypes::Cargo, [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetCargo(fbb, *fleet); });
    }
    Check(MessageTypes::SpaceNodeSummary,
          [&](auto& fbb) { return SpaceNodeFBBuilder::BuildSpaceNodeSummary(fbb, *node); });
    // The number is drawn when Check runs the lambda, after all the content. Moving this Check
    // past the next one would swap the bytes that the two get.
    Check(MessageTypes::SpaceNodeActivities,
          [&](auto& fbb) { return SpaceNodeFBBuilder::BuildSpaceNodeActivities(fbb, *node, make.Long()); });
    Check(MessageTypes::FleetDepartures,
          [&](auto& fbb) { return SpaceNodeFBBuilder::BuildFleetDepartures(fbb, *node, 0, make.Long()); });
    Check(MessageTypes::StationedFleetsAggregate,
          [&](auto& fbb) { return FleetFBBuilder::BuildStationedFleetsAggregates(fbb, *node); });
    Check(MessageTypes::SectorOnSubscribe,
          [&](auto& fbb) { return SectorFBBuilder::BuildSectorOnSubscribe(fbb, *sector); });
    Check(MessageTypes::GalaxyOnSubscribe,
          [&](auto& fbb) { return GalaxyFBBuilder::BuildGalaxyOnSubscribe(fbb, *galaxy); });
    Check(MessageTypes::AllianceOnSubscribe,
          [&](auto& fbb) { return AllianceFBBuilder::BuildAllianceOnSubscribe(fbb, *galaxy, *player); });
    // Also returned when records were refused, so such inputs can still enter the corpus.
    return 0;
}
