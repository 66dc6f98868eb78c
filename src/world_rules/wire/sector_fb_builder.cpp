/*
 * Writes a sector and everything in it as FlatBuffers tables, for the message that answers a
 * sector subscription. BuildSectorOnSubscribe is the entry point: it writes the sector summary,
 * then the lists of nodes, fleets, owners and asteroid fields, handing nodes, fleets and players
 * to their own builders. A conflict is written from the top down, from summary to schedule and
 * phases, and from a phase to its points of interest. Every function finishes its strings, vectors
 * and child tables before it opens its own table, since FlatBuffers asserts when objects are
 * nested while under construction. No state is kept between calls except what is in the builder.
 */
#include "world_rules/wire/sector_fb_builder.h"

#include "components/definitions/galaxy.h"
#include "core/error.h"
#include "schema/messages/conflicts_generated.h"
#include "schema/messages/fleets_generated.h"
#include "schema/messages/players_generated.h"
#include "schema/messages/sectors_generated.h"
#include "schema/messages/stationed_fleets_generated.h"
#include "schema/messages/subscriptions_generated.h"
#include "schema/messages/times_generated.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/fleet_fb_builder.h"
#include "world_rules/wire/player_fb_builder.h"
#include "world_rules/wire/space_node_fb_builder.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

namespace {

// Writes a map as two parallel vectors, because FlatBuffers has no map type of its own. The key at
// index i belongs to the value at index i, so a map of A to 2 and B to 5 gives the keys A, B and
// the values 2, 5. An empty map gives two empty vectors.
template <class Key, class Value, class Build>
auto KeysAndValues(flatbuffers::FlatBufferBuilder& fbb, const Map<Key, Value>& map, Build&& buildValue) {
    std::vector<flatbuffers::Offset<flatbuffers::String>> keys;
    // The element type is whatever buildValue returns, so a callback that returns a float gives a
    // vector of floats, and one that returns an offset would give a vector of offsets.
    std::vector<decltype(buildValue(std::declval<const Value&>()))> values;
    for (const auto& [key, value] : map) {
        keys.push_back(FBBuilderHelpers::CreateRequiredString(fbb, key));
        values.push_back(buildValue(value));
    }
    // The two vectors may be created in either order, because each CreateVector call completes
    // before the other starts. Both walk the map in the single loop above, which keeps their
    // indexes aligned.
    return std::pair(fbb.CreateVector(keys), fbb.CreateVector(values));
}

}  // namespace

FBBuilderHelpers::Offset<Tables::SectorOnSubscribe> SectorFBBuilder::BuildSectorOnSubscribe(
    FlatBufferBuilder& fbb, const FTUESectorContent& sector) {
    const auto summary = BuildSectorSummary(fbb, sector);
    // The entries of these lists are dereferenced without a test, so the sector must not hold a
    // null node, group, owner or field.
    const auto nodes = BuildVector<Tables::SpaceNodeSummary>(fbb, sector.SpaceNodes, [](auto& b, const auto& node) {
        return SpaceNodeFBBuilder::BuildSpaceNodeSummary(b, *node);
    });
    const auto groups = BuildVector<Tables::FleetGroupSummary>(
        fbb, sector.FleetGroups, [](auto& b, const auto& group) { return FleetFBBuilder::BuildFleetGroup(b, *group); });
    const auto owners = BuildVector<Tables::PlayerSummary>(fbb, sector.FleetOwners, [](auto& b, const auto& player) {
        return PlayerFBBuilder::BuildPlayerSummary(b, *player);
    });
    // SpaceNodes is walked three times in this function, for the node summaries, these aggregates
    // and the player's detailed fleets, so one node feeds three separate vectors of the message.
    const auto aggregates = BuildVector<Tables::StationedFleetsAggregate>(
        fbb, sector.SpaceNodes,
        [](auto& b, const auto& node) { return FleetFBBuilder::BuildStationedFleetsAggregates(b, *node); });
    const auto fields = BuildVector<Tables::AsteroidFieldSummary>(
        fbb, sector.AsteroidFields, [](auto& b, const auto& field) { return BuildAsteroidField(b, *field); });
    const auto detailed = BuildVector<Tables::StationedFleetsPlayerDetailed>(
        fbb, sector.SpaceNodes,
        [](auto& b, const auto& node) { return PlayerFBBuilder::BuildStationedFleetPlayer(b, *node); });
    Tables::SectorOnSubscribeBuilder table(fbb);
    table.add_sector(summary);
    table.add_nodes(nodes);
    table.add_fleet_groups(groups);
    table.add_fleet_owners(owners);
    table.add_stationed_fleets_aggregates(aggregates);
    table.add_asteroid_fields(fields);
    table.add_stationed_fleets_player_detailed(detailed);
    return table.Finish();
}

// Writes the sector's own data, leaving out the conflict, leadership event, governor and eviction
// time when the sector has none.
FBBuilderHelpers::Offset<Tables::SectorSummary> SectorFBBuilder::BuildSectorSummary(FlatBufferBuilder& fbb,
                                                                                    const FTUESectorContent& sector) {
    const auto envelope = BuildMessageTemplate(fbb, sector.Id, sector.Template);
    const auto faction = CreateRequiredString(fbb, sector.Faction);
    const auto position = BuildVec2(fbb, sector.PosX, sector.PosY);
    // Stays null unless one of the two cases below fills it. A running conflict wins over the
    // definition, and a sector with neither gets no conflict field at all.
    Offset<Tables::ConflictSummary> conflict;
    if (sector.Conflict) {
        conflict = BuildConflictSummary(fbb, *sector.Conflict, sector);
    } else if (sector.SectorDef && !sector.SectorDef->Conflict.IsNullOrEmpty()) {
        // A sector that is fought over but has not been yet is at peace, held by its faction.
        const auto defender = CreateRequiredString(fbb, sector.Faction);
        // Only these two fields are set, so a reader sees no schedule, phases or timestamp for a
        // sector at peace.
        Tables::ConflictSummaryBuilder peace(fbb);
        peace.add_active(false);
        peace.add_defending_faction(defender);
        conflict = peace.Finish();
    }
    Offset<Tables::SectorLeadershipEventSummary> leadershipEvent;
    // Both the template and the interval are needed. With only one of them the event is left out
    // entirely, not written half filled.
    if (!sector.LeadershipEventTemplate.IsNullOrEmpty() && sector.LeadershipEventInterval) {
        const auto interval = BuildScheduledInterval(fbb, *sector.LeadershipEventInterval);
        // The two end dates are written again beside the interval that already contains them,
        // because the schedule table has its own fields for them. The nested calls are arguments,
        // so they finish before the schedule table is started.
        const auto schedule = Tables::CreateSectorLeadershipEventSchedule(
            fbb, interval, BuildNullableLong(fbb, sector.LeadershipEventInterval->RealTimeEndDate),
            BuildNullableLong(fbb, sector.LeadershipEventInterval->GalaxyTimeEndDate));
        leadershipEvent = Tables::CreateSectorLeadershipEventSummary(
            fbb, schedule, fbb.CreateString(sector.LeadershipEventTemplate.Str()));
    }
    // An empty governor becomes a null offset, so the field is absent from the message instead of
    // holding an empty string.
    const auto governor =
        sector.Governor.IsNullOrEmpty() ? Offset<flatbuffers::String>() : fbb.CreateString(sector.Governor.Str());
    Tables::SectorSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    // The contribution is written only together with a governor, so a sector without one carries
    // neither field.
    if (!governor.IsNull()) {
        table.add_governor(governor);
        table.add_governor_contribution(0);
    }
    table.add_faction(faction);
    table.add_position(position);
    table.add_planet_count(sector.PlanetCount);
    if (!conflict.IsNull()) table.add_conflict_summary(conflict);
    if (!leadershipEvent.IsNull()) table.add_sle_summary(leadershipEvent);
    // Zero or a negative time counts as no eviction, and the field is then left at its schema
    // default.
    if (sector.GovernorEvictEndsAt > 0) table.add_evict_ends_at(sector.GovernorEvictEndsAt);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::AsteroidFieldSummary> SectorFBBuilder::BuildAsteroidField(
    FlatBufferBuilder& fbb, const FTUEAsteroidField& field) {
    const auto envelope = BuildMessageTemplate(fbb, field.Id, "");
    const auto position = BuildVec2(fbb, field.PosX, field.PosY);
    // Bounds holds its vectors by value, so the callback takes each one directly instead of
    // dereferencing a pointer as the sector's other lists do.
    const auto bounds =
        BuildVector<Tables::Vec4>(fbb, field.Bounds, [](auto& b, const Vector4& bound) { return BuildVec4(b, bound); });
    Tables::AsteroidFieldSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_position(position);
    table.add_resource_amount(field.ResourceAmt);
    table.add_bounding_spheres(bounds);
    return table.Finish();
}

// Writes a conflict with its full schedule, its current phase and its completed phases. The
// schedule and the sector are passed down because a phase finds its schedule by index and its
// points of interest find their nodes in the sector.
FBBuilderHelpers::Offset<Tables::ConflictSummary> SectorFBBuilder::BuildConflictSummary(
    FlatBufferBuilder& fbb, const FTUEConflict& conflict, const FTUESectorContent& sector) {
    // The schedule and current phase are resolved to references before anything is written, so the
    // code below uses them without null tests.
    const FTUEConflictDetailSchedule& schedule =
        FBBuilderHelpers::Required(conflict.ConflictSchedule, "A conflict", "schedule");
    const FTUEConflictPhaseSummary& current =
        FBBuilderHelpers::Required(conflict.CurrentConflictPhaseSummary, "A conflict", "current phase");
    const auto scheduleTable = BuildConflictSchedule(fbb, schedule);
    const auto defender = CreateRequiredString(fbb, conflict.Defender);
    const auto currentTable = BuildConflictPhaseSummary(fbb, current, schedule, sector);
    // Completed phases go through the same function as the current one, so an index without a
    // schedule in any of them throws and the whole message is abandoned.
    const auto completed = BuildVector<Tables::ConflictPhaseSummary>(
        fbb, conflict.CompletedPhaseSummaries,
        [&](auto& b, const auto& phase) { return BuildConflictPhaseSummary(b, *phase, schedule, sector); });
    Tables::ConflictSummaryBuilder table(fbb);
    table.add_active(conflict.Active);
    table.add_completed_phase_summaries(completed);
    table.add_conflict_schedule(scheduleTable);
    table.add_current_conflict_phase_summary(currentTable);
    table.add_current_phase_index(conflict.CurrentPhaseIndex);
    table.add_message_timestamp(conflict.MessageTimestamp);
    // The number needed is the count of beachheads in the current phase, so a phase with 3
    // beachheads gives 3. Completed phases do not add to it.
    table.add_beachheads_needed_to_win(static_cast<int32_t>(current.Beachheads.size()));
    table.add_beachheads_unlocked(0);
    table.add_defending_faction(defender);
    return table.Finish();
}

// Writes every phase schedule of the conflict, whether or not the phase has been played, together
// with the interval of the conflict as a whole.
FBBuilderHelpers::Offset<Tables::ConflictDetailSchedule> SectorFBBuilder::BuildConflictSchedule(
    FlatBufferBuilder& fbb, const FTUEConflictDetailSchedule& schedule) {
    const auto phases = BuildVector<Tables::ConflictPhaseSchedule>(
        fbb, schedule.PhaseSchedules, [](auto& b, const auto& phase) { return BuildConflictPhaseSchedule(b, *phase); });
    const auto interval = BuildScheduledInterval(
        fbb, FBBuilderHelpers::Required(schedule.ScheduledInterval, "A conflict", "scheduled interval"));
    Tables::ConflictDetailScheduleBuilder table(fbb);
    table.add_maximum_phases(schedule.MaximumPhases);
    table.add_phase_schedules(phases);
    table.add_scheduled_interval(interval);
    // This value and the next are constants, the same for every conflict, and are not read from
    // the schedule.
    table.add_min_number_of_phases_to_play(1);
    table.add_percent_of_planets_needed_to_win_conflict(0.5);
    return table.Finish();
}

// Writes one phase, current or completed, and embeds a copy of its schedule so that a reader need
// not look it up in the conflict's list.
FBBuilderHelpers::Offset<Tables::ConflictPhaseSummary> SectorFBBuilder::BuildConflictPhaseSummary(
    FlatBufferBuilder& fbb, const FTUEConflictPhaseSummary& phase, const FTUEConflictDetailSchedule& schedule,
    const FTUESectorContent& sector) {
    // PhaseIndex is used as a position in PhaseSchedules. With 3 schedules, 0 to 2 pass, while -1
    // and 3 throw. The check must come before the subscript below, which does no range check of
    // its own.
    if (phase.PhaseIndex < 0 || static_cast<size_t>(phase.PhaseIndex) >= schedule.PhaseSchedules.size()) {
        throw OutOfRangeError("A conflict phase has no schedule");
    }
    // The entry at a valid index can itself be null, so it is checked as well.
    const auto phaseSchedule = BuildConflictPhaseSchedule(
        fbb, FBBuilderHelpers::Required(schedule.PhaseSchedules[phase.PhaseIndex], "A conflict", "phase schedule"));
    const auto pois = BuildVector<Tables::ConflictPOISummary>(
        fbb, phase.PoiSummaries, [&](auto& b, const auto& poi) { return BuildConflictPOISummary(b, *poi, sector); });
    const auto defender = CreateRequiredString(fbb, phase.Defender);
    // Rates and scores are separate maps and may hold different factions or a different number of
    // them, so each gets its own pair of vectors and an index in one pair says nothing about the
    // other.
    const auto [rateKeys, rateValues] =
        KeysAndValues(fbb, phase.FactionPointsPerMinute, [](float rate) { return rate; });
    const auto [scoreKeys, scoreValues] = KeysAndValues(fbb, phase.FactionScores, [](int32_t score) { return score; });
    Tables::ConflictPhaseSummaryBuilder table(fbb);
    table.add_currently_active(phase.CurrentlyActive);
    table.add_faction_points_per_minute_keys(rateKeys);
    table.add_faction_points_per_minute_values(rateValues);
    table.add_faction_scores_keys(scoreKeys);
    table.add_faction_scores_values(scoreValues);
    // This index comes from the phase, while the embedded schedule writes its own PhaseIndex. The
    // two agree only if PhaseSchedules is kept in order, with the schedule for phase i at position
    // i.
    table.add_phase_index(phase.PhaseIndex);
    table.add_phase_schedule(phaseSchedule);
    table.add_poi_summaries(pois);
    table.add_defending_faction(defender);
    return table.Finish();
}

// Used for the conflict's list of schedules and again inside each phase summary. With 3 scheduled
// phases, one completed and one current, it runs 3 + 2 = 5 times and writes five tables.
FBBuilderHelpers::Offset<Tables::ConflictPhaseSchedule> SectorFBBuilder::BuildConflictPhaseSchedule(
    FlatBufferBuilder& fbb, const FTUEConflictPhaseSchedule& phase) {
    const auto entityId = CreateRequiredString(fbb, phase.PhaseEntityId);
    const auto prizetrack = CreateRequiredString(fbb, phase.PrizetrackName);
    const auto interval = BuildScheduledInterval(
        fbb, FBBuilderHelpers::Required(phase.ScheduledInterval, "A conflict", "phase interval"));
    // The explicit return type hands back a reference to the stored id; a plain lambda would
    // return a copy of each string.
    const auto order =
        BuildStringVector(fbb, phase.BeachheadPlanetUnlockOrder, [](const String& id) -> const String& { return id; });
    const auto thresholds = fbb.CreateVector(phase.BeachheadPointThrehold);
    Tables::ConflictPhaseScheduleBuilder table(fbb);
    table.add_phase_entity_id(entityId);
    table.add_phase_index(phase.PhaseIndex);
    table.add_prizetrack_name(prizetrack);
    table.add_scheduled_interval(interval);
    table.add_beachhead_planet_unlock_order(order);
    table.add_beachhead_point_thresholds(thresholds);
    // The limit is the number of thresholds, so 4 thresholds allow 4 unlocks. It does not depend
    // on the length of the unlock order, which may differ.
    table.add_max_threshold_unlocks(static_cast<int32_t>(phase.BeachheadPointThrehold.size()));
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::ConflictPOISummary> SectorFBBuilder::BuildConflictPOISummary(
    FlatBufferBuilder& fbb, const FTUEConflictPOISummary& poi, const FTUESectorContent& sector) {
    const auto owner = CreateRequiredString(fbb, poi.OwnerFaction);
    // The point of interest names its node by template, while the message should carry the id of
    // the actual node. If the sector has no node with that template, the template itself is
    // written instead.
    const auto node = sector.GetSpaceNodeByTemplate(poi.SpaceNode);
    const auto spaceNode = CreateRequiredString(fbb, node ? node->Id : poi.SpaceNode);
    Tables::ConflictPOISummaryBuilder table(fbb);
    table.add_owner_faction(owner);
    table.add_space_node(spaceNode);
    return table.Finish();
}

// Writes the start and end of an interval on both clocks, each as its own small table. The galaxy
// times go into the fields that the schema calls universe time.
FBBuilderHelpers::Offset<Tables::ScheduledInterval> SectorFBBuilder::BuildScheduledInterval(
    FlatBufferBuilder& fbb, const FTUEScheduledInterval& interval) {
    const auto universeStart = BuildNullableLong(fbb, interval.GalaxyTimeStartDate);
    const auto universeEnd = BuildNullableLong(fbb, interval.GalaxyTimeEndDate);
    const auto realStart = BuildNullableLong(fbb, interval.RealTimeStartDate);
    const auto realEnd = BuildNullableLong(fbb, interval.RealTimeEndDate);
    Tables::ScheduledIntervalBuilder table(fbb);
    table.add_universe_time_end_date(universeEnd);
    table.add_universe_time_start_date(universeStart);
    table.add_real_time_end_date(realEnd);
    table.add_real_time_start_date(realStart);
    return table.Finish();
}

// Wraps a time in a table so that the schema can tell a missing date from a date of 0. A table is
// written for every value, including 0, so a caller that wants no date must leave out the field
// itself.
FBBuilderHelpers::Offset<Tables::NullableDateLong> SectorFBBuilder::BuildNullableLong(FlatBufferBuilder& fbb,
                                                                                      int64_t time) {
    Tables::NullableDateLongBuilder table(fbb);
    table.add_milli_time(time);
    return table.Finish();
}

}  // namespace Brask
