/*
 * Turns the live state of one space node into FlatBuffers tables. One path writes the node's
 * standing facts, a second gathers its running combat, fleet and mining activity, and a third
 * writes the departures of a time range; each works downwards through factions and unit types to
 * damage amounts and strengths. FlatBuffers lets only one table be under construction at a time,
 * so the methods create strings, vectors and child tables first, then open their own table and add
 * just the offsets. The builder passed along is the only shared state. A failed Required check
 * throws and leaves the children written so far in it.
 */
#include "world_rules/wire/space_node_fb_builder.h"

#include <algorithm>

#include "core/error.h"
#include "core/numbers.h"
#include "schema/messages/combat_generated.h"
#include "schema/messages/fleets_generated.h"
#include "schema/messages/progress_generated.h"
#include "schema/messages/sectors_generated.h"
#include "schema/messages/subscriptions_generated.h"
#include "schema/messages/unit_stacks_generated.h"
#include "world_rules/content/ftue_combat.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_mining_activity.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/fleet_fb_builder.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

namespace {}  // namespace

// Optional parts of the node become null offsets here and are tested again once the table is open,
// so a reader can tell an absent field from an empty one. A node without occupation points, for
// instance, gets no vector at all rather than a vector of length zero.
FBBuilderHelpers::Offset<Tables::SpaceNodeSummary> SpaceNodeFBBuilder::BuildSpaceNodeSummary(
    FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node) {
    const auto sector = node.Sector();
    const auto envelope = BuildMessageTemplate(fbb, node.Id, node.Template);
    const auto faction = CreateRequiredString(fbb, node.Faction);
    // The table names the sector by id, so a node that belongs to no sector cannot be summarised:
    // Required throws, and its arguments carry the node's id and the name of the absent part.
    const auto sectorId = CreateRequiredString(fbb, FBBuilderHelpers::Required(sector, node.Id, "sector").Id);
    const auto position = BuildVec2(fbb, node.PosX, node.PosY);
    const auto governor =
        node.Governor.IsNullOrEmpty() ? Offset<flatbuffers::String>() : fbb.CreateString(node.Governor.Str());
    // Each entry pairs a faction with its points. The faction string is an argument of
    // CreateOccupationPoints, so it is finished before that function opens its table, which keeps
    // the two from nesting.
    const auto occupation =
        node.OccupationPoints.empty()
            ? Offset<flatbuffers::Vector<Offset<Tables::OccupationPoints>>>()
            : BuildVector<Tables::OccupationPoints>(fbb, node.OccupationPoints, [](auto& b, const auto& entry) {
                  return Tables::CreateOccupationPoints(b, CreateRequiredString(b, entry.first), entry.second);
              });
    // The faction decides whether there is a trend. With no faction set, the intensity is not
    // written either, whatever its value.
    const auto trend =
        node.OccupationTrendFaction.IsNullOrEmpty()
            ? Offset<Tables::OccupationPointsTrend>()
            : Tables::CreateOccupationPointsTrend(fbb, CreateRequiredString(fbb, node.OccupationTrendFaction),
                                                  node.OccupationTrendIntensity);
    // From here until Finish no string, vector or other table may be created in this builder,
    // because FlatBuffers asserts against nesting. A new field that needs an offset has to be
    // built above this line.
    Tables::SpaceNodeSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    // The contribution accompanies the governor and is added as zero; a node without a governor
    // gets neither field.
    if (!governor.IsNull()) {
        table.add_governor(governor);
        table.add_governor_contribution(0);
    }
    table.add_faction(faction);
    table.add_sector(sectorId);
    table.add_position(position);
    table.add_battle_active(node.BattleActive());
    table.add_mining_active(node.MiningActive());
    table.add_conflict_score_rate(node.ConflictScoreRate);
    if (!occupation.IsNull()) table.add_occupation_points(occupation);
    if (!trend.IsNull()) table.add_occupation_points_trend(trend);
    return table.Finish();
}

// Combat and mining are built only when the node has them, while fleet activity is always present,
// even with no factions on the node. Each of the three children carries its own message template
// made from the same id and template, so each can be read as a message by itself. A combat that
// has no current round still makes this throw, because the check here looks at the combat alone.
FBBuilderHelpers::Offset<Tables::SpaceNodeActivities> SpaceNodeFBBuilder::BuildSpaceNodeActivities(
    FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node, int64_t currentTime) {
    const auto combat = node.Combat ? BuildCombatRoundSummary(fbb, node) : Offset<Tables::CombatRoundSummary>();
    const auto fleets = BuildFleetActivity(fbb, node);
    const auto mining =
        node.MiningActivity ? BuildMiningActivity(fbb, node, currentTime) : Offset<Tables::MiningActivityDetail>();
    Tables::SpaceNodeActivitiesBuilder table(fbb);
    if (!combat.IsNull()) table.add_combat_round_summary(combat);
    table.add_fleet_activity(fleets);
    if (!mining.IsNull()) table.add_mining_activity(mining);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::FleetActivityDetail> SpaceNodeFBBuilder::BuildFleetActivity(
    FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node) {
    const auto envelope = BuildMessageTemplate(fbb, node.Id, node.Template);
    const auto statuses = BuildVector<Tables::FactionUnitStatus>(
        fbb, node.FleetsByFaction, [](auto& b, const auto& entry) { return BuildFactionUnitStatus(b, *entry); });
    Tables::FleetActivityDetailBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_faction_unit_status(statuses);
    return table.Finish();
}

// Strength and spawn details are optional and left out when absent. The unit list follows the
// side's combined stacks from Units, while the count of fit ships in each is summed from the
// stationed fleets. A side without Units gets an empty unit vector, not an absent one.
FBBuilderHelpers::Offset<Tables::FactionUnitStatus> SpaceNodeFBBuilder::BuildFactionUnitStatus(
    FlatBufferBuilder& fbb, const FTUEFactionFleets& fleets) {
    const auto faction = CreateRequiredString(fbb, fleets.Faction);
    const auto strength =
        fleets.Strength ? FleetFBBuilder::BuildFleetStrength(fbb, *fleets.Strength) : Offset<Tables::FleetStrength>();
    const auto spawn = fleets.SpawnDetails ? FleetFBBuilder::BuildPveFleetSpawnDetails(fbb, *fleets.SpawnDetails)
                                           : Offset<Tables::PVEFleetSpawnDetails>();
    const auto stacks = fleets.Units ? fleets.Units->GetStackList() : std::vector<Ref<FTUEUnitStack>>();
    // The ships that the hull their stack lacks has taken out of the fight are lost to the side, as the battle's report
    // counts them, though their fleet carries them home to repair: each fleet's own whole ships, summed.
    Map<String, int64_t> fit;
    // Sums by unit type over all of the side's fleets. If two fleets hold the same type with 3 and
    // 4 fit ships, the entry becomes 7. GetOrAdd must start a new type at zero for the sum to
    // hold.
    for (const auto& fleet : fleets.StationedFleets) {
        for (const auto& stack : fleet->Units) fit.GetOrAdd(stack->Type) += stack->FitShips();
    }
    const auto units = BuildVector<Tables::UnitStatus>(fbb, stacks, [&](auto& b, const auto& stack) {
        // The map is complete before this lookup and does not change during it, so the pointer
        // stays valid. A type that no stationed fleet holds falls back to the fit ships of the
        // combined stack.
        const int64_t* count = fit.Find(stack->Type);
        return BuildUnitStatus(b, *stack, count ? *count : stack->FitShips());
    });
    Tables::FactionUnitStatusBuilder table(fbb);
    table.add_faction(faction);
    if (!strength.IsNull()) table.add_fleet_strength(strength);
    table.add_player_count(static_cast<int32_t>(fleets.PlayerIds.size()));
    if (!spawn.IsNull()) table.add_pve_fleet_spawn_details(spawn);
    table.add_unit_status(units);
    return table.Finish();
}

// The health and original count come straight from the stack; only the active count comes from the
// caller, since the stack alone does not show how the fit ships are spread over the fleets.
FBBuilderHelpers::Offset<Tables::UnitStatus> SpaceNodeFBBuilder::BuildUnitStatus(FlatBufferBuilder& fbb,
                                                                                 const FTUEUnitStack& stack,
                                                                                 int64_t activeCount) {
    const auto faction = CreateRequiredString(fbb, stack.Faction);
    const auto unit = CreateRequiredString(fbb, stack.Type);
    Tables::UnitStatusBuilder table(fbb);
    table.add_faction(faction);
    // Keeps the reported count between zero and the stack's own active count: with 7 fit ships
    // summed from the fleets and an ActiveCount of 6, the table says 6. The clamp needs an
    // ActiveCount that is not negative, as its bounds must be in order. It works in 64 bits, so
    // the narrowing to 32 bits happens after the limit is applied.
    table.add_total_active_count(static_cast<int32_t>(std::clamp<int64_t>(activeCount, 0, stack.ActiveCount)));
    table.add_total_current_health(stack.CurrentHealth);
    table.add_total_max_health(stack.MaxHealth);
    table.add_total_original_count(stack.OriginalCount);
    table.add_unit(unit);
    return table.Finish();
}

// Describes mining as a straight line from the amount at currentTime to the amount at the end
// time, so a reader can work out any moment between without further messages. The line holds for
// the rate as it is at this call.
FBBuilderHelpers::Offset<Tables::MiningActivityDetail> SpaceNodeFBBuilder::BuildMiningActivity(
    FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node, int64_t currentTime) {
    const FTUEMiningActivity& activity = FBBuilderHelpers::Required(node.MiningActivity, node.Id, "mining activity");
    const double remaining = activity.RemainingResources;
    // Half-even rounding sends 100.5 to 100 and 101.5 to 102. Only the written amount is rounded;
    // the end time below uses the unrounded remainder.
    const int64_t updatedAmount = ToLong(RoundHalfEven(remaining));
    const double rate = activity.CalculateMiningRate();
    // The starting values describe a line that stands still: it ends now, with the amount
    // unchanged. They remain when the rate is zero, negative or not a number, which also keeps
    // such a rate out of the division.
    int64_t endTime = currentTime, endAmount = updatedAmount;
    if (rate > 0) {
        // The quotient is added to a time in milliseconds, so the rate counts resources per
        // millisecond. With 100 left at a rate of 0.05, the field is empty 2000 ms after
        // currentTime. A tiny rate gives a very distant end, and WrappingAdd makes an overflowing
        // sum wrap instead of being undefined.
        endTime = WrappingAdd(currentTime, ToLong(RoundHalfEven(remaining / rate)));
        endAmount = 0;
    }
    const auto envelope = BuildMessageTemplate(fbb, node.Id, node.Template);
    const auto resource = CreateRequiredString(fbb, activity.ResourceType);
    Tables::MiningActivityDetailBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_end_amount(endAmount);
    table.add_end_time(endTime);
    table.add_resource_type(resource);
    table.add_updated_amount(updatedAmount);
    table.add_updated_time(currentTime);
    return table.Finish();
}

// Both the combat and its current round are checked before anything is written to the builder. The
// round number is a constant 1 for each round, so a reader has to tell rounds apart by their start
// and end times.
FBBuilderHelpers::Offset<Tables::CombatRoundSummary> SpaceNodeFBBuilder::BuildCombatRoundSummary(
    FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node) {
    const FTUECombat& combat = FBBuilderHelpers::Required(node.Combat, node.Id, "combat");
    const FTUECombatRound& round = FBBuilderHelpers::Required(combat.CurrentRound, node.Id, "combat round");
    const auto envelope = BuildMessageTemplate(fbb, node.Id, node.Template);
    const auto factions = BuildVector<Tables::FactionCombatRoundSummary>(
        fbb, round.FactionSummaries,
        [](auto& b, const auto& summary) { return BuildFactionCombatRoundSummary(b, *summary); });
    Tables::CombatRoundSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_end_time(round.EndTime);
    table.add_start_time(round.StartTime);
    table.add_round_number(1);
    table.add_faction_summaries(factions);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::FactionCombatRoundSummary> SpaceNodeFBBuilder::BuildFactionCombatRoundSummary(
    FlatBufferBuilder& fbb, const FTUEFactionCombatRoundSummary& summary) {
    const auto faction = CreateRequiredString(fbb, summary.Faction);
    // Each of the five amounts must be present. The lambda passes the faction and a label to
    // Required, so the error says which side and which amount was null. Every call writes a
    // finished table, which is why all of them come before the faction's own table is opened.
    const auto amounts = [&](const Ref<FTUEDamageAmounts>& value, const char* what) {
        return BuildDamageAmounts(fbb, FBBuilderHelpers::Required(value, summary.Faction, what));
    };
    const auto vulnerability = amounts(summary.AverageVulnerability, "average vulnerability");
    const auto hullOutput = amounts(summary.TotalHullDamageOutput, "hull damage output");
    const auto hullReceived = amounts(summary.TotalHullDamageReceived, "hull damage received");
    const auto scaledOutput = amounts(summary.TotalScaledDamageOutput, "scaled damage output");
    const auto scaledReceived = amounts(summary.TotalScaledDamageReceived, "scaled damage received");
    const auto units = BuildVector<Tables::UnitTypeCombatRoundSummary>(
        fbb, summary.UnitSummaries,
        [](auto& b, const auto& unit) { return BuildUnitTypeCombatRoundSummary(b, *unit); });
    Tables::FactionCombatRoundSummaryBuilder table(fbb);
    table.add_faction(faction);
    table.add_average_vulnerability(vulnerability);
    table.add_total_hull_damage_output(hullOutput);
    table.add_total_hull_damage_received(hullReceived);
    table.add_total_scaled_damage_output(scaledOutput);
    table.add_total_scaled_damage_received(scaledReceived);
    table.add_unit_type_summaries(units);
    return table.Finish();
}

// Writes the map as two parallel vectors: the value at index i belongs to the key at index i. Both
// are filled in the same loop pass, so their lengths match. An empty map yields two empty vectors,
// not absent fields. The cast carries the type's number over unchecked, so the game's damage types
// and the schema's must be numbered alike.
FBBuilderHelpers::Offset<Tables::DamageAmounts> SpaceNodeFBBuilder::BuildDamageAmounts(
    FlatBufferBuilder& fbb, const FTUEDamageAmounts& amounts) {
    std::vector<Tables::DamageTypeFB> keys;
    std::vector<double> values;
    for (const auto& [type, amount] : amounts.DamageAmounts) {
        keys.push_back(static_cast<Tables::DamageTypeFB>(type));
        values.push_back(amount);
    }
    const auto keyVector = fbb.CreateVector(keys);
    const auto valueVector = fbb.CreateVector(values);
    Tables::DamageAmountsBuilder table(fbb);
    table.add_amounts_keys(keyVector);
    table.add_amounts_values(valueVector);
    return table.Finish();
}

// All five nested parts are required, and the unit's type names the culprit when one is null. The
// counts and healths are plain scalars and go in unchecked.
FBBuilderHelpers::Offset<Tables::UnitTypeCombatRoundSummary> SpaceNodeFBBuilder::BuildUnitTypeCombatRoundSummary(
    FlatBufferBuilder& fbb, const FTUEUnitTypeCombatRoundSummary& summary) {
    const auto fighting = FleetFBBuilder::BuildFleetStrength(
        fbb, FBBuilderHelpers::Required(summary.FightingStrength, summary.Type, "fighting strength"));
    const auto final = FleetFBBuilder::BuildFleetStrength(
        fbb, FBBuilderHelpers::Required(summary.FinalStrength, summary.Type, "final strength"));
    const auto hullReceived = BuildDamageAmounts(
        fbb, FBBuilderHelpers::Required(summary.HullDamageReceived, summary.Type, "hull damage received"));
    const auto rawOutput =
        BuildDamageAmounts(fbb, FBBuilderHelpers::Required(summary.RawDamageOutput, summary.Type, "raw damage output"));
    const auto scaledReceived = BuildDamageAmounts(
        fbb, FBBuilderHelpers::Required(summary.ScaledDamageReceived, summary.Type, "scaled damage received"));
    const auto type = CreateRequiredString(fbb, summary.Type);
    Tables::UnitTypeCombatRoundSummaryBuilder table(fbb);
    table.add_arrived_count(summary.ArrivedCount);
    table.add_departed_count(summary.DepartedCount);
    table.add_fighting_count(summary.FightingCount);
    table.add_fighting_strength(fighting);
    table.add_final_count(summary.FinalCount);
    table.add_final_health(summary.FinalHealth);
    table.add_final_strength(final);
    table.add_hull_damage_received(hullReceived);
    table.add_initial_health(summary.InitialHealth);
    table.add_max_health(summary.MaxHealth);
    table.add_present_count(summary.PresentCount);
    table.add_raw_damage_output(rawOutput);
    table.add_scaled_damage_received(scaledReceived);
    table.add_type(type);
    return table.Finish();
}

// Sorts the departing sides into two lists by faction name. Insurgency fills the commonwealth
// list, and a faction with neither name is left out. Both vectors are written even when empty, so
// a reader finds both fields in each message.
FBBuilderHelpers::Offset<Tables::FleetDepartures> SpaceNodeFBBuilder::BuildFleetDepartures(
    FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node, int64_t rangeStart, int64_t rangeEnd) {
    const auto envelope = BuildMessageTemplate(fbb, node.Id, node.Template);
    std::vector<Offset<Tables::FleetDepartureSummary>> dominion, commonwealth;
    for (const auto& entry : node.FleetsByFaction) {
        // The departures that the entry captured when it queued this message: the live list is cleared by then.
        if (entry->LastDepartures().empty()) continue;
        auto* list = entry->Faction == "Dominion"     ? &dominion
                     : entry->Faction == "Insurgency" ? &commonwealth
                                                      : nullptr;
        if (!list) continue;
        const auto summary = BuildFleetDepartureSummary(fbb, *entry);
        // An entry without an inbound group yields the null offset. It has to be dropped here,
        // because FlatBuffers asserts when a vector of offsets contains a null one.
        if (!summary.IsNull()) list->push_back(summary);
    }
    const auto dominionVector = fbb.CreateVector(dominion);
    const auto commonwealthVector = fbb.CreateVector(commonwealth);
    Tables::FleetDeparturesBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_time_range_start(rangeStart);
    table.add_time_range_end(rangeEnd);
    table.add_dominion_departures(dominionVector);
    table.add_commonwealth_departures(commonwealthVector);
    return table.Finish();
}

// LastDepartures only decides in the caller whether a side is listed; the count, direction, speed
// and strength written here describe the side's inbound group as it stands at this call. A group
// without a strength throws.
FBBuilderHelpers::Offset<Tables::FleetDepartureSummary> SpaceNodeFBBuilder::BuildFleetDepartureSummary(
    FlatBufferBuilder& fbb, const FTUEFactionFleets& fleets) {
    if (!fleets.InboundFleetGroup) return {};
    const FTUEFleetGroup& group = *fleets.InboundFleetGroup;
    const auto direction = BuildVec2(fbb, group.DirX, group.DirY);
    const auto unit = CreateRequiredString(fbb, group.UnitToShow);
    const auto strength =
        FleetFBBuilder::BuildFleetStrength(fbb, FBBuilderHelpers::Required(group.FleetStrength, group.Id, "strength"));
    Tables::FleetDepartureSummaryBuilder table(fbb);
    table.add_fleet_count(static_cast<int32_t>(group.Fleets.size()));
    table.add_direction(direction);
    table.add_primary_unit_type(unit);
    table.add_speed(group.Speed);
    table.add_total_strength(strength);
    return table.Finish();
}

}  // namespace Brask
