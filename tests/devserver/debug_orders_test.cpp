#include "devserver/game/debug_orders.h"

#include "devserver/player_fixture.h"
#include "devserver/push_client.h"
#include "first_session/content/ftue_inventory.h"
#include "first_session/content/ftue_player_content.h"

namespace Brask::DevServer {
namespace {

/// Kestrel of the dev server, with the push connection of a client in the game, on a server that serves the debug
/// operations unless a test turns them off.
class DebugOrdersTest : public DevServerPlayerTest {
protected:
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        m_game->ServesDebugOperations = true;
        m_client.emplace(*m_server, m_session->Id);
        m_client->Subscribe("me", "/brask/player/" + m_session->PlayerId.Str());
    }
    Response Put(std::string target) {
        return m_server->Routes().Answer({"PUT", std::move(target), {{"Authorization", m_session->Id.Str()}}, "", {}});
    }
    /// Whether a push on the player's view names the entity, once what was pushed so far is read.
    bool PushedTo(const String& entityId) {
        return PumpUntil([&] {
            return std::ranges::any_of(m_client->Received["me"],
                                       [&](const auto& message) { return message->EntityUpdates.Contains(entityId); });
        });
    }
    String StackId(const char* item) {
        return m_game->Live().FindPlayer(m_session->PlayerId.Str())->Inventory->GetItemStack(item)->Id;
    }

    std::optional<PushClient> m_client;
};

TEST_F(DebugOrdersTest, ItemGrantsAndRemovalsChangeTheInventoryAndArePushedAsTheStack) {
    struct Case {
        const char* Target;
        const char* Item;
        int64_t Count;
    };
    for (const Case& each : {
             Case{"/debug/item/con_rush_1m/grant/5", "con_rush_1m", 5},  // a new stack
             Case{"/debug/item/crystals/grant/750", "crystals", 1000},
             Case{"/debug/item/crystals/remove/400", "crystals", 600},
             Case{"/debug/item/crystals/remove/5000", "crystals", 0},  // takes what there is
         }) {
        m_client->Received["me"].clear();
        const Response answer = Put(each.Target);
        ASSERT_EQ(answer.Status, 200) << each.Target << ": " << answer.Body;
        EXPECT_EQ(Count(each.Item), each.Count) << each.Target;
        EXPECT_TRUE(PushedTo(StackId(each.Item))) << each.Target;
    }
    EXPECT_EQ(Put("/debug/item/con_rush_1h/remove/1").Status, 200) << "removing what is not held changes nothing";
    EXPECT_EQ(Count("con_rush_1h"), 0);
}

TEST_F(DebugOrdersTest, BadCountsAndUnknownItemsAreRefusedAndChangeNothing) {
    for (const char* refused : {
             "/debug/item/crystals/grant/0",
             "/debug/item/crystals/grant/-3",
             "/debug/item/crystals/remove/-3",
             "/debug/item/crystals/grant/1.5",
             "/debug/item/crystals/grant/many",
             "/debug/item/crystals/grant/9007199254740992",  // past the highest count
             "/debug/item/no_such_item/grant/1",
             "/debug/item/no_such_item/remove/1",
         }) {
        EXPECT_EQ(Put(refused).Status, 400) << refused;
    }
    EXPECT_EQ(Count("crystals"), 250);
    EXPECT_EQ(Put("/debug/no/such/operation").Status, 501);
    const Response anonymous = m_server->Routes().Answer({"PUT", "/debug/item/crystals/grant/1", {}, "", {}});
    EXPECT_EQ(anonymous.Status, 401) << "a debug operation acts for the session's player";
}

TEST_F(DebugOrdersTest, WithoutTheDebugSwitchEveryDebugOperationIsRefusedSayingWhy) {
    m_game->ServesDebugOperations = false;
    for (const char* target :
         {"/debug/item/crystals/grant/10", "/debug/item/crystals/remove/10", "/debug/no/such/operation"}) {
        const Response answer = Put(target);
        EXPECT_EQ(answer.Status, 403) << target;
        EXPECT_EQ(answer.Body, DebugOperationsOffReason) << target;
    }
    EXPECT_EQ(Count("crystals"), 250);
}

}  // namespace
}  // namespace Brask::DevServer
