#include <gtest/gtest.h>

#include "components/messages.h"
#include "core/crypto.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "first_session/content/ftue_inventory.h"
#include "first_session/content/ftue_player_content.h"
#include "foundation/persistence/serializer.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

const std::string Token(64, 'b');

/// A player of the dev server, who starts with the faction's new player items: 250 crystals, two supply crates.
class StoreOrdersTest : public testing::Test {
protected:
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_server.emplace();
        m_game->Mount(m_server->Routes());
        m_server->Start();
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = "Kestrel";
        request->BraskSecret = "one";
        request->Faction = "Dominion";
        request->TesselToken = Token;
        const Response response =
            m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
        m_session = Serializer::Deserialize<Ref<CreateSessionResultData>>(response.Body)->Session;
    }
    Response Order(std::string target, std::string body = "{}") {
        return m_server->Routes().Answer(
            {"POST", std::move(target), {{"Authorization", m_session->Id.Str()}}, std::move(body), {}});
    }
    int64_t Count(const char* item) {
        const auto stack = m_game->Live().FindPlayer(m_session->PlayerId.Str())->Inventory->GetItemStack(item);
        return stack ? stack->Count : 0;
    }
    std::string Complete(const std::string& transaction, const std::string& sku) {
        const std::string receipt = Json{{"orderId", transaction}, {"productId", sku}}.dump();
        const Json body{
            {"TransactionId", transaction}, {"Receipt", receipt}, {"Signature", ToHex(Sha256(AsBytes(receipt))).Str()}};
        return ParseJson(Order("/mtx/completePurchase", body.dump()).Body).at("MTXPurchaseResult").get<std::string>();
    }

    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    std::optional<HttpServer> m_server;
    Ref<SessionData> m_session;
};

TEST_F(StoreOrdersTest, BuyingSeveralChargesThePriceOnceForAllAndRefusalsChangeNothing) {
    ASSERT_EQ(Count("crystals"), 250);
    const Response bought = Order("/player/purchaseItem/store_rush_1m/quantity/3");
    ASSERT_EQ(bought.Status, 200) << bought.Body;
    EXPECT_EQ(ParseJson(bought.Body).at("PurchaseResult"), "Success");
    EXPECT_EQ(Count("crystals"), 235);
    EXPECT_EQ(Count("con_rush_1m"), 3);

    for (const char* refused :
         {"/player/purchaseItem/store_rush_1m/quantity/0", "/player/purchaseItem/store_rush_1m/quantity/-2",
          "/player/purchaseItem/store_rush_1m/quantity/x",
          "/player/purchaseItem/store_rush_1h/quantity/4",   // 240 crystals, 235 held
          "/player/purchaseItem/crystals_small/quantity/1",  // real money only
          "/player/purchaseItem/no_such_item/quantity/1"}) {
        EXPECT_EQ(Order(refused).Status, 400) << refused;
    }
    EXPECT_EQ(Count("crystals"), 235);
    EXPECT_EQ(Count("con_rush_1h"), 0);
}

TEST_F(StoreOrdersTest, UsingRewardItemsGrantsTheirRewardOnceEachAndOnlyWhatIsOwnedIsSpent) {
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
    EXPECT_EQ(Count("credits"), credits + 4000);

    EXPECT_EQ(ParseJson(use("con_supply_crate", 1).Body).at("UseConsumableOutcome"), "ConsumableNotOwned");
    EXPECT_EQ(use("con_supply_crate", 0).Status, 400);
    EXPECT_EQ(use("credits", 1).Status, 400) << "not a consumable";
    EXPECT_EQ(use("con_relocate_base", 1).Status, 400) << "not played by the dev server";
    EXPECT_EQ(Count("con_relocate_base"), 1);
    EXPECT_EQ(Count("credits"), credits + 4000);
}

TEST_F(StoreOrdersTest, ATestStorePurchaseGrantsItsPackOnceHoweverOftenItIsCompleted) {
    EXPECT_EQ(Complete("t1", "100001"), "Success");
    EXPECT_EQ(Complete("t1", "100001"), "Ignore") << "sent again after the client was killed";
    EXPECT_EQ(Count("crystals"), 750);
    EXPECT_EQ(Complete("t2", "999999"), "Success") << "a product that sells nothing";
    EXPECT_EQ(Count("crystals"), 750);
}

TEST_F(StoreOrdersTest, GiftsAreRefusedWithoutAnAllianceAndSpendNothing) {
    const std::string me = m_session->PlayerId.Str();
    const auto send = [&](const std::string& to, int64_t amount) {
        const Json body{{"ResourcesToSend", Json::array({{{"Item", "ferralloy"}, {"Amount", amount}}})}};
        return m_server->Routes().Answer(
            {"PUT", "/alliance/gift/send/" + to, {{"Authorization", m_session->Id.Str()}}, body.dump(), {}});
    };
    const int64_t ferralloy = Count("ferralloy");
    EXPECT_EQ(ParseJson(send(me, 100).Body).at("ResourceGiftOutcome"), "CannotGiftSelf");
    EXPECT_EQ(send("nobody", 100).Status, 400);
    EXPECT_EQ(send(me, -5).Status, 400);
    EXPECT_EQ(Count("ferralloy"), ferralloy);

    const int64_t before = m_game->Live().CurrentTime();
    const Response eta = m_server->Routes().Answer(
        {"GET", "/alliance/gift/eta/" + me, {{"Authorization", m_session->Id.Str()}}, "", {}});
    ASSERT_EQ(eta.Status, 200) << eta.Body;
    const int64_t arrival = ParseJson(eta.Body).at("ArrivalTime").get<int64_t>();
    EXPECT_GE(arrival, before + 60'000) << "the settings' shortest gift time";
    EXPECT_LE(arrival, m_game->Live().CurrentTime() + 60'000);
}

}  // namespace
}  // namespace Brask::DevServer
