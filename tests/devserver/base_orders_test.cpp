#include "devserver/game/base_orders.h"

#include "devserver/game/live_world.h"
#include "devserver/player_fixture.h"
#include "first_session/content/ftue_building.h"

namespace Brask::DevServer {
namespace {

/// A new player of the Dominion in the hosted world, ordered directly.
class BaseOrdersTest : public DevServerPlayerTest {
protected:
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        m_playerId = m_session->PlayerId.Str();
        m_player = m_game->Live().FindPlayer(m_playerId);
    }
    std::string Refusal(const std::function<void(BaseOrders&)>& order) {
        BaseOrders orders(m_game->Live(), m_playerId);
        try {
            order(orders);
        } catch (const RefusedOrder& error) {
            return error.what();
        }
        return "";
    }
    template <class T>
    static Ref<T> For(const String& building, int32_t slot = 0) {
        auto request = Make<T>();
        request->BuildingId = RuntimeEntityRef(EntityId(building));
        if constexpr (requires { request->SlotId; }) request->SlotId = slot;
        return request;
    }

    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
};

TEST_F(BaseOrdersTest, ABuildingIsNotDestroyedOrMovedWhereTheRulesForbidIt) {
    ASSERT_TRUE(m_player && !m_player->Buildings.empty());
    const auto building = m_player->Buildings.front();
    const size_t count = m_player->Buildings.size();
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Delete(*For<DeleteBuildingRequestData>(building->Id)); }),
              "The base has no other building of that kind");
    EXPECT_EQ(m_player->Buildings.size(), count);
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Delete(*For<DeleteBuildingRequestData>("nothing")); }),
              "There is no building \"nothing\"");

    const int32_t slot = building->SlotId;
    const auto other = m_player->Buildings.back();
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Move(*For<MoveBuildingRequestData>(building->Id, other->SlotId)); }),
              fmt::format("The slot {} is not free", other->SlotId));
    EXPECT_EQ(building->SlotId, slot);
}

TEST_F(BaseOrdersTest, ABuildingMovesOnlyToAFreeSlotThatTakesItsKind) {
    const auto building = m_player->Buildings.back();
    const int32_t from = building->SlotId;
    int32_t moved = -1;
    for (int32_t slot = 0; slot < 40 && moved < 0; ++slot) {
        if (!m_player->IsSlotFree(slot)) continue;
        const std::string refusal =
            Refusal([&](auto& orders) { orders.Move(*For<MoveBuildingRequestData>(building->Id, slot)); });
        if (refusal.empty()) {
            moved = slot;
        } else {
            EXPECT_EQ(refusal, fmt::format("The slot {} does not take that building", slot));
            EXPECT_EQ(building->SlotId, from);
        }
    }
    if (moved >= 0) {
        EXPECT_EQ(building->SlotId, moved);
        EXPECT_FALSE(m_player->IsSlotFree(moved));
        EXPECT_TRUE(m_player->IsSlotFree(from));
    }
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

TEST_F(BaseOrdersTest, RushingTrainingChargesTheRushPriceOfTheTimeLeftAndARefusalChangesNothing) {
    const auto crystals = [&] { return m_player->Inventory->GetItemStack("crystals")->Count; };
    const auto shipyard = m_player->Buildings.at(1);
    auto train = Make<TrainUnitRequestData>();
    train->BuildingId = RuntimeEntityRef(EntityId(shipyard->Id));
    train->Unit = "ship_dominion_starfighter";
    // 50 starfighters take 1,000 seconds: 0.02 crystals a second makes 20.
    train->Count = 50;
    const int64_t before = crystals();
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Train(*train); }), "");
    const auto rush = For<RushTrainUnitRequestData>(shipyard->Id);
    m_player->Inventory->GetItemStack("crystals")->Count = 19;
    EXPECT_EQ(Refusal([&](auto& orders) { orders.RushTraining(*rush); }), "You do not have 20 \"crystals\"");
    EXPECT_TRUE(shipyard->UnitTrainer->UnitBeingTrained) << "still training";
    m_player->Inventory->GetItemStack("crystals")->Count = before;
    ASSERT_EQ(Refusal([&](auto& orders) { orders.RushTraining(*rush); }), "");
    EXPECT_EQ(crystals(), before - 20);

    // Bought at once, the same order pays for its whole time up front.
    m_game->Live().Step();
    ASSERT_FALSE(shipyard->UnitTrainer->UnitBeingTrained);
    train->InstantPurchase = true;
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Train(*train); }), "");
    EXPECT_EQ(crystals(), before - 40);
}

}  // namespace
}  // namespace Brask::DevServer
