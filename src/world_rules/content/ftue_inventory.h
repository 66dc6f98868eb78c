#pragma once

#include <vector>

#include "components/forward.h"
#include "core/fields.h"
#include "core/string.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask {

class IFTUEWorldHost;
class IServiceContext;

/// An amount of one item: in the local inventory, or in a fleet's hold (then without an inventory).
class FTUEItemStack final : public Object {
public:
    static void Describe(Fields<FTUEItemStack>& fields);

    static Ref<FTUEItemStack> CreateNew(const String& type, int64_t amount, const String& inventoryId);

    /// The id of the item entity on the client.
    String Id;
    String Template;
    String InventoryId;
    /// May fall to 0 or below; the stack is then reported deleted but kept.
    int64_t Count = 0;
    int64_t Time = 0;
    float GenerationRate = 0;
};

/// When the player was last granted an item and when they last looked at it, in whole seconds of universe time (0:
/// never); an item granted since it was last seen is new to the player. A grant is marked as it is added, and takes
/// its time from the server that reports it.
class FTUEItemMeta final : public Object {
public:
    static void Describe(Fields<FTUEItemMeta>& fields);

    String Item;
    int64_t GrantedAt = 0;
    int64_t SeenAt = 0;
    /// Added since the last report of the item; not saved.
    bool GrantPending = false;
};

/// The local player's items. Every change reports the stack it touched.
class FTUEInventory final : public Object {
public:
    static void Describe(Fields<FTUEInventory>& fields);

    void CreateNew(const String& id, const String& ownerId);

    /// The first stack of the template, or null.
    Ref<FTUEItemStack> GetItemStack(const String& itemTemplate) const;

    /// Adds to the first stack of the template, or makes one, and returns the finished `ItemStack` record.
    FinishedBuffer AddItem(const String& itemTemplate, int64_t count);
    void AddItem(const String& itemTemplate, int64_t count, MessageBuffers& messageBytes,
                 MessageTypeList& messageTypes);
    void AddItemForPlayer(const String& itemTemplate, int64_t count, IFTUEWorldHost& ftueService);
    void AddItems(const std::vector<Ref<ItemWithAmountData>>& items, MessageBuffers& messageBytes,
                  MessageTypeList& messageTypes);
    void AddItems(const std::vector<Ref<FTUEItemStack>>& stacks, IFTUEWorldHost& ftueService);

    /// Whether the first stack of the item holds its amount `multiplier` times.
    bool HasResource(const ItemWithAmountData& item, int32_t multiplier) const;
    bool HasResources(const std::vector<Ref<ItemWithAmountData>>& items, int32_t multiplier) const;

    /// Charges the stacks of the template; does not test that they hold enough.
    void RemoveItem(const String& itemTemplate, int64_t amount, MessageBuffers& messageBytes,
                    MessageTypeList& messageTypes);
    void RemoveResource(const ItemWithAmountData& item, int32_t multiplier, MessageBuffers& messageBytes,
                        MessageTypeList& messageTypes);
    void RemoveResources(const std::vector<Ref<ItemWithAmountData>>& items, int32_t multiplier,
                         MessageBuffers& messageBytes, MessageTypeList& messageTypes);
    /// Removes and sends the records at once on the player's subscription.
    void RemoveItemForPlayer(const String& itemTemplate, int32_t count, IFTUEWorldHost& ftueService);

    /// Adds the items of a reward template; an unknown template throws.
    void GrantReward(IServiceContext& services, const String& reward, MessageBuffers& messageBytes,
                     MessageTypeList& messageTypes);

    /// The item's meta information, made when first asked for.
    FTUEItemMeta& MetaOf(const String& itemTemplate);
    /// What was added so far counts as held from the start, not as granted: for a player just made.
    void ForgetGrants();
    /// When the item was added to since its last report, it was granted `nowSeconds`; returns whether it was.
    bool TakeGrant(const String& itemTemplate, int64_t nowSeconds);

    String Id;
    String OwnerId;
    /// In the order of creation.
    std::vector<Ref<FTUEItemStack>> Items;
    /// Of the items that were ever added.
    std::vector<Ref<FTUEItemMeta>> MetaInfo;
};

}  // namespace Brask
