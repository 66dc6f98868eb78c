#include "engine/canvas/canvas_text.h"
#include "engine/platform/device.h"
#include "network/connectivity/network_controller.h"
#include "support/game/game_scenario.h"

namespace Brask {

/// A player whose phone is on mobile data, not Wi-Fi: the game asks before it downloads its content over it.
class MobileData : public GameScenario {
protected:
    void Configure(ApplicationOptions&) override {
        Engine::Device::Status().SetNetwork({.Mobile = true, .Wifi = false});
    }

    static String TextOf(const char* path) {
        if (!CanSee(MessageBoxButton)) return String();
        const auto text = UiDriver::Find<Engine::CanvasText>(path);
        return text ? text->Text() : String();
    }
};

namespace {

TEST_F(MobileData, ThePlayerIsAskedBeforeContentComesOverMobileDataAndYesLetsItCome) {
    Start();
    Tap(MessageBoxButton);  // the notice of the first run
    AnswerFirstRunQuestions();
    ASSERT_TRUE(Await([] { return TextOf("GenericMessageBox/Title") == "Use mobile data?"; })) << Log();
    EXPECT_THAT(TextOf("GenericMessageBox/Message").Str(), testing::StartsWith("You are not on Wi-Fi."));
    EXPECT_EQ(TextOf("GenericMessageBox/Options/Option0/Label"), "Yes");
    EXPECT_EQ(TextOf("GenericMessageBox/Options/Option1/Label"), "No");
    EXPECT_FALSE(NetworkController::Instance()->DownloadsAllowed());
    EXPECT_FALSE(HasDefinitions());

    Tap(MessageBoxButton);
    EXPECT_TRUE(Await(HasDefinitions)) << Log();
    EXPECT_TRUE(NetworkController::Instance()->CurrentNetworkInfo().IsMobile());
    EXPECT_TRUE(NetworkController::Instance()->DownloadsAllowed());
}

// No cancels the downloads and the game asks again; Wi-Fi takes the question away unanswered.
TEST_F(MobileData, NoAsksAgainAndWiFiTakesTheQuestionAway) {
    Start();
    Tap(MessageBoxButton);  // the notice of the first run
    AnswerFirstRunQuestions();
    ASSERT_TRUE(Await([] { return TextOf("GenericMessageBox/Title") == "Use mobile data?"; })) << Log();
    Tap("GenericMessageBox/Options/Option1");
    ASSERT_TRUE(Await([] { return !CanSee(MessageBoxButton); })) << Log();
    ASSERT_TRUE(Await([] { return TextOf("GenericMessageBox/Title") == "Use mobile data?"; })) << Log();
    EXPECT_FALSE(NetworkController::Instance()->CurrentNetworkInfo().MobileAuthorised);

    Engine::Device::Status().SetNetwork({});
    EXPECT_TRUE(Await(HasDefinitions)) << Log();
    // The box leaves as the popups close theirs, which may be a frame after the content came.
    EXPECT_TRUE(Await([] { return TextOf("GenericMessageBox/Title") != "Use mobile data?"; })) << Log();
    EXPECT_FALSE(NetworkController::Instance()->CurrentNetworkInfo().MobileAuthorised) << "nothing was answered";
}

}  // namespace
}  // namespace Brask
