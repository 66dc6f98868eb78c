/*
 * Drives the full game through its "global" navigation state, which rests at "Closed" while no
 * global menu is open. Each test enters the game as a new player, opens a menu by a navigation
 * request or a HUD button, and waits for the state and its widgets before acting on them. Each
 * ends back at "Closed" with no error logged, so a menu has to clean up after itself as well as
 * open.
 */
#include <gmock/gmock.h>

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/service_context.h"
#include "screens/profile/game_mode_data_provider.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

/// A new player on the screens that the global menus lead to.
class NavigationStates : public GameScenario {
protected:
    void EnterGame() {
        EnterGameAs("Wren", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    }
    // Counts all registered data providers, so that comparing two readings shows whether a screen
    // left one behind.
    static size_t ProviderCount() { return Services().GetProvider<IUIDataProvidingService>()->AllProviders().size(); }
    static Ref<GameModeDataProvider> Hud() {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<GameModeDataProvider>();
    }
};

TEST_F(NavigationStates, TheHowToPlayPagesTurnAndCloseWithNothingLeftBehind) {
    EnterGame();
    Step(30);
    // The baseline is read after thirty steps, so that providers still changing as the game opens
    // don't skew the comparison at the end.
    const size_t providers = ProviderCount();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("open_how_to_play"));
    ASSERT_TRUE(Await([] { return IsIn("global", "How To Play"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("HowToPlayBasePage/Card/Buttons/NextButton")) << Log();
    Step(20);
    SaveScreenshot("how_to_play_base");
    Tap("HowToPlayBasePage/Card/Buttons/NextButton");
    ASSERT_TRUE(AwaitWidget("HowToPlaySectorPage/Card/Buttons/PrevButton")) << Log();
    ASSERT_TRUE(Await([] { return !CanSee("HowToPlayBasePage/Card/Buttons/NextButton"); })) << "one page at a time";
    // Going back and then forward again shows the first two pages twice, which covers reopening a
    // page that has already closed.
    Tap("HowToPlaySectorPage/Card/Buttons/PrevButton");
    ASSERT_TRUE(AwaitWidget("HowToPlayBasePage/Card/Buttons/NextButton")) << Log();
    Tap("HowToPlayBasePage/Card/Buttons/NextButton");
    ASSERT_TRUE(AwaitWidget("HowToPlaySectorPage/Card/Buttons/NextButton")) << Log();
    Tap("HowToPlaySectorPage/Card/Buttons/NextButton");
    ASSERT_TRUE(AwaitWidget("HowToPlayGalaxyPage/Card/Buttons/NextButton")) << Log();
    Step(20);
    SaveScreenshot("how_to_play_galaxy");
    Tap("HowToPlayGalaxyPage/Card/Buttons/NextButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    Step(30);
    EXPECT_FALSE(CanSee("HowToPlayGalaxyPage/Card/Buttons/NextButton"));
    // Five page showings (base twice, sector twice, galaxy once) must add no provider on balance.
    EXPECT_EQ(ProviderCount(), providers);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(NavigationStates, TheHudsAllianceButtonOpensTheHubAndClosesItAgain) {
    EnterGame();
    ASSERT_TRUE(AwaitWidget("HudButton_Alliances")) << Log();
    // The checks below dereference this provider, so a missing one has to stop the test here.
    ASSERT_TRUE(Hud());
    Tap("HudButton_Alliances");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Hud()->IsInAlliancesHub);
    // The hub covers the HUD; its button's action closes it again, where it would otherwise open it.
    Step(30);
    Services().GetProvider<IUIActionRegistry>()->TriggerAction("OpenAlliances");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    EXPECT_FALSE(Hud()->IsInAlliancesHub);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
