/*
 * Runs building, training, repair and rush orders directly against the live world and checks both
 * the words of a refusal and the state left behind. Orders go through a BaseOrders made for one
 * player, and the fixture turns a thrown RefusedOrder into its text, so an empty string means the
 * order was accepted. The tests share the live player object: they write levels, timers and stock
 * into it to reach a state, give the order, then read the same object back. The repair and
 * cancelled-training tests hold the clock and move it by hand, so their times are exact. After a
 * restart the player has to be looked up again, because the earlier reference belongs to the world
 * before it.
 */
#include "devserver/game/base_orders.h"
#include "devserver/game/charges.h"

#include "devserver/game/live_world.h"
#include "devserver/player_fixture.h"
#include "devserver/push_client.h"
#include "world_rules/content/ftue_building.h"

namespace Brask::DevServer {
namespace {

/// A new player of the Dominion in the hosted world, ordered directly.
class BaseOrdersTest : public DevServerPlayerTest {
protected:
    // The base SetUp has to come first, since the session and the game read below come from it.
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        m_playerId = m_session->PlayerId.Str();
        m_player = m_game->Live().FindPlayer(m_playerId);
    }
    // Builds a new BaseOrders for each call, so no order depends on an earlier one's object. The
    // constructor stands outside the try: a refusal thrown there, or an exception of another type,
    // is not turned into text but escapes and fails the test.
    std::string Refusal(const std::function<void(BaseOrders&)>& order) {
        BaseOrders orders(m_game->Live(), m_playerId);
        try {
            order(orders);
        } catch (const RefusedOrder& error) {
            return error.what();
        }
        return "";
    }
    // Makes a request of type T aimed at one building, so that a test can name the order and its
    // target in one expression.
    template <class T>
    static Ref<T> For(const String& building, int32_t slot = 0) {
        auto request = Make<T>();
        request->BuildingId = RuntimeEntityRef(EntityId(building));
        // The slot is written only for request types that have a SlotId. For the others, such as a
        // delete, the branch is discarded at compile time and the argument has no effect.
        if constexpr (requires { request->SlotId; }) request->SlotId = slot;
        return request;
    }

    std::string m_playerId;
    // The live object itself, so a write through it changes the world the orders see. A test that
    // restarts the server must assign it again before reading it.
    Ref<FTUEPlayerContent> m_player;
};

TEST_F(BaseOrdersTest, ABuildingIsNotDestroyedOrMovedWhereTheRulesForbidIt) {
    ASSERT_TRUE(m_player && !m_player->Buildings.empty());
    const auto building = m_player->Buildings.front();
    const size_t count = m_player->Buildings.size();
    // The first building is the sole one of its kind, which is the reason given for keeping it.
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Delete(*For<DeleteBuildingRequestData>(building->Id)); }),
              "The base has no other building of that kind");
    EXPECT_EQ(m_player->Buildings.size(), count);
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Delete(*For<DeleteBuildingRequestData>("nothing")); }),
              "There is no building \"nothing\"");

    const int32_t slot = building->SlotId;
    // The slot of the last building is taken, whatever the layout of a new base, so a move to it
    // has to be refused.
    const auto other = m_player->Buildings.back();
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Move(*For<MoveBuildingRequestData>(building->Id, other->SlotId)); }),
              fmt::format("The slot {} is not free", other->SlotId));
    EXPECT_EQ(building->SlotId, slot);
}

// A building is moved while it goes up, as the client offers: its construction goes with it to the new slot.
TEST_F(BaseOrdersTest, ABuildingUnderConstructionMovesWithItsConstruction) {
    const auto order = Make<CreateBuildingRequestData>();
    order->BuildingName = "bld_dominion_credits";
    order->SlotId = 8;
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Create(*order); }), "");
    // After the order the base has two buildings of this template. The one in slot 8 is the new
    // one, the other stood there from the start.
    Ref<FTUEBuilding> going, standing;
    for (const auto& building : m_player->Buildings) {
        if (building->Template != order->BuildingName) continue;
        (building->SlotId == 8 ? going : standing) = building;
    }
    // PointProgress is the timer of the construction. If it were missing here, the later check
    // that the timer survives the move would prove nothing.
    ASSERT_TRUE(going && going->PointProgress);
    ASSERT_TRUE(standing);
    const int32_t freed = standing->SlotId;
    // Destroying the standing building frees a slot that is known to take this kind. A refusal of
    // the move below could then not be blamed on the slot.
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Delete(*For<DeleteBuildingRequestData>(standing->Id)); }), "");

    EXPECT_EQ(Refusal([&](auto& orders) { orders.Move(*For<MoveBuildingRequestData>(going->Id, freed)); }), "");
    EXPECT_EQ(going->SlotId, freed);
    EXPECT_TRUE(going->PointProgress) << "still going up";
    // The move must also release the slot it came from, or slot 8 would stay blocked with no
    // building in it.
    EXPECT_TRUE(m_player->IsSlotFree(8));
}

// Searches slots 0 to 39 for the first free one that accepts the last building, without relying on
// a known layout. Every slot refused on the way must give the same reason and leave the building
// where it was.
TEST_F(BaseOrdersTest, ABuildingMovesOnlyToAFreeSlotThatTakesItsKind) {
    const auto building = m_player->Buildings.back();
    const int32_t from = building->SlotId;
    // The value -1 means that no slot has taken the building yet. It also keeps the loop running,
    // which ends at the first accepted move.
    int32_t moved = -1;
    for (int32_t slot = 0; slot < 40 && moved < 0; ++slot) {
        // Taken slots are skipped because they are refused for another reason, "is not free",
        // which the test above covers.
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
        // A move is a swap of occupancy: the new slot is taken and the old one is given up in the
        // same order.
        EXPECT_TRUE(m_player->IsSlotFree(from));
    }
}

TEST_F(BaseOrdersTest, ALockedSlotUnlocksOnceTheHeadquartersReachesTheLevelItNeeds) {
    // The content's slot 10 needs the headquarters at level 3; a new base's stands at 1.
    auto slotState = [&](int32_t id) {
        for (const auto& slot : m_player->BuildingSlots) {
            if (slot->SlotId == id) return slot->SlotState;
        }
        // Returned when the player has no slot with this number. It equals neither Locked nor
        // Unlocked, so a missing slot fails the checks below instead of passing by chance.
        return BuildingSlotLockState::Disabled;
    };
    Ref<FTUEBuilding> headquarters;
    for (const auto& building : m_player->Buildings) {
        // Matched by a part of the template's name, so the test does not depend on the full name.
        if (building->Template.Str().find("headquarters") != std::string::npos) headquarters = building;
    }
    ASSERT_TRUE(headquarters);
    ASSERT_EQ(headquarters->Level, 1);
    m_game->Live().Step();
    EXPECT_EQ(slotState(10), BuildingSlotLockState::Locked);

    // As finished upgrades leave it.
    headquarters->Level = 2;
    // The level was written directly, without the upgrade order, so the test itself asks for the
    // requirements to be checked again before the step.
    m_game->Live().SetCheckRequirements();
    m_game->Live().Step();
    // Level 2 is one short of the 3 needed. This shows that the lock depends on the level reached
    // and not on just any rise of the headquarters.
    EXPECT_EQ(slotState(10), BuildingSlotLockState::Locked);
    headquarters->Level = 3;
    m_game->Live().SetCheckRequirements();
    m_game->Live().Step();
    EXPECT_EQ(slotState(10), BuildingSlotLockState::Unlocked);
    EXPECT_TRUE(m_player->IsSlotFree(10));

    // The world saved with the slot unlocked keeps it so.
    Restart();
    // The lambda slotState reads m_player through the fixture, so after this assignment it looks
    // at the restored player. Without it the check below would read the world from before the
    // restart and say nothing about what was saved.
    m_player = m_game->Live().FindPlayer(m_playerId);
    EXPECT_EQ(slotState(10), BuildingSlotLockState::Unlocked);
}

TEST_F(BaseOrdersTest, AKindIsBuiltOnlyWhileTheBaseHasRoomForAnotherOfIt) {
    // A new base has every kind of its build menu; its headquarters allows one of each, and two credit exchanges.
    m_player->Inventory->AddItem("credits", 100000);
    m_player->Inventory->AddItem("ferralloy", 100000);
    const size_t count = m_player->Buildings.size();
    auto create = Make<CreateBuildingRequestData>();
    create->SlotId = 8;
    create->BuildingName = "bld_dominion_chromium";
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Create(*create); }),
              "The base has no room for another building of that kind");
    // A refused order must not leave a half-made building in the list.
    EXPECT_EQ(m_player->Buildings.size(), count);

    create->BuildingName = "bld_dominion_credits";
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Create(*create); }), "");
    ASSERT_EQ(m_player->Buildings.size(), count + 1);
    // The new building is appended at the end of the list, which the code below relies on when it
    // finishes the building through back().
    EXPECT_EQ(m_player->Buildings.back()->SlotId, 8);

    // Once it stands, either of the two may go, as a lone building could not.
    MessageBuffers bytes;
    MessageTypeList types;
    // Finishes the construction at once instead of waiting for its timer. The call needs the two
    // message buffers, but the test does not read them.
    m_player->Buildings.back()->FinishUpgrade(m_game->Live().Services(), *m_game->Live().HostOf(m_playerId), bytes,
                                              types);
    // Slot 6 holds the credit exchange that the base began with. The result is dereferenced
    // without a check, so this step depends on a new base having a building there.
    const auto first = *std::ranges::find_if(m_player->Buildings, [](const auto& each) { return each->SlotId == 6; });
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Delete(*For<DeleteBuildingRequestData>(first->Id)); }), "");
    // One was built and one destroyed, so the count is back where it began.
    EXPECT_EQ(m_player->Buildings.size(), count);
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

TEST_F(BaseOrdersTest, RushingTrainingChargesTheRushPriceOfTheTimeLeftAndARefusalChangesNothing) {
    // Looks the stack up anew at each call, so it gives the stock of that moment and not a number
    // captured once.
    const auto crystals = [&] { return m_player->Inventory->GetItemStack("crystals")->Count; };
    // The second building of a new base is its shipyard. Several tests here rely on that order.
    const auto shipyard = m_player->Buildings.at(1);
    auto train = Make<TrainUnitRequestData>();
    train->BuildingId = RuntimeEntityRef(EntityId(shipyard->Id));
    train->Unit = "ship_dominion_starfighter";
    // 50 starfighters take 1,000 seconds: 0.02 crystals a second makes 20.
    train->Count = 50;
    const int64_t before = crystals();
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Train(*train); }), "");
    const auto rush = For<RushTrainUnitRequestData>(shipyard->Id);
    // One less than the price of 20, the nearest stock that must still be refused. The stack is
    // written directly, and the real count is put back below so that the price can be measured
    // from it.
    m_player->Inventory->GetItemStack("crystals")->Count = 19;
    EXPECT_EQ(Refusal([&](auto& orders) { orders.RushTraining(*rush); }), "You do not have 20 \"crystals\"");
    // A refused rush must not end the training or shorten it into nothing.
    EXPECT_TRUE(shipyard->UnitTrainer->UnitBeingTrained) << "still training";
    m_player->Inventory->GetItemStack("crystals")->Count = before;
    ASSERT_EQ(Refusal([&](auto& orders) { orders.RushTraining(*rush); }), "");
    EXPECT_EQ(crystals(), before - 20);

    // Bought at once, the same order pays the instant price that the order panel shows: two crystals a starfighter,
    // for its twenty seconds and its eighty units of resources.
    m_game->Live().Step();
    ASSERT_FALSE(shipyard->UnitTrainer->UnitBeingTrained);
    train->InstantPurchase = true;
    // Counted after the first 50 ships, so that the last check measures the second order alone.
    const int64_t ships = m_player->Inventory->GetItemStack("ship_dominion_starfighter")->Count;
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Train(*train); }), "");
    // Both payments together: 20 for the rush, then 50 starfighters at 2 crystals each for 100,
    // which makes 120.
    EXPECT_EQ(crystals(), before - 120);
    // Delivered with the order, with no step of the world between: the shipyard never trains them for a moment.
    EXPECT_FALSE(shipyard->UnitTrainer->UnitBeingTrained) << "the queue would show a training already over";
    EXPECT_EQ(m_player->Inventory->GetItemStack("ship_dominion_starfighter")->Count, ships + 50);
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

// The capital ship waits for the headquarters at level 3, which the shipyard shows as its lock: until then an order
// for it, bought at once or trained, is refused and costs nothing.
TEST_F(BaseOrdersTest, ALockedShipIsRefusedUntilItsRequirementIsMet) {
    const auto shipyard = m_player->Buildings.at(1);
    Ref<FTUEBuilding> headquarters;
    for (const auto& building : m_player->Buildings) {
        if (building->Template.Str().find("headquarters") != std::string::npos) headquarters = building;
    }
    ASSERT_TRUE(headquarters);
    auto train = Make<TrainUnitRequestData>();
    train->BuildingId = RuntimeEntityRef(EntityId(shipyard->Id));
    train->Unit = "ship_dominion_capitalship";
    train->Count = 3;
    // Reads the stock at the moment of the call. The two values taken below are the reference for
    // both ways of ordering.
    const auto count = [&](const char* item) { return m_player->Inventory->GetItemStack(item)->Count; };
    const int64_t credits = count("credits"), crystals = count("crystals");
    // Training and buying at once are paid in different ways, so each is tried and both stocks are
    // compared after each refusal.
    for (const bool instant : {false, true}) {
        SCOPED_TRACE(instant ? "bought at once" : "trained");
        train->InstantPurchase = instant;
        EXPECT_EQ(Refusal([&](auto& orders) { orders.Train(*train); }),
                  "The unit \"ship_dominion_capitalship\" is locked until \"req_headquarters_3\" is met");
        EXPECT_FALSE(shipyard->UnitTrainer->UnitBeingTrained);
        EXPECT_EQ(count("credits"), credits);
        EXPECT_EQ(count("crystals"), crystals);
    }
    // No requirement check or world step follows, unlike in the test of the locked slot. The order
    // itself has to judge the requirement by the level that stands at that moment.
    headquarters->Level = 3;
    // The loop left the request set to an instant purchase. It is turned back so that success can
    // be seen as a training under way.
    train->InstantPurchase = false;
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Train(*train); }), "");
    EXPECT_TRUE(shipyard->UnitTrainer->UnitBeingTrained);
}

TEST_F(BaseOrdersTest, ACancelledTrainingKeepsTheUnitsDoneAndGivesBackTheCostOfTheOthers) {
    // With the clock held, the 65 seconds below are exact, and the time the test itself takes
    // cannot finish another ship.
    m_game->Live().HoldClock();
    const auto shipyard = m_player->Buildings.at(1);
    const int64_t credits = m_player->Inventory->GetItemStack("credits")->Count;
    const int64_t polymerite = m_player->Inventory->GetItemStack("polymerite")->Count;
    const int64_t ships = m_player->Inventory->GetItemStack("ship_dominion_starfighter")->Count;
    // A starfighter costs 60 credits and 20 polymerite and takes 20 seconds.
    auto train = Make<TrainUnitRequestData>();
    train->BuildingId = RuntimeEntityRef(EntityId(shipyard->Id));
    train->Unit = "ship_dominion_starfighter";
    train->Count = 10;
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Train(*train); }), "");
    // Ten ships at 60 credits and 20 polymerite come to 600 and 200, taken in full when the order
    // is given.
    EXPECT_EQ(m_player->Inventory->GetItemStack("credits")->Count, credits - 600) << "the order pays its cost";
    EXPECT_EQ(m_player->Inventory->GetItemStack("polymerite")->Count, polymerite - 200);

    // In 65 seconds three ships are done, at 20, 40 and 60 seconds, and the fourth is 5 seconds
    // under way. The test makes no step of the world before the cancel, yet the three must be
    // counted as done.
    m_game->Live().AdvanceClock(std::chrono::seconds(65));
    const auto cancel = For<CancelTrainUnitRequestData>(shipyard->Id);
    ASSERT_EQ(Refusal([&](auto& orders) { orders.CancelTraining(*cancel); }), "");
    EXPECT_FALSE(shipyard->UnitTrainer->UnitBeingTrained);
    EXPECT_EQ(m_player->Inventory->GetItemStack("ship_dominion_starfighter")->Count, ships + 3) << "done by then";
    // Seven ships are given back, the one begun included: 7 × 60 = 420 of the 600 credits, which
    // leaves 180 spent. For polymerite it is 7 × 20 = 140 of 200, which leaves 60.
    EXPECT_EQ(m_player->Inventory->GetItemStack("credits")->Count, credits - 180);
    EXPECT_EQ(m_player->Inventory->GetItemStack("polymerite")->Count, polymerite - 60);

    EXPECT_EQ(Refusal([&](auto& orders) { orders.CancelTraining(*cancel); }), "The building is not training units");
    EXPECT_EQ(m_player->Inventory->GetItemStack("credits")->Count, credits - 180) << "nothing given twice";
    // A bought order is delivered at once: nothing trains, so there is nothing left to cancel or give back.
    train->InstantPurchase = true;
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Train(*train); }), "");
    EXPECT_EQ(Refusal([&](auto& orders) { orders.CancelTraining(*cancel); }), "The building is not training units");
    // The 3 ships trained before the cancel and the 10 bought now. The request is the same object,
    // so its count is still 10.
    EXPECT_EQ(m_player->Inventory->GetItemStack("ship_dominion_starfighter")->Count, ships + 13);
    // The instant order is paid in crystals, so the credits stay as the cancel left them.
    EXPECT_EQ(m_player->Inventory->GetItemStack("credits")->Count, credits - 180);
}

/// The player with the repair dock of a new base, at level 1, where a point of a ship's hull takes 100 repair points
/// and 100 of them are done a second: one second a point of hull.
class RepairDockTest : public BaseOrdersTest {
protected:
    void SetUp() override {
        BaseOrdersTest::SetUp();
        // Held from the start, so that repairs move on only when a test calls Advance.
        m_game->Live().HoldClock();
        const auto dock = std::ranges::find_if(
            m_player->Buildings, [](const auto& each) { return each->Template == "bld_dominion_repair"; });
        // Checked before the dereference below. A fatal failure in SetUp also keeps the test body
        // from running.
        ASSERT_NE(dock, m_player->Buildings.end());
        m_dock = *dock;
    }
    // Reads through m_player, so it is valid only until a restart, unless m_player is assigned
    // again.
    int64_t Ships() const { return m_player->Inventory->GetItemStack("ship_dominion_starfighter")->Count; }
    Ref<FTUEBuildingRepairStack> Slot(const char* id) {
        // The player and the dock are looked up by id on each call, so this helper also works
        // after a restart, when m_player and m_dock still refer to the old world.
        const auto dock = m_game->Live().FindPlayer(m_playerId)->GetBuilding(m_dock->Id);
        // No dock, no stacks and no stack with that id all give null, so a test can read null as
        // "nothing is being repaired in this slot".
        if (!dock || !dock->UnitRepairStacks) return nullptr;
        for (const auto& stack : *dock->UnitRepairStacks) {
            if (stack->SlotId == id) return stack;
        }
        return nullptr;
    }
    // Moves the held clock and then steps the game, in this order, so that the step works with the
    // new time and delivers what is finished by then.
    void Advance(std::chrono::milliseconds by) {
        m_game->Live().AdvanceClock(by);
        m_game->Step();
    }

    Ref<FTUEBuilding> m_dock;
};

TEST_F(RepairDockTest, UnitsAreRepairedOneByOneAtTheRateAndComeBackAlsoAcrossARestart) {
    const int64_t ships = Ships();
    // Bound to the world before the restart, so it is used only in the first half of the test.
    BaseOrders orders(m_game->Live(), m_playerId);
    // 10 ships lacking 400 hull: 400 seconds, one ship every 40 seconds.
    ASSERT_TRUE(orders.AdmitForRepair("ship_dominion_starfighter", 10, 400));
    // Two miners lacking 100 hull take 50 seconds each. The stacks run side by side: this one ends
    // at 100 seconds while the starfighters are still under repair.
    ASSERT_TRUE(orders.AdmitForRepair("ship_dominion_miner", 2, 100));
    ASSERT_TRUE(Slot("1") && Slot("2")) << "each stack takes a slot of its own";
    // A stack of no units is turned away with false, not with an exception, and takes no slot.
    EXPECT_FALSE(orders.AdmitForRepair("ship_dominion_miner", 0, 100));

    Advance(std::chrono::seconds(99));
    // The starfighters are done at 40 and 80 seconds and the next is due at 120, so two are back.
    EXPECT_EQ(Ships(), ships + 2);
    EXPECT_TRUE(Slot("2")) << "the miners take 100 seconds";
    Advance(std::chrono::seconds(1));
    EXPECT_EQ(Ships(), ships + 2);
    EXPECT_EQ(Slot("1")->Stack->Count, 8);
    // The hull falls by 40 with each finished ship: 400 - 2 × 40 = 320. The 20 seconds already
    // spent on the third ship do not show here, otherwise it would be 300.
    EXPECT_EQ(Slot("1")->Stack->hullToRepair, 320);
    EXPECT_FALSE(Slot("2")) << "the miners' second was done at 100 seconds";

    Restart();
    // The hold is set again for the restarted world before the test moves its time.
    m_game->Live().HoldClock();
    // The clock runs on while the server loads: a few seconds at most, within a ship's 40.
    Advance(std::chrono::seconds(250));
    ASSERT_TRUE(Slot("1")) << "the repair goes on after the restart";
    EXPECT_EQ(Slot("1")->Stack->Count, 2) << "two ships left at 350 seconds";
    Advance(std::chrono::seconds(50));
    EXPECT_FALSE(Slot("1")) << "finished at its time after the restart";
    // Counted with the fixture's Count and not with Ships, which would read the player from before
    // the restart.
    EXPECT_EQ(Count("ship_dominion_starfighter"), ships + 10);
}

TEST_F(RepairDockTest, RushItemsFinishTheNamedSlotAndAreRefusedWhereNothingIsRepaired) {
    const int64_t ships = Ships();
    BaseOrders orders(m_game->Live(), m_playerId);
    // 3 ships lacking 180 hull: three minutes.
    ASSERT_TRUE(orders.AdmitForRepair("ship_dominion_starfighter", 3, 180));
    // A long repair of 1,000 seconds in slot 2, so that it is surely unfinished and can show that
    // a rush leaves its neighbour alone.
    ASSERT_TRUE(orders.AdmitForRepair("ship_dominion_miner", 1, 1'000));
    auto rush = Make<RushConsumableData>();
    rush->TimeReduction = 60;
    // An unset multiplier plays no part in the cut, so each item takes off exactly its 60 seconds.
    rush->TimeMultiplier = UnsetFloat;
    rush->AvailableRushTypes = {RushType::ShipRepair};
    const RuntimeEntityRef dock(EntityId(m_dock->Id));
    // Three minutes need 180 / 60 = 3 items. The return value is the number used, so the two
    // others offered are not counted as spent.
    EXPECT_EQ(orders.RushWithItems(dock, *rush, "ShipRepair", 5, "1"), 3) << "no more items than the time left takes";
    // The ships come back within the rush itself, with no step of the world in between.
    EXPECT_EQ(Ships(), ships + 3);
    EXPECT_FALSE(Slot("1"));
    EXPECT_EQ(Slot("2")->Stack->Count, 1) << "the other slot runs on";

    // Nothing is under repair in slot 7, so there is no timer to cut.
    EXPECT_THROW(orders.RushWithItems(dock, *rush, "ShipRepair", 1, "7"), RefusedOrder);
    rush->AvailableRushTypes = {RushType::BuildingUpgrade};
    // Slot 2 does have a running repair, but the item is now good only for building upgrades. The
    // refusal comes from the item and not from the slot.
    EXPECT_THROW(orders.RushWithItems(dock, *rush, "ShipRepair", 1, "2"), RefusedOrder);
    EXPECT_EQ(Slot("2")->Stack->Count, 1);
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

/// The base of a new player, whose shipyard's next level waits for the headquarters at level 2, and who has one
/// builder; the refusals say what the upgrade card says, in the content's English.
class BuildingStartTest : public BaseOrdersTest {
protected:
    void SetUp() override {
        // The texts are written before the base SetUp, so that they are in the content folder when
        // the server comes up. The refusals are put together from them: the requirement's name
        // goes into "{0}" and gives "Needs Headquarters level 2 first".
        WriteEnglishTextsForServer(m_folder / "content",
                                   {{"txt_req_headquarters_2_name", "Headquarters level 2"},
                                    {"txt_bld_headquarters_name", "Headquarters"},
                                    {"txt_building_reason_needs", "Needs {0} first"},
                                    {"txt_building_other_upgrading", "The builders are busy with"}});
        BaseOrdersTest::SetUp();
        // More than all the cases below spend together, so no refusal here can be for want of
        // resources.
        m_player->Inventory->AddItem("credits", 100000);
        m_player->Inventory->AddItem("ferralloy", 100000);
    }
    // Gives the first building of the kind, or null if the base has none.
    Ref<FTUEBuilding> Of(const char* kind) const {
        for (const auto& building : m_player->Buildings) {
            if (building->Template == kind) return building;
        }
        return nullptr;
    }
    int64_t Held(const char* item) const { return m_player->Inventory->GetItemStack(item)->Count; }
};

TEST_F(BuildingStartTest, AnUpgradeOrBuildStartsOnlyWithAFreeBuilderAndItsRequirementsMetAndARefusalCostsNothing) {
    enum class Order { Upgrade, Instant, Build };
    // One row of the table: the state of the headquarters, the order to give and the refusal
    // expected, where an empty text means that the order starts.
    struct Case {
        const char* name;
        int32_t headquarters;
        bool headquartersUpgrading;
        Order order;
        std::string refusal;
    };
    const std::string needs = "Needs Headquarters level 2 first", busy = "The builders are busy with Headquarters";
    const Case cases[] = {
        {"a requirement short", 1, false, Order::Upgrade, needs},
        {"a requirement short, bought at once", 1, false, Order::Instant, needs},
        {"the builder busy", 2, true, Order::Upgrade, busy},
        {"the builder busy, bought at once", 2, true, Order::Instant, busy},
        {"the builder busy, a new building", 1, true, Order::Build, busy},
        {"both short: the builder first, as the card's button says", 1, true, Order::Upgrade, busy},
        {"both met", 2, false, Order::Upgrade, ""},
        {"both met, bought at once", 2, false, Order::Instant, ""},
        {"both met, a new building", 1, false, Order::Build, ""},
    };
    const auto headquarters = Of("bld_dominion_headquarters");
    const auto shipyard = Of("bld_dominion_shipyard");
    ASSERT_TRUE(headquarters && shipyard);
    const int64_t now = m_game->Live().CurrentTime();
    // All cases run in the same world, so each first resets what an earlier one may have changed.
    // Stocks are not reset: they are compared by difference.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        headquarters->Level = test.headquarters;
        // A timer of 600,000 milliseconds, ten minutes, keeps the only builder busy for the whole
        // case. A null timer sets the builder free.
        headquarters->PointProgress =
            test.headquartersUpgrading ? FTUEPointProgressState::CreateNew(now, now + 600'000, 9000, 1) : nullptr;
        shipyard->Level = 1;
        shipyard->PointProgress = nullptr;
        // Removes the credit exchange that an earlier building case may have left in slot 8. This
        // comes before the count is taken, so that the count is of the clean base.
        std::erase_if(m_player->Buildings, [](const auto& each) { return each->SlotId == 8; });
        const size_t count = m_player->Buildings.size();
        const int64_t credits = Held("credits"), ferralloy = Held("ferralloy"), crystals = Held("crystals");

        const std::string refusal = Refusal([&](BaseOrders& orders) {
            if (test.order == Order::Build) {
                auto create = Make<CreateBuildingRequestData>();
                create->SlotId = 8;
                create->BuildingName = "bld_dominion_credits";
                orders.Create(*create);
            } else {
                auto upgrade = For<UpgradeBuildingRequestData>(shipyard->Id);
                upgrade->Instant = test.order == Order::Instant;
                orders.Upgrade(*upgrade);
            }
        });
        EXPECT_EQ(refusal, test.refusal);
        const bool started = test.refusal.empty();
        // The shipyard's second level costs 400 credits and 200 ferralloy, or 7 crystals at once; a new credit
        // exchange 200 credits and 100 ferralloy.
        const bool paysTheLevel = started && test.order != Order::Instant;
        const int64_t level = test.order == Order::Build ? 200 : 400;
        EXPECT_EQ(credits - Held("credits"), paysTheLevel ? level : 0);
        // In both price lists the ferralloy is half of the credits: 200 for 400, and 100 for 200.
        EXPECT_EQ(ferralloy - Held("ferralloy"), paysTheLevel ? level / 2 : 0);
        EXPECT_EQ(crystals - Held("crystals"), started && test.order == Order::Instant ? 7 : 0);
        // An instant upgrade raises the level within the order and starts no timer. An ordinary
        // one does the reverse: the level stays at 1 and the timer runs.
        EXPECT_EQ(shipyard->Level, started && test.order == Order::Instant ? 2 : 1);
        EXPECT_EQ(shipyard->PointProgress != nullptr, started && test.order == Order::Upgrade);
        EXPECT_EQ(m_player->Buildings.size(), count + (started && test.order == Order::Build ? 1 : 0));
        EXPECT_EQ(headquarters->Level, test.headquarters) << "the other building is left as it was";
    }
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

// Each order on a building that the building's state or the content cannot take is refused in words, and leaves the
// buildings, their timers and the inventory as they were.
TEST_F(BaseOrdersTest, ABuildingOrderItsBuildingCannotTakeIsRefusedInWordsAndChangesNothing) {
    m_player->Inventory->AddItem("credits", 100000);
    m_player->Inventory->AddItem("ferralloy", 100000);
    const auto shipyard = m_player->Buildings.at(1);
    ASSERT_TRUE(shipyard->UnitTrainer);
    const auto id = RuntimeEntityRef(EntityId(shipyard->Id));
    const int64_t now = m_game->Live().CurrentTime();
    // Puts the shipyard under upgrade directly, with ten minutes left, so no builder or cost is
    // involved.
    const auto upgrading = [&] {
        shipyard->PointProgress = FTUEPointProgressState::CreateNew(now, now + 600'000, 9, 1);
    };
    const auto train = [&](BaseOrders& orders) {
        auto request = For<TrainUnitRequestData>(shipyard->Id);
        request->Unit = "ship_dominion_starfighter";
        request->Count = 5;
        orders.Train(*request);
    };
    // Returns the order as a function for the table. It captures by value because the two
    // arguments are gone by the time the order runs.
    const auto create = [](const char* building, int32_t slot) {
        return [=](BaseOrders& orders) {
            auto request = Make<CreateBuildingRequestData>();
            request->BuildingName = building;
            request->SlotId = slot;
            orders.Create(*request);
        };
    };
    auto rush = Make<RushConsumableData>();
    rush->TimeReduction = 60;
    rush->TimeMultiplier = UnsetFloat;
    // The item is good for all the types that the table names, so a refusal comes from the
    // building's state or from the order, not from an unsuitable item.
    rush->AvailableRushTypes = {RushType::BuildingUpgrade, RushType::Operation, RushType::ShipConstruction,
                                RushType::ResearchProject, RushType::ShipRepair};
    const auto rushWith = [&](const char* type) {
        // The type and the id are copied into the function, which runs after this lambda has
        // returned. The item is held by reference, as it outlives the table.
        return [=, &rush](BaseOrders& orders) { orders.RushWithItems(id, *rush, type, 1, ""); };
    };
    // Returns a preparation that sets the level later, when its case runs, and not while the table
    // is built.
    const auto level = [&](int32_t to) { return [=, &shipyard] { shipyard->Level = to; }; };
    const std::function<void()> idle = [] {};

    // Each row prepares the shipyard, gives one order and names the exact words of the refusal.
    const struct {
        const char* Name;
        std::function<void()> Prepare;
        std::function<void(BaseOrders&)> Order;
        std::string Words;
    } cases[] = {
        {"build what does not exist", idle, create("bld_nothing", 8), "There is no building \"bld_nothing\""},
        {"build in a slot for other kinds", idle, create("bld_dominion_shipyard", 8),
         "The slot 8 does not take that building"},
        {"upgrade twice", upgrading,
         [&](BaseOrders& orders) { orders.Upgrade(*For<UpgradeBuildingRequestData>(shipyard->Id)); },
         "The building is being upgraded already"},
        {"upgrade past the last level", level(99),
         [&](BaseOrders& orders) { orders.Upgrade(*For<UpgradeBuildingRequestData>(shipyard->Id)); },
         "The building \"bld_dominion_shipyard\" has no level beyond 99"},
        {"destroy while upgraded", upgrading,
         [&](BaseOrders& orders) { orders.Delete(*For<DeleteBuildingRequestData>(shipyard->Id)); },
         "A building cannot be destroyed while it is upgraded"},
        {"train while upgraded", upgrading, train, "The building is being upgraded"},
        {"train without a training rate", [&] { m_player->GetProgressPointRate(ProgressType::UnitTraining)->Rate = 0; },
         train, "The player cannot train units"},
        {"rush no upgrade", idle,
         [&](BaseOrders& orders) { orders.Rush(*For<RushUpgradeBuildingRequestData>(shipyard->Id)); },
         "The building is not being upgraded"},
        {"rush with items of no type", idle, rushWith("Nonsense"), "There is no rush type \"Nonsense\""},
        {"rush an upgrade with items", idle, rushWith("BuildingUpgrade"), "The building is not being upgraded"},
        {"rush research with items", idle, rushWith("ResearchProject"), "The lab is not researching"},
        {"rush training with items", idle, rushWith("ShipConstruction"), "The building is not training units"},
        {"rush an operation with items", idle, rushWith("Operation"),
         "The dev server does not rush Operation with items"},
    };
    // Read before the loop, because one case sets the rate to 0. Each round puts this value back,
    // or every later training order would be refused for the wrong reason.
    const auto rate = m_player->GetProgressPointRate(ProgressType::UnitTraining)->Rate;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        shipyard->Level = 1;
        shipyard->PointProgress = nullptr;
        m_player->GetProgressPointRate(ProgressType::UnitTraining)->Rate = rate;
        each.Prepare();
        // Taken after the preparation, which changes the building on purpose. The comparison below
        // is thus about the order alone.
        const bool wasUpgrading = shipyard->PointProgress != nullptr;
        const int32_t wasLevel = shipyard->Level;
        const size_t buildings = m_player->Buildings.size();
        const int64_t credits = m_player->Inventory->GetItemStack("credits")->Count;
        EXPECT_EQ(Refusal(each.Order), each.Words);
        EXPECT_EQ(m_player->Buildings.size(), buildings);
        EXPECT_EQ(shipyard->Level, wasLevel);
        EXPECT_EQ(shipyard->PointProgress != nullptr, wasUpgrading);
        EXPECT_FALSE(shipyard->UnitTrainer->UnitBeingTrained);
        EXPECT_EQ(m_player->Inventory->GetItemStack("credits")->Count, credits);
    }
    // Here the constructor itself refuses, as there is no such player. Refusal cannot show this,
    // since it makes its orders for the fixture's player and outside its try.
    try {
        BaseOrders(m_game->Live(), "ghost");
        // Reached only if the constructor did not throw.
        ADD_FAILURE() << "an order of no player";
    } catch (const RefusedOrder& refused) {
        EXPECT_STREQ(refused.what(), "The player has no place in the galaxy");
    }
}

// Items that leave time on a timer still move it: the building's new times are pushed, as its upgrade's or as its
// training's when no unit is done yet, so that the client's timer shows the time taken off.
TEST_F(BaseOrdersTest, RushItemsThatLeaveTimeOnATimerPushTheBuildingsNewTimes) {
    PushClient client(*m_server, m_session->Id);
    // The test listens on the player's own channel, where the changes of the player's buildings
    // are sent.
    client.Subscribe("me", "/brask/player/" + m_playerId);
    const auto shipyard = m_player->Buildings.at(1);
    const auto id = RuntimeEntityRef(EntityId(shipyard->Id));
    // The last point of a timeline is the moment when the timer ends.
    const auto endOf = [](const FTUEPointProgressState& progress) { return progress.Timeline.back()->UniverseTime; };
    // Pushes what the order queued, and tells whether a record of the shipyard came.
    const auto pushed = [&] {
        // Changes wait in a queue until they are flushed. The messages are then received by
        // pumping until one names the shipyard or the wait is given up.
        m_game->Live().Flush();
        return PumpUntil([&] {
            return std::ranges::any_of(client.Received["me"], [&](const auto& message) {
                return message->EntityUpdates.Contains(shipyard->Id);
            });
        });
    };
    auto rush = Make<RushConsumableData>();
    // Five seconds is less than either timer has left, so neither is finished by the item and the
    // push cannot come from a completion.
    rush->TimeReduction = 5;
    rush->TimeMultiplier = UnsetFloat;
    rush->AvailableRushTypes = {RushType::BuildingUpgrade, RushType::ShipConstruction};
    BaseOrders orders(m_game->Live(), m_playerId);

    const int64_t now = m_game->Live().CurrentTime();
    shipyard->PointProgress = FTUEPointProgressState::CreateNew(now, now + 600'000, 9, 1);
    // Emptied just before the order, so that an older message about the shipyard cannot pass for
    // the new one.
    client.Received["me"].clear();
    EXPECT_EQ(orders.RushWithItems(id, *rush, "BuildingUpgrade", 1, ""), 1);
    // The end moves by exactly five seconds: 600,000 - 5,000 = 595,000. The clock is not held in
    // this test, but the end is a fixed moment, so time passing does not blur the comparison.
    EXPECT_EQ(endOf(*shipyard->PointProgress), now + 595'000);
    EXPECT_EQ(shipyard->Level, 1);
    EXPECT_TRUE(pushed()) << "an upgrade with time left";

    // The upgrade has to go first, because a building under upgrade refuses to train.
    shipyard->PointProgress = nullptr;
    auto train = For<TrainUnitRequestData>(shipyard->Id);
    train->Unit = "ship_dominion_starfighter";
    train->Count = 5;
    orders.Train(*train);
    // Waits for the push of the training order itself. If it were still on its way when the list
    // is emptied, it could be taken for the push of the rush.
    ASSERT_TRUE(pushed());
    client.Received["me"].clear();
    // The training has a timer of its own in the trainer, apart from the building's upgrade timer.
    const int64_t end = endOf(*shipyard->UnitTrainer->PointProgress);
    const int64_t ships = Count("ship_dominion_starfighter");
    EXPECT_EQ(orders.RushWithItems(id, *rush, "ShipConstruction", 1, ""), 1);
    EXPECT_EQ(endOf(*shipyard->UnitTrainer->PointProgress), end - 5'000);
    EXPECT_EQ(Count("ship_dominion_starfighter"), ships) << "the first of 20 seconds is not done";
    EXPECT_TRUE(pushed()) << "a training with no unit done";
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

// What rush items take off a timer: an item that multiplies the time left, one that takes a fixed time off, or both,
// each used only while time is left; an item that does neither is refused.
TEST(RushItemsTest, EachItemCutsTheTimeLeftByItsMultiplierAndItsReductionUntilTheTimerIsDone) {
    // These cases call the calculation directly and need no server. With a half twice, 100,000
    // becomes 50,000 and then 25,000, so 75,000 is taken off. With both effects, the multiplier
    // comes first: 200,000 is halved to 100,000 and loses 60,000, which takes off 160,000. The
    // other way round it would be 130,000.
    const struct {
        const char* Name;
        // The reduction is given in seconds, while the time left and the time taken off are in
        // milliseconds.
        float Multiplier, Reduction;
        int64_t Left;
        int32_t Count;
        // The sum taken off by all items used, never more than was left: the second minute on a
        // timer of 90 seconds counts for its last 30.
        int64_t Millis;
        // Items left over once the timer reaches zero are not used. A timer that is already at
        // zero uses none.
        int32_t Used;
    } cases[] = {
        {"a half, twice", 0.5F, UnsetFloat, 100'000, 2, 75'000, 2},
        {"nothing left", 0.5F, UnsetFloat, 0, 3, 0, 0},
        {"a minute, more than the timer takes", UnsetFloat, 60, 90'000, 5, 90'000, 2},
        {"a half and a minute", 0.5F, 60, 200'000, 1, 160'000, 1},
        {"a multiplier of nothing finishes at once", 0.0F, UnsetFloat, 50'000, 4, 50'000, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        RushConsumableData rush;
        rush.TimeMultiplier = each.Multiplier;
        rush.TimeReduction = each.Reduction;
        const RushCut cut = CutByRushItems(rush, each.Left, each.Count);
        EXPECT_EQ(cut.Millis, each.Millis);
        EXPECT_EQ(cut.ItemsUsed, each.Used);
    }
    // An unset multiplier, one that keeps the time as it is, and a negative one: with no reduction
    // either, none of them shortens a timer, so the item is refused even though 10 seconds are
    // left.
    for (const float multiplier : {UnsetFloat, 1.0F, -0.5F}) {
        RushConsumableData none;
        none.TimeMultiplier = multiplier;
        none.TimeReduction = UnsetFloat;
        try {
            CutByRushItems(none, 10'000, 1);
            ADD_FAILURE() << multiplier << " takes time off";
        } catch (const RefusedOrder& refused) {
            EXPECT_STREQ(refused.what(), "The item takes no time off") << multiplier;
        }
    }
}

}  // namespace
}  // namespace Brask::DevServer
