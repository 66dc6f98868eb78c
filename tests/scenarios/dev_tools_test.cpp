#include <gmock/gmock.h>

#include "devtools/dev_tools_controller.h"
#include "devtools/tools/perf_metrics.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "states/navigation/i_navigation_service.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

using PerfMetricsHUD::PerfMetricsComponent;

/// A developer opens the game with the performance overlay and watches its values follow the game.
class DevTools : public GameScenario {
protected:
    void Configure(ApplicationOptions& options) override {
        options.LaunchParameters.Set(DevToolsController::PerfMetricsParameter, String("1020"));
    }

    static Ref<PerfMetricsComponent> Overlay() {
        const auto tools = DevToolsController::Instance();
        return tools ? tools->PerfMetrics() : nullptr;
    }

    /// Lets the clock run on until the overlay's costly values have been measured afresh.
    void Remeasure() {
        for (int second = 0; second < PerfMetricsComponent::HeavyCalcCycle; ++second) Pass(1.0);
    }
};

TEST_F(DevTools, TheOverlayShowsTheMemoryOfALoadedSectorAndHidesTheLatencyOfALostSocket) {
    Start();
    ASSERT_TRUE(Await([] { return Overlay() != nullptr; })) << "the launch parameter opens it" << Log();
    Tap(MessageBoxButton);
    AnswerFirstRunQuestions();
    CreatePlayerInCode("Quill", "Dominion");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();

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
    // The base's scene goes as the sector's comes, so the heap may shrink; the process holds more all the same.
    EXPECT_GT(Overlay()->CurrentStats().Memory.TotalMb, inBase.Memory.TotalMb) << Overlay()->Text();

    m_server.Stop();
    ASSERT_TRUE(PassUntil([] { return Overlay()->CurrentStats().Latency < 0; }, 30)) << Overlay()->Text();
    EXPECT_THAT(std::string(Overlay()->Text()), testing::Not(testing::HasSubstr("LAT")));
}

}  // namespace
}  // namespace Brask
