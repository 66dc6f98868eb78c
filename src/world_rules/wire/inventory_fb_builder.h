#pragma once

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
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
};

}  // namespace Brask
