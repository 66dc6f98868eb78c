#include <gtest/gtest.h>

#include "app/application.h"
#include "core/clock.h"
#include "core/global.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "engine/assets/resources.h"
#include "engine/render/i_renderer.h"
#include "engine/render/texture.h"
#include "support/log_capture.h"
#include "support/pump.h"
#include "support/temp_folder.h"
#include "support/ui_driver.h"

namespace Brask {
namespace {

/// The first start of the real application, drawn, at the shapes of screen that phones have.
class BootScreens : public testing::TestWithParam<std::pair<int, int>> {
protected:
    BootScreens() {
        m_game.emplace(m_folder / "game", Engine::Resources::Folder() / "../server", m_platform);
        m_game->Mount(m_server.Routes());
        m_platform.Mount(m_server.Routes());
        m_server.Start();
        Clock::UseStepped(Clock::UtcNow());
        TearDownGlobals();
        const auto [width, height] = GetParam();
        m_application.emplace(ApplicationOptions{
            {.Display = Engine::DisplayMode::Offscreen, .Width = width, .Height = height}, m_server.Url(""),
            m_folder / "data", {}});
    }
    ~BootScreens() override {
        m_application.reset();
        m_server.Stop();
        Clock::UseSystem();
    }

    void Step() {
        Clock::Step(0.02);
        m_application->Runtime().RunFrame();
    }
    /// Waits for the widget, lets its panel come to rest, and checks that it lies wholly on the screen.
    void Show(const char* path, const char* panel, const char* picture) {
        ASSERT_TRUE(PumpUntil([&] { return Step(), UiDriver::CanReach(path); }, std::chrono::seconds(8)))
            << path << ": " << Join("\n", m_log.Errors());
        for (int frame = 0; frame < 60; ++frame) Step();
        const auto [width, height] = GetParam();
        for (const Vector2& corner : {UiDriver::PointOn(panel, {0, 0}), UiDriver::PointOn(panel, {1, 1})}) {
            EXPECT_TRUE(corner.x >= 0 && corner.y >= 0 && corner.x <= width && corner.y <= height)
                << panel << " reaches " << corner.x << ", " << corner.y;
        }
        Capture(picture);
    }
    void Capture(const char* picture) {
        const auto [width, height] = GetParam();
        const auto capture = m_application->Runtime().Renderer().Capture();
        // The space behind every screen is dark.
        const auto corner = capture->GetPixel(2, 2);
        EXPECT_LT(corner.R + corner.G + corner.B, 120) << picture;
        if (const char* folder = std::getenv("BRASK_SCREENSHOTS")) {
            WriteFile(Path(folder) / fmt::format("{}_{}x{}.png", picture, width, height), capture->EncodePng());
        }
    }
    void Tap(const char* path) { UiDriver([this] { Step(); }).Tap(path); }

    LogCapture m_log;
    TempFolder m_folder;
    DevServer::PlatformBackend m_platform{m_folder / "platform", [](const String&, const String&) {}};
    std::optional<DevServer::GameBackend> m_game;
    DevServer::HttpServer m_server;
    std::optional<Application> m_application;
};

TEST_P(BootScreens, EveryFirstRunScreenFitsAndSitsOnDarkSpace) {
    Show("GenericMessageBox/Options/Option0", "GenericMessageBox", "notice");
    Tap("GenericMessageBox/Options/Option0");
    Show("CoppaInput/SubmitAge", "CoppaInput", "age");
    Tap("CoppaInput/Age/Older");
    Tap("CoppaInput/Age/Older");
    Show("CoppaInput/SubmitAge", "CoppaInput", "age_changed");
    Tap("CoppaInput/SubmitAge");
    Show("LoginLegalMenu/Accept", "LoginLegalMenu", "terms");
    Tap("LoginLegalMenu/Accept");
    ASSERT_TRUE(PumpUntil([&] { return Step(), !UiDriver::CanReach("LoginLegalMenu/Accept"); }));
    for (int frame = 0; frame < 60; ++frame) Step();
    Capture("after_terms");
}

INSTANTIATE_TEST_SUITE_P(Shapes, BootScreens, testing::Values(std::pair(1920, 1080), std::pair(2340, 1080), std::pair(2520, 1080)),
                         [](const auto& info) { return fmt::format("w{}", info.param.first); });

}  // namespace
}  // namespace Brask
