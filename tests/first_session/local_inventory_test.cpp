/*
 * Checks how an inventory adds, tests, pays and grants items, and how the client learns of it. The
 * plain methods write their messages into Bytes and Types, which a test turns into a stream and
 * delivers, while the ForPlayer methods send through Host and reach the client with DeliverAll.
 * Both ways change the same stacks, and the tests compare the server's stack with the client's
 * copy by its id.
 */
#include "components/common.h"
#include "components/definitions/loot.h"
#include "components/messages/inventory.h"
#include "first_session/client_store_fixture.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask {
namespace {

using testing::ElementsAre;

Ref<ItemWithAmountData> Cost(const char* item, int64_t amount) {
    auto cost = Make<ItemWithAmountData>();
    cost->Item = item;
    cost->Amount = amount;
    return cost;
}

class LocalInventoryTest : public ClientStoreFixture {
protected:
    LocalInventoryTest() {
        Host->Player = Make<FTUEPlayerContent>();
        Host->Player->Id = "player";
        Host->Player->Inventory = Inventory;
        Inventory->CreateNew("player_inventory", "player");
    }

    // Gives -1 when the client has no such stack, so that a deleted stack cannot be taken for one
    // with a count of 0.
    int64_t ClientCount(const Ref<FTUEItemStack>& stack) const {
        const auto data = Data<ItemStackData>(stack->Id.View());
        return data ? data->Count : -1;
    }

    Ref<FTUEInventory> Inventory = Make<FTUEInventory>();
    MessageBuffers Bytes;
    MessageTypeList Types;
};

TEST_F(LocalInventoryTest, AddingReportsTheWholeStackUnderOneId) {
    Inventory->AddItem("ore", 5, Bytes, Types);
    const auto stack = Inventory->GetItemStack("ore");
    Deliver(StreamOf(Bytes, Types));
    ASSERT_TRUE(Entity(stack->Id.View()));
    EXPECT_EQ(Data<ItemStackData>(stack->Id.View())->InventoryId.EntityId(), EntityId("player_inventory"));
    EXPECT_EQ(ClientCount(stack), 5);

    Inventory->AddItemForPlayer("ore", 3, *Host);
    DeliverAll();
    EXPECT_EQ(Inventory->Items.size(), 1u);
    // The message carries the new total, 5 + 3 = 8, and not the 3 that were added.
    EXPECT_EQ(ClientCount(stack), 8);
}

TEST_F(LocalInventoryTest, CostsAreTestedAndPaidOnTheFirstStackOnly) {
    // The starting items may hold two stacks of one template; a cost is tested and paid once.
    Inventory->Items = {FTUEItemStack::CreateNew("ore", 19, Inventory->Id),
                        FTUEItemStack::CreateNew("ore", 50, Inventory->Id)};
    // Two orders at 10 each need 20. The first stack holds 19, and the 50 in the second are not
    // counted towards it; with exactly 20 the cost can be paid.
    EXPECT_FALSE(Inventory->HasResource(*Cost("ore", 10), 2));
    Inventory->Items[0]->Count = 20;
    EXPECT_TRUE(Inventory->HasResources({Cost("ore", 10)}, 2));
    EXPECT_FALSE(Inventory->HasResources({Cost("ore", 10), Cost("gas", 1)}, 1));
    EXPECT_FALSE(Inventory->HasResource(*Cost("ore", 10), -1));  // A negative order would pay the player.

    Inventory->RemoveResources({Cost("ore", 10)}, 2, Bytes, Types);
    // The whole 20 comes out of the first stack. As that leaves 0, the change is reported as a
    // deletion and not as a new count.
    EXPECT_EQ(Inventory->Items[0]->Count, 0);
    EXPECT_EQ(Inventory->Items[1]->Count, 50);
    EXPECT_THAT(Types, ElementsAre(MessageTypes::DeleteMessage));

    Inventory->RemoveItem("gas", 1, Bytes, Types);  // No stack: nothing happens.
    EXPECT_EQ(Types.size(), 1u);
}

TEST_F(LocalInventoryTest, AStackThatRunsOutIsDeletedOnTheClientButKeptForLaterAdditions) {
    Inventory->AddItem("ore", 7, Bytes, Types);
    Deliver(StreamOf(Bytes, Types));
    const auto stack = Inventory->GetItemStack("ore");

    Inventory->RemoveItem("ore", 2, Bytes, Types);
    Deliver(StreamOf(Bytes, Types));
    EXPECT_EQ(ClientCount(stack), 5);

    Inventory->RemoveItemForPlayer("ore", 5, *Host);
    ASSERT_EQ(Host->Streams.size(), 1u);
    EXPECT_EQ(Host->Streams[0].Destination, "player");
    DeliverAll();
    EXPECT_FALSE(Entity(stack->Id.View()));

    Inventory->AddItem("ore", 4, Bytes, Types);
    Deliver(StreamOf(Bytes, Types));
    // The very same stack object is filled again, so the client gets it back under the id that was
    // deleted there.
    EXPECT_EQ(Inventory->GetItemStack("ore"), stack);
    EXPECT_EQ(ClientCount(stack), 4);
}

TEST_F(LocalInventoryTest, ARewardAddsEachOfItsItems) {
    Define<RewardDefinitionData>("rwd_start")->Rewards = {Cost("ore", 10), Cost("gas", 2)};
    Inventory->GrantReward(*Services, "rwd_start", Bytes, Types);
    EXPECT_THAT(Types, ElementsAre(MessageTypes::ItemStack, MessageTypes::ItemStack));
    EXPECT_EQ(Inventory->GetItemStack("gas")->Count, 2);
    EXPECT_THROW(Inventory->GrantReward(*Services, "rwd_missing", Bytes, Types), KeyNotFoundError);
}

}  // namespace
}  // namespace Brask
