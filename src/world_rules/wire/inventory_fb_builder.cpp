#include "world_rules/wire/inventory_fb_builder.h"

#include "schema/messages/inventory_generated.h"
#include "schema/messages/unit_stacks_generated.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_inventory.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

FBBuilderHelpers::Offset<Tables::InventorySummary> InventoryFBBuilder::BuildInventorySummary(
    FlatBufferBuilder& fbb, const FTUEInventory& inventory) {
    const auto envelope = BuildMessageTemplate(fbb, inventory.Id, "");
    const auto owner = CreateRequiredString(fbb, inventory.OwnerId);
    Tables::InventorySummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_owner(owner);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::ItemStack> InventoryFBBuilder::BuildItemStack(FlatBufferBuilder& fbb,
                                                                               const FTUEItemStack& stack) {
    const auto envelope = BuildMessageTemplate(fbb, stack.Id, stack.Template);
    const auto inventoryId = CreateOptionalString(fbb, stack.InventoryId);
    Tables::ItemStackBuilder table(fbb);
    table.add_message_template(envelope);
    if (!inventoryId.IsNull()) table.add_inventory_id(inventoryId);
    table.add_count(stack.Count);
    table.add_time(stack.Time);
    table.add_generation_rate(stack.GenerationRate);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::UnitWithCount> InventoryFBBuilder::BuildUnitWithCount(FlatBufferBuilder& fbb,
                                                                                       const FTUEItemWithCount& unit) {
    const auto name = CreateRequiredString(fbb, unit.Item);
    Tables::UnitWithCountBuilder table(fbb);
    table.add_unit(name);
    table.add_count(unit.Count);
    return table.Finish();
}

}  // namespace Brask
