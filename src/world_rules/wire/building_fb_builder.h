/*
 * Declares the static methods that write building, slot, repair and progress tables into a builder
 * supplied by the caller. They keep no state between calls, and the returned offset must be used
 * in that same builder, either as a child of another table or as the root.
 */
#pragma once

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
// Forward declarations are enough because an Offset holds just a position, not the table. Code
// that reads or fills these tables needs the generated headers.
struct BuildingResourceGeneratorState;
struct BuildingSlotLockStatus;
struct BuildingSlotUpdate;
struct BuildingUnitRepairState;
struct BuildingUnitTrainingState;
struct BuildingUpdate;
struct ProgressPointsState;
struct ProgressTimeline;
struct RepairableItemStack;
struct RepairableItemStackListEntry;
}  // namespace Generated::FlatBufferData

namespace Brask {

class FTUEBuilding;
class FTUEBuildingRepairStack;
class FTUEBuildingSlot;
class FTUEPlayerContent;
class FTUEPointProgressState;
class FTUEProgressTimeline;
class FTUERepairableItem;

/// The tables of the local player's buildings and base slots.
class BuildingFBBuilder : public FBBuilderHelpers {
public:
    // Throws when the building's id or owner is null.
    static Offset<Generated::FlatBufferData::BuildingUpdate> BuildBuilding(FlatBufferBuilder& fbb,
                                                                           const FTUEBuilding& building);
    static Offset<Generated::FlatBufferData::BuildingResourceGeneratorState> BuildBuildingResGen(
        FlatBufferBuilder& fbb, const FTUEBuilding& building);
    /// Throws for a building without a unit trainer.
    static Offset<Generated::FlatBufferData::BuildingUnitTrainingState> BuildBuildingUnitTraining(
        FlatBufferBuilder& fbb, const FTUEBuilding& building);
    // A building without a list of repair stacks gives an empty vector.
    static Offset<Generated::FlatBufferData::BuildingUnitRepairState> BuildBuildingUnitRepair(
        FlatBufferBuilder& fbb, const FTUEBuilding& building);
    static Offset<Generated::FlatBufferData::BuildingSlotUpdate> BuildBuildingSlotUpdate(
        FlatBufferBuilder& fbb, const FTUEPlayerContent& player);
    static Offset<Generated::FlatBufferData::BuildingSlotLockStatus> BuildBuildingSlotLockStatus(
        FlatBufferBuilder& fbb, const FTUEBuildingSlot& slot);
    // Also called by CommanderFBBuilder for flagship repair, so a change here alters that message
    // too.
    static Offset<Generated::FlatBufferData::ProgressPointsState> BuildPointProgressState(
        FlatBufferBuilder& fbb, const FTUEPointProgressState& state);
    static Offset<Generated::FlatBufferData::ProgressTimeline> BuildProgressTimeline(FlatBufferBuilder& fbb,
                                                                                     const FTUEProgressTimeline& point);
    // Throws when the stack holds no item; progress and slot id may be missing.
    static Offset<Generated::FlatBufferData::RepairableItemStackListEntry> BuildUnitRepairStack(
        FlatBufferBuilder& fbb, const FTUEBuildingRepairStack& stack);
    static Offset<Generated::FlatBufferData::RepairableItemStack> BuildRepairableItemStack(
        FlatBufferBuilder& fbb, const FTUERepairableItem& item);
};

}  // namespace Brask
