/*
 * Creates a commander from its template and properties, and keeps its fleet, skill trees,
 * experience and level. The level table named by the commander's definition drives both creation
 * and growth: its entries, counted from 0, give the required experience, the skill points and the
 * flagship. Creation throws when a definition is missing, while the later lookups in `GainXp` and
 * `FlagshipOfLevel` settle for no gain or a null name.
 */
#include "world_rules/content/ftue_commander.h"

#include "components/common.h"
#include "components/definitions/items.h"
#include "components/definitions/research.h"
#include "components/definitions/units.h"
#include "core/crypto.h"
#include "core/numbers.h"
#include "core/string.h"
#include "foundation/entity/entity_template.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {

namespace {

// `what` only names the kind of definition in the error's text. Callers can use the result without
// a null check.
template <class T>
Ref<T> RequireDefinition(const IEntityTemplateProvider& templates, const String& name, const char* what) {
    auto data = templates.FindData<T>(name);
    if (!data) throw KeyNotFoundError(fmt::format("The commander's {} \"{}\" is not defined", what, name));
    return data;
}

}  // namespace

void FTUEStatsOverride::Describe(Fields<FTUEStatsOverride>& fields) {
    fields.Add("ResPerSecond", &FTUEStatsOverride::ResPerSecond)
        .Add("CargoCapacity", &FTUEStatsOverride::CargoCapacity)
        .Add("StatOverrides", &FTUEStatsOverride::StatOverrides);
}

void FTUEFlagship::Describe(Fields<FTUEFlagship>& fields) {
    fields.Add("UnitTemplate", &FTUEFlagship::UnitTemplate)
        .Add("FlagshipTemplate", &FTUEFlagship::FlagshipTemplate)
        .Add("Speed", &FTUEFlagship::Speed)
        .Add("StatsOverride", &FTUEFlagship::StatsOverride)
        .Add("RepairProgress", &FTUEFlagship::RepairProgress)
        .Add("Mods", &FTUEFlagship::Mods);
}

void FTUEFlagshipMod::Describe(Fields<FTUEFlagshipMod>& fields) {
    fields.Add("Mod", &FTUEFlagshipMod::Mod).Add("SlotType", &FTUEFlagshipMod::SlotType);
}

// Clears the override and the repair but leaves `Mods` alone, so a flagship object that is set up
// again keeps the mods it has.
void FTUEFlagship::CreateNew(const String& unit, const String& flagship, float speed) {
    UnitTemplate = unit;
    FlagshipTemplate = flagship;
    Speed = speed;
    StatsOverride = nullptr;
    RepairProgress = nullptr;
}

void FTUESkillTree::Describe(Fields<FTUESkillTree>& fields) {
    fields.Add("Nodes", &FTUESkillTree::Nodes);
}

void FTUECommander::Describe(Fields<FTUECommander>& fields) {
    fields.Add("Id", &FTUECommander::Id)
        .Add("Template", &FTUECommander::Template)
        .Add("OwnerId", &FTUECommander::OwnerId)
        .Add("Name", &FTUECommander::Name)
        .Add("Race", &FTUECommander::Race)
        .Add("Avatar", &FTUECommander::Avatar)
        .Add("FleetId", &FTUECommander::FleetId)
        .Add("Level", &FTUECommander::Level)
        .Add("Xp", &FTUECommander::Xp)
        .Add("Status", &FTUECommander::Status)
        .Add("AvailableSkillPoints", &FTUECommander::AvailableSkillPoints)
        .Add("Skills", &FTUECommander::Skills)
        .Add("Flagship", &FTUECommander::Flagship);
}

// The fields are filled before the definitions are looked up, so an error from a missing
// definition leaves the commander half made, and the caller must discard it.
void FTUECommander::CreateNew(const IEntityTemplateProvider& templates, const String& commanderTemplate,
                              const String& ownerId, const CommanderPropertiesData* commanderProps) {
    if (!commanderProps) throw ArgumentError("A commander needs its properties");
    Id = NewGuid();
    Template = commanderTemplate;
    OwnerId = ownerId;
    Name = commanderProps->Name;
    Race = commanderProps->Race;
    Avatar = commanderProps->Avatar;
    Level = commanderProps->Level;
    Xp = commanderProps->Xp;
    // A new commander is idle whatever its properties say.
    Status = CommanderStatus::IDLE;

    const auto definition = RequireDefinition<CommanderDefinitionData>(templates, commanderTemplate, "template");
    const auto levels = RequireDefinition<CommanderLevelTableData>(templates, definition->LevelTable, "level table");
    // Both an empty table and a null first entry are refused, since the first entry is
    // dereferenced below.
    if (levels->Levels.empty() || !levels->Levels.front()) {
        throw KeyNotFoundError(fmt::format("The level table \"{}\" has no first level", definition->LevelTable));
    }
    const auto& level = levels->Levels.front();
    Skills.Clear();
    // Skill points and flagship come from the table's first entry, whatever `Level` the properties
    // gave.
    AvailableSkillPoints = level->SkillPointsGranted;

    const auto flagship = RequireDefinition<FlagshipDefinitionData>(templates, level->Flagship, "flagship");
    const auto unit = RequireDefinition<UnitDefinitionData>(templates, flagship->FlagshipUnit, "flagship unit");
    // The unit's definition can exist without its unit data, which holds the speed read below.
    if (!unit->Unit) throw KeyNotFoundError(fmt::format("The unit \"{}\" has no data", flagship->FlagshipUnit));
    Flagship = Make<FTUEFlagship>();
    Flagship->CreateNew(flagship->FlagshipUnit, level->Flagship, unit->Unit->Speed);
    // A null id matches the idle status set above.
    FleetId = String();
}

// Keeps the id and the status in step, so `FleetId` should be changed through here. Only a null id
// means no fleet; an empty one that is not null still counts as leading.
void FTUECommander::SetFleetId(const String& fleetId) {
    FleetId = fleetId;
    Status = fleetId.IsNull() ? CommanderStatus::IDLE : CommanderStatus::FLEET;
}

Ref<FTUESkillTree> FTUECommander::GetSkillTree(std::string_view name) const {
    // Walks all the keys, since a plain lookup would not ignore letter case.
    for (const auto& [key, tree] : Skills) {
        if (EqualsIgnoreCase(key, name)) return tree;
    }
    return nullptr;
}

void FTUECommander::SetSkillTree(const String& name, Ref<FTUESkillTree> tree) {
    for (auto& [key, existing] : Skills) {
        if (EqualsIgnoreCase(key, name)) {
            // The key keeps the spelling it was first stored under: setting "combat" over "Combat"
            // replaces the tree and leaves "Combat" as its name.
            existing = std::move(tree);
            return;
        }
    }
    // Reached only when no spelling of the name is stored, so one tree cannot end up under two
    // spellings.
    Skills.Add(name, std::move(tree));
}

int32_t FTUECommander::GainXp(const IEntityTemplateProvider& templates, int64_t xp) {
    // An unset or negative total counts as 0, so -5 plus 100 gives 100. The experience is added
    // before the table is looked up, and so is kept even when there is no table.
    if (xp > 0) Xp = WrappingAdd(IsSet(Xp) ? std::max<int64_t>(Xp, 0) : 0, xp);
    const auto definition = templates.FindData<CommanderDefinitionData>(Template);
    const auto table = definition ? templates.FindData<CommanderLevelTableData>(definition->LevelTable) : nullptr;
    if (!table) return 0;
    if (!IsSet(Level) || Level < 0) Level = 0;
    int32_t gained = 0;
    // Experience is a running total and is not spent on a level. With required values of 0, 100
    // and 250, a commander at level 0 with 260 rises to 1 and then 2, stops at the table's end,
    // and 2 is returned. `Flagship` is not changed here.
    while (static_cast<size_t>(Level) + 1 < table->Levels.size()) {
        const auto& next = table->Levels[static_cast<size_t>(Level) + 1];
        // A gap in the table stops the climb; levels beyond it are not reached by skipping.
        if (!next || !IsSet(next->RequiredXp) || Xp < next->RequiredXp) break;
        Level += 1;
        gained += 1;
        if (IsSet(next->SkillPointsGranted) && next->SkillPointsGranted > 0) {
            AvailableSkillPoints = WrappingAdd(AvailableSkillPoints, next->SkillPointsGranted);
        }
    }
    return gained;
}

String FTUECommander::FlagshipOfLevel(const IEntityTemplateProvider& templates) const {
    const auto definition = templates.FindData<CommanderDefinitionData>(Template);
    const auto table = definition ? templates.FindData<CommanderLevelTableData>(definition->LevelTable) : nullptr;
    // The level is checked before it is used as an index, as a saved or given one may be unset or
    // beyond the table. Level 2 reads the third entry.
    if (!table || !IsSet(Level) || Level < 0 || static_cast<size_t>(Level) >= table->Levels.size()) return String();
    const auto& entry = table->Levels[static_cast<size_t>(Level)];
    return entry ? entry->Flagship : String();
}

}  // namespace Brask
