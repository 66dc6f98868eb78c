/*
 * Writes a commander as separate FlatBuffers records: summary, skills, flagship, flagship repair
 * and a preview of unit stats. Each carries an envelope with the commander's id and template, so
 * it can be matched without the others, while properties, skill trees and stats are child tables
 * inside them. Maps are written as two vectors, keys and values, that belong together by index.
 * Progress and fleet strength are delegated to BuildingFBBuilder and FleetFBBuilder with the same
 * builder, because an offset is valid only within its own buffer.
 */
#include "world_rules/wire/commander_fb_builder.h"

#include "components/definitions/items.h"
#include "components/instances/fleet_strength.h"
#include "core/error.h"
#include "core/numbers.h"
#include "foundation/entity/entity_template.h"
#include "schema/messages/commanders_generated.h"
#include "schema/messages/fleets_generated.h"
#include "schema/messages/progress_generated.h"
#include "schema/messages/skills_generated.h"
#include "schema/messages/unit_stacks_generated.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/fleet_fb_builder.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

namespace {

// Gives the flagship methods one shared check and error text. The reference points into the
// commander's own object, so it must not outlive that flagship.
const FTUEFlagship& FlagshipOf(const FTUECommander& commander) {
    if (!commander.Flagship) throw NullReferenceError("The commander " + commander.Id.Str() + " has no flagship");
    return *commander.Flagship;
}

}  // namespace

// The properties are a complete child table, finished before the summary table opens.
FBBuilderHelpers::Offset<Tables::CommanderSummary> CommanderFBBuilder::BuildCommander(FlatBufferBuilder& fbb,
                                                                                      const FTUECommander& commander) {
    const auto envelope = BuildMessageTemplate(fbb, commander.Id, commander.Template);
    const auto owner = CreateRequiredString(fbb, commander.OwnerId);
    const auto properties = BuildCommanderProperties(fbb, commander);
    Tables::CommanderSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_owner(owner);
    table.add_commander_properties(properties);
    return table.Finish();
}

// Name, race and avatar must be present and throw when null. The fleet id may be null, and the
// field is then left out.
FBBuilderHelpers::Offset<Tables::CommanderProperties> CommanderFBBuilder::BuildCommanderProperties(
    FlatBufferBuilder& fbb, const FTUECommander& commander) {
    const auto name = CreateRequiredString(fbb, commander.Name);
    const auto race = CreateRequiredString(fbb, commander.Race);
    const auto avatar = CreateRequiredString(fbb, commander.Avatar);
    const auto fleetId = CreateOptionalString(fbb, commander.FleetId);
    Tables::CommanderPropertiesBuilder table(fbb);
    table.add_name(name);
    table.add_race(race);
    table.add_avatar(avatar);
    if (!fleetId.IsNull()) table.add_fleet_id(fleetId);
    table.add_level(commander.Level);
    table.add_xp(commander.Xp);
    // Relies on both status enums having the same numeric values, as the cast translates nothing.
    table.add_status(static_cast<Tables::CommanderStatusFB>(commander.Status));
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::CommanderExpertise> CommanderFBBuilder::BuildCommanderExpertise(
    FlatBufferBuilder& fbb, const FTUECommander& commander) {
    // Entry i of the keys names the tree at entry i of the values, so each pass must push exactly
    // one of each. A missing tree throws, because skipping it would shift later trees under the
    // wrong names.
    std::vector<Offset<flatbuffers::String>> keys;
    std::vector<Offset<Tables::SkillTreeInstance>> values;
    for (const auto& [name, tree] : commander.Skills) {
        keys.push_back(CreateRequiredString(fbb, name));
        if (!tree) throw NullReferenceError("The skill tree " + name.Str() + " is missing");
        values.push_back(BuildSkillTreeInstance(fbb, *tree));
    }
    // Both vectors are created only after the loop, when the strings and trees they refer to are
    // finished. The envelope could come earlier or later, as long as it precedes the table.
    const auto keyVector = fbb.CreateVector(keys);
    const auto valueVector = fbb.CreateVector(values);
    const auto envelope = BuildMessageTemplate(fbb, commander.Id, commander.Template);
    Tables::CommanderExpertiseBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_available_skill_points(commander.AvailableSkillPoints);
    table.add_expertise_keys(keyVector);
    table.add_expertise_values(valueVector);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::SkillTreeInstance> CommanderFBBuilder::BuildSkillTreeInstance(
    FlatBufferBuilder& fbb, const FTUESkillTree& tree) {
    std::vector<Offset<flatbuffers::String>> keys;
    // Levels are plain numbers stored directly in the vector, unlike the keys, which are offsets
    // to strings. Nodes A at level 2 and B at level 5 give the keys [A, B] and the values [2, 5].
    std::vector<int32_t> values;
    for (const auto& [node, level] : tree.Nodes) {
        keys.push_back(CreateRequiredString(fbb, node));
        values.push_back(level);
    }
    const auto keyVector = fbb.CreateVector(keys);
    const auto valueVector = fbb.CreateVector(values);
    Tables::SkillTreeInstanceBuilder table(fbb);
    table.add_nodes_keys(keyVector);
    table.add_nodes_values(valueVector);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::FlagshipSummary> CommanderFBBuilder::BuildCommanderFlagship(
    FlatBufferBuilder& fbb, const FTUECommander& commander) {
    // Fetched first so that a commander without a flagship throws before anything is written.
    const FTUEFlagship& flagship = FlagshipOf(commander);
    const auto envelope = BuildMessageTemplate(fbb, commander.Id, commander.Template);
    const auto unit = CreateRequiredString(fbb, flagship.UnitTemplate);
    const auto definition = CreateRequiredString(fbb, flagship.FlagshipTemplate);
    const auto stats =
        flagship.StatsOverride ? BuildStatsOverride(fbb, *flagship.StatsOverride) : Offset<Tables::UnitStatsOverride>();
    // An empty mod slot yields the null offset, which BuildVector drops. Mods [a, null, b]
    // therefore give two summaries, and b moves to index 1: the position in the vector is not the
    // position in the list, and the slot type has to be read from the entry.
    const auto mods = BuildVector<Tables::ModSlotSummary>(fbb, flagship.Mods, [](auto& builder, const auto& fitted) {
        if (!fitted) return Offset<Tables::ModSlotSummary>();
        const auto mod = CreateRequiredString(builder, fitted->Mod);
        Tables::ModSlotSummaryBuilder slot(builder);
        slot.add_equipped_mod(mod);
        slot.add_mod_slot_type(static_cast<Tables::UnitModificationTypeFB>(fitted->SlotType));
        return slot.Finish();
    });
    Tables::FlagshipSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_unit_template(unit);
    table.add_flagship_definition_template(definition);
    if (!stats.IsNull()) table.add_stats_overrides(stats);
    table.add_mod_slot_summaries(mods);
    return table.Finish();
}

// Cargo capacity and resource rate are handed over in any case; the strength is left out when the
// override has none.
FBBuilderHelpers::Offset<Tables::UnitStatsOverride> CommanderFBBuilder::BuildStatsOverride(
    FlatBufferBuilder& fbb, const FTUEStatsOverride& statsOverride) {
    const auto strength = statsOverride.StatOverrides
                              ? FleetFBBuilder::BuildFleetStrength(fbb, *statsOverride.StatOverrides)
                              : Offset<Tables::FleetStrength>();
    Tables::UnitStatsOverrideBuilder table(fbb);
    table.add_cargo_capacity(statsOverride.CargoCapacity);
    table.add_resources_per_second(statsOverride.ResPerSecond);
    if (!strength.IsNull()) table.add_strength(strength);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::FlagshipRepairProgress> CommanderFBBuilder::BuildCommanderFlagshipRepair(
    FlatBufferBuilder& fbb, const FTUECommander& commander) {
    const FTUEFlagship& flagship = FlagshipOf(commander);
    // Progress is the whole content of this record, so its absence is an error here, whereas a
    // building's general update just omits it. Callers must check for a repair in progress first.
    if (!flagship.RepairProgress)
        throw NullReferenceError("The flagship of " + commander.Id.Str() + " is not in repair");
    const auto envelope = BuildMessageTemplate(fbb, commander.Id, commander.Template);
    const auto progress = BuildingFBBuilder::BuildPointProgressState(fbb, *flagship.RepairProgress);
    Tables::FlagshipRepairProgressBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_progress(progress);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::BuffedFleetPreview> CommanderFBBuilder::BuildBuffedFleetPreview(
    FlatBufferBuilder& fbb, const FTUECommander& commander, const IEntityTemplateProvider& templates,
    float strengthScalar) {
    std::vector<Offset<flatbuffers::String>> keys;
    std::vector<Offset<Tables::UnitStatsOverride>> values;
    for (const auto& unitTemplate : templates.GetTemplatesWithData<UnitDefinitionData>()) {
        const auto definition = unitTemplate->Current<UnitDefinitionData>();
        // Skips the template before either list is touched, so keys and values stay the same
        // length. With no usable template at all, the preview is still written, with two empty
        // vectors.
        if (!definition || !definition->Unit) continue;
        const UnitData& unit = *definition->Unit;
        // One damage type for each class, so that the client's reading of it by class gives back the same classes.
        const auto rated = Make<FTUEFleetStrength>();
        // Values are added, not assigned: if two classes led to the same damage type, strengths of
        // 30 and 20 would count as 50 instead of the later one replacing the earlier.
        for (const auto& [shipClass, value] : FleetStrength::CalculateUnitStrength(unit, 1, strengthScalar))
            rated->DamageStrengths.GetOrAdd(FleetStrength::GetPrimaryDamageTypeForShipClass(shipClass)) += value;
        // Strength and name must both be written before the stats table opens, and that table is
        // finished within the same pass, so the next unit can create its own children.
        const auto strength = FleetFBBuilder::BuildFleetStrength(fbb, *rated);
        keys.push_back(CreateRequiredString(fbb, unitTemplate->Name()));
        Tables::UnitStatsOverrideBuilder table(fbb);
        table.add_strength(strength);
        table.add_resources_per_second(unit.ResourcesPerSecond);
        table.add_cargo_capacity(ToInt(unit.CargoCapacity));
        table.add_travel_speed(unit.Speed);
        values.push_back(table.Finish());
    }
    const auto keyVector = fbb.CreateVector(keys);
    const auto valueVector = fbb.CreateVector(values);
    const auto envelope = BuildMessageTemplate(fbb, commander.Id, commander.Template);
    Tables::BuffedFleetPreviewBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_stats_keys(keyVector);
    table.add_stats_values(valueVector);
    return table.Finish();
}

}  // namespace Brask
