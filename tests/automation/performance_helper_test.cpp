#include <gmock/gmock.h>

#include "automation/helpers/performance_test_helper.h"
#include "automation/suite_step_fixture.h"
#include "automation/taf_brask.h"
#include "components/definitions/galaxy.h"
#include "components/messages/players.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "support/game/taf_test_thread.h"
#include "taf/engine_proxy.h"
#include "taf/taf_core.h"
#include "world/cameras/galaxy_map_camera.h"

namespace Brask::Automation {
namespace {

using Taf::TAFCore;

/// The measuring steps of the performance suite, with the window that the outside host would set and the reports
/// that the client writes for it.
class PerformanceHelperTest : public SuiteStepFixture {
protected:
    ~PerformanceHelperTest() override {
        SetWindow(PerformanceTestHelper::DefaultMeasureSeconds);
        Engine::Device::LaunchParameters().Set("FPS_MEASURE_SEC", String());
    }

    /// The window as the host gives it, read as the suite's set-up reads it.
    void SetWindow(float seconds) {
        Engine::Device::LaunchParameters().Set("FPS_MEASURE_SEC", fmt::format("{}", static_cast<int>(seconds)));
        EXPECT_EQ(Failure([] { PerformanceTestHelper::ReadMeasureFpsForSec(); }), "");
    }

    /// The reports of one kind that the client wrote for the host.
    std::vector<std::string> Reports(std::string_view name) const { return LoggedLines("[TAF>" + std::string(name)); }
};

// A launch value that is not of its kind is refused, naming the value and what it is not, before anything is measured.
TEST_F(PerformanceHelperTest, ALaunchValueThatIsNotOfItsKindIsRefusedSayingSo) {
    const struct {
        const char* Value;
        const char* Words;
    } windows[] = {{"ten", "FPS_MEASURE_SEC is not a whole number of seconds: ten"},
                   {"2.5", "FPS_MEASURE_SEC is not a whole number of seconds: 2.5"}};
    for (const auto& each : windows) {
        Engine::Device::LaunchParameters().Set("FPS_MEASURE_SEC", each.Value);
        EXPECT_THAT(Failure([] { PerformanceTestHelper::ReadMeasureFpsForSec(); }), testing::HasSubstr(each.Words));
    }
    Engine::Device::LaunchParameters().Set("SECTOR_SCROLL_SPEED", "fast");
    EXPECT_THAT(Failure([] { PerformanceTestHelper::SectorScrollSpeed(); }),
                testing::HasSubstr("SECTOR_SCROLL_SPEED is not a number: fast"));
    Engine::Device::LaunchParameters().Set("SECTOR_SCROLL_SPEED", String());
}

// A window of measuring asks the host for that much more time, and the commands inside it may take the window and five
// seconds: the sleep that makes the window waits on top of that. Afterwards the time-out is what it was.
TEST_F(PerformanceHelperTest, AMeasuringWindowAsksForItsTimeAndWidensTheCommandTimeOutUntilItEnds) {
    SetWindow(10);
    const TimeSpan before = TimeSpan::FromSeconds(7);
    std::vector<double> timeouts;
    TimeSpan after;
    EXPECT_EQ(Failure(
                  [&] {
                      TAFCore::SetTimeout(before);
                      PerformanceTestHelper::MeasureFps("BaseFPS");
                      after = TAFCore::Timeout();
                  },
                  [&] {
                      const double seconds = TAFCore::Timeout().TotalSeconds();
                      if (timeouts.empty() || timeouts.back() != seconds) timeouts.push_back(seconds);
                  }),
              "");
    EXPECT_THAT(Reports("IncTimeLimit"), testing::ElementsAre("[TAF>IncTimeLimit\t10.0<TAF]"));
    EXPECT_THAT(timeouts, testing::Contains(10 + 5 + 10)) << "the window's sleep on top of the window and 5 s";
    EXPECT_THAT(timeouts, testing::Not(testing::Contains(7 + 10))) << "not the time-out in force";
    EXPECT_EQ(after.TotalSeconds(), before.TotalSeconds());
}

/// A galaxy of frontier sectors and a home sector of another type, shown on a galaxy map whose camera comes to rest
/// a second after each move; selecting and deselecting a sector answer as the galaxy map's states do.
class GalaxyFpsTest : public PerformanceHelperTest {
protected:
    GalaxyFpsTest() {
        Push("me", {With<PlayerSummaryData>([](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.HomeSectorTemplate = "sec_home"; });
             })});
        Sector("sec_home", "home_sector");
        const auto camera = Engine::SceneObject::Create("GalaxyCamera");
        camera->AddComponent<Engine::Camera>();
        camera->AddComponent<GalaxyMapCamera>();
        StepFrames(1);
        TAFBrask::OnSelectSector.Add(m_select);
        TAFBrask::OnDeselectSector.Add(m_deselect);
        SetWindow(1);
    }
    ~GalaxyFpsTest() override {
        TAFBrask::OnSelectSector.Remove(m_select);
        TAFBrask::OnDeselectSector.Remove(m_deselect);
    }

    void Sector(const String& name, const char* type) {
        Define(name, {});
        Push(name, {With<SectorDefinitionData>([&](auto& d) { d.SectorType = type; })}, name);
    }

    std::vector<String> m_selected;
    AutomationPoint<const String&>::Listener m_select = [this](const String& sector) {
        m_selected.push_back(sector);
        TAFBrask::RespondNavStateEnter("GalaxyMap>GalaxyMapActive>SectorSelected");
        TAFBrask::RespondPanelLoaded("gal_SectorSelected");
        return true;
    };
    AutomationPoint<>::Listener m_deselect = [] {
        TAFBrask::RespondNavStateEnter("GalaxyMap>GalaxyMapActive>GalaxyDefault");
        TAFBrask::RespondPanelUnloaded("gal_SectorSelected");
        return true;
    };
};

// The galaxy is measured over at most five sectors, the frontier's first and the home sector last: with eight frontier
// sectors the home sector is never reached, with two it is the third.
TEST_F(GalaxyFpsTest, TheGalaxyIsMeasuredOverTheFrontierSectorsAndThenTheHomeSectorFiveAtMost) {
    Sector("sec_a", "frontier_sector");
    Sector("sec_b", "");
    EXPECT_EQ(Failure([] { PerformanceTestHelper::MeasureGalaxyFps("GalaxyFPS"); }), "");
    EXPECT_THAT(m_selected, testing::UnorderedElementsAre("sec_a", "sec_b", "sec_home"));
    ASSERT_EQ(m_selected.size(), 3u);
    EXPECT_EQ(m_selected.back(), "sec_home");

    for (const char* name : {"sec_c", "sec_d", "sec_e", "sec_f", "sec_g", "sec_h"}) Sector(name, "frontier_sector");
    m_selected.clear();
    EXPECT_EQ(Failure([] { PerformanceTestHelper::MeasureGalaxyFps("GalaxyFPS"); }), "");
    EXPECT_EQ(m_selected.size(), 5u);
    EXPECT_THAT(m_selected, testing::Not(testing::Contains("sec_home")));
    EXPECT_EQ(std::set<String>(m_selected.begin(), m_selected.end()).size(), 5u) << "each once";
}

}  // namespace
}  // namespace Brask::Automation
