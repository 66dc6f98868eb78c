/*
 * Turns buildings, base slots and repair stacks into FlatBuffers tables, each returned as an
 * offset that has meaning only in the builder it was made with. The methods for a building write
 * an envelope with its id and template, then one aspect of its state: general data, resource
 * generation, unit training or unit repair. The slot update does the same for a player.
 * FlatBuffers allows no string, vector or table to be created while a table is open, so children
 * are built first and their offsets kept until the parent starts. Progress goes through one shared
 * method wherever it occurs.
 */
#include "world_rules/wire/building_fb_builder.h"

#include "core/error.h"
#include "schema/messages/player_base_generated.h"
#include "schema/messages/progress_generated.h"
#include "schema/messages/unit_stacks_generated.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/wire/inventory_fb_builder.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

// A null id or owner throws, while a null template is merely left out of the envelope.
FBBuilderHelpers::Offset<Tables::BuildingUpdate> BuildingFBBuilder::BuildBuilding(FlatBufferBuilder& fbb,
                                                                                  const FTUEBuilding& building) {
    const auto envelope = BuildMessageTemplate(fbb, building.Id, building.Template);
    const auto owner = CreateRequiredString(fbb, building.OwnerId);
    // A building without progress gets a null offset, and the field then stays off the table.
    // Progress with empty lists is different: it is written as a table holding two empty vectors,
    // so a reader can tell the two cases apart.
    const auto progress = building.PointProgress ? BuildPointProgressState(fbb, *building.PointProgress)
                                                 : Offset<Tables::ProgressPointsState>();
    Tables::BuildingUpdateBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_owner(owner);
    if (!progress.IsNull()) table.add_progress_state(progress);
    table.add_slot_id(building.SlotId);
    table.add_level(building.Level);
    return table.Finish();
}

// Repeats the building's envelope so that the record names its building without help from the
// general update.
FBBuilderHelpers::Offset<Tables::BuildingResourceGeneratorState> BuildingFBBuilder::BuildBuildingResGen(
    FlatBufferBuilder& fbb, const FTUEBuilding& building) {
    const auto envelope = BuildMessageTemplate(fbb, building.Id, building.Template);
    Tables::BuildingResourceGeneratorStateBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_is_generating_resources(building.IsGeneratingResources);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::BuildingUnitTrainingState> BuildingFBBuilder::BuildBuildingUnitTraining(
    FlatBufferBuilder& fbb, const FTUEBuilding& building) {
    // Checked before anything is written, so a building without a trainer leaves the builder as it
    // was.
    if (!building.UnitTrainer) throw InvalidOperationError("The building has no unit trainer");
    const FTUEBuildingUnitTrainer& trainer = *building.UnitTrainer;
    const auto envelope = BuildMessageTemplate(fbb, building.Id, building.Template);
    // With no unit being trained the stack is left out, yet the start time is still handed to the
    // table below.
    const auto stack = trainer.UnitBeingTrained ? InventoryFBBuilder::BuildUnitWithCount(fbb, *trainer.UnitBeingTrained)
                                                : Offset<Tables::UnitWithCount>();
    const auto progress = trainer.PointProgress ? BuildPointProgressState(fbb, *trainer.PointProgress)
                                                : Offset<Tables::ProgressPointsState>();
    Tables::BuildingUnitTrainingStateBuilder table(fbb);
    table.add_message_template(envelope);
    if (!stack.IsNull()) table.add_stack(stack);
    table.add_start_time(trainer.StartTime);
    if (!progress.IsNull()) table.add_progress_state(progress);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::BuildingUnitRepairState> BuildingFBBuilder::BuildBuildingUnitRepair(
    FlatBufferBuilder& fbb, const FTUEBuilding& building) {
    const auto envelope = BuildMessageTemplate(fbb, building.Id, building.Template);
    // One shared empty list stands in for a missing one, so a building without repair stacks still
    // yields an empty vector and not an absent field.
    static const std::vector<Ref<FTUEBuildingRepairStack>> none;
    // One stack without an item makes the whole call throw, because BuildUnitRepairStack rejects
    // it; the list is not shortened.
    const auto stacks = BuildVector<Tables::RepairableItemStackListEntry>(
        fbb, building.UnitRepairStacks ? *building.UnitRepairStacks : none,
        [](auto& builder, const auto& stack) { return BuildUnitRepairStack(builder, *stack); });
    Tables::BuildingUnitRepairStateBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_stacks(stacks);
    return table.Finish();
}

// The envelope carries the player's id, since the update covers the player's whole slot list and
// the entries have no envelope of their own.
FBBuilderHelpers::Offset<Tables::BuildingSlotUpdate> BuildingFBBuilder::BuildBuildingSlotUpdate(
    FlatBufferBuilder& fbb, const FTUEPlayerContent& player) {
    const auto envelope = BuildMessageTemplate(fbb, player.Id, "");
    const auto slots = BuildVector<Tables::BuildingSlotLockStatus>(
        fbb, player.BuildingSlots,
        [](auto& builder, const auto& slot) { return BuildBuildingSlotLockStatus(builder, *slot); });
    Tables::BuildingSlotUpdateBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_lock_status(slots);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::BuildingSlotLockStatus> BuildingFBBuilder::BuildBuildingSlotLockStatus(
    FlatBufferBuilder& fbb, const FTUEBuildingSlot& slot) {
    Tables::BuildingSlotLockStatusBuilder table(fbb);
    table.add_slot_id(slot.SlotId);
    // The cast carries the number over and maps nothing, so both enums must keep the same values.
    table.add_slot_state(static_cast<Tables::BuildingSlotLockStateFB>(slot.SlotState));
    return table.Finish();
}

// Serves buildings, unit trainers, repair stacks and, through CommanderFBBuilder, flagships in
// repair. The two lists become separate vectors: 3 entries in Timeline and 1 in ItemCompletion
// give vectors of 3 and 1, and an empty list gives one of length 0.
FBBuilderHelpers::Offset<Tables::ProgressPointsState> BuildingFBBuilder::BuildPointProgressState(
    FlatBufferBuilder& fbb, const FTUEPointProgressState& state) {
    const auto build = [](auto& builder, const auto& point) { return BuildProgressTimeline(builder, *point); };
    const auto timeline = BuildVector<Tables::ProgressTimeline>(fbb, state.Timeline, build);
    const auto items = BuildVector<Tables::ProgressTimeline>(fbb, state.ItemCompletion, build);
    Tables::ProgressPointsStateBuilder table(fbb);
    table.add_progress_timeline(timeline);
    table.add_item_completion_time_line(items);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::ProgressTimeline> BuildingFBBuilder::BuildProgressTimeline(
    FlatBufferBuilder& fbb, const FTUEProgressTimeline& point) {
    return Tables::CreateProgressTimeline(fbb, point.UniverseTime, point.CompletedValue);
}

FBBuilderHelpers::Offset<Tables::RepairableItemStackListEntry> BuildingFBBuilder::BuildUnitRepairStack(
    FlatBufferBuilder& fbb, const FTUEBuildingRepairStack& stack) {
    // Fails before any child is created; a stack entry without its item is never written.
    if (!stack.Stack) throw NullReferenceError("A repair stack has no item");
    const auto item = BuildRepairableItemStack(fbb, *stack.Stack);
    const auto progress = stack.PointProgress ? BuildPointProgressState(fbb, *stack.PointProgress)
                                              : Offset<Tables::ProgressPointsState>();
    // Only a null slot id is left out; an empty text is not null and is written.
    const auto slot = CreateOptionalString(fbb, stack.SlotId);
    Tables::RepairableItemStackListEntryBuilder table(fbb);
    table.add_stack(item);
    table.add_start_time(stack.StartTime);
    if (!progress.IsNull()) table.add_progress_state(progress);
    if (!slot.IsNull()) table.add_slot_id(slot);
    return table.Finish();
}

// The template name is the only child, so it is created first; a null one throws up through
// BuildUnitRepairStack.
FBBuilderHelpers::Offset<Tables::RepairableItemStack> BuildingFBBuilder::BuildRepairableItemStack(
    FlatBufferBuilder& fbb, const FTUERepairableItem& item) {
    const auto name = CreateRequiredString(fbb, item.Template);
    Tables::RepairableItemStackBuilder table(fbb);
    table.add_item_definition_name(name);
    table.add_num_units(item.Count);
    table.add_hull_to_repair(item.hullToRepair);
    return table.Finish();
}

}  // namespace Brask
