#pragma once

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
struct BuffedFleetPreview;
struct CommanderExpertise;
struct CommanderProperties;
struct CommanderSummary;
struct FlagshipRepairProgress;
struct FlagshipSummary;
struct SkillTreeInstance;
struct UnitStatsOverride;
}  // namespace Generated::FlatBufferData

namespace Brask {

class FTUECommander;
class FTUESkillTree;
class FTUEStatsOverride;
class IEntityTemplateProvider;

/// The tables of the local player's commanders and their flagships, keyed by the commander.
class CommanderFBBuilder : public FBBuilderHelpers {
public:
    static Offset<Generated::FlatBufferData::CommanderSummary> BuildCommander(FlatBufferBuilder& fbb,
                                                                              const FTUECommander& commander);
    static Offset<Generated::FlatBufferData::CommanderProperties> BuildCommanderProperties(
        FlatBufferBuilder& fbb, const FTUECommander& commander);
    static Offset<Generated::FlatBufferData::CommanderExpertise> BuildCommanderExpertise(
        FlatBufferBuilder& fbb, const FTUECommander& commander);
    static Offset<Generated::FlatBufferData::SkillTreeInstance> BuildSkillTreeInstance(FlatBufferBuilder& fbb,
                                                                                       const FTUESkillTree& tree);
    static Offset<Generated::FlatBufferData::FlagshipSummary> BuildCommanderFlagship(FlatBufferBuilder& fbb,
                                                                                     const FTUECommander& commander);
    static Offset<Generated::FlatBufferData::UnitStatsOverride> BuildStatsOverride(
        FlatBufferBuilder& fbb, const FTUEStatsOverride& statsOverride);
    static Offset<Generated::FlatBufferData::FlagshipRepairProgress> BuildCommanderFlagshipRepair(
        FlatBufferBuilder& fbb, const FTUECommander& commander);
    /// The stats of every unit type as a fleet of the commander would have them, for the fleet creation screen. The
    /// world applies no buff to a unit's stats, so each is its definition's, its strength rated as the screens rate
    /// it (by `strengthScalar`, the combat settings' scalar): the screen shows what it would show without them.
    static Offset<Generated::FlatBufferData::BuffedFleetPreview> BuildBuffedFleetPreview(
        FlatBufferBuilder& fbb, const FTUECommander& commander, const IEntityTemplateProvider& templates,
        float strengthScalar);
};

}  // namespace Brask
