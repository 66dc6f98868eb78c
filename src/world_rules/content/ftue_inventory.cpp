/*
 * Keeps items as stacks and turns additions and removals into records for the client. Adding,
 * testing and charging all go through `GetItemStack`, so they work on the same first stack of a
 * template. Callers test a cost with `HasResources` before they take it with `RemoveResources`,
 * because removal itself checks nothing. Records go into the caller's buffers or, in the
 * `ForPlayer` methods, to the host. Beside the stacks, `MetaInfo` remembers grants: an addition
 * sets a mark, which `TakeGrant` later turns into a time.
 */
#include "world_rules/content/ftue_inventory.h"

#include "components/common.h"
#include "components/definitions/loot.h"
#include "core/crypto.h"
#include "core/numbers.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/i_ftue_world_host.h"
#include "world_rules/wire/inventory_fb_builder.h"

namespace Brask {

void FTUEItemStack::Describe(Fields<FTUEItemStack>& fields) {
    fields.Add("Id", &FTUEItemStack::Id)
        .Add("Template", &FTUEItemStack::Template)
        .Add("InventoryId", &FTUEItemStack::InventoryId)
        .Add("Count", &FTUEItemStack::Count)
        .Add("Time", &FTUEItemStack::Time)
        .Add("GenerationRate", &FTUEItemStack::GenerationRate);
}

Ref<FTUEItemStack> FTUEItemStack::CreateNew(const String& type, int64_t amount, const String& inventoryId) {
    auto stack = Make<FTUEItemStack>();
    // The delete record in `RemoveItem` names the stack by this id, so it must differ from stack
    // to stack.
    stack->Id = NewGuid();
    stack->Template = type;
    stack->InventoryId = inventoryId;
    stack->Count = amount;
    return stack;
}

void FTUEItemMeta::Describe(Fields<FTUEItemMeta>& fields) {
    fields.Add("Item", &FTUEItemMeta::Item)
        .Add("GrantedAt", &FTUEItemMeta::GrantedAt)
        .Add("SeenAt", &FTUEItemMeta::SeenAt);
}

void FTUEInventory::Describe(Fields<FTUEInventory>& fields) {
    fields.Add("Id", &FTUEInventory::Id)
        .Add("OwnerId", &FTUEInventory::OwnerId)
        .Add("Items", &FTUEInventory::Items)
        .Add("MetaInfo", &FTUEInventory::MetaInfo);
}

// The reference points at the object held by the list's `Ref`, not into the vector, so it stays
// valid when `MetaInfo` grows. It ends when the entry is cleared.
FTUEItemMeta& FTUEInventory::MetaOf(const String& itemTemplate) {
    for (const auto& meta : MetaInfo) {
        if (meta->Item == itemTemplate) return *meta;
    }
    auto meta = Make<FTUEItemMeta>();
    meta->Item = itemTemplate;
    MetaInfo.push_back(meta);
    return *meta;
}

// Takes down the marks only; `GrantedAt` and `SeenAt` keep their values.
void FTUEInventory::ForgetGrants() {
    for (const auto& meta : MetaInfo) meta->GrantPending = false;
}

// Reading the mark also clears it, so a second call without a new addition returns false and
// leaves the first time in place. Asking about an unknown item creates its entry.
bool FTUEInventory::TakeGrant(const String& itemTemplate, int64_t nowSeconds) {
    auto& meta = MetaOf(itemTemplate);
    if (!meta.GrantPending) return false;
    meta.GrantPending = false;
    meta.GrantedAt = nowSeconds;
    return true;
}

// Must run before items are added, since new stacks copy `Id` as their inventory id.
void FTUEInventory::CreateNew(const String& id, const String& ownerId) {
    Id = id;
    OwnerId = ownerId;
    Items.clear();
    MetaInfo.clear();
}

Ref<FTUEItemStack> FTUEInventory::GetItemStack(const String& itemTemplate) const {
    for (const auto& stack : Items) {
        if (stack->Template == itemTemplate) return stack;
    }
    return nullptr;
}

FinishedBuffer FTUEInventory::AddItem(const String& itemTemplate, int64_t count) {
    // Only a gain counts as a grant; a count of 0 or less still changes or makes a stack and is
    // reported.
    if (count > 0) MetaOf(itemTemplate).GrantPending = true;
    auto stack = GetItemStack(itemTemplate);
    if (stack) {
        // Signed overflow would be undefined behaviour in a plain addition, hence the wrapping
        // helper.
        stack->Count = WrappingAdd(stack->Count, count);
    } else {
        stack = FTUEItemStack::CreateNew(itemTemplate, count, Id);
        Items.push_back(stack);
    }
    // Built after the change, so the record carries the new total: 10 added to 40 reports 50.
    return BuildMessage(128, [&](auto& fbb) { return InventoryFBBuilder::BuildItemStack(fbb, *stack); });
}

void FTUEInventory::AddItem(const String& itemTemplate, int64_t count, MessageBuffers& messageBytes,
                            MessageTypeList& messageTypes) {
    // The two lists run in parallel, so a record and its type are pushed together.
    messageBytes.push_back(AddItem(itemTemplate, count));
    messageTypes.push_back(MessageTypes::ItemStack);
}

void FTUEInventory::AddItemForPlayer(const String& itemTemplate, int64_t count, IFTUEWorldHost& ftueService) {
    ftueService.AddPlayerMessage(AddItem(itemTemplate, count), MessageTypes::ItemStack);
}

void FTUEInventory::AddItems(const std::vector<Ref<ItemWithAmountData>>& items, MessageBuffers& messageBytes,
                             MessageTypeList& messageTypes) {
    for (const auto& item : items) AddItem(item->Item, item->Amount, messageBytes, messageTypes);
}

void FTUEInventory::AddItems(const std::vector<Ref<FTUEItemStack>>& stacks, IFTUEWorldHost& ftueService) {
    for (const auto& stack : stacks) AddItemForPlayer(stack->Template, stack->Count, ftueService);
}

bool FTUEInventory::HasResource(const ItemWithAmountData& item, int32_t multiplier) const {
    // A negative multiplier would turn the cost into a gain.
    if (multiplier < 0) return false;
    const auto stack = GetItemStack(item.Item);
    // An amount of 50 with multiplier 3 needs 150 in the stack. With multiplier 0 the need is 0,
    // but a stack must still exist.
    return stack && stack->Count >= WrappingMultiply(item.Amount, int64_t{multiplier});
}

// Entries are tested one at a time and not summed. An empty list passes, so something without a
// cost can be bought.
bool FTUEInventory::HasResources(const std::vector<Ref<ItemWithAmountData>>& items, int32_t multiplier) const {
    for (const auto& item : items) {
        if (!HasResource(*item, multiplier)) return false;
    }
    return true;
}

void FTUEInventory::RemoveItem(const String& itemTemplate, int64_t amount, MessageBuffers& messageBytes,
                               MessageTypeList& messageTypes) {
    // Only the first stack of a template is charged: it is the one that `HasResource` tested and that `AddItem`
    // fills, so a cost is taken once however many stacks the starting items made.
    const auto stack = GetItemStack(itemTemplate);
    if (!stack) return;
    stack->Count = WrappingSubtract(stack->Count, amount);
    // A stack of 30 charged 30 falls to 0 and is reported deleted, yet stays in `Items`. A later
    // addition of 5 finds it again and reports 5 under the same id.
    if (stack->Count <= 0) {
        AppendMessage(messageBytes, messageTypes, MessageTypes::DeleteMessage, 256,
                      [&](auto& fbb) { return FBBuilderHelpers::BuildDeleteMessage(fbb, stack->Id); });
    } else {
        AppendMessage(messageBytes, messageTypes, MessageTypes::ItemStack, 256,
                      [&](auto& fbb) { return InventoryFBBuilder::BuildItemStack(fbb, *stack); });
    }
}

// Forms the same product as `HasResource`, so what was tested is what is charged.
void FTUEInventory::RemoveResource(const ItemWithAmountData& item, int32_t multiplier, MessageBuffers& messageBytes,
                                   MessageTypeList& messageTypes) {
    RemoveItem(item.Item, WrappingMultiply(item.Amount, int64_t{multiplier}), messageBytes, messageTypes);
}

void FTUEInventory::RemoveResources(const std::vector<Ref<ItemWithAmountData>>& items, int32_t multiplier,
                                    MessageBuffers& messageBytes, MessageTypeList& messageTypes) {
    for (const auto& item : items) RemoveResource(*item, multiplier, messageBytes, messageTypes);
}

void FTUEInventory::RemoveItemForPlayer(const String& itemTemplate, int32_t count, IFTUEWorldHost& ftueService) {
    // Local buffers let these records go out at once instead of waiting with the caller's other
    // messages.
    MessageBuffers messageBytes;
    MessageTypeList messageTypes;
    RemoveItem(itemTemplate, count, messageBytes, messageTypes);
    const auto player = ftueService.FtuePlayer();
    // The owner's id stands in while the host has no local player.
    ftueService.ComposeAndSend(FBWriter::ToBytes(messageBytes, messageTypes), player ? player->Id : OwnerId);
}

void FTUEInventory::GrantReward(IServiceContext& services, const String& reward, MessageBuffers& messageBytes,
                                MessageTypeList& messageTypes) {
    AddItems(RequireDefinition<RewardDefinitionData>(services, reward)->Rewards, messageBytes, messageTypes);
}

}  // namespace Brask
