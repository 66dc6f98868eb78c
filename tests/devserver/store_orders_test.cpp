/*
 * Sends purchases, uses of items, completed receipts and gifts to a dev server as one signed-in
 * player, and checks each answer together with what the player then holds. Requests go through the
 * server's routes, while stock, building levels and further players are mostly set straight in the
 * live world that the same server answers from. Refusals are followed by a look at the counts, so
 * that an order which refuses and still spends is caught. Where a timer matters, a test either
 * allows for the running clock or holds it, moves it by hand and then steps the game.
 */
#include "devserver/game/store_orders.h"

#include <limits>

#include "core/crypto.h"
#include "devserver/game/base_orders.h"
#include "devserver/game/mail_orders.h"
#include "devserver/game/research_orders.h"
#include "devserver/game/world_mails.h"
#include "devserver/player_fixture.h"
#include "devserver/push_client.h"
#include "world_rules/content/ftue_building.h"

namespace Brask::DevServer {
namespace {

/// A player of the dev server, who starts with the faction's new player items: 250 crystals, two supply crates.
class StoreOrdersTest : public DevServerPlayerTest {
protected:
    // The receipt carries the transaction's id as its order id, and `sku` as its product, which
    // decides what is granted.
    std::string Complete(const std::string& transaction, const std::string& sku) {
        return CompleteReceipt(transaction, Json{{"orderId", transaction}, {"productId", sku}}.dump());
    }
    /// Completes a purchase of the test store's signed `receipt`.
    std::string CompleteReceipt(const std::string& transaction, const std::string& receipt) {
        // The signature is the hex SHA-256 of the receipt's exact text. The receipt therefore
        // travels as a string inside the body: parsed and written again it could differ in a byte,
        // and the hash would no longer match.
        const Json body{
            {"TransactionId", transaction}, {"Receipt", receipt}, {"Signature", ToHex(Sha256(AsBytes(receipt))).Str()}};
        const Response answer = Order("/mtx/completePurchase", body.dump());
        // An answer other than 200 holds words and not JSON to parse, so it is handed back as it
        // is; a caller that compares it with an outcome then prints the server's reason.
        if (answer.Status != 200) return answer.Body;
        return ParseJson(answer.Body).at("MTXPurchaseResult").get<std::string>();
    }
    /// The player's headquarters at `level`: the alliance settings ask a sender of gifts for level 3.
    void HeadquartersAt(int level) {
        // The level is set on the live building without an upgrade order, so no cost or timer
        // comes into it. Only the Dominion template is matched: for a player of another faction
        // this changes nothing and does not say so.
        for (const auto& building : m_game->Live().FindPlayer(m_session->PlayerId.Str())->Buildings) {
            if (building->Template == "bld_dominion_headquarters") building->Level = level;
        }
    }
    /// Has the player hold `count` of `item`.
    void Hold(const char* item, int64_t count) {
        const std::string me = m_session->PlayerId.Str();
        MessageBuffers bytes;
        MessageTypeList types;
        auto& inventory = *m_game->Live().FindPlayer(me)->Inventory;
        // Moves the stock by the difference: with 250 held, a `count` of 3 removes 247 and a
        // `count` of 300 adds 50. At the wanted count already, it adds 0. What the inventory
        // writes to `bytes` and `types` is dropped when the method returns.
        if (const int64_t held = Count(item); held > count)
            inventory.RemoveItem(item, held - count, bytes, types);
        else
            inventory.AddItem(item, count - held, bytes, types);
    }
};

TEST_F(StoreOrdersTest, BuyingSeveralChargesThePriceOnceForAllAndRefusalsChangeNothing) {
    ASSERT_EQ(Count("crystals"), 250);
    // One order for three items at a crystal each: 250 - 3 leaves 247.
    const Response bought = Order("/player/purchaseItem/store_rush_1m/quantity/3");
    ASSERT_EQ(bought.Status, 200) << bought.Body;
    EXPECT_EQ(ParseJson(bought.Body).at("PurchaseResult"), "Success");
    EXPECT_EQ(Count("crystals"), 247);
    EXPECT_EQ(Count("con_rush_1m"), 3);

    // The first three fail on the quantity itself (zero, negative, not a number), the others on
    // the price, on the currency and on an unknown item.
    for (const char* refused :
         {"/player/purchaseItem/store_rush_1m/quantity/0", "/player/purchaseItem/store_rush_1m/quantity/-2",
          "/player/purchaseItem/store_rush_1m/quantity/x",
          "/player/purchaseItem/store_rush_1h/quantity/5",   // 300 crystals, 247 held
          "/player/purchaseItem/crystals_small/quantity/1",  // real money only
          "/player/purchaseItem/no_such_item/quantity/1"}) {
        EXPECT_EQ(Order(refused).Status, 400) << refused;
    }
    // Nothing in the loop puts crystals back, so one look after it shows a charge made by any of
    // the refusals. The count of con_rush_1h would show the opposite mistake, an item handed over
    // although its price was not met.
    EXPECT_EQ(Count("crystals"), 247);
    EXPECT_EQ(Count("con_rush_1h"), 0);

    // Exactly the price is enough, and leaves nothing.
    Hold("crystals", 3);
    const Response exact = Order("/player/purchaseItem/store_rush_1m/quantity/3");
    ASSERT_EQ(exact.Status, 200) << exact.Body;
    EXPECT_EQ(Count("crystals"), 0);
    // Three from the first purchase and three from this one.
    EXPECT_EQ(Count("con_rush_1m"), 6);
}

// The store lists one recommended item: the first that the server names, as its configuration lists them. The player's
// view opens with the list, and the recommended item sells as any other.
TEST_F(StoreOrdersTest, ThePlayersViewOpensWithTheStoresRecommendationsAndTheRecommendedItemSells) {
    // The subscription's first message is what is examined here; nothing has been bought yet, so
    // the recommendations in it come from the opening of the view and not from a change.
    PushClient client(*m_server, m_session->Id);
    const auto& own = client.Subscribe("own", "/brask/player/" + m_session->PlayerId.Str());
    ASSERT_TRUE(own.EntityUpdates.Contains(m_session->PlayerId));
    Ref<ActiveRecommendationsData> recommendations;
    // The player's update mixes data of several types. As gives null for an entry of another type,
    // so the loop passes over those and keeps the recommendations.
    for (const auto& data : own.EntityUpdates.At(m_session->PlayerId)->UpdatedData) {
        if (const auto found = data.As<ActiveRecommendationsData>()) recommendations = found;
    }
    ASSERT_TRUE(recommendations);
    EXPECT_EQ(recommendations->Recommendations, std::vector<String>{"store_rush_1h_recommended"});
    // The recommendations belong to the player's own channel: asked for the galaxy's, the snapshot
    // adds nothing.
    EXPECT_TRUE(StoreOrders::Snapshot(m_game->Live(), m_session->PlayerId.Str(), "/brask/galaxy").empty());

    const Response bought = Order("/player/purchaseItem/store_rush_1h_recommended/quantity/1");
    ASSERT_EQ(bought.Status, 200) << bought.Body;
    // The recommended offer is a bundle: a quantity of 1 costs 150 crystals (250 - 150 = 100) and
    // gives three items, where the plain offer above asks 300 for five.
    EXPECT_EQ(Count("crystals"), 100);
    EXPECT_EQ(Count("con_rush_1h"), 3);
}

TEST_F(StoreOrdersTest, RushItemsTakeTimeOffABuildingsTimersAndOnlyAsManyAreSpentAsTheTimerNeeds) {
    const std::string me = m_session->PlayerId.Str();
    const auto player = m_game->Live().FindPlayer(me);
    ASSERT_EQ(Order("/player/purchaseItem/store_rush_1m/quantity/6").Status, 200);
    // Sends a use of `quantity` one-minute items on a building. Without `rushType` the request
    // names no timer, which is how the construction and the research below are rushed; the ships
    // in training are reached by naming theirs.
    const auto use = [&](const String& building, int quantity, const char* rushType = nullptr) {
        Json body{{"Consumable", "con_rush_1m"},
                  {"TargetEntityType", "Building"},
                  {"Quantity", quantity},
                  {"TargetEntityId", building.Str()}};
        if (rushType) body["Parameters"] = {{"rushType", rushType}};
        return Order("/player/useConsumable", body.dump());
    };
    // The last point of the timeline is when the whole work ends, as a time of the world and not
    // as a time left. The timeline must not be empty.
    const auto endOf = [](const FTUEPointProgressState& progress) { return progress.Timeline.back()->UniverseTime; };
    // A use that the rules refuse is answered with the reason, which the client shows.
    const auto refusal = [](const Response& answer) {
        EXPECT_EQ(answer.Status, 200) << answer.Body;
        const Json body = ParseJson(answer.Body);
        EXPECT_EQ(body.at("UseConsumableOutcome"), "RequirementsNotMet");
        return body.at("Message").get<std::string>();
    };
    // This refusal must cost nothing: six items were bought, and five are left after the single
    // one that the lab takes below.
    EXPECT_EQ(refusal(use(player->Buildings.front()->Id, 1)), "The building has no timer to rush");

    // The lab's construction takes 10 seconds: one item of a minute finishes it, and the others stay.
    BaseOrders base(m_game->Live(), me);
    auto create = Make<CreateBuildingRequestData>();
    create->BuildingName = "bld_dominion_researchlab";
    create->SlotId = 11;
    base.Create(*create);
    // The new lab stands last among the player's buildings. `lab` refers to the live building, so
    // the later checks see its level and timer change without looking it up again.
    const auto lab = player->Buildings.back();
    const Response rushed = use(lab->Id, 3);
    ASSERT_EQ(rushed.Status, 200) << rushed.Body;
    // Three are offered, but 10 seconds fit into one minute, so the answer reports 1 and the stock
    // goes from 6 to 5. The level is reached and the timer gone as soon as the order is answered;
    // the test asks for no step in between.
    EXPECT_EQ(ParseJson(rushed.Body).at("QuantityUsed"), 1);
    EXPECT_EQ(lab->Level, 1);
    EXPECT_FALSE(lab->PointProgress);
    EXPECT_EQ(Count("con_rush_1m"), 5);

    // Its second research level takes 90 seconds: a minute off leaves 30.
    ResearchOrders research(m_game->Live(), me);
    auto start = Make<ResearchRequestData>();
    start->ResearchBuildingId = RuntimeEntityRef(EntityId(lab->Id));
    start->ResearchItemTableName = "rtb_fleet_doctrine";
    start->ResearchItemName = "rit_hull_plating";
    // The same request is sent twice. The instant one completes the first level on the spot, so
    // the second, sent with Instant off, starts the second level and leaves a timer running that
    // can be rushed.
    start->Instant = true;
    research.Start(*start);
    start->Instant = false;
    research.Start(*start);
    // Naming a timer that the lab does not have is refused even though its research is running:
    // the use does not fall back to another timer, and the count stays at 5 until the next use.
    EXPECT_EQ(refusal(use(lab->Id, 1, "ShipRepair")), "That repair slot repairs nothing");
    ASSERT_EQ(use(lab->Id, 1).Status, 200);
    ASSERT_TRUE(research.TimeLeftIn(lab->Id));
    // 90,000 ms less 60,000 leaves 30,000. The clock is not held in this test, so the second of
    // tolerance takes up the time that passes between the start and this reading.
    EXPECT_NEAR(*research.TimeLeftIn(lab->Id), 30'000, 1000);
    EXPECT_EQ(Count("con_rush_1m"), 4);

    // Ships in training come out sooner: of 5 starfighters of 20 seconds each, 3 are done a minute sooner.
    const auto shipyard = player->Buildings.at(1);
    // The shipyard is found by its place, second among the buildings that the player starts with;
    // a change to that order would have the training sent to another building.
    auto train = Make<TrainUnitRequestData>();
    train->BuildingId = RuntimeEntityRef(EntityId(shipyard->Id));
    train->Unit = "ship_dominion_starfighter";
    train->Count = 5;
    base.Train(*train);
    ASSERT_TRUE(shipyard->UnitTrainer->PointProgress);
    // The end and the number of ships are read before the use, since both are compared with what
    // it leaves behind.
    const int64_t end = endOf(*shipyard->UnitTrainer->PointProgress);
    const int64_t ships = Count("ship_dominion_starfighter");
    ASSERT_EQ(use(shipyard->Id, 1, "ShipConstruction").Status, 200);
    // The end is a fixed time of the world, so it moves by exactly 60,000 ms and needs no
    // tolerance. Three ships of 20 seconds fill the minute; two of the five are still in training,
    // so the progress read here still exists.
    EXPECT_EQ(endOf(*shipyard->UnitTrainer->PointProgress), end - 60'000);
    EXPECT_EQ(Count("ship_dominion_starfighter"), ships + 3);
    EXPECT_EQ(Count("con_rush_1m"), 3);
}

TEST_F(StoreOrdersTest, UsingRewardItemsGrantsTheirRewardOnceEachAndOnlyWhatIsOwnedIsSpent) {
    // The starting credits are remembered and not written down as a number, so the checks hold
    // whatever the player begins with.
    const int64_t credits = Count("credits");
    const auto use = [&](const char* item, int quantity) {
        const Json body{{"Consumable", item},
                        {"TargetEntityType", "Player"},
                        {"Quantity", quantity},
                        {"TargetEntityId", m_session->PlayerId.Str()}};
        return Order("/player/useConsumable", body.dump());
    };
    const Response used = use("con_supply_crate", 2);
    ASSERT_EQ(used.Status, 200) << used.Body;
    EXPECT_EQ(ParseJson(used.Body).at("UseConsumableOutcome"), "Success");
    EXPECT_EQ(Count("con_supply_crate"), 0);
    // Two crates used in one order grant 2,000 credits each.
    EXPECT_EQ(Count("credits"), credits + 4000);

    // Running out is an outcome within the answer, as the crates were all spent above. A quantity
    // of zero or an item that is no consumable is a wrong request, and gets a 400.
    EXPECT_EQ(ParseJson(use("con_supply_crate", 1).Body).at("UseConsumableOutcome"), "ConsumableNotOwned");
    EXPECT_EQ(use("con_supply_crate", 0).Status, 400);
    EXPECT_EQ(use("credits", 1).Status, 400) << "not a consumable";
    const Response relocation = use("con_relocate_base", 1);
    EXPECT_EQ(ParseJson(relocation.Body).at("UseConsumableOutcome"), "RequirementsNotMet") << "not on the player";
    EXPECT_EQ(ParseJson(relocation.Body).at("Message"), "The item cannot be used on a target of the kind Player");
    // The player does hold this item, so the refusal above comes from the kind of target and not
    // from an empty stock, and the item is still there afterwards.
    EXPECT_EQ(Count("con_relocate_base"), 1);
    EXPECT_EQ(Count("credits"), credits + 4000);
}

// The name and portrait items, used on the player, rename them or give them another portrait of their side; a name
// that the rules refuse or another player holds, or a portrait of no such name or of another side, spends nothing.
TEST_F(StoreOrdersTest, TheNameAndPortraitItemsChangeThePlayersSummaryAndRefusalsSpendNothing) {
    // The second player signs up through the route, as a client does, so that the name Wren is
    // taken when the first player asks for it.
    const auto other = Make<CreateAccountRequestData>();
    other->DisplayName = "Wren";
    other->BraskSecret = "two";
    other->Faction = "Dominion";
    other->TesselToken = Token;
    ASSERT_EQ(m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(other).Str(), {}}).Status,
              200);
    Hold("con_name_change", 3);
    Hold("con_avatar_change", 3);
    // Returns "Success" or the message of the refusal, so that each expectation below is one
    // comparison. The request names the kind of target but no id: the item then works on the
    // player who sends it.
    const auto use = [&](const char* item, const char* key, const char* value) {
        auto request = Make<UseConsumableRequestData>();
        request->Consumable = item;
        request->TargetEntityType = ConsumableTargetEntityType::Player;
        request->Quantity = 1;
        request->Parameters.Set(key, value);
        const Response answer = Order("/player/useConsumable", Serializer::Serialize(request).Str());
        EXPECT_EQ(answer.Status, 200) << answer.Body;
        const auto result = Serializer::Deserialize<Ref<UseConsumableResultData>>(answer.Body);
        return result->UseConsumableOutcome == UseConsumableResultData::UseConsumableOutcomeEnum::Success
                   ? String("Success")
                   : result->Message;
    };
    const std::string me = m_session->PlayerId.Str();
    const auto player = m_game->Live().FindPlayer(me);

    EXPECT_EQ(use("con_name_change", "name", "ab"), "That name is not allowed");
    // The taken name is spelled Wren, so names are compared without regard to case.
    EXPECT_EQ(use("con_name_change", "name", "wren"), "Another player has that name");
    // A portrait of the other side and one that does not exist get the same words.
    EXPECT_EQ(use("con_avatar_change", "avatar", "avatar_insurgent_1"), "Your faction offers no such portrait");
    EXPECT_EQ(use("con_avatar_change", "avatar", "no_such_portrait"), "Your faction offers no such portrait");
    // Three of each were held, and the four refusals leave all six.
    EXPECT_EQ(Count("con_name_change") + Count("con_avatar_change"), 6) << "nothing spent";
    EXPECT_EQ(player->DisplayName, "Kestrel");

    // The client subscribes after the refusals and before the changes, so the new summary has to
    // reach it as an update and cannot be part of the opening view.
    PushClient client(*m_server, m_session->Id);
    client.Subscribe("own", "/brask/player/" + me);
    EXPECT_EQ(use("con_name_change", "name", "Kestrel_Two"), "Success");
    EXPECT_EQ(use("con_avatar_change", "avatar", "avatar_dominion_3"), "Success");
    EXPECT_EQ(Count("con_name_change"), 2);
    EXPECT_EQ(Count("con_avatar_change"), 2);
    // The account has to change along with the live player, since the two are held apart: the
    // account is read through Accounts, the player through the live world.
    EXPECT_EQ(m_game->Accounts().Find(me)->Name, "Kestrel_Two");
    EXPECT_EQ(m_game->Accounts().Find(me)->Avatar, "avatar_dominion_3");
    // The player hears of the new summary.
    EXPECT_TRUE(PumpUntil([&] {
        for (const auto& message : client.Received.at("own")) {
            const auto update = message->EntityUpdates.GetOrDefault(m_session->PlayerId);
            // A message that says nothing of this player gives a null update; the empty list in
            // its place lets the loop run over nothing instead of reading through null.
            for (const auto& data : update ? update->UpdatedData : decltype(update->UpdatedData)()) {
                const auto summary = data.As<PlayerSummaryData>();
                // Only a summary with both changes counts. One sent between the two orders may
                // have the new name with the old portrait, and the pumping then goes on to the
                // next.
                if (summary && summary->Contents && summary->Contents->Avatar == "avatar_dominion_3" &&
                    summary->Contents->DisplayName == "Kestrel_Two")
                    return true;
            }
        }
        return false;
    }));
}

TEST_F(StoreOrdersTest, ATestStorePurchaseGrantsItsPackOnceHoweverOftenItIsCompleted) {
    // The pack of this product holds 500 crystals: 250 + 500 = 750. The second completion with the
    // same id answers "Ignore" and adds none.
    EXPECT_EQ(Complete("t1", "100001"), "Success");
    EXPECT_EQ(Complete("t1", "100001"), "Ignore") << "sent again after the client was killed";
    EXPECT_EQ(Count("crystals"), 750);
    EXPECT_EQ(Complete("t2", "999999"), "Success") << "a product that sells nothing";
    EXPECT_EQ(Complete("t2", "999999"), "Success") << "whose id is not kept";
    // A receipt whose data names no product, though it is signed, sells nothing either.
    for (const char* receipt : {R"(["100001"])", R"("100001")", "100001 crystals"}) {
        // All six completions use the one id t3. Had any of them been kept, the next would be
        // answered with "Ignore", as t1 was above.
        EXPECT_EQ(CompleteReceipt("t3", receipt), "Success") << receipt;
        EXPECT_EQ(CompleteReceipt("t3", receipt), "Success") << receipt << ": its id is not kept";
    }
    EXPECT_EQ(Count("crystals"), 750);
}

// A purchase's id is kept only once it grants, in a row of its own: the player's row does not grow however many
// purchases come, and a granted one is refused again after a restart, as one that an older server kept in the row
// is. A purchase whose id cannot be kept grants nothing, and grants once when it is sent again.
TEST_F(StoreOrdersTest, PurchasesKeepTheIdsOfThoseThatGrantApartFromThePlayersRow) {
    const std::string me = m_session->PlayerId.Str();
    const auto row = [&] {
        // Opens the store's file anew for each reading, so the comparison is with the row as it is
        // stored and not with the account that the game holds in memory.
        return Store(m_folder / "game" / "store.db").Select("SELECT content FROM players WHERE id = ?1", {me});
    };
    auto player = m_game->Accounts().Find(me);
    ASSERT_TRUE(player);
    // Puts an id into the player's row itself, the older form, and restarts so that the server
    // reads it from there. The row is first copied after the restart, so `before` already contains
    // this id.
    player->Purchases = {"older"};
    Players(m_game->Storage(), m_folder / "game" / "players.json").Update(*player);
    Restart();
    const auto before = row();
    // 200 purchases that grant nothing and 20 that grant must both leave the row the same, byte
    // for byte. Only the 20 add crystals: 250 + 20 * 500 = 10,250.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(Complete(fmt::format("n{}", i), "999999"), "Success");
    for (int i = 0; i < 20; ++i) ASSERT_EQ(Complete(fmt::format("g{}", i), "100001"), "Success");
    EXPECT_EQ(row(), before);
    EXPECT_EQ(Count("crystals"), 250 + 20 * 500);

    {
        // The failure of writes is set on Store as a whole, not on one store. The destructor lifts
        // it on every way out of the block, an exception included, so that it cannot spill over
        // into what runs afterwards.
        struct Room {
            ~Room() { Store::FailWritesAfter(std::nullopt); }
        } roomAgain;
        // With 0 the very next write fails, which is the one that would keep the purchase's id.
        Store::FailWritesAfter(0);
        const std::string receipt = Json{{"orderId", "late"}, {"productId", "100001"}}.dump();
        // The order is sent without Complete, which hands back only the text of a failed answer,
        // while the status matters here.
        const Response refused = Order(
            "/mtx/completePurchase",
            Json{{"TransactionId", "late"}, {"Receipt", receipt}, {"Signature", ToHex(Sha256(AsBytes(receipt))).Str()}}
                .dump());
        Store::FailWritesAfter(std::nullopt);
        EXPECT_EQ(refused.Status, 503) << refused.Body;
    }
    EXPECT_EQ(Count("crystals"), 250 + 20 * 500) << "nothing granted";
    // The same id as the failed attempt: "Success" shows that the attempt left no trace of it.
    // This grant is the 21st, which makes 10,750 crystals.
    EXPECT_EQ(Complete("late", "100001"), "Success");
    EXPECT_EQ(Count("crystals"), 250 + 21 * 500);

    // After the restart the ids can only come from the store: g0 and late from the rows of their
    // own, older from the player's row.
    Restart();
    EXPECT_EQ(Complete("g0", "100001"), "Ignore");
    EXPECT_EQ(Complete("late", "100001"), "Ignore");
    EXPECT_EQ(Complete("older", "100001"), "Ignore");
    EXPECT_EQ(Count("crystals"), 250 + 21 * 500);
}

TEST_F(StoreOrdersTest, GiftsToOneselfOrOfNothingAreRefusedAndSpendNothing) {
    const std::string me = m_session->PlayerId.Str();
    // Returns the whole response, since these gifts are refused in two ways: with an outcome in
    // the body, or with a 400.
    const auto send = [&](const std::string& to, int64_t amount) {
        const Json body{{"ResourcesToSend", Json::array({{{"Item", "ferralloy"}, {"Amount", amount}}})}};
        return m_server->Routes().Answer(
            {"PUT", "/alliance/gift/send/" + to, {{"Authorization", m_session->Id.Str()}}, body.dump(), {}});
    };
    const int64_t ferralloy = Count("ferralloy");
    EXPECT_EQ(ParseJson(send(me, 100).Body).at("ResourceGiftOutcome"), "CannotGiftSelf");
    EXPECT_EQ(send("nobody", 100).Status, 400);
    // The amount is refused before the recipient matters: the same gift to oneself with 100 is
    // answered with an outcome, with -5 it is a 400.
    EXPECT_EQ(send(me, -5).Status, 400);
    EXPECT_EQ(Count("ferralloy"), ferralloy);

    // The clock runs on during the request, so the arrival is held between two readings of it, one
    // taken before and one after, each with the 60 seconds of the way added.
    const int64_t before = m_game->Live().CurrentTime();
    const Response eta = m_server->Routes().Answer(
        {"GET", "/alliance/gift/eta/" + me, {{"Authorization", m_session->Id.Str()}}, "", {}});
    ASSERT_EQ(eta.Status, 200) << eta.Body;
    const int64_t arrival = ParseJson(eta.Body).at("ArrivalTime").get<int64_t>();
    EXPECT_GE(arrival, before + 60'000) << "the settings' shortest gift time";
    EXPECT_LE(arrival, m_game->Live().CurrentTime() + 60'000);
}

// A use or a gift whose request cannot be read, or that names nobody, is refused in words; an item used on another
// player's building is refused outright, not answered as a use whose requirements are not met. None spends anything.
TEST_F(StoreOrdersTest, AUseOrGiftOfNobodyOrOfAnotherPlayersIsRefusedAndSpendsNothing) {
    // The player must own the item, or the use on the other player's building could be refused for
    // want of it.
    ASSERT_EQ(Order("/player/purchaseItem/store_rush_1m/quantity/1").Status, 200);
    const auto other = m_game->Live().AddPlayer("other", "Dominion", "Other", "");
    const Json foreign{{"Consumable", "con_rush_1m"},
                       {"TargetEntityType", "Building"},
                       {"Quantity", 1},
                       {"TargetEntityId", other->Buildings.front()->Id.Str()}};
    // The body null is valid JSON without a request in it, so those cases test the missing request
    // and not broken text. The status tells the kinds apart: 400 for what makes no sense, 403 for
    // a building that exists but belongs to another.
    const struct {
        const char* Method;
        std::string Target, Body;
        int Status;
        std::string Words;
    } cases[] = {
        {"POST", "/player/useConsumable", "null", 400, "A use needs its consumable"},
        {"PUT", "/alliance/gift/send/other", "null", 400, "A gift needs its resources"},
        {"GET", "/alliance/gift/eta/nobody", "", 400, "There is no player \"nobody\""},
        {"POST", "/player/useConsumable", foreign.dump(), 403,
         fmt::format("The building \"{}\" is not yours", other->Buildings.front()->Id.Str())},
    };
    // Both counts are taken once and compared after every case, so a case that spends is named by
    // its trace.
    const int64_t items = Count("con_rush_1m"), ferralloy = Count("ferralloy");
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Target);
        const Response refused = m_server->Routes().Answer(
            {each.Method, each.Target, {{"Authorization", m_session->Id.Str()}}, each.Body, {}});
        EXPECT_EQ(refused.Status, each.Status);
        EXPECT_EQ(refused.Body, each.Words);
        EXPECT_EQ(Count("con_rush_1m"), items);
        EXPECT_EQ(Count("ferralloy"), ferralloy);
    }
}

// Resources go only to another member of the sender's alliance, and only what the sender holds: the recipient hears
// at once that they are on their way, and from whom, and claims them from a second mail once they arrive.
TEST_F(StoreOrdersTest, AGiftGoesToAMemberOfTheAllianceAndIsClaimedOnceItArrives) {
    const std::string me = m_session->PlayerId.Str();
    const auto send = [&](const std::string& to, int64_t amount) {
        const Json body{{"ResourcesToSend", Json::array({{{"Item", "ferralloy"}, {"Amount", amount}}})}};
        const Response answer = m_server->Routes().Answer(
            {"PUT", "/alliance/gift/send/" + to, {{"Authorization", m_session->Id.Str()}}, body.dump(), {}});
        return ParseJson(answer.Body).at("ResourceGiftOutcome").get<std::string>();
    };
    auto& world = m_game->Live();
    // With the clock held, time passes only through AdvanceClock, which lets the test stop a
    // single millisecond before the arrival.
    world.HoldClock();
    world.AddPlayer("wren", "Dominion", "Wren", "");
    world.AddPlayer("stray", "Dominion", "Stray", "");
    const int64_t ferralloy = Count("ferralloy");
    ASSERT_GT(ferralloy, 0);
    // The refusals come in steps: first the sender has no alliance, then the recipient is outside
    // it, then the amount is one more than is held. Each step mends what the one before was
    // refused for.
    EXPECT_EQ(send("wren", 1), "PlayerNotInAlliance");
    CreateAllianceRequestData found;
    found.DisplayName = "KEST";
    m_game->AlliancesOf(me).Create(found);
    m_game->AlliancesOf("wren").Join(m_game->Alliances().OfPlayer(me)->Id);
    HeadquartersAt(3);
    EXPECT_EQ(send("stray", 1), "TargetNotInAlliance");
    EXPECT_EQ(send("wren", ferralloy + 1), "InsufficientResources");
    EXPECT_EQ(Count("ferralloy"), ferralloy) << "a refused gift spends nothing";
    EXPECT_TRUE(m_game->Mail().Of("wren").empty());

    EXPECT_EQ(send("wren", 40), "Success");
    EXPECT_EQ(Count("ferralloy"), ferralloy - 40);
    auto mails = m_game->Mail().Of("wren");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].Type, WorldMails::TransferMailType);
    EXPECT_EQ(mails[0].Content["ResourceTransferMail"]["player_name"], "Kestrel");
    EXPECT_EQ(mails[0].Content["ResourceTransferMail"]["player_id"], me);
    const int64_t eta = mails[0].Content["ResourceTransferMail"]["eta"].get<int64_t>();
    EXPECT_GE(eta, world.CurrentTime() + 60'000) << "the settings' shortest gift time";
    EXPECT_EQ(mails[0].Content["AllianceMail"]["name"], "KEST");
    EXPECT_EQ(mails[0].Content["AllianceMail"]["leader"], "Kestrel");
    EXPECT_TRUE(mails[0].Gifts.empty()) << "nothing to claim while the resources are on their way";

    // Moves the clock to one millisecond before the arrival. Moving it delivers nothing by itself:
    // the mail with the gift is made by the step that follows.
    world.AdvanceClock(std::chrono::milliseconds(eta - world.CurrentTime() - 1));
    m_game->Step();
    EXPECT_EQ(m_game->Mail().Of("wren").size(), 1u) << "not arrived a moment before its time";
    world.AdvanceClock(std::chrono::milliseconds(1));
    m_game->Step();
    mails = m_game->Mail().Of("wren");
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1].Type, WorldMails::GiftMailType);
    // A tenth of 40 is 4, so 36 arrive although the sender paid 40.
    EXPECT_EQ(mails[1].Gifts, (std::map<std::string, int64_t>{{"ferralloy", 36}})) << "less the tax of a tenth";
    // The recipient may hold none of the item, in which case there is no stack and the count is 0.
    const auto held = [&] {
        const auto stack = world.FindPlayer("wren")->Inventory->GetItemStack("ferralloy");
        return stack ? stack->Count : 0;
    };
    const int64_t before = held();
    // The session belongs to the sender, so the recipient's claim is made on the orders directly.
    // A second claim of the same mail must throw and add nothing.
    MailOrders orders(m_game->Mail(), world, "wren");
    orders.ClaimGifts(mails[1].Id);
    EXPECT_THROW(orders.ClaimGifts(mails[1].Id), RefusedOrder);
    EXPECT_EQ(held(), before + 36);
    m_game->Step();
    EXPECT_EQ(m_game->Mail().Of("wren").size(), 2u) << "the resources arrive once";

    // All that the sender has left may go too, to the last unit.
    const int64_t rest = Count("ferralloy");
    // The earlier gift took 40, and this one takes all the rest, which tests the limit from the
    // other side of the refused amount that was one too many.
    ASSERT_GT(rest, 0);
    EXPECT_EQ(send("wren", rest), "Success");
    EXPECT_EQ(Count("ferralloy"), 0);
    mails = m_game->Mail().Of("wren");
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_EQ(mails[2].Type, WorldMails::TransferMailType);
    EXPECT_EQ(mails[2].Content["ResourceTransferMail"]["player_id"], me);
}

// A gift is held to the alliance settings as the gift screen reckons it (resources of the settings' list alone, from
// a sender with a headquarters of level 3, at most 50,000 in all, a tenth of each resource taken as its tax, truncated
// on its own), and an item named twice is sent as the sum of its entries, which the sender must hold.
TEST_F(StoreOrdersTest, AGiftIsHeldToTheAllianceSettingsAndAnItemNamedTwiceCountsAsItsSum) {
    const std::string me = m_session->PlayerId.Str();
    auto& world = m_game->Live();
    // Each case moves the clock by exactly the time a gift takes, which works only while it does
    // not run by itself.
    world.HoldClock();
    world.AddPlayer("wren", "Dominion", "Wren", "");
    CreateAllianceRequestData found;
    found.DisplayName = "KEST";
    m_game->AlliancesOf(me).Create(found);
    m_game->AlliancesOf("wren").Join(m_game->Alliances().OfPlayer(me)->Id);
    using Amounts = std::map<std::string, int64_t>;
    // Some cases in numbers: 1,350 twice is 2,700, more than the 2,500 held, though each entry
    // alone would fit. Of 15 the tax is 1.5, cut to 1, so 14 arrive of each resource; taxed
    // together, the 30 would lose 3 and not 2. Of 9 the tax is 0.9, cut to 0. The entries with the
    // largest number must be refused for passing the limit, and their sum must not wrap round to
    // something small.
    const struct {
        const char* Name;
        // A list of pairs and not a map, since a map could not hold the same item twice.
        std::vector<std::pair<const char*, int64_t>> Gift;
        const char* Outcome;
        /// What arrives; the sender pays the gift whole.
        Amounts Arrives;
        // Stands last with a default, so that only the case about the headquarters has to give a
        // level.
        int HeadquartersLevel = 3;
    } cases[] = {
        {"twice an amount held once", {{"ferralloy", 1350}, {"ferralloy", 1350}}, "InsufficientResources", {}},
        {"twice, within what is held", {{"ferralloy", 1000}, {"ferralloy", 1000}}, "Success", {{"ferralloy", 1800}}},
        {"each resource taxed on its own",
         {{"ferralloy", 15}, {"credits", 15}},
         "Success",
         {{"ferralloy", 14}, {"credits", 14}}},
        {"a tax under one", {{"chromium", 9}}, "Success", {{"chromium", 9}}},
        {"the limit in all",
         {{"credits", 30'000}, {"polymerite", 20'000}},
         "Success",
         {{"credits", 27'000}, {"polymerite", 18'000}}},
        {"one past the limit", {{"credits", 30'000}, {"polymerite", 20'001}}, "ExceedsResourceMax", {}},
        {"past the limit in entries of one", {{"credits", 25'000}, {"credits", 25'001}}, "ExceedsResourceMax", {}},
        {"more than the largest number in all",
         {{"credits", std::numeric_limits<int64_t>::max()}, {"polymerite", std::numeric_limits<int64_t>::max()}},
         "ExceedsResourceMax",
         {}},
        {"entries whose sum passes every number",
         {{"credits", std::numeric_limits<int64_t>::max()}, {"credits", std::numeric_limits<int64_t>::max()}},
         "ExceedsResourceMax",
         {}},
        {"a sender's headquarters below the requirement", {{"ferralloy", 10}}, "RequirementsNotMet", {}, 2},
        {"crystals", {{"crystals", 10}}, "InvalidGiftType", {}},
        {"a ship", {{"ferralloy", 10}, {"ship_dominion_starfighter", 1}}, "InvalidGiftType", {}},
        {"a consumable", {{"con_supply_crate", 1}}, "InvalidGiftType", {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        HeadquartersAt(each.HeadquartersLevel);
        // The stock is set afresh for every case, so that none depends on what an earlier gift
        // took. Credits and polymerite are held well above the amounts in the limit cases: 50,001
        // in all is refused by the limit and not for want of resources.
        const std::map<std::string, int64_t> holds{
            {"ferralloy", 2500}, {"credits", 60'000}, {"chromium", 100}, {"polymerite", 30'000}, {"crystals", 250}};
        for (const auto& [item, count] : holds) Hold(item.c_str(), count);
        Json resources = Json::array();
        for (const auto& [item, amount] : each.Gift) resources.push_back({{"Item", item}, {"Amount", amount}});
        const Response answer = m_server->Routes().Answer({"PUT",
                                                           "/alliance/gift/send/wren",
                                                           {{"Authorization", m_session->Id.Str()}},
                                                           Json{{"ResourcesToSend", resources}}.dump(),
                                                           {}});
        ASSERT_EQ(answer.Status, 200) << answer.Body;
        EXPECT_EQ(ParseJson(answer.Body).at("ResourceGiftOutcome"), each.Outcome);
        Amounts paid;
        // A case in which nothing arrives is a refusal and must cost nothing. Otherwise the
        // entries of an item are added up: 1,000 twice makes 2,000 paid, and 500 of the 2,500
        // remain.
        if (each.Arrives.size() > 0) {
            for (const auto& [item, amount] : each.Gift) paid[item] += amount;
        }
        for (const auto& [item, count] : holds) {
            EXPECT_EQ(Count(item.c_str()), count - (paid.contains(item) ? paid.at(item) : 0)) << item;
        }
        // Counted after the answer, when the notice that a gift is on its way has already come, so
        // that only the arrival can add a mail in the minute that follows.
        const size_t mails = m_game->Mail().Of("wren").size();
        world.AdvanceClock(std::chrono::seconds(60));
        m_game->Step();
        const auto arrived = m_game->Mail().Of("wren");
        if (each.Arrives.empty()) {
            EXPECT_EQ(arrived.size(), mails) << "a refused gift sends nothing";
        } else {
            ASSERT_FALSE(arrived.empty());
            EXPECT_EQ(arrived.back().Type, WorldMails::GiftMailType);
            EXPECT_EQ(arrived.back().Gifts, each.Arrives);
        }
    }

    // A gift of nothing is no gift.
    const Response empty = m_server->Routes().Answer({"PUT",
                                                      "/alliance/gift/send/wren",
                                                      {{"Authorization", m_session->Id.Str()}},
                                                      R"({"ResourcesToSend": []})",
                                                      {}});
    // An empty list is a wrong request with a 400, unlike the gifts above, whose refusals are
    // outcomes in an answer of 200.
    EXPECT_EQ(empty.Status, 400);
    EXPECT_NE(empty.Body.find("A gift takes at least one resource"), std::string::npos) << empty.Body;
}

// The items that the player's inventory reports as looked at are new no more: each one held and reported with its time
// seen is seen as of the server's clock, whatever time the report carries; an item not held, or reported without
// that property, stays as it was.
TEST_F(StoreOrdersTest, AReportOfSeenItemsMarksOnlyTheHeldOnesSeenAtTheServersTime) {
    const auto entry = [](const char* item, bool timeSeen) {
        auto info = Make<ItemMetaInfoData>();
        info->ItemId = item;
        if (timeSeen) {
            auto property = Make<ItemMetaInfoPropertyData>();
            property->PropertyType = ItemMetaInfoPropertyType::TimeSeen;
            // The reported time of 5 is far below the server's clock, which the test asserts
            // further down, so a time taken over from the report would be noticed.
            property->ValueAsLong = 5;
            info->Properties.Set(ItemMetaInfoPropertyType::TimeSeen, property);
        }
        return info;
    };
    auto report = Make<ItemMetaInfoSummaryData>();
    // One item for each case: crystals are held and carry the time seen, the one-hour item carries
    // it but is not held, and the crate is held but comes without it.
    report->MetaInfo.Set("crystals", entry("crystals", true));
    report->MetaInfo.Set("con_rush_1h", entry("con_rush_1h", true));
    report->MetaInfo.Set("con_supply_crate", entry("con_supply_crate", false));
    // The world's clock counts milliseconds and the time seen is in seconds, hence the division.
    // The mark must lie between this reading and one taken after the order.
    const int64_t before = m_game->Live().CurrentTime() / 1000;
    const Response answered = Order("/player/inventory/updateMetaInfo", Serializer::Serialize(report).Str());
    ASSERT_EQ(answered.Status, 200) << answered.Body;
    auto& inventory = *m_game->Live().FindPlayer(m_session->PlayerId.Str())->Inventory;
    ASSERT_GT(before, 5);
    EXPECT_GE(inventory.MetaOf("crystals").SeenAt, before);
    EXPECT_LE(inventory.MetaOf("crystals").SeenAt, m_game->Live().CurrentTime() / 1000);
    // 0 stands for an item that has not been seen, which is what both items left out must still
    // show.
    EXPECT_EQ(inventory.MetaOf("con_supply_crate").SeenAt, 0) << "reported without its time seen";
    EXPECT_EQ(inventory.MetaOf("con_rush_1h").SeenAt, 0) << "not held";
    EXPECT_EQ(Order("/player/inventory/updateMetaInfo", "null").Status, 400);
}

}  // namespace
}  // namespace Brask::DevServer
