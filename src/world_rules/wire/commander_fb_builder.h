#pragma once

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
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
};

}  // namespace Brask
