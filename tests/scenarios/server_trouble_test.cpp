#include "support/game/game_scenario.h"

namespace Brask {
namespace {

/// The server is down for maintenance, turns the client away, or sends what it should not; the player gets a way on.
class ServerTrouble : public GameScenario {};

TEST_F(ServerTrouble, Maintenance) {
    m_server.SetMaintenance(true);
    Start();
    Tap(MessageBoxButton);
    ASSERT_TRUE(AwaitWidget("MaintenanceModeMenu/Retry")) << Log();

    Tap("MaintenanceModeMenu/Retry");
    ASSERT_TRUE(AwaitWidget("MaintenanceModeMenu/Retry")) << "still in maintenance; " << Log();

    m_server.SetMaintenance(false);
    Tap("MaintenanceModeMenu/Retry");
    AnswerFirstRunQuestions();
    EXPECT_TRUE(Await(HasDefinitions)) << Log();
}

}  // namespace
}  // namespace Brask
