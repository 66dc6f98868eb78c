/*
 * Boots the client with an empty server address and the development boot screen switched on by
 * launch parameter, then goes through that screen as a developer would. The test types in the
 * address of its own dev server, turns the first session off, presses Play and creates a player in
 * the live base. TypedAddress supplies the one spelling of the address that both the typing and
 * the checks use.
 */
#include <gmock/gmock.h>

#include "contracts/services/i_auth_service.h"
#include "devtools/bootstrap/dev_bootstrap_controller.h"
#include "engine/platform/device.h"
#include "network/settings/brask_server_settings.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

/// A developer starts the client on the development boot screen, which knows no server of ours yet.
class DevBootstrap : public GameScenario {
protected:
    DevBootstrap() { PlayFirstSession(); }  // whether it runs is the screen's to say

    void Configure(ApplicationOptions& options) override {
        options.Server = "";
        options.LaunchParameters.Set(DevBootstrapController::LaunchParameter, "true");
    }

    /// The dev server as a developer types it: host and port.
    String TypedAddress() {
        String url = m_server.Url("");
        const size_t scheme = url.Find("://");
        return TrimEnd(scheme == String::npos ? url : url.Substring(scheme + 3), "/");
    }
};

TEST_F(DevBootstrap, AServerAddedByHandWithoutTheFirstSessionLeadsIntoTheLiveBase) {
    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(AwaitWidget("Button_DevBootstrap_Play")) << Log();
    const auto& server = BraskServerSettings::Instance();
    // Without this, the equality check after the tap could pass with nothing added.
    ASSERT_NE(server.CurrentServerAddress(), TypedAddress()) << "the screen is to learn of the server by hand";

    // The spaces around the address are deliberate: the checks below expect it without them.
    Type("Add Server Environment/InputField", "  " + TypedAddress() + " ");
    Tap("Add Server Environment/InputField/Text/Button");
    EXPECT_EQ(server.CurrentServerAddress(), TypedAddress()) << "trimmed";
    EXPECT_EQ(server.AddressList.front(), TypedAddress()) << "listed first and chosen";
    EXPECT_FALSE(server.UseSecureRequests()) << "the setting follows the toggle, which is off";

    Tap("SkipFTUEToggle");
    EXPECT_EQ(Engine::Device::LaunchParameters().Get(DevBootstrapController::SkipFirstSessionParameter), "true");
    Tap("Button_DevBootstrap_Play");

    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
    Tap(MessageBoxButton);
    AnswerFirstRunQuestions();
    CreatePlayerInCode("Tamsin", "Dominion");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    EXPECT_FALSE(Services().GetProvider<IAuthService>()->IsFTUEEnabled());
    SaveScreenshot("dev_bootstrap_base");
}

}  // namespace
}  // namespace Brask
