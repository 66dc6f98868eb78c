/*
 * Writes the inventory, its item stacks and the times at which items were granted and seen. Stacks
 * are separate tables that name their inventory by id, so a stack can be sent without the
 * inventory. The time records are a map, sent as parallel vectors of item names and records.
 */
#include "world_rules/wire/inventory_fb_builder.h"

#include <algorithm>

#include "schema/messages/inventory_generated.h"
#include "schema/messages/unit_stacks_generated.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_inventory.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

// Holds only identity and owner. The contents travel separately through `BuildItemStack`.
FBBuilderHelpers::Offset<Tables::InventorySummary> InventoryFBBuilder::BuildInventorySummary(
    FlatBufferBuilder& fbb, const FTUEInventory& inventory) {
    const auto envelope = BuildMessageTemplate(fbb, inventory.Id, "");
    const auto owner = CreateRequiredString(fbb, inventory.OwnerId);
    Tables::InventorySummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_owner(owner);
    return table.Finish();
}

// The envelope carries the stack's own template, unlike the inventory's, which is empty. Count,
// time and generation rate are sent as stored, with no amount projected to the present.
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

// A bare pair of unit and count, with no envelope, for use inside other tables.
FBBuilderHelpers::Offset<Tables::UnitWithCount> InventoryFBBuilder::BuildUnitWithCount(FlatBufferBuilder& fbb,
                                                                                       const FTUEItemWithCount& unit) {
    const auto name = CreateRequiredString(fbb, unit.Item);
    Tables::UnitWithCountBuilder table(fbb);
    table.add_unit(name);
    table.add_count(unit.Count);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::InventoryMetaInfoSummary> InventoryFBBuilder::BuildMetaInfoSummary(
    FlatBufferBuilder& fbb, const FTUEInventory& inventory, const std::vector<String>& items) {
    std::vector<Offset<flatbuffers::String>> keys;
    std::vector<Offset<Tables::ItemMetaInfo>> values;
    for (const auto& meta : inventory.MetaInfo) {
        // An empty `items` list means no filter, not "nothing".
        if (!items.empty() && std::ranges::find(items, meta->Item) == items.end()) continue;
        // Tested before any list is touched, so a skipped item leaves neither key nor record
        // behind.
        if (meta->GrantedAt <= 0 && meta->SeenAt <= 0) continue;
        std::vector<Tables::ItemMetaInfoPropertyTypeFB> types;
        std::vector<Offset<Tables::ItemMetaInfoProperty>> properties;
        // Granted comes before seen. With a grant time of 1000 and a seen time of 0, only the
        // granted property is written, and `types` and `properties` have one entry each.
        for (const auto& [type, at] : {std::pair{Tables::ItemMetaInfoPropertyTypeFB::TimeGranted, meta->GrantedAt},
                                       std::pair{Tables::ItemMetaInfoPropertyTypeFB::TimeSeen, meta->SeenAt}}) {
            if (at <= 0) continue;
            Tables::ItemMetaInfoPropertyBuilder property(fbb);
            property.add_property_type(type);
            property.add_value_as_long(at);
            types.push_back(type);
            properties.push_back(property.Finish());
        }
        const auto id = CreateRequiredString(fbb, meta->Item);
        const auto kind = fbb.CreateString("ItemStack");
        const auto typeVector = fbb.CreateVector(types);
        const auto propertyVector = fbb.CreateVector(properties);
        Tables::ItemMetaInfoBuilder record(fbb);
        record.add_item_id(id);
        record.add_item_template_type(kind);
        record.add_properties_keys(typeVector);
        record.add_properties_values(propertyVector);
        values.push_back(record.Finish());
        // Key and record are added in the same pass and stay paired by index, even when earlier
        // items were skipped.
        keys.push_back(CreateRequiredString(fbb, meta->Item));
    }
    const auto keyVector = fbb.CreateVector(keys);
    const auto valueVector = fbb.CreateVector(values);
    Tables::ItemMetaInfoSummaryBuilder summary(fbb);
    summary.add_meta_info_keys(keyVector);
    summary.add_meta_info_values(valueVector);
    const auto summaryOffset = summary.Finish();
    // The envelope can be made this late because the summary is finished and the outer table is
    // not yet open.
    const auto envelope = BuildMessageTemplate(fbb, inventory.Id, String());
    Tables::InventoryMetaInfoSummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_summary(summaryOffset);
    return table.Finish();
}

}  // namespace Brask
