/*
 * Turns fleets, inbound fleet groups and the fleets stationed at a node into FlatBuffers tables,
 * written into a builder that the caller owns. Each method creates its strings, vectors and child
 * tables first and opens its own table last, because FlatBuffers does not allow another object to
 * be written while a table is open. An offset returned here has meaning only within the same
 * `fbb`. Strength tables serve fleets, groups and faction aggregates alike, and sector positions
 * serve both travel keys and group destinations. Maps are sent as two parallel vectors that a
 * reader pairs by index.
 */
#include "world_rules/wire/fleet_fb_builder.h"

#include "core/error.h"
#include "core/numbers.h"
#include "schema/messages/fleets_generated.h"
#include "schema/messages/progress_generated.h"
#include "schema/messages/stationed_fleets_generated.h"
#include "schema/messages/unit_stacks_generated.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

namespace {}  // namespace

// Strength is mandatory for this table, while the rally is optional. A fleet without strength
// therefore gets no summary at all, rather than one with an empty strength.
FBBuilderHelpers::Offset<Tables::FleetSummary> FleetFBBuilder::BuildActiveFleet(FlatBufferBuilder& fbb,
                                                                                const FTUEFleet& fleet) {
    const auto envelope = BuildMessageTemplate(fbb, fleet.Id, "");
    const auto commander = CreateRequiredString(fbb, fleet.CommanderId);
    const auto owner = CreateRequiredString(fbb, fleet.OwnerId);
    const auto strength = BuildFleetStrength(fbb, FBBuilderHelpers::Required(fleet.Strength, fleet.Id, "strength"));
    const auto unitToShow = CreateRequiredString(fbb, fleet.UnitToShow);
    // An empty rally id becomes the null offset and not an empty string, so the field is left out
    // below. A reader then gets a null pointer for "no rally" and need not compare text.
    const auto rally =
        fleet.RallyId.IsNullOrEmpty() ? Offset<flatbuffers::String>() : fbb.CreateString(fleet.RallyId.View());
    // From here until `Finish` only `add_` calls may touch `fbb`. Creating a string or a child
    // table now would trip the FlatBuffers nesting assertion, so a new reference field has to be
    // prepared above this line.
    Tables::FleetSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_commander(commander);
    table.add_owner(owner);
    table.add_strength(strength);
    table.add_unit_to_show(unitToShow);
    if (!rally.IsNull()) table.add_rally(rally);
    return table.Finish();
}

// Follows three links in turn: the fleet's travel info, the destination node, then that node's
// sector. Each goes through `Required`, which names the owner and the absent part, so a break in
// the chain ends the build before this table is opened.
FBBuilderHelpers::Offset<Tables::FleetTravel> FleetFBBuilder::BuildActiveFleetTravel(FlatBufferBuilder& fbb,
                                                                                     const FTUEFleet& fleet) {
    const FTUEFleetTravel& travel = FBBuilderHelpers::Required(fleet.TravelInfo, fleet.Id, "travel");
    // The handle is kept in a local because `node` refers to the object behind it. If the call
    // were passed straight to `Required`, a handle returned by value would be gone at the end of
    // that statement, while `node` is still read further down.
    const auto destination = travel.Destination();
    const FTUESpaceNodeContent& node = FBBuilderHelpers::Required(destination, fleet.Id, "destination");
    const auto sector = node.Sector();
    const auto envelope = BuildMessageTemplate(fbb, fleet.Id, "");
    const auto nodeTemplate = CreateRequiredString(fbb, node.Template);
    const auto sectorTemplate =
        CreateRequiredString(fbb, FBBuilderHelpers::Required(sector, node.Id, "sector").Template);
    // The lambda dereferences each key without a test, so the list must hold no null entries.
    const auto keys = BuildVector<Tables::PositionKey>(
        fbb, travel.PositionKeys, [](auto& b, const auto& key) { return BuildPositionKey(b, *key); });
    // The travel group may be absent. `CreateOptionalString` reports that with a null offset, and
    // the field is then skipped below.
    const auto group = CreateOptionalString(fbb, travel.TravelGroupId);
    Tables::FleetTravelBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_destination_node_template(nodeTemplate);
    table.add_destination_sector_template(sectorTemplate);
    table.add_position_keys(keys);
    if (!group.IsNull()) table.add_travel_group(group);
    return table.Finish();
}

// The phase is reduced to one flag: `InHyperspace` gives true and any other phase gives false. A
// reader cannot tell the remaining phases apart, so a new phase that matters to it needs a field
// of its own.
FBBuilderHelpers::Offset<Tables::PositionKey> FleetFBBuilder::BuildPositionKey(FlatBufferBuilder& fbb,
                                                                               const FTUEPositionKey& key) {
    // A key has no id to report, hence the fixed text as the owner in the failure message.
    const auto position =
        BuildSectorPosition(fbb, FBBuilderHelpers::Required(key.Position, "A position key", "position"));
    Tables::PositionKeyBuilder table(fbb);
    table.add_position(position);
    table.add_hyperspace(key.Phase == FTUEPositionKey::TravelPhase::InHyperspace);
    table.add_rush(key.Rush);
    table.add_time(key.Time);
    return table.Finish();
}

// Node and sector are independent of each other: either, both or neither may be present, and the
// coordinates are written in each case. This suits a point in open space as well as one at a node.
FBBuilderHelpers::Offset<Tables::SectorPosition> FleetFBBuilder::BuildSectorPosition(
    FlatBufferBuilder& fbb, const FTUESectorPosition& position) {
    const auto node = CreateOptionalString(fbb, position.NodeId);
    const auto sector = CreateOptionalString(fbb, position.SectorId);
    const auto point = BuildVec2(fbb, position.X, position.Y);
    Tables::SectorPositionBuilder table(fbb);
    if (!node.IsNull()) table.add_node(node);
    if (!sector.IsNull()) table.add_sector(sector);
    table.add_position(point);
    return table.Finish();
}

// Sends both id and template for the node and its sector, whereas the travel table sends only the
// templates of its destination. A fleet with no travel info lands here when the player snapshot is
// built, so it must have a stationed location and that node must have a sector, or the whole
// snapshot fails.
FBBuilderHelpers::Offset<Tables::FleetStationed> FleetFBBuilder::BuildActiveFleetStationed(FlatBufferBuilder& fbb,
                                                                                           const FTUEFleet& fleet) {
    // Location and sector are held in locals for as long as `node` and `nodeSector` refer to what
    // they point to.
    const auto location = fleet.StationedLocation();
    const FTUESpaceNodeContent& node = FBBuilderHelpers::Required(location, fleet.Id, "stationed location");
    const auto sector = node.Sector();
    const FTUESectorContent& nodeSector = FBBuilderHelpers::Required(sector, node.Id, "sector");
    const auto envelope = BuildMessageTemplate(fbb, fleet.Id, "");
    const auto nodeId = CreateRequiredString(fbb, node.Id);
    const auto nodeTemplate = CreateRequiredString(fbb, node.Template);
    const auto position = BuildVec2(fbb, node.PosX, node.PosY);
    const auto sectorId = CreateRequiredString(fbb, nodeSector.Id);
    const auto sectorTemplate = CreateRequiredString(fbb, nodeSector.Template);
    Tables::FleetStationedBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_node(nodeId);
    table.add_node_template(nodeTemplate);
    table.add_node_position(position);
    table.add_sector(sectorId);
    table.add_sector_template(sectorTemplate);
    return table.Finish();
}

// Needs nothing but the fleet itself, so it works for travelling and stationed fleets alike.
FBBuilderHelpers::Offset<Tables::FleetActivitySummary> FleetFBBuilder::BuildActiveFleetActivity(
    FlatBufferBuilder& fbb, const FTUEFleet& fleet) {
    const auto envelope = BuildMessageTemplate(fbb, fleet.Id, "");
    Tables::FleetActivitySummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_message_id(fleet.ActivityMessageId);
    // The casts carry the number over unchanged, so the local enums and the schema enums must
    // number their values alike. Reordering one side alone still compiles and sends a different
    // activity or order.
    table.add_current_activity(static_cast<Tables::FleetActivityFB>(fleet.Activity));
    table.add_queued_order(static_cast<Tables::FleetOrderFB>(fleet.QueuedOrder));
    return table.Finish();
}

// Stacks are written in full through `BuildUnitStack`, one child table for each stack. The unit
// list must hold no null entries.
FBBuilderHelpers::Offset<Tables::FleetUnitStacks> FleetFBBuilder::BuildActiveFleetUnit(FlatBufferBuilder& fbb,
                                                                                       const FTUEFleet& fleet) {
    const auto envelope = BuildMessageTemplate(fbb, fleet.Id, "");
    const auto stacks = BuildVector<Tables::UnitStack>(
        fbb, fleet.Units, [](auto& b, const auto& stack) { return BuildUnitStack(b, *stack); });
    Tables::FleetUnitStacksBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_stacks(stacks);
    return table.Finish();
}

// The detailed form of a stack, with counts and health. `BuildUnitSummary` reduces the same type
// to its unit and strength for the faction aggregates.
FBBuilderHelpers::Offset<Tables::UnitStack> FleetFBBuilder::BuildUnitStack(FlatBufferBuilder& fbb,
                                                                           const FTUEUnitStack& stack) {
    const auto type = CreateRequiredString(fbb, stack.Type);
    Tables::UnitStackBuilder table(fbb);
    table.add_active_count(stack.ActiveCount);
    table.add_original_count(stack.OriginalCount);
    table.add_current_health(stack.CurrentHealth);
    table.add_max_health(stack.MaxHealth);
    table.add_type(type);
    return table.Finish();
}

// Describes mining by two points, the amount at the last update with its time and the amount at
// the end with its time. The end amount is the total capacity, not the amount still to be
// gathered.
FBBuilderHelpers::Offset<Tables::MiningActivityDetail> FleetFBBuilder::BuildActiveFleetMining(FlatBufferBuilder& fbb,
                                                                                              const FTUEFleet& fleet) {
    const FTUEFleetMining& mining = FBBuilderHelpers::Required(fleet.Mining, fleet.Id, "mining");
    const auto envelope = BuildMessageTemplate(fbb, fleet.Id, "");
    const auto resource = CreateRequiredString(fbb, mining.ResourceType);
    Tables::MiningActivityDetailBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_resource_type(resource);
    // The amount is rounded before it becomes an integer, because a plain conversion would cut the
    // fraction off: 7.9 would be sent as 7, where rounding gives 8.
    table.add_updated_amount(ToLong(RoundHalfEven(mining.UpdatedAmount)));
    table.add_end_amount(mining.TotalCapacity);
    table.add_updated_time(mining.UpdatedTime);
    table.add_end_time(mining.EndTime);
    return table.Finish();
}

// Cargo is required even for a fleet that does not mine, since the player snapshot calls this for
// each active fleet. The current amount is asked from the cargo object at build time, while the
// capacity is a stored value.
FBBuilderHelpers::Offset<Tables::Cargo> FleetFBBuilder::BuildActiveFleetCargo(FlatBufferBuilder& fbb,
                                                                              const FTUEFleet& fleet) {
    const FTUECargo& cargo = FBBuilderHelpers::Required(fleet.Cargo, fleet.Id, "cargo");
    const auto envelope = BuildMessageTemplate(fbb, fleet.Id, "");
    Tables::CargoBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_current(cargo.GetCurrentAmount());
    table.add_capacity(cargo.Capacity);
    return table.Finish();
}

// Splits the damage map into keys and values of equal length. A map of two types with strengths 10
// and 4 gives two keys and the values [10, 4], where index 0 of one vector belongs to index 0 of
// the other. An empty map gives two empty vectors, not absent fields.
FBBuilderHelpers::Offset<Tables::FleetStrength> FleetFBBuilder::BuildFleetStrength(FlatBufferBuilder& fbb,
                                                                                   const FTUEFleetStrength& strength) {
    std::vector<Tables::DamageTypeFB> keys;
    std::vector<double> values;
    // Both lists grow in the same pass. Filtering or sorting just one of them would attach
    // strengths to the wrong damage types.
    for (const auto& [type, value] : strength.DamageStrengths) {
        keys.push_back(static_cast<Tables::DamageTypeFB>(type));
        values.push_back(value);
    }
    const auto keyVector = fbb.CreateVector(keys);
    const auto valueVector = fbb.CreateVector(values);
    Tables::FleetStrengthBuilder table(fbb);
    table.add_damage_strengths_keys(keyVector);
    table.add_damage_strengths_values(valueVector);
    return table.Finish();
}

// Destination and strength are mandatory. The two counts are derived here from the group's lists
// and not stored, so they follow any change of the lists at the next build.
FBBuilderHelpers::Offset<Tables::FleetGroupSummary> FleetFBBuilder::BuildFleetGroup(FlatBufferBuilder& fbb,
                                                                                    const FTUEFleetGroup& group) {
    const auto envelope = BuildMessageTemplate(fbb, group.Id, "");
    const auto destination =
        BuildSectorPosition(fbb, FBBuilderHelpers::Required(group.Destination, group.Id, "destination"));
    const auto direction = BuildVec2(fbb, group.DirX, group.DirY);
    const auto faction = CreateRequiredString(fbb, group.Faction);
    // The explicit reference return type keeps the lambda from copying each id, which a deduced
    // return type would do.
    const auto players = BuildStringVector(fbb, group.PlayerIds, [](const String& id) -> const String& { return id; });
    const auto strength =
        BuildFleetStrength(fbb, FBBuilderHelpers::Required(group.FleetStrength, group.Id, "strength"));
    const auto unitToShow = CreateRequiredString(fbb, group.UnitToShow);
    Tables::FleetGroupSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_arrival_time(group.ArrivalTime);
    table.add_destination(destination);
    table.add_direction(direction);
    table.add_faction(faction);
    table.add_fleet_count(static_cast<int32_t>(group.Fleets.size()));
    table.add_main_players(players);
    table.add_speed(group.Speed);
    table.add_strength(strength);
    // Comes from the same list as the main players, so with three ids the reader gets three names
    // and the count 3. Nothing here removes duplicates.
    table.add_unique_players(static_cast<int32_t>(group.PlayerIds.size()));
    table.add_unit_to_show(unitToShow);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::StationedFleetsAggregate> FleetFBBuilder::BuildStationedFleetsAggregates(
    FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node) {
    // Leaves before anything is written, so `fbb` holds no unused bytes for such a node. A caller
    // has to test the result with `IsNull` before using it as a root.
    if (node.FleetsByFaction.empty()) return {};
    const auto envelope = BuildMessageTemplate(fbb, node.Id, node.Template);
    std::vector<Offset<flatbuffers::String>> keys;
    std::vector<Offset<Tables::StationedFleetsFactionAggregate>> values;
    // Each pass finishes a complete child table, which is allowed only because the outer table is
    // not open yet. The faction is passed as the key here and again inside the aggregate.
    for (const auto& entry : node.FleetsByFaction) {
        keys.push_back(CreateRequiredString(fbb, entry->Faction));
        values.push_back(BuildStationedFleetsFactionAggregate(fbb, *entry));
    }
    const auto keyVector = fbb.CreateVector(keys);
    const auto valueVector = fbb.CreateVector(values);
    Tables::StationedFleetsAggregateBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_stationed_fleets_faction_aggregates_keys(keyVector);
    table.add_stationed_fleets_faction_aggregates_values(valueVector);
    return table.Finish();
}

// Strength must be present, whereas spawn details and units may be missing. Missing spawn details
// leave their field out, and missing units count as an empty stack list.
FBBuilderHelpers::Offset<Tables::StationedFleetsFactionAggregate> FleetFBBuilder::BuildStationedFleetsFactionAggregate(
    FlatBufferBuilder& fbb, const FTUEFactionFleets& fleets) {
    const auto faction = CreateRequiredString(fbb, fleets.Faction);
    const auto strength =
        BuildFleetStrength(fbb, FBBuilderHelpers::Required(fleets.Strength, fleets.Faction, "strength"));
    const auto spawn = fleets.SpawnDetails ? BuildPveFleetSpawnDetails(fbb, *fleets.SpawnDetails)
                                           : Offset<Tables::PVEFleetSpawnDetails>();
    // A list of handles is collected first so that one `BuildVector` call serves both cases. The
    // local also keeps the list alive while the summaries are written.
    const std::vector<Ref<FTUEUnitStack>> stacks =
        fleets.Units ? fleets.Units->GetStackList() : std::vector<Ref<FTUEUnitStack>>();
    const auto units = BuildVector<Tables::UnitSummary>(
        fbb, stacks, [](auto& b, const auto& stack) { return BuildUnitSummary(b, *stack); });
    std::vector<Tables::GovernorshipTypeEnumFB> titleKeys;
    std::vector<int64_t> titleValues;
    // Same parallel layout as the damage strengths: the count at index i belongs to the title type
    // at index i.
    for (const auto& [type, count] : fleets.TitleHolders) {
        titleKeys.push_back(static_cast<Tables::GovernorshipTypeEnumFB>(type));
        titleValues.push_back(count);
    }
    const auto titleKeyVector = fbb.CreateVector(titleKeys);
    const auto titleValueVector = fbb.CreateVector(titleValues);
    Tables::StationedFleetsFactionAggregateBuilder table(fbb);
    table.add_faction(faction);
    table.add_fleet_strength(strength);
    table.add_player_count(static_cast<int64_t>(fleets.PlayerIds.size()));
    if (!spawn.IsNull()) table.add_pve_fleet_spawn_details(spawn);
    table.add_units(units);
    table.add_title_holders_counts_keys(titleKeyVector);
    table.add_title_holders_counts_values(titleValueVector);
    return table.Finish();
}

// Reached from the faction aggregate only when that faction carries spawn details, so there is no
// empty form of this table. Both strings are written before the table opens.
FBBuilderHelpers::Offset<Tables::PVEFleetSpawnDetails> FleetFBBuilder::BuildPveFleetSpawnDetails(
    FlatBufferBuilder& fbb, const FTUEPveFleetSpawnDetails& details) {
    const auto lootTable = CreateRequiredString(fbb, details.LootTable);
    const auto npcFaction = CreateRequiredString(fbb, details.NPCFaction);
    Tables::PVEFleetSpawnDetailsBuilder table(fbb);
    table.add_level(details.Level);
    table.add_loot_table(lootTable);
    table.add_npc_faction_template(npcFaction);
    return table.Finish();
}

// The table exists even when both flags are false, so a reader can tell "no alliance or coalition
// present" from a missing summary.
FBBuilderHelpers::Offset<Tables::FleetAllianceSummary> FleetFBBuilder::BuildFleetAllianceSummary(
    FlatBufferBuilder& fbb, bool alliancePresent, bool coalitionPresent) {
    Tables::FleetAllianceSummaryBuilder table(fbb);
    table.add_alliance_present(alliancePresent);
    table.add_coalition_present(coalitionPresent);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::UnitSummary> FleetFBBuilder::BuildUnitSummary(FlatBufferBuilder& fbb,
                                                                               const FTUEUnitStack& stack) {
    const auto unit = CreateRequiredString(fbb, stack.Type);
    Tables::UnitSummaryBuilder table(fbb);
    table.add_unit(unit);
    // Strength is worked out from the stack at build time, so the value is a snapshot and does not
    // follow later losses.
    table.add_strength(stack.CalculateUnitStrength(nullptr));
    return table.Finish();
}

}  // namespace Brask
