#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/application_manager.h"
#include "app/application_state.h"
#include "boot/content/packages/i_data_packages_service.h"
#include "boot/flow/server_notice_states.h"
#include "components/messages/client_config.h"
#include "components/messages/session.h"
#include "contracts/app/i_engine_application.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_login_service.h"
#include "core/clock.h"
#include "core/global.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "engine/assets/resources.h"
#include "engine/audio/sound_engine.h"
#include "engine/canvas/canvas_text.h"
#include "engine/net/http.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "network/http/generated_code_version.h"
#include "network/settings/brask_client_config.h"
#include "network/stomp/i_websocket_service.h"
#include "network/view/i_view_service.h"
#include "services/account/auth/brask_account.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "states/stately/stately_state.h"
#include "support/game/game_scenario.h"
#include "support/log_capture.h"
#include "support/pump.h"
#include "support/temp_folder.h"
#include "support/ui_driver.h"

namespace Brask {
namespace {

/// The whole application, with the game's own content, against the development server.
class BootflowTest : public GameScenario {
protected:
    // Counts requests, not distinct files, recorded since the server last forgot what it received;
    // a path fetched twice counts twice.
    int Downloads() {
        return std::ranges::count_if(m_server.RequestPaths(),
                                     [](const auto& path) { return path.starts_with("/content/"); });
    }
    void ExpectToReachTheGame() { EXPECT_TRUE(Await(HasDefinitions)) << Log(); }

    static constexpr const char* BoxButton = MessageBoxButton;
};

// A data folder the game cannot write to stops the start with a message that says so.
TEST(ApplicationStartTest, ADataFolderThatCannotBeWrittenToStopsTheStartAndSaysWhy) {
    const TempFolder folder;
    // A directory takes this name, so no file can be created under it, and the folder becomes
    // unwritable for that file without any change of permissions.
    std::filesystem::create_directories(folder / "write_test");
    try {
        Application application({.DataDir = folder.Root()});
        // Reached only when the constructor returns; without it, a start that throws nothing would
        // pass.
        ADD_FAILURE() << "the game started";
    } catch (const IoError& error) {
        EXPECT_THAT(error.what(), testing::StartsWith("The data folder cannot be written to. "));
    }
}

TEST(ForcedUpdateStateTest, TheUpdateOpensThePlatformsOwnStorePage) {
    struct Recorder final : Engine::IUrlOpener {
        // The comma expression records the address first and then yields true, so the caller is
        // told that the page opened.
        bool Open(std::string_view url) override { return Opened.emplace_back(url), true; }
        std::vector<String> Opened;
    };
    struct Running final : IEngineApplication {
        // Reads a field that can be changed, so one registered object can play several platforms
        // in turn.
        Engine::RuntimePlatform Platform() const override { return As; }
        Engine::RuntimePlatform As = Engine::RuntimePlatform::Android;
    };
    const auto opener = Make<Recorder>();
    Engine::Device::Install<Engine::IUrlOpener>(opener);
    const auto config = Make<ClientConfigData>();
    config->UpgradeUrlIos = "https://store/ios";
    config->UpgradeUrlAndroid = "https://store/android";
    config->UpgradeUrlCommon = "https://store/any";
    // The handler is passed only the service context, so the addresses have to be in this
    // singleton before it runs.
    BraskClientConfig::Instance().SetConfigFromServer(config);

    ServiceContext services;
    // This call has to come before the registration below, since it covers a context with no
    // application in it.
    ForcedUpdateState::HandleForcedUpdate(services);
    EXPECT_THAT(opener->Opened, testing::IsEmpty()) << "no application, no page";
    const auto application = services.Register<IEngineApplication>(Make<Running>());
    using enum Engine::RuntimePlatform;
    // The iPhone gives the iOS address, Android its own, and Windows, which has none of its own,
    // the common one. ElementsAre below also fixes order and number, so one call may open only one
    // page.
    for (const auto platform : {IPhonePlayer, Android, WindowsPlayer}) {
        application.As<Running>()->As = platform;
        ForcedUpdateState::HandleForcedUpdate(services);
    }
    EXPECT_THAT(opener->Opened,
                testing::ElementsAre("https://store/ios", "https://store/android", "https://store/any"));
}

TEST_F(BootflowTest, ASecondStartAsksAndDownloadsNothing) {
    Start();
    Tap(BoxButton);
    AnswerFirstRunQuestions();
    ExpectToReachTheGame();
    EXPECT_EQ(GeneratedCodeVersion::CompareVersion(BraskClientConfig::Instance().ServerGeneratedCodeVersion),
              GeneratedCodeVersion::VersionCompareResult::VersionMatch)
        << "the server's schema version, as it reported it";
    EXPECT_EQ(GeneratedCodeVersion::GetVersionString(), "0.6");
    EXPECT_EQ(Engine::AkSoundEngine::PlayingVoices().size(), 1u) << "the music";
    // Shows that the first start did fetch content, which gives the zero expected after the second
    // start its meaning.
    EXPECT_GT(Downloads(), 0);

    // Without this, the first start's downloads would still be counted below.
    m_server.ForgetReceived();
    Start();
    // No box is tapped and no question answered since the second Start, so a prompt that held up
    // the boot would make this wait fail.
    ExpectToReachTheGame();
    EXPECT_EQ(Downloads(), 0);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(BootflowTest, AFailedStepAndMaintenanceBothOfferAFreshStart) {
    m_server.InjectFault("GET", "/config/client", DevServer::Response::Text("", 500));
    Start();
    Tap(BoxButton);
    // True once a configuration request is recorded, whatever the reply was. That lets the same
    // check serve for the failed fetch here and for the repeated fetch further down.
    const auto refused = [&] {
        return std::ranges::any_of(m_server.RequestPaths(),
                                   [](const auto& path) { return path.starts_with("/config/client"); });
    };
    ASSERT_TRUE(Await(refused));
    // Gives an empty string while the box is missing or hidden, so it can be polled before the box
    // appears.
    const auto boxSays = [] {
        const auto message = UiDriver::Find<Engine::CanvasText>("GenericMessageBox/Message");
        return message && message->GetSceneObject()->ActiveInHierarchy() ? message->Text() : String();
    };
    EXPECT_TRUE(Await([&] { return boxSays() == String("The game's settings could not be fetched."); })) << boxSays();

    m_server.ClearFaults();
    // Set before the tap, because the tap starts the next attempt. The same request now fails with
    // 503 instead of 500 and is expected to lead to the maintenance menu, not the message box.
    m_server.InjectFault("GET", "/config/client", DevServer::Response::Text("", 503));
    Tap(BoxButton);
    ASSERT_TRUE(Await([] { return UiDriver::CanReach("MaintenanceModeMenu/Retry"); }));
    m_server.ClearFaults();
    Tap("MaintenanceModeMenu/Retry");

    // Past its configuration, the boot asks for it again once the configured interval is over, even while the player
    // still has the first questions before them.
    ASSERT_TRUE(AwaitWidget("CoppaInput/SubmitAge")) << Log();
    // The earlier configuration requests would otherwise satisfy the check at once.
    m_server.ForgetReceived();
    const int interval = BraskClientConfig::Instance().ClientConfigDownloadInterval().TotalSeconds();
    // Five seconds of slack on top of the interval: a configured 60 gives the request up to 65 to
    // arrive.
    EXPECT_TRUE(PassUntil(refused, interval + 5)) << "every " << interval << " s";
    AnswerFirstRunQuestions();
    ExpectToReachTheGame();
}

/// A link that stalls gives up on a transfer after a second, not a minute.
class StalledLinkBootflowTest : public BootflowTest {
protected:
    void Configure(ApplicationOptions&) override {
        Engine::HttpSettings::Instance().LowSpeedTime = TimeSpan::FromSeconds(1);
    }
    // Narrower than Downloads(), so other content requests don't disturb the exact counts of 1 and
    // 2 expected below.
    int PackageRequests() {
        return std::ranges::count_if(m_server.RequestPaths(),
                                     [](const auto& path) { return path.starts_with("/content/Data/"); });
    }
    /// The message box that shows, by the name of its copy: a box that follows another closing one is a second copy.
    static std::optional<std::string> ShownBox() {
        // Reachability of the option button is the test, so a box that exists but can't be tapped
        // is passed over. If both could be reached, the first name would win.
        for (std::string box : {"GenericMessageBox", "GenericMessageBox(Clone)"}) {
            if (UiDriver::CanReach(box + "/Options/Option0")) return box;
        }
        return std::nullopt;
    }
};

TEST_F(StalledLinkBootflowTest, AStalledPackageIsToldAfterItsFirstTryAndTheBoxTriesAgain) {
    // The final 1 limits the stall to a single request, which is why the retry gets through
    // although the fault is never cleared.
    m_server.InjectFault("GET", "/content/Data/", {.InjectedFault = DevServer::Fault::Stall}, 1);
    Start();
    Tap(BoxButton);
    AnswerFirstRunQuestions();
    const auto showsProgress = [] {
        const auto bar = Engine::SceneObject::Find("LoginDownloadingMenu/Download/Progress");
        return bar && bar->ActiveInHierarchy();
    };
    ASSERT_TRUE(Await(showsProgress)) << "the loading screen shows the download under way";
    ASSERT_TRUE(Await([] { return ShownBox().has_value(); })) << StateOf("global") << Log();
    // The name is kept so that the message read and the button tapped belong to the same box.
    const std::string box = *ShownBox();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(box + "/Message")->Text(), "The game data could not be loaded.");
    EXPECT_EQ(PackageRequests(), 1) << "told after the first stalled try, not the third";

    Tap(box + "/Options/Option0");
    ExpectToReachTheGame();
    // One stalled request plus one successful retry.
    EXPECT_EQ(PackageRequests(), 2);
}

TEST_F(BootflowTest, ANewPlayerHoldsALiveSessionAndCanEnterTheGameAgain) {
    Start();
    Tap(BoxButton);
    AnswerFirstRunQuestions();
    ExpectToReachTheGame();
    IServiceContext& services = *IServiceContext::Instance();
    const auto navigation = services.GetProvider<INavigationService>();
    const auto reach = [&](const char* state) {
        return Await([&] { return navigation->GetCurrentState("base")->Name() == state; });
    };
    CreatePlayerInCode("Kestrel", "Dominion");

    std::vector<size_t> processors;
    // The login check may have asked before the player existed, and then offers profile creation.
    const auto state = [&] { return navigation->GetCurrentState("base")->Name(); };
    ASSERT_TRUE(Await([&] { return state() == "Faction Select" || state() == "DefaultBase"; })) << state();
    if (state() == "Faction Select") navigation->HandleNavigationRequest("enter_gamestate_loading");
    // The first pass records the processor count and reloads; the second records it again and
    // stops. Equal counts show that entering again leaves no additional processors behind.
    for (int session = 0; session < 2; ++session) {
        ASSERT_TRUE(reach("DefaultBase")) << Join("\n", m_log.Errors());
        for (int frame = 0; frame < 10; ++frame) Step();
        EXPECT_EQ(services.GetProvider<ILocalPlayerService>()->PlayerName(), "Kestrel");
        processors.push_back(services.EntityManager()->Processors().size());
        if (session == 1) break;
        TesselUtil::Instance().SetPlayerAge(30);  // An adult's loading first waits for the push registration.
        navigation->HandleNavigationRequest("refresh_data");  // The login check finds the player this time.
        // The old session is still in DefaultBase when the reload is requested. Without waiting
        // for it to leave, the next pass would accept that state at once and measure the same
        // session twice.
        ASSERT_TRUE(Await([&] { return state() != "DefaultBase"; }));
    }
    EXPECT_EQ(processors[0], processors[1]);
    // Closing first brings errors logged during shutdown into the check.
    Close();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

/// The ids of the socket's subscriptions in the current game session, sorted.
std::vector<String> SubscriptionIds(IServiceContext& services) {
    const auto session = services.GetProvider<IAuthService>()->CurrentSession();
    std::vector<String> ids;
    for (const auto& [subscription, count] : services.GetProvider<IWebsocketService>()->Subscriptions()) {
        // Entries with a count of zero and those of another session are left out; sorting
        // afterwards lets two results be compared with ==.
        if (count > 0 && subscription.Session == session) ids.push_back(subscription.SubscriptionId);
    }
    std::ranges::sort(ids);
    return ids;
}

/// The files below `folder` whose bytes hold `text`.
std::vector<String> FilesHolding(const Path& folder, std::string_view text) {
    std::vector<String> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const Bytes bytes = ReadFile(entry.path());
        // The view copies nothing and lives no longer than this pass's bytes. Its explicit size
        // lets the search run past zero bytes in binary files.
        const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (content.find(text) != content.npos) found.push_back(entry.path().string());
    }
    return found;
}

TEST_F(BootflowTest, APlayerComesBackAsThemselvesAndNoSecretIsLeftInTheClear) {
    Start();
    Tap(BoxButton);
    AnswerFirstRunQuestions();
    ExpectToReachTheGame();
    // The boot's own login check goes on as the player is made, and takes the game into the base.
    ASSERT_NO_FATAL_FAILURE(CreatePlayerInCode("Kestrel", "Dominion"));
    const auto services = IServiceContext::Instance();
    const auto auth = services->GetProvider<IAuthService>();
    const auto account = auth->GetAccountWithUsername("Kestrel");
    ASSERT_TRUE(account);
    const String playerId = auth->CurrentSession()->PlayerId;
    // Grows to four entries: the account key, then the session id now, after the resume and after
    // the second start.
    std::vector<String> secrets = {account->BraskSecret.Key, auth->CurrentSession()->Id};

    // Going to the background closes the socket; coming back opens it with the same views.
    const auto navigation = services->GetProvider<INavigationService>();
    ASSERT_TRUE(Await([&] { return navigation->GetCurrentState("base")->Name() == "DefaultBase"; })) << Log();
    const auto socket = services->GetProvider<IWebsocketService>();
    ASSERT_TRUE(Await([&] { return socket->HasWebsocketConnection(); }));
    const std::vector<String> views = SubscriptionIds(*services);
    // Makes sure the list isn't empty, so the comparison after the resume has something to
    // compare.
    EXPECT_THAT(views, testing::Contains("galaxy"));
    ApplicationManager::Instance()->OnPause.Raise(true);
    // The close must be seen before resuming, or the old connection could satisfy the next wait.
    EXPECT_TRUE(Await([&] { return !socket->HasWebsocketConnection(); }));
    ApplicationManager::Instance()->OnPause.Raise(false);
    // Both conditions are polled together, since the connection can be up before its subscriptions
    // are complete.
    ASSERT_TRUE(Await([&] { return socket->HasWebsocketConnection() && SubscriptionIds(*services) == views; }))
        << Join("\n", SubscriptionIds(*services));
    EXPECT_TRUE(Await([&] { return services->GetProvider<IViewService>()->IsGalaxyViewReady(); }));
    secrets.push_back(auth->CurrentSession()->Id);

    Start();
    ExpectToReachTheGame();
    // The services are looked up again after the second start instead of going on with the first
    // start's handles.
    const auto again = IServiceContext::Instance();
    const auto cached = again->GetProvider<IAuthService>()->GetAccountWithUsername("Kestrel");
    ASSERT_TRUE(cached);
    // Logs in with the stored account and creates no player, so the matching PlayerId below shows
    // that the same player came back.
    again->GetProvider<ILoginService>()->CreateGameSession(cached, nullptr);
    ASSERT_TRUE(Await([&] { return again->GetProvider<ILoginService>()->IsLoggedIntoGame(); })) << Log();
    EXPECT_EQ(again->GetProvider<IAuthService>()->CurrentSession()->PlayerId, playerId);
    secrets.push_back(again->GetProvider<IAuthService>()->CurrentSession()->Id);
    Close();

    ASSERT_FALSE(FilesHolding(DataFolder(), "").empty());
    for (const String& secret : secrets) {
        // An empty string is found in any content, so an empty secret would make the searches
        // below meaningless.
        ASSERT_FALSE(secret.IsNullOrEmpty());
        EXPECT_THAT(FilesHolding(DataFolder(), secret), testing::IsEmpty()) << secret;
        EXPECT_FALSE(m_log.Contains(secret)) << secret;
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
