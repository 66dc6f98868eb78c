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
    int Downloads() {
        return std::ranges::count_if(m_server.RequestPaths(),
                                     [](const auto& path) { return path.starts_with("/content/"); });
    }
    void ExpectToReachTheGame() { EXPECT_TRUE(Await(HasDefinitions)) << Log(); }

    static constexpr const char* BoxButton = MessageBoxButton;
};

TEST_F(BootflowTest, ASecondStartAsksAndDownloadsNothing) {
    Start();
    Tap(BoxButton);
    AnswerFirstRunQuestions();
    ExpectToReachTheGame();
    EXPECT_EQ(Engine::AkSoundEngine::PlayingVoices().size(), 1u) << "the music";
    EXPECT_GT(Downloads(), 0);

    m_server.ForgetReceived();
    Start();
    ExpectToReachTheGame();
    EXPECT_EQ(Downloads(), 0);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(BootflowTest, AFailedStepAndMaintenanceBothOfferAFreshStart) {
    m_server.InjectFault("GET", "/config/client", DevServer::Response::Text("", 500));
    Start();
    Tap(BoxButton);
    const auto refused = [&] {
        return std::ranges::any_of(m_server.RequestPaths(),
                                   [](const auto& path) { return path.starts_with("/config/client"); });
    };
    ASSERT_TRUE(Await(refused));

    m_server.ClearFaults();
    m_server.InjectFault("GET", "/config/client", DevServer::Response::Text("", 503));
    Tap(BoxButton);
    ASSERT_TRUE(Await([] { return UiDriver::CanReach("MaintenanceModeMenu/Retry"); }));
    m_server.ClearFaults();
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
    CreatePlayerInCode("Kestrel", "Dominion");

    std::vector<size_t> processors;
    for (int session = 0; session < 2; ++session) {
        ASSERT_TRUE(reach("Frontend")) << Join("\n", m_log.Errors());
        EXPECT_FALSE(services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity());
        navigation->HandleNavigationRequest("enter_gamestate_loading");
        ASSERT_TRUE(reach("Game")) << Join("\n", m_log.Errors());
        for (int frame = 0; frame < 10; ++frame) Step();
        EXPECT_EQ(services.GetProvider<ILocalPlayerService>()->PlayerName(), "Kestrel");
        processors.push_back(services.EntityManager()->Processors().size());
        if (session == 1) break;
        TesselUtil::Instance().SetPlayerAge(30);  // An adult's loading first waits for the push registration.
        navigation->HandleNavigationRequest("refresh_data");
    }
    EXPECT_EQ(processors[0], processors[1]);
    Close();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
