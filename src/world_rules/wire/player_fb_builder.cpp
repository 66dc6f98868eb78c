/*
 * Builds the local player's tables, above all the subscription snapshot that gathers the player,
 * home node, inventory, buildings, commanders, jobs and fleets in one root. The snapshot calls the
 * smaller builders here and the inventory, building, commander, fleet and node builders, collects
 * their offsets, and opens its own table last. Most player tables carry an envelope with the
 * player's id and the empty template, so they can also be sent alone as updates. The content is
 * only read, and a missing mandatory part stops the whole snapshot.
 */
#include "world_rules/wire/player_fb_builder.h"

#include "core/error.h"
#include "schema/messages/commanders_generated.h"
#include "schema/messages/fleets_generated.h"
#include "schema/messages/inventory_generated.h"
#include "schema/messages/jobs_generated.h"
#include "schema/messages/player_base_generated.h"
#include "schema/messages/players_generated.h"
#include "schema/messages/progress_generated.h"
#include "schema/messages/sectors_generated.h"
#include "schema/messages/stationed_fleets_generated.h"
#include "schema/messages/subscriptions_generated.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/commander_fb_builder.h"
#include "world_rules/wire/fleet_fb_builder.h"
#include "world_rules/wire/inventory_fb_builder.h"
#include "world_rules/wire/space_node_fb_builder.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

namespace {

// The single place where the home node is checked, so each table that needs it fails with the same
// message. The reference stays good only while the player keeps that node.
const FTUESpaceNodeContent& HomeNode(const FTUEPlayerContent& player) {
    return FBBuilderHelpers::Required(player.HomeSpaceNode, "The local player", "home space node");
}

// Returns a copy, because `Sector()` may hand out a temporary handle that ends with this
// statement. A reference into the sector could then be left dangling.
String HomeSectorTemplate(const FTUEPlayerContent& player) {
    return FBBuilderHelpers::Required(HomeNode(player).Sector(), "The local player", "home sector").Template;
}

// Picks the fleets that have travel info, or those that have none. Calls with true and false
// together cover each fleet exactly once: of three fleets with one under way, the first call gives
// one and the second gives two.
template <class Fleets>
std::vector<Ref<FTUEFleet>> FleetsWhere(const Fleets& fleets, bool travelling) {
    std::vector<Ref<FTUEFleet>> chosen;
    for (const auto& fleet : fleets) {
        // The test looks only at whether travel info is set, not at the fleet's activity. Clearing
        // it is thus what moves a fleet from the travel list to the stationed list.
        if (static_cast<bool>(fleet->TravelInfo) == travelling) chosen.push_back(fleet);
    }
    return chosen;
}

}  // namespace

// Does all its writing to `fbb` before the root opens, so the order of the steps above the table
// is free except where one relies on an earlier check. Inventory, home node, operations, and the
// strength and cargo of each active fleet must exist, or no snapshot results.
FBBuilderHelpers::Offset<Tables::PlayerOnSubscribe> PlayerFBBuilder::BuildPlayerOnSubscribe(
    FlatBufferBuilder& fbb, const FTUEPlayerContent& player) {
    const auto summary = BuildPlayerSummary(fbb, player);
    const auto internals = BuildPlayerInternalUpdate(fbb, player);
    const auto base = BuildPlayerBaseUpdate(fbb, player);
    // This check covers the plain dereferences of `player.Inventory` further down, so they have to
    // stay below it.
    const auto inventory = InventoryFBBuilder::BuildInventorySummary(
        fbb, FBBuilderHelpers::Required(player.Inventory, "The local player", "inventory"));
    // No item names are given, so each followed item that has a grant or seen time is included.
    const auto metaInfo = InventoryFBBuilder::BuildMetaInfoSummary(fbb, *player.Inventory);
    const auto homePoi = SpaceNodeFBBuilder::BuildSpaceNodeSummary(fbb, HomeNode(player));
    const auto remoteDeployment = BuildRemoteDeploymentUpdate(fbb, player.Id);
    const auto operations = BuildOperationsSummary(fbb, player);
    const auto tasks = BuildPlayerTasksUpdate(fbb, player);
    const auto slots = BuildingFBBuilder::BuildBuildingSlotUpdate(fbb, player);
    const auto rates = BuildPlayerProgressPointsRateStates(fbb, player);

    // One table for each stack, next to the inventory summary and not inside it.
    const auto items = BuildVector<Tables::ItemStack>(fbb, player.Inventory->Items, [](auto& b, const auto& stack) {
        return InventoryFBBuilder::BuildItemStack(b, *stack);
    });
    const auto buildings = BuildVector<Tables::BuildingUpdate>(
        fbb, player.Buildings,
        [](auto& b, const auto& building) { return BuildingFBBuilder::BuildBuilding(b, *building); });
    const auto resGen = BuildVector<Tables::BuildingResourceGeneratorState>(
        fbb, player.ResourceGenerators,
        [](auto& b, const auto& building) { return BuildingFBBuilder::BuildBuildingResGen(b, *building); });
    // Training and repair states come from the player's own selections of buildings, so a building
    // can appear in the general list and again in one of these.
    const auto training = BuildVector<Tables::BuildingUnitTrainingState>(
        fbb, player.UnitTrainers(),
        [](auto& b, const auto& building) { return BuildingFBBuilder::BuildBuildingUnitTraining(b, *building); });
    const auto repair = BuildVector<Tables::BuildingUnitRepairState>(
        fbb, player.UnitRepairers(),
        [](auto& b, const auto& building) { return BuildingFBBuilder::BuildBuildingUnitRepair(b, *building); });
    const auto commanders = BuildVector<Tables::CommanderSummary>(
        fbb, player.Commanders,
        [](auto& b, const auto& commander) { return CommanderFBBuilder::BuildCommander(b, *commander); });
    // Expertise and flagships are made from the same commander list as the summaries, so each
    // commander is passed to all three builders.
    const auto expertise = BuildVector<Tables::CommanderExpertise>(fbb, player.Commanders, [](auto& b, const auto& c) {
        return CommanderFBBuilder::BuildCommanderExpertise(b, *c);
    });
    const auto flagships = BuildVector<Tables::FlagshipSummary>(fbb, player.Commanders, [](auto& b, const auto& c) {
        return CommanderFBBuilder::BuildCommanderFlagship(b, *c);
    });
    // Repairs have a list of their own, so a commander whose flagship is not under repair needs no
    // entry here.
    const auto flagshipRepairs = BuildVector<Tables::FlagshipRepairProgress>(
        fbb, player.FlagshipRepairs,
        [](auto& b, const auto& c) { return CommanderFBBuilder::BuildCommanderFlagshipRepair(b, *c); });
    const auto jobs =
        BuildVector<Tables::JobUpdate>(fbb, player.Jobs, [](auto& b, const auto& job) { return BuildJob(b, *job); });
    const auto fleets = BuildVector<Tables::FleetSummary>(fbb, player.ActiveFleets, [](auto& b, const auto& fleet) {
        return FleetFBBuilder::BuildActiveFleet(b, *fleet);
    });
    // Only fleets with travel info may go to this builder, as it throws for the others. The
    // temporary list lives until the end of the statement, which is long enough for `BuildVector`.
    const auto travel = BuildVector<Tables::FleetTravel>(
        fbb, FleetsWhere(player.ActiveFleets, true),
        [](auto& b, const auto& fleet) { return FleetFBBuilder::BuildActiveFleetTravel(b, *fleet); });
    // The complement of the travel list. A fleet here must have a stationed location.
    const auto stationed = BuildVector<Tables::FleetStationed>(
        fbb, FleetsWhere(player.ActiveFleets, false),
        [](auto& b, const auto& fleet) { return FleetFBBuilder::BuildActiveFleetStationed(b, *fleet); });
    // Activity, units and cargo are built for each active fleet, in contrast to travel, station
    // and mining, which are limited to the fleets they apply to.
    const auto activity = BuildVector<Tables::FleetActivitySummary>(
        fbb, player.ActiveFleets,
        [](auto& b, const auto& fleet) { return FleetFBBuilder::BuildActiveFleetActivity(b, *fleet); });
    const auto units = BuildVector<Tables::FleetUnitStacks>(fbb, player.ActiveFleets, [](auto& b, const auto& fleet) {
        return FleetFBBuilder::BuildActiveFleetUnit(b, *fleet);
    });
    // `GetMiningFleets` must return only fleets with mining info, because one without it would
    // make the builder throw and lose the whole snapshot.
    const auto mining = BuildVector<Tables::MiningActivityDetail>(
        fbb, player.GetMiningFleets(),
        [](auto& b, const auto& fleet) { return FleetFBBuilder::BuildActiveFleetMining(b, *fleet); });
    const auto cargo = BuildVector<Tables::Cargo>(fbb, player.ActiveFleets, [](auto& b, const auto& fleet) {
        return FleetFBBuilder::BuildActiveFleetCargo(b, *fleet);
    });
    const auto history = BuildPlayerEventHistory(fbb, player);

    // The offsets above are all complete at this point. The order of the `add_` calls has no
    // meaning for a reader, which finds fields through the table's field index.
    Tables::PlayerOnSubscribeBuilder table(fbb);
    table.add_summary(summary);
    table.add_internals(internals);
    table.add_base(base);
    table.add_inventory(inventory);
    table.add_inventory_meta_info(metaInfo);
    table.add_home_poi(homePoi);
    table.add_operations_summary(operations);
    table.add_player_tasks(tasks);
    table.add_building_slots_update(slots);
    table.add_progress_points_rate_state(rates);
    table.add_inventory_contents(items);
    table.add_buildings(buildings);
    table.add_building_res_gen(resGen);
    table.add_building_unit_training(training);
    table.add_building_unit_repair(repair);
    table.add_commanders(commanders);
    table.add_commander_expertise(expertise);
    table.add_commander_flagships(flagships);
    table.add_commander_flagship_repair_progress(flagshipRepairs);
    table.add_player_jobs(jobs);
    table.add_active_fleets(fleets);
    table.add_active_fleets_travel(travel);
    table.add_active_fleets_stationed(stationed);
    table.add_active_fleets_activity(activity);
    table.add_active_fleets_units(units);
    table.add_active_fleets_mining(mining);
    table.add_active_fleets_cargo(cargo);
    table.add_event_history(history);
    table.add_remote_deployment(remoteDeployment);
    return table.Finish();
}

// Writes the profile at two levels: directly in this table and again in the nested contents. A new
// field that both levels should show needs a line in this method and in
// `BuildPlayerSummaryContents`.
FBBuilderHelpers::Offset<Tables::PlayerSummary> PlayerFBBuilder::BuildPlayerSummary(FlatBufferBuilder& fbb,
                                                                                    const FTUEPlayerContent& player) {
    const auto envelope = BuildMessageTemplate(fbb, player.Id, "");
    const auto displayName = CreateRequiredString(fbb, player.DisplayName);
    const auto faction = CreateRequiredString(fbb, player.Faction);
    const auto alliance = CreateRequiredString(fbb, player.Alliance);
    const auto nodeTemplate = CreateRequiredString(fbb, HomeNode(player).Template);
    const auto sectorTemplate = CreateRequiredString(fbb, HomeSectorTemplate(player));
    const auto avatar = CreateRequiredString(fbb, player.Avatar);
    // Built before the outer table opens, like the strings, as it is a table itself.
    const auto contents = BuildPlayerSummaryContents(fbb, player);
    Tables::PlayerSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_display_name(displayName);
    table.add_faction(faction);
    table.add_alliance(alliance);
    table.add_home_space_node_template(nodeTemplate);
    table.add_home_sector_template(sectorTemplate);
    table.add_avatar(avatar);
    table.add_contents(contents);
    return table.Finish();
}

// The nested copy of the profile has no envelope and adds the alliance id and the headquarters
// level to the fields of the outer summary.
FBBuilderHelpers::Offset<Tables::PlayerSummaryContents> PlayerFBBuilder::BuildPlayerSummaryContents(
    FlatBufferBuilder& fbb, const FTUEPlayerContent& player) {
    const auto displayName = CreateRequiredString(fbb, player.DisplayName);
    const auto faction = CreateRequiredString(fbb, player.Faction);
    const auto alliance = CreateRequiredString(fbb, player.Alliance);
    const auto nodeTemplate = CreateRequiredString(fbb, HomeNode(player).Template);
    const auto sectorTemplate = CreateRequiredString(fbb, HomeSectorTemplate(player));
    const auto avatar = CreateRequiredString(fbb, player.Avatar);
    Tables::PlayerSummaryContentsBuilder table(fbb);
    table.add_display_name(displayName);
    table.add_faction(faction);
    table.add_alliance(alliance);
    // The same offset is stored in two fields, so both refer to one string in the buffer and the
    // alliance's name and id are equal for the local player.
    table.add_alliance_id(alliance);
    table.add_home_space_node_template(nodeTemplate);
    table.add_home_sector_template(sectorTemplate);
    table.add_avatar(avatar);
    // Asked from the player at build time, so the summary has to be built again after the
    // headquarters level changes.
    table.add_hq_level(player.HeadquartersLevel());
    return table.Finish();
}

// Takes an id and a value instead of the player content. The envelope is an argument of the
// generated create function, so it is finished before that function opens the table.
FBBuilderHelpers::Offset<Tables::StoredPlayerSettings> PlayerFBBuilder::BuildStoredPlayerSettings(
    FlatBufferBuilder& fbb, const String& playerId, int64_t settings) {
    return Tables::CreateStoredPlayerSettings(fbb, BuildMessageTemplate(fbb, playerId, ""), settings);
}

// Links the player to the inventory by id only. The inventory itself is a table of its own in the
// snapshot.
FBBuilderHelpers::Offset<Tables::PlayerInternalUpdate> PlayerFBBuilder::BuildPlayerInternalUpdate(
    FlatBufferBuilder& fbb, const FTUEPlayerContent& player) {
    const auto envelope = BuildMessageTemplate(fbb, player.Id, "");
    const auto inventory =
        CreateRequiredString(fbb, FBBuilderHelpers::Required(player.Inventory, "The local player", "inventory").Id);
    Tables::PlayerInternalUpdateBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_inventory(inventory);
    // A fixed value: no login reward is ever reported as received by this builder.
    table.add_received_login_reward(false);
    return table.Finish();
}

// Names the home node by id, while the player summary gives its template.
FBBuilderHelpers::Offset<Tables::PlayerBaseUpdate> PlayerFBBuilder::BuildPlayerBaseUpdate(
    FlatBufferBuilder& fbb, const FTUEPlayerContent& player) {
    const auto envelope = BuildMessageTemplate(fbb, player.Id, "");
    const auto homePoi = CreateRequiredString(fbb, HomeNode(player).Id);
    Tables::PlayerBaseUpdateBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_home_poi(homePoi);
    return table.Finish();
}

// Carries the envelope and nothing more, so a reader finds the other fields at their defaults.
FBBuilderHelpers::Offset<Tables::RemoteDeploymentUpdate> PlayerFBBuilder::BuildRemoteDeploymentUpdate(
    FlatBufferBuilder& fbb, const String& playerId) {
    const auto envelope = BuildMessageTemplate(fbb, playerId, "");
    Tables::RemoteDeploymentUpdateBuilder table(fbb);
    table.add_message_template(envelope);
    return table.Finish();
}

// The operations object must exist. Its two counts and the refresh time come from calls, so they
// reflect the moment of the build.
FBBuilderHelpers::Offset<Tables::OperationsSummary> PlayerFBBuilder::BuildOperationsSummary(
    FlatBufferBuilder& fbb, const FTUEPlayerContent& player) {
    const FTUEOperations& operations = FBBuilderHelpers::Required(player.Operations, "The local player", "operations");
    const auto envelope = BuildMessageTemplate(fbb, player.Id, "");
    Tables::OperationsSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_complete(operations.Complete());
    table.add_inprogress(operations.InProgress());
    table.add_refresh_time(operations.RefreshTime());
    return table.Finish();
}

// Waiting tasks are sent as bare template names, because they have no job yet. Tasks in progress
// are sent as tables that pair the template with the job id.
FBBuilderHelpers::Offset<Tables::PlayerTasksUpdate> PlayerFBBuilder::BuildPlayerTasksUpdate(
    FlatBufferBuilder& fbb, const FTUEPlayerContent& player) {
    const auto envelope = BuildMessageTemplate(fbb, player.Id, "");
    // Returns a reference into the task, which avoids a copy of each template. The task handles
    // must not be null.
    const auto waiting =
        BuildStringVector(fbb, player.WaitingTasks, [](const auto& task) -> const String& { return task->Template; });
    const auto inProgress = BuildVector<Tables::TaskJobInfo>(
        fbb, player.InProgressTasks, [](auto& b, const auto& task) { return BuildTaskJobInfo(b, *task); });
    Tables::PlayerTasksUpdateBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_waiting_collection(waiting);
    table.add_in_progress(inProgress);
    return table.Finish();
}

// Meant for tasks in progress. The job id is what ties the task to its job, whose own update
// carries its id in the envelope.
FBBuilderHelpers::Offset<Tables::TaskJobInfo> PlayerFBBuilder::BuildTaskJobInfo(FlatBufferBuilder& fbb,
                                                                                const FTUETaskContent& task) {
    const auto name = CreateRequiredString(fbb, task.Template);
    const auto jobId = CreateRequiredString(fbb, task.JobId);
    Tables::TaskJobInfoBuilder table(fbb);
    table.add_task(name);
    table.add_job_id(jobId);
    return table.Finish();
}

// One state for each progress type the player has a rate for, wrapped in a player envelope.
FBBuilderHelpers::Offset<Tables::PlayerProgressPointsRateStates> PlayerFBBuilder::BuildPlayerProgressPointsRateStates(
    FlatBufferBuilder& fbb, const FTUEPlayerContent& player) {
    const auto envelope = BuildMessageTemplate(fbb, player.Id, "");
    const auto states = BuildVector<Tables::ProgressPointsRateState>(
        fbb, player.ProgressPointRates,
        [](auto& b, const auto& rate) { return BuildProgressPointsRateState(b, *rate); });
    Tables::PlayerProgressPointsRateStatesBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_progress_points_rate_states(states);
    return table.Finish();
}

// The schema expects a timeline, but the local player has one rate for each type, so the vector
// always holds exactly one point.
FBBuilderHelpers::Offset<Tables::ProgressPointsRateState> PlayerFBBuilder::BuildProgressPointsRateState(
    FlatBufferBuilder& fbb, const FTUEProgressPointRate& rate) {
    const std::vector<Offset<Tables::ProgressPointsRateTimeline>> points{BuildProgressPointsRateTimeline(fbb, rate)};
    const auto timeline = fbb.CreateVector(points);
    Tables::ProgressPointsRateStateBuilder table(fbb);
    table.add_timeline(timeline);
    // The number is carried over as it is, so the local and schema enums must agree in their
    // numbering.
    table.add_progress_type(static_cast<Tables::ProgressTypeFB>(rate.Type));
    return table.Finish();
}

// The one point stands at time 0, so the rate is not tied to the moment at which the table was
// built.
FBBuilderHelpers::Offset<Tables::ProgressPointsRateTimeline> PlayerFBBuilder::BuildProgressPointsRateTimeline(
    FlatBufferBuilder& fbb, const FTUEProgressPointRate& rate) {
    Tables::ProgressPointsRateTimelineBuilder table(fbb);
    table.add_rate(rate.Rate);
    table.add_universe_time(0);
    return table.Finish();
}

// Unlike the player's own tables, the envelope carries the job's template as well as its id.
// Progress and start time are sent as stored, with no progress worked out for the present.
FBBuilderHelpers::Offset<Tables::JobUpdate> PlayerFBBuilder::BuildJob(FlatBufferBuilder& fbb, const FTUEJob& job) {
    const auto envelope = BuildMessageTemplate(fbb, job.Id, job.Template);
    Tables::JobUpdateBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_paused(job.Paused);
    table.add_progress(job.Progress);
    table.add_start_time(job.StartTime);
    table.add_job_status(static_cast<Tables::JobStatusFB>(job.JobStatus));
    return table.Finish();
}

// Flattens a map of maps in two steps. An event numbered 3 with the counts "a" = 2 and "b" = 5
// becomes the key 3 here and, at the same index, a contents table with the keys ["a", "b"] and the
// values [2, 5].
FBBuilderHelpers::Offset<Tables::PlayerEventHistory> PlayerFBBuilder::BuildPlayerEventHistory(
    FlatBufferBuilder& fbb, const FTUEPlayerContent& player) {
    std::vector<Tables::PlayerHistoryEventFB> keys;
    std::vector<Offset<Tables::PlayerHistoryEventContents>> values;
    keys.reserve(player.EventHistory.size());
    values.reserve(player.EventHistory.size());
    for (const auto& [event, counts] : player.EventHistory) {
        keys.push_back(static_cast<Tables::PlayerHistoryEventFB>(event));
        // Finishes a whole child table on each pass, so this loop has to run before the history
        // table is opened.
        values.push_back(BuildPlayerEventHistoryContents(fbb, counts));
    }
    const auto keyVector = fbb.CreateVector(keys);
    const auto valueVector = fbb.CreateVector(values);
    const auto envelope = BuildMessageTemplate(fbb, player.Id, "");
    Tables::PlayerEventHistoryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_events_keys(keyVector);
    table.add_events_values(valueVector);
    return table.Finish();
}

// The inner half of the history. Sub-keys and counts are paired by index, and an event without
// counts gives two empty vectors.
FBBuilderHelpers::Offset<Tables::PlayerHistoryEventContents> PlayerFBBuilder::BuildPlayerEventHistoryContents(
    FlatBufferBuilder& fbb, const EventCounts& counts) {
    std::vector<Offset<flatbuffers::String>> keys;
    std::vector<int32_t> values;
    for (const auto& [subKey, count] : counts) {
        keys.push_back(CreateRequiredString(fbb, subKey));
        values.push_back(count);
    }
    const auto keyVector = fbb.CreateVector(keys);
    const auto valueVector = fbb.CreateVector(values);
    Tables::PlayerHistoryEventContentsBuilder table(fbb);
    table.add_entries_keys(keyVector);
    table.add_entries_values(valueVector);
    return table.Finish();
}

// Keyed by the node, not by the player: the envelope has the node's id and template. Unlike
// `BuildStationedFleetsAggregates` it always returns a table, even for a node without fleets.
FBBuilderHelpers::Offset<Tables::StationedFleetsPlayerDetailed> PlayerFBBuilder::BuildStationedFleetPlayer(
    FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node) {
    const auto envelope = BuildMessageTemplate(fbb, node.Id, node.Template);
    // Both flags are fixed to false, so the summary is present and states that neither an alliance
    // nor a coalition is there.
    const auto alliance = FleetFBBuilder::BuildFleetAllianceSummary(fbb, false, false);
    Tables::StationedFleetsPlayerDetailedBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_fleet_alliance_summary(alliance);
    return table.Finish();
}

}  // namespace Brask
