#include <gmock/gmock.h>

#include "automation/register_types.h"
#include "contracts/services/i_local_player_service.h"
#include "server_api/requests/i_debug_requests.h"
#include "services/game/inventory/i_inventory_service.h"
#include "support/game/game_scenario.h"
#include "support/game/taf_test_thread.h"
#include "taf/engine_proxy.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask {
namespace {

using Taf::TAF;

/// The cheats that in-game tests set the stage with, sent by a player in the live base: a test body runs on a thread
/// of its own, as the test runner runs it, while the scenario plays the game's frames. The body asks for the cheat
/// in a game-thread call and polls the inventory until the server's push has changed it, as the test helpers do.
class DebugOperations : public GameScenario {
protected:
    void SetUp() override { EnterGameAs("Kestrel", "Dominion"); }

    std::exception_ptr RunTest(const std::function<void()>& body) {
        ConnectAutomationToFramework();
        Taf::EngineProxy::Instantiate();  // which takes the test's calls and polls on the game's frames
        return Taf::RunOnTestThread(body, [this] { Step(); });
    }
    static std::string MessageOf(const std::exception_ptr& failure) {
        return Taf::TAFCore::FormatTestResultDescription(failure).Str();
    }
    /// Game thread.
    static int64_t CountOf(const char* item) {
        const auto player = Services().GetProvider<ILocalPlayerService>();
        return Services().GetProvider<IInventoryService>()->GetItemCount(player->InventoryId(), item);
    }
    static IDebugRequests& Cheats() { return *Services().GetProvider<IDebugRequests>(); }
};

TEST_F(DebugOperations, ItemsAreGrantedAndRemovedThroughAServerStartedWithTheDebugSwitch) {
    m_server.Invoke([this] { m_server.Game().ServesDebugOperations = true; });
    const auto failure = RunTest([] {
        TAF::Call("grant", [] { Cheats().GrantItem("con_rush_1m", 3); });
        TAF::PollUntil("3 rushes", [] { return CountOf("con_rush_1m") == 3; });
        TAF::Call("remove", [] { Cheats().RemoveItem("crystals", 150); });
        TAF::PollUntil("100 crystals", [] { return CountOf("crystals") == 100; });
    });
    EXPECT_FALSE(failure) << MessageOf(failure) << Log();
}

TEST_F(DebugOperations, WithoutTheSwitchTheTestThatNeedsOneFailsAtOnceWithTheServersReason) {
    const auto failure = RunTest([] {
        TAF::Call("grant", [] { Cheats().GrantItem("con_rush_1m", 3); });
        TAF::PollUntil("3 rushes", [] { return CountOf("con_rush_1m") == 3; });
    });
    ASSERT_TRUE(failure);
    const std::string message = MessageOf(failure);
    EXPECT_THAT(message, testing::HasSubstr("refused the debug operation GrantItem (403)"));
    EXPECT_THAT(message, testing::HasSubstr("started with --debug"));
}

}  // namespace
}  // namespace Brask
