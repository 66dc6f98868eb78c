#pragma once

#include <vector>

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
struct InventoryMetaInfoSummary;
struct InventorySummary;
struct ItemStack;
struct UnitWithCount;
}  // namespace Generated::FlatBufferData

namespace Brask {

class FTUEInventory;
class FTUEItemStack;
class FTUEItemWithCount;

/// The tables of the local inventory.
class InventoryFBBuilder : public FBBuilderHelpers {
public:
    static Offset<Generated::FlatBufferData::InventorySummary> BuildInventorySummary(FlatBufferBuilder& fbb,
                                                                                     const FTUEInventory& inventory);
    static Offset<Generated::FlatBufferData::ItemStack> BuildItemStack(FlatBufferBuilder& fbb,
                                                                       const FTUEItemStack& stack);
    static Offset<Generated::FlatBufferData::UnitWithCount> BuildUnitWithCount(FlatBufferBuilder& fbb,
                                                                               const FTUEItemWithCount& unit);
    /// When the inventory's items were granted and seen, for the items named, or for every followed item when none
    /// are; an item with neither time is left out.
    static Offset<Generated::FlatBufferData::InventoryMetaInfoSummary> BuildMetaInfoSummary(
        FlatBufferBuilder& fbb, const FTUEInventory& inventory, const std::vector<String>& items = {});
};

}  // namespace Brask
