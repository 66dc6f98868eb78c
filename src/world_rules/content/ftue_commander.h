#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "core/fields.h"
#include "core/string.h"

namespace Brask {

class FTUEFleetStrength;
class FTUEPointProgressState;
class IEntityTemplateProvider;

/// Stats that replace a flagship's own; nothing in the first session makes one.
class FTUEStatsOverride final : public Object {
public:
    static void Describe(Fields<FTUEStatsOverride>& fields);

    float ResPerSecond = 0;
    int32_t CargoCapacity = 0;
    Ref<FTUEFleetStrength> StatOverrides;
};

/// A mod fitted into one of a flagship's slots.
class FTUEFlagshipMod final : public Object {
public:
    static void Describe(Fields<FTUEFlagshipMod>& fields);

    /// The mod's item template.
    String Mod;
    UnitModificationType SlotType{};
};

/// The flagship that a commander brings: its unit joins every fleet the commander leads, and sets the fleet's speed.
class FTUEFlagship final : public Object {
public:
    static void Describe(Fields<FTUEFlagship>& fields);

    void CreateNew(const String& unit, const String& flagship, float speed);

    String UnitTemplate;
    String FlagshipTemplate;
    float Speed = 0;
    Ref<FTUEStatsOverride> StatsOverride;
    Ref<FTUEPointProgressState> RepairProgress;
    /// The mods fitted, each in a slot of its own type; the first session fits none.
    std::vector<Ref<FTUEFlagshipMod>> Mods;
};

class FTUESkillTree final : public Object {
public:
    static void Describe(Fields<FTUESkillTree>& fields);

    Map<String, int32_t> Nodes;
};

/// A commander of a local player, who leads at most one fleet.
class FTUECommander final : public Object {
public:
    static void Describe(Fields<FTUECommander>& fields);

    /// Throws when a template that the commander names is missing.
    void CreateNew(const IEntityTemplateProvider& templates, const String& commanderTemplate, const String& ownerId,
                   const CommanderPropertiesData* commanderProps);
    /// Leading a fleet, or idle without one.
    void SetFleetId(const String& fleetId);
    /// Skill tree names compare without regard to letter case.
    Ref<FTUESkillTree> GetSkillTree(std::string_view name) const;
    void SetSkillTree(const String& name, Ref<FTUESkillTree> tree);
    /// Adds experience, and rises through each next level of the commander's level table whose required experience
    /// it now has, gaining that level's skill points. `Level` counts the table's entries from 0. Returns the levels
    /// gained; a table that is missing gains none.
    int32_t GainXp(const IEntityTemplateProvider& templates, int64_t xp);
    /// The flagship template that the level table gives the commander's level; null when it gives none.
    String FlagshipOfLevel(const IEntityTemplateProvider& templates) const;

    String Id;
    String Template;
    String OwnerId;
    String Name;
    String Race;
    String Avatar;
    /// Null while the commander leads no fleet.
    String FleetId;
    int32_t Level = 0;
    int64_t Xp = 0;
    CommanderStatus Status = CommanderStatus::IDLE;
    int32_t AvailableSkillPoints = 0;
    Map<String, Ref<FTUESkillTree>> Skills;
    Ref<FTUEFlagship> Flagship;
};

}  // namespace Brask
