#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

#include "contracts/navigation/i_navigation_service.h"
#include "devtools/dev_tools_controller.h"
#include "devtools/tools/perf_metrics.h"
#include "engine/platform/device.h"
#include "engine/scene/scene.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "support/game/game_scenario.h"
#include "support/log_capture.h"
#include "support/slow_link.h"

namespace Brask {
namespace {

using PerfMetricsHUD::PerfMetricsComponent;

/// A developer opens the game with the performance overlay and watches its values follow the game.
class DevTools : public GameScenario {
protected:
    void Configure(ApplicationOptions& options) override {
        options.LaunchParameters.Set(DevToolsController::PerfMetricsParameter, String("1020"));
        options.Server = m_link.Address();
    }

    static Ref<PerfMetricsComponent> Overlay() {
        const auto tools = Engine::Scenes::FindComponent<DevToolsController>();
        return tools ? tools->PerfMetrics() : nullptr;
    }

    /// Lets the clock run on until the overlay's costly values have been measured afresh.
    void Remeasure() {
        for (int second = 0; second < PerfMetricsComponent::HeavyCalcCycle; ++second) Pass(1.0);
    }

    void EnterBase() {
        Start();
        ASSERT_TRUE(Await([] { return Overlay() != nullptr; })) << "the launch parameter opens it" << Log();
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Quill", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    }

    /// Lets the overlay measure again and again, a second of the game's clock to a fifth of a real one, while the push
    /// channel's pings go back and forth in real time, until the condition holds; false after 40 real seconds.
    bool MeasureUntil(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pass(1.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return true;
    }

    static std::string Text() { return std::string(Overlay()->Text()); }

    /// The network between the client and the server.
    SlowLink m_link{m_server.Port()};
};

TEST_F(DevTools, TheOverlayShowsTheMemoryOfALoadedSectorAndHidesTheLatencyOfALostSocket) {
    EnterBase();

    Remeasure();
    const auto inBase = Overlay()->CurrentStats();
    EXPECT_GT(inBase.Memory.TotalMb, 0);
    EXPECT_GE(inBase.Latency, 0) << "the push channel is open";
    EXPECT_THAT(std::string(Overlay()->Text()), testing::HasSubstr("LAT: "));
    EXPECT_THAT(std::string(Overlay()->Text()), testing::HasSubstr("<color=\"#00ff00\">CON: "));

    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("Sector", String("sec_aurelon"));
    navigation->HandleNavigationRequest(String("enter_sector"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    Remeasure();
    // The base's scene goes as the sector's comes, so the process may hold less than before or more: what the overlay
    // shows is what the process holds now, measured afresh in the sector.
    const auto resident = static_cast<int>(Engine::Device::Status().ResidentMemory() / (1024 * 1024));
    EXPECT_NEAR(Overlay()->CurrentStats().Memory.TotalMb, resident, std::max(8, resident / 20)) << Overlay()->Text();

    m_server.Stop();
    ASSERT_TRUE(PassUntil([] { return Overlay()->CurrentStats().Latency < 0; }, 30)) << Overlay()->Text();
    EXPECT_THAT(std::string(Overlay()->Text()), testing::Not(testing::HasSubstr("LAT")));
}

// F5 frees the assets that nothing uses and the memory that the process holds for nothing, and says what each took.
TEST_F(DevTools, F5FreesUnusedAssetsAndMemoryAndSaysWhatEachTook) {
    EnterBase();
    LogCapture log;
    Ui().Press(Engine::Key::F5);
    EXPECT_EQ(log.Count("GcCollect took "), 1) << "at once";
    EXPECT_TRUE(log.Contains(" MB of memory"));
    ASSERT_TRUE(Await([&] { return log.Contains("UnloadUnusedAssets took "); })) << "once the unloading is done";
    Step(10);
    EXPECT_EQ(log.Count("UnloadUnusedAssets took "), 1) << "the task ends";
    EXPECT_EQ(log.Count("GcCollect took "), 1);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The cinematics debug screen opens on its loading state, which loads the combat cinematics configuration and moves
// on to the screen once it has.
TEST_F(DevTools, TheCinematicsDebugScreenLoadsTheCombatCinematicsThenShowsItself) {
    EnterBase();
    LogCapture log;
    Engine::Device::LaunchParameters().Set(DevToolsController::DevScreenParameter, "CinematicsDebug");
    ASSERT_TRUE(Await([] { return IsIn("global", "Cinematics Debug Active"); })) << StateOf("global") << Log();
    EXPECT_TRUE(log.Contains("Cinematics debug: the combat cinematics configuration \"combat_cinematics\" is loaded"))
        << "through the loading state, by the root state's loader";
    EXPECT_TRUE(AwaitWidget("CinematicsDebugMenu"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(DevTools, TheLatencyLineTurnsRedOnASlowConnectionAndGoesWithACutOne) {
    // The push channel pings every second, so that a few round trips come in a few seconds.
    m_server.Invoke([this] { m_server.Game().ClientConfig["WebSocketHeartbeatIntervalSec"] = 1; });
    EnterBase();
    ASSERT_TRUE(MeasureUntil([] { return Overlay()->CurrentStats().Latency >= 0; })) << Text();
    EXPECT_LT(Overlay()->CurrentStats().Latency, Overlay()->LatencyYellow);
    EXPECT_THAT(Text(), testing::HasSubstr(R"(<color="#00ff00">LAT: )"));

    m_link.SetDelay(std::chrono::milliseconds(700));
    ASSERT_TRUE(MeasureUntil([] { return Overlay()->CurrentStats().Latency >= 1000; })) << Text();
    EXPECT_THAT(Text(), testing::HasSubstr(R"(<color="#ff0000">LAT: )"));

    m_link.SetCut(true);
    ASSERT_TRUE(MeasureUntil([] { return Overlay()->CurrentStats().Latency < 0; })) << Text();
    EXPECT_THAT(Text(), testing::Not(testing::HasSubstr("LAT")));
}

}  // namespace
}  // namespace Brask
