#include <gtest/gtest.h>

#include "app/application.h"
#include "app/application_state.h"
#include "app/navigation/i_navigation_service.h"
#include "app/stately/stately_state.h"
#include "boot/content/packages/i_data_packages_service.h"
#include "core/clock.h"
#include "core/global.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "engine/assets/resources.h"
#include "engine/audio/sound_engine.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "services/account/auth/brask_account.h"
#include "services/account/auth/i_login_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/game/player/i_local_player_service.h"
#include "support/log_capture.h"
#include "support/pump.h"
#include "support/temp_folder.h"
#include "support/ui_driver.h"

namespace Brask {
namespace {

/// The whole application, with the game's own content, against the development server.
class BootflowTest : public testing::Test {
protected:
    BootflowTest() {
        m_game.emplace(m_folder / "game", Engine::Resources::Folder() / "../server", m_platform);
        m_game->Mount(m_server.Routes());
        m_platform.Mount(m_server.Routes());
        m_server.Routes().AddFilter([this](const DevServer::Request& request, DevServer::Response& response) {
            if (request.Path().starts_with("/content/")) ++m_downloads;
            if (!request.Path().starts_with("/config/client") || m_configStatus == 200) return;
            response.Status = m_configStatus;
            ++m_refusals;
        });
        m_server.Start();
        Clock::UseStepped(Clock::UtcNow());
    }
    ~BootflowTest() override {
        m_application.reset();
        m_server.Stop();
        Clock::UseSystem();
    }

    void Start() {
        m_application.reset();
        TearDownGlobals();
        m_application.emplace(
            ApplicationOptions{{.Display = Engine::DisplayMode::None}, m_server.Url(""), DataFolder(), {}});
    }
    void Step() {
        Clock::Step(0.01);
        m_application->Runtime().RunFrame();
    }
    bool Await(const std::function<bool()>& condition) {
        return PumpUntil([&] { return Step(), condition(); }, std::chrono::seconds(8));
    }
    void Tap(const char* path) {
        ASSERT_TRUE(Await([&] { return UiDriver::CanReach(path); })) << path << ": " << Join("\n", m_log.Errors());
        for (int frame = 0; frame < 60; ++frame) Step();  // Buttons wait for their panel to come to rest.
        UiDriver([this] { Step(); }).Tap(path);
    }
    void AnswerFirstRunQuestions() {
        Tap("CoppaInput/Age/Older");
        Tap("CoppaInput/SubmitAge");
        Tap("LoginLegalMenu/Accept");
    }
    void ExpectToReachTheGame() {
        const auto hasDefinitions = [] {
            const auto& services = ApplicationState::ServiceInstance();
            const auto packages = services ? services->GetProvider<IDataPackagesService>() : nullptr;
            return packages && !packages->Packages().empty() && !packages->HasPendingLoad();
        };
        EXPECT_TRUE(Await(hasDefinitions)) << Join("\n", m_log.Errors());
    }

    static constexpr const char* BoxButton = "GenericMessageBox/Options/Option0";

    LogCapture m_log;
    TempFolder m_folder;
    DevServer::PlatformBackend m_platform{m_folder / "platform", [](const String&, const String&) {}};
    std::optional<DevServer::GameBackend> m_game;
    DevServer::HttpServer m_server;
    std::atomic<int> m_downloads = 0;
    std::atomic<int> m_refusals = 0;
    std::atomic<int> m_configStatus = 200;
    std::optional<Application> m_application;
};

TEST_F(BootflowTest, ASecondStartAsksAndDownloadsNothing) {
    Start();
    Tap(BoxButton);
    AnswerFirstRunQuestions();
    ExpectToReachTheGame();
    EXPECT_EQ(Engine::AkSoundEngine::PlayingVoices().size(), 1u) << "the music";
    EXPECT_GT(m_downloads.exchange(0), 0);

    Start();
    ExpectToReachTheGame();
    EXPECT_EQ(m_downloads, 0);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(BootflowTest, AFailedStepAndMaintenanceBothOfferAFreshStart) {
    m_configStatus = 500;
    Start();
    Tap(BoxButton);
    ASSERT_TRUE(Await([&] { return m_refusals > 0; }));

    m_configStatus = 503;
    Tap(BoxButton);
    ASSERT_TRUE(Await([] { return UiDriver::CanReach("MaintenanceModeMenu/Retry"); }));
    m_configStatus = 200;
    Tap("MaintenanceModeMenu/Retry");
    AnswerFirstRunQuestions();
    ExpectToReachTheGame();
}

TEST_F(BootflowTest, ANewPlayerHoldsALiveSessionAndCanEnterTheGameAgain) {
    Start();
    Tap(BoxButton);
    AnswerFirstRunQuestions();
    ExpectToReachTheGame();
    IServiceContext& services = *ApplicationState::ServiceInstance();
    const auto navigation = services.GetProvider<INavigationService>();
    const auto reach = [&](const char* state) {
        return Await([&] { return navigation->GetCurrentState("base")->Name() == state; });
    };
    const auto login = services.GetProvider<ILoginService>();
    login->CreateGameSession(services.GetProvider<IAuthService>()->CreateBraskAccountLocally("Kestrel", "Dominion"),
                             nullptr);
    ASSERT_TRUE(Await([&] { return login->IsLoggedIntoGame(); })) << Join("\n", m_log.Errors());

    std::vector<size_t> processors;
    // The login check may have asked before the player existed, and then offers profile creation.
    const auto state = [&] { return navigation->GetCurrentState("base")->Name(); };
    ASSERT_TRUE(Await([&] { return state() == "Faction Select" || state() == "DefaultBase"; })) << state();
    if (state() == "Faction Select") navigation->HandleNavigationRequest("enter_gamestate_loading");
    for (int session = 0; session < 2; ++session) {
        ASSERT_TRUE(reach("DefaultBase")) << Join("\n", m_log.Errors());
        for (int frame = 0; frame < 10; ++frame) Step();
        EXPECT_EQ(services.GetProvider<ILocalPlayerService>()->PlayerName(), "Kestrel");
        processors.push_back(services.EntityManager()->Processors().size());
        if (session == 1) break;
        TesselUtil::Instance().SetPlayerAge(30);  // An adult's loading first waits for the push registration.
        navigation->HandleNavigationRequest("refresh_data");  // The login check finds the player this time.
        ASSERT_TRUE(Await([&] { return state() != "DefaultBase"; }));
    }
    EXPECT_EQ(processors[0], processors[1]);
    m_application.reset();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
